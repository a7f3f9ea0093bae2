#pragma once
// The screen must always equal a full repaint of the window tree: whatever a window uncovers is
// painted again by what lies beneath it in the same frame. These calls let a test (or the
// program's own check) compare the two.

#include <functional>

#include "platform/base/WinTypes.h"
#include "platform/ui/Surface.h"

namespace pm {

// Paints every window of the calling thread anew, each top-level window's picture cleared
// first and every window painted whole with its background erased, and lays the shown
// top-level windows bottom to top over a black screen; the part inside area (screen
// coordinates). The display then shows this repaint.
Surface RepaintFromScratch(const CRect& area);

// The bounding rectangle of the pixels in which two pictures differ (their colour, not the
// alpha a screen does not keep, and not by the few levels of anti-aliasing drawn under another
// clip); empty when they are the same, the larger picture's whole rectangle when their sizes
// differ.
CRect DifferingPart(const Surface& a, const Surface& b);

// Paints what waits, then compares what the thread's display shows with a full repaint from
// scratch: the differing part in screen coordinates, empty when they are equal (or there is
// no display to read). The two pictures go to shown and full when given.
CRect ScreenDifferenceFromFullRepaint(Surface* shown = nullptr, Surface* full = nullptr);

// From now on, whenever the calling thread's queue is about to wait after something new was
// shown, compares the screen with a full repaint and hands a difference (with the two
// pictures) to report: the program's own check of the screen, for the tests that drive it
// from outside.
using RepaintReport = std::function<void(const CRect& where, const Surface& shown, const Surface& full)>;
void CheckScreenWhenIdle(RepaintReport report);

}  // namespace pm
