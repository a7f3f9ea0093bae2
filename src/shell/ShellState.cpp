/*
 * Defines both process-wide flags; each is false at program start.
 */
#include "shell/ShellState.h"

bool UsbConnected = false;
bool ShutdownBlocked = false;
