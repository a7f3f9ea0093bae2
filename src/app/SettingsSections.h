#pragma once
// The section handlers of the settings file, registered with the store in one place. The
// store knows only the sections of its own layer; the instrument, the window layout, the
// modules and the exports register theirs from above, in the store's fixed section order.

class SettingsStore;

void RegisterAllSettingsSections(SettingsStore& store);
