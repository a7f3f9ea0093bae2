#pragma once
// The modal loops of the user-interface thread, as the window that must end seen from above.

class CWnd;

namespace pm {

// Ends every modal loop that runs inside the window's own modal loop (they return -1 to their
// callers, innermost first as the stack unwinds); the number ended. Nothing without a loop of
// the window.
int EndModalLoopsInside(CWnd* wnd);

}  // namespace pm
