#pragma once
// The module pages the launcher opens, registered with the main window at the interactive
// start: each page's layer is above the window's, so the program puts them together here.

// The pages, and the converters of the analyser page's file exports.
void InstallModulePages();
// The CSV, UFF and WAV converters behind the analyser page's exports.
void InstallAnalyserExporters();
