#pragma once
// The dialogs the pages reach through the shell's settings seam and the graphs' properties
// dialog, put in place once at the interactive start. Each seam entry only runs its dialog on
// the value it is given and answers OK; the page's command takes the value back, saves it and
// tells whoever has to know.

class BearDtbReader;

// The bearing database (not owned; null: none) goes to the bearing searches of the AC point
// dialog and of the calculator.
void InstallProgramDialogs(BearDtbReader* bearings = nullptr);
