#pragma once
// A serial port that hangs is revived through the device tool of the shell, which the
// on-line layer below it reaches only through its restart seam; installed once at start.

void InstallDeviceTool();
