#pragma once
// Screenshots of a window: SaveWindowImage notes the window and asks the main window to
// take the picture (WM_CLIPBOARDUPDATE, which the main window routes to
// SaveClipboardImage); the picture is then the window's client area as the screen shows
// it after every pending paint, windows over it included, saved as a PNG picture under a
// name the user confirms. A second request before the first was taken replaces it: one
// file. A window destroyed meanwhile gives nothing.
//
// User-interface thread only. The desktop's clipboard is never touched.

#include "platform/base/CString.h"

class CWnd;

// Nothing for a null window.
void SaveWindowImage(CWnd* window, const CString& name);
// Takes and saves the pending picture; nothing when none is pending. A failed save is
// shown to the user.
void SaveClipboardImage();
// Whether a picture waits to be taken.
bool IsWindowCapturePending();
