#pragma once
// The modal loops of the user-interface thread, as the window that must end seen from above,
// and the pump of a step that keeps the thread busy.

class CWnd;

namespace pm {

// Ends every modal loop that runs inside the window's own modal loop (they return -1 to their
// callers, innermost first as the stack unwinds); the number ended. Nothing without a loop of
// the window.
int EndModalLoopsInside(CWnd* wnd);

// Handles everything that waits in the calling thread's queue except input: messages sent
// from other threads, posted messages, paints and due timers. Keys, characters, taps and the
// desktop's window commands stay queued in their order and reach their windows only when a
// loop that takes input gets to them (the thread's own loop once the step has returned, or a
// modal window the step opens), so quick keys never run in the middle of the step that pumps.
// A quit is left queued for the loop that owns the queue; false then.
bool PumpExceptInput();

}  // namespace pm
