/*
 * Moves the main window's layout between the settings store, the layout object and the instrument
 * globals. Loading fills the layout's texts, sets the layout up, publishes the results in the
 * globals and writes the geometry keys back. Registration connects the same writing function to
 * the store and to the layout's own save hook.
 */
#include "shell/WindowLayoutSettings.h"

#include <algorithm>

#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "controls/layout/MainLayout.h"

namespace {

const wchar_t kGlobals[] = L"globals";

// The texts in the order the keys are read and written.
constexpr MainLayout::TextIndex kOrder[] = {
    MainLayout::kScreenX,           MainLayout::kScreenY,          MainLayout::kScreenWidth,
    MainLayout::kScreenHeight,      MainLayout::kSideButtonsTops,  MainLayout::kBottomButtonsLefts,
    MainLayout::kSideButtonsHeight, MainLayout::kBottomButtonsWidth, MainLayout::kBottomButtonsHeight,
    MainLayout::kLeftButtonsWidth,  MainLayout::kRightButtonsWidth, MainLayout::kKeyboardPenWidth,
    MainLayout::kKeyboardX,         MainLayout::kKeyboardY,        MainLayout::kSplitKeyboardY,
    MainLayout::kRecPreviewHeight};

// The layout's hook passes only a layout, so the store is fetched here.
void SaveProgramLayout(const MainLayout& layout) {
  SettingsStore& store = GetSettingsStore();
  SaveWindowLayout(store, layout);
}

}  // namespace

void InitWindowLayout(SettingsStore& store, MainLayout& layout) {
  const int facelift = store.GetInt(kGlobals, L"facelift", -1);
  const bool useRightButtons = store.GetBool(kGlobals, L"use right buttons", false);
  // The current text serves as the default, so a missing key leaves it unchanged.
  for (const MainLayout::TextIndex i : kOrder)
    layout.texts[i] = store.GetString(kGlobals, MainLayout::kTextKeys[i], layout.texts[i]);
  layout.Init(facelift == -1 ? 2 : facelift, useRightButtons);
  InstrumentGlobals& globals = GetInstrumentGlobals();
  // Taken from the layout after Init, not from the raw "facelift" value, which may be -1.
  globals.interfaceStyle = layout.type;
  globals.useRightButtons = useRightButtons;
  // "rec preview height" switches the strip of a replayed record on (its height in lines of
  // the axis font) or off (0).
  globals.recPreview = std::max(layout.recPreviewHeight, 0);
  SaveWindowLayout(store, layout);
}

void SaveWindowLayout(SettingsStore& store, const MainLayout& layout) {
  store.WriteInt(kGlobals, MainLayout::kTextKeys[MainLayout::kScreenX], layout.x);
  store.WriteInt(kGlobals, MainLayout::kTextKeys[MainLayout::kScreenY], layout.y);
  for (const MainLayout::TextIndex i : kOrder) {
    // The position was written above from the numeric fields; writing its texts here would
    // overwrite it with the loaded values.
    if (i == MainLayout::kScreenX || i == MainLayout::kScreenY || i == MainLayout::kRecPreviewHeight) continue;
    store.WriteString(kGlobals, MainLayout::kTextKeys[i], layout.texts[i]);
  }
}

void RegisterWindowLayoutSettings(SettingsStore& store) {
  // The layout is looked up at each write, so no reference to it is kept.
  store.SetWindowLayoutWriter([](SettingsStore& s) { SaveWindowLayout(s, GetMainLayout()); });
  SetSaveWindowLayoutHook(&SaveProgramLayout);
}
