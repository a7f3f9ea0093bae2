#pragma once
// Process-wide values of the main window, on the user-interface thread only.

// True between the keypad's codes for "USB connected" and "USB disconnected": the instrument
// is attached to a computer.
extern bool UsbConnected;
// Set when the user left through the launcher's terminating shortcut; never cleared. The
// system shutdown paths of the main window then do nothing.
extern bool ShutdownBlocked;
