#pragma once
// The seams through which lower layers reach what only the program puts together: the
// message box that shows an error, the box of the disc check's messages, the board counts
// that channel names carry, and the name of the record the boards replay (the "record" key of
// the settings). The start-up installs them once, before any mode runs; a lower layer left
// without one runs on its fallback (a box becomes a log line, one board, "live").

void InstallProgramSeams();
