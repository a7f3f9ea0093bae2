#pragma once
// The module pages the launcher opens, registered with the main window at the interactive
// start: each page's layer is above the window's, so the program puts them together here.

void InstallModulePages();
