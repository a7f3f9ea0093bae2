#pragma once
// What a window shows: its pixels cut from its top-level window's composed picture after
// every pending paint, so that windows over it appear as they do on the screen. The
// screen copy of the platform, for screenshots of windows.

#include "platform/ui/Surface.h"

class CWnd;

namespace pm {

// The whole window or only its client area; empty for a hidden or destroyed window.
Surface CaptureWindowPicture(CWnd& wnd, bool wholeWindow);

}  // namespace pm
