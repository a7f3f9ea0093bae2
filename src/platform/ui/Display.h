#pragma once
// pm::Display: where a thread's top-level windows are shown. Windows paint into the surface of
// their top-level window; after the queue has painted, it presents the changed part to the
// display of that thread. A display that has its own event source (the SDL display) also waits
// for the queue and turns its events into input messages; an offscreen display has none and the
// queue waits on its own.

#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/ui/Surface.h"

class CWnd;

namespace pm {

class Display {
 public:
  virtual ~Display() = default;

  // The screen: GetSystemMetrics reports it while the display is installed.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // A top-level window's surface changed inside dirty (window coordinates).
  virtual void Present(CWnd& topLevel, const Surface& surface, const RECT& dirty) = 0;
  // No window lies on this part of the screen any more: the display's background (black) shows
  // there until a window is presented over it.
  virtual void ShowBackground(const RECT& /*screenArea*/) {}
  // A copy of what the display shows and the screen rectangle it covers (empty when there is
  // nothing to show): what the check against a full repaint compares.
  virtual Surface Shown(CRect* screenArea) const = 0;

  // Event source: when true, the queue waits through WaitForEvents and wakes it with Wake.
  virtual bool HasEventSource() const { return false; }
  // Waits up to timeoutMs (-1: no limit) for events of the display, queueing their messages;
  // returns early when Wake is called.
  virtual void WaitForEvents(int /*timeoutMs*/) {}
  // Any thread: makes a WaitForEvents return.
  virtual void Wake() {}
  // True when the display posts typed characters itself (WM_CHAR from the desktop's text
  // input): TranslateMessage then makes characters only for the keys that type control codes.
  virtual bool DeliversText() const { return false; }
  // Answers a request read from the display (QueueSyncRequest): everything that came before
  // it is handled, painted and shown, and the program waits for more.
  virtual void AnswerSync(std::uint32_t /*serial*/) {}
};

// Installs the display of the calling thread's queue (null removes it) and sets the screen size
// of GetSystemMetrics from it. Returns the previous one.
Display* SetThreadDisplay(Display* display);
Display* ThreadDisplay();

}  // namespace pm
