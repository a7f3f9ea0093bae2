#pragma once
// The window layout keys of section "globals" in the settings file: the interface style
// ("facelift"), the right key column and the geometry texts of the main window's layout.

class MainLayout;
class SettingsStore;

// Reads "facelift" (-1 when missing, taken as style 2), "use right buttons" and the
// layout texts (each keeps its text when missing), sets the layout up and writes the
// keys back.
void InitWindowLayout(SettingsStore& store, MainLayout& layout);
// Writes "screen x" and "screen y" from the layout's position and the other texts as
// they are ("rec preview height" is only read). Never saves the file itself.
void SaveWindowLayout(SettingsStore& store, const MainLayout& layout);
// Lets the store's system options, and the layout's own changes of the window's place,
// write the keys of the program's layout.
void RegisterWindowLayoutSettings(SettingsStore& store);
