/*
 * Stores each thread's display in that thread's message queue; removing it with null leaves the
 * last screen size in place.
 */
#include "platform/ui/Display.h"

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Wnd.h"

namespace pm {

Display* SetThreadDisplay(Display* display) {
  MessageQueue& q = MessageQueue::Current();
  Display* previous = q.display.exchange(display);
  if (display) SetScreenSize(display->Width(), display->Height());
  return previous;
}

Display* ThreadDisplay() { return MessageQueue::Current().display.load(); }

}  // namespace pm
