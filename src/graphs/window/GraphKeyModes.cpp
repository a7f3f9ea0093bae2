/*
 * Tracks which key mode and sub-mode a page is in and keeps both valid for the graph and preview
 * shown. The caller describes what is on screen with each call, so the object remembers the
 * choices but not the graph. Key handlers change the state or run an arrow action, then call
 * UpdateKeyLabels, which corrects a mode that has become impossible before it fills in the button
 * panel. Mode must be settled before sub-mode, because the mode decides which sub-mode field is in
 * use.
 */
#include "graphs/window/GraphKeyModes.h"

#include "graphs/base/CGraph.h"
#include "graphs/window/GraphKeyActions.h"
#include "graphs/window/RecordPreviewStrip.h"

namespace {

// The window texts of these pages always name the windows, as with two channels.
constexpr int kWindowCaptionChannels = 2;

}  // namespace

// Zoom and move share one field, and the two window modes share another, so Y picked for zooming
// is still picked when the mode changes to moving. Other modes use a third field and leave those
// choices untouched.
int& GraphKeyModes::SubModeField() {
  if (keyMode_ == 2 || keyMode_ == 3) return subModeZoom_;
  if (keyMode_ == 6 || keyMode_ == 7) return subModeWindow_;
  return subModeOther_;
}

bool GraphKeyModes::IsModePossible(int mode, const Shown& shown) const {
  // With no graphs exactly one mode is possible: 8 if there is a preview, otherwise 0.
  if (shown.count <= 0) return mode == (shown.preview != nullptr ? 8 : 0);
  CGraph* g = shown.graph;
  if (g == nullptr) return mode == 0;
  switch (mode) {
    // Mode 0 is a fallback, possible only when none of 1 to 7 is. Mode 8 is left out of the
    // search, so a graph with no usable mode plus a preview allows both 0 and 8. The recursion is
    // one level deep because the loop starts at 1.
    case 0:
      for (int m = 1; m <= 7; ++m) {
        if (IsModePossible(m, shown)) return false;
      }
      return true;
    case 1: return shown.count > 1;
    case 2: return g->CanZoom();
    case 3: return g->CanPan();
    case 4: return RecordTimeBrowsable();
    case 5: return g->CanMoveCursorVertically();
    case 6: return windowParams_ && (g->CanChangeWindowParamA(0) || g->CanChangeWindowParamA(1));
    case 7: return windowParams_ && (g->CanChangeWindowParamB(0) || g->CanChangeWindowParamB(1));
    case 8: return shown.preview != nullptr;
    default: return true;
  }
}

bool GraphKeyModes::IsSubModePossible(int sub, const Shown& shown) const {
  return GraphSubModePossible(shown.graph, keyMode_, sub);
}

// Decides whether the mode key is enabled, as one possible mode leaves nothing to switch to.
bool GraphKeyModes::HasSeveralModes(const Shown& shown) const {
  if (shown.graph == nullptr) return false;
  int possible = 0;
  for (int m = 0; m < kKeyModeCount; ++m) possible += IsModePossible(m, shown) ? 1 : 0;
  return possible >= 2;
}

bool GraphKeyModes::HasSeveralSubModes(const Shown& shown) const {
  if (keyMode_ == 8 || !IsModePossible(keyMode_, shown)) return false;
  int possible = 0;
  for (int s = 0; s < kSubModeCount; ++s) possible += IsSubModePossible(s, shown) ? 1 : 0;
  return possible >= 2;
}

void GraphKeyModes::NextMode(const Shown& shown) {
  const int start = keyMode_;
  int mode = start;
  // Walks round the modes and stops at the start at the latest. With modes 2 and 5 possible and a
  // start of 5, it passes 6, 7, 8, 0 and 1 and settles on 2.
  do {
    mode = (mode + 1) % kKeyModeCount;
  } while (mode != start && !IsModePossible(mode, shown));
  // Nothing else was possible, so the preview and the graph's selection are left as they are.
  if (mode == start) return;
  keyMode_ = mode;
  if (shown.preview != nullptr) shown.preview->Show(keyMode_ == 8, true);
  if (shown.graph != nullptr) shown.graph->SetSelected(true, keyMode_ != 8);
  // Has to follow the assignment of keyMode_, since the sub-mode now comes from the new mode's
  // field, which may hold a value this graph does not allow.
  RefreshSubMode(shown);
}

void GraphKeyModes::NextSubMode(const Shown& shown) { StepSubMode(SubModeField(), shown.graph, keyMode_); }

void GraphKeyModes::RefreshSubMode(const Shown& shown) {
  const int sub = GetSubMode();
  // The range is tested separately because, without a graph, GraphSubModePossible accepts any
  // number in modes other than 8.
  if (sub < 0 || sub >= kSubModeCount || !IsSubModePossible(sub, shown)) NextSubMode(shown);
}

bool GraphKeyModes::OnNextMode(const Shown& shown) {
  NextMode(shown);
  UpdateKeyLabels(shown);
  return true;
}

bool GraphKeyModes::OnNextSubMode(const Shown& shown) {
  NextSubMode(shown);
  UpdateKeyLabels(shown);
  return true;
}

// ---- Arrows

bool GraphKeyModes::CanArrowUp(const Shown& shown) const {
  return ModeActs(keyMode_) && GraphCanArrowUp(shown.graph, shown.preview, keyMode_, GetSubMode());
}

bool GraphKeyModes::CanArrowDown(const Shown& shown) const {
  return ModeActs(keyMode_) && GraphCanArrowDown(shown.graph, shown.preview, keyMode_, GetSubMode());
}

bool GraphKeyModes::CanArrowLeft(const Shown& shown) const {
  return GraphCanArrowLeft(shown.graph, shown.preview, keyMode_);
}

bool GraphKeyModes::CanArrowRight(const Shown& shown) const {
  return GraphCanArrowRight(shown.graph, shown.preview, keyMode_);
}

bool GraphKeyModes::OnArrowUp(int steps, const Shown& shown) {
  if (!ModeActs(keyMode_) || !GraphArrowUp(shown.graph, shown.preview, keyMode_, GetSubMode(), steps)) return false;
  // The action may have reached a limit or freed the opposite direction, so the arrow keys are
  // worked out again after each successful step.
  UpdateKeyLabels(shown);
  return true;
}

bool GraphKeyModes::OnArrowDown(int steps, const Shown& shown) {
  if (!ModeActs(keyMode_) || !GraphArrowDown(shown.graph, shown.preview, keyMode_, GetSubMode(), steps)) return false;
  UpdateKeyLabels(shown);
  return true;
}

bool GraphKeyModes::OnArrowLeft(int steps, const Shown& shown) {
  if (!GraphArrowLeft(shown.graph, shown.preview, keyMode_, steps)) return false;
  UpdateKeyLabels(shown);
  return true;
}

bool GraphKeyModes::OnArrowRight(int steps, const Shown& shown) {
  if (!GraphArrowRight(shown.graph, shown.preview, keyMode_, steps)) return false;
  UpdateKeyLabels(shown);
  return true;
}

// ---- Labels and properties

CString GraphKeyModes::BuildModeCaption(const Shown& shown) const {
  if (shown.graph == nullptr || !IsModePossible(keyMode_, shown)) return CString();
  return KeyModeCaption(*shown.graph, keyMode_, kWindowCaptionChannels);
}

void GraphKeyModes::UpdateKeyLabels(const Shown& shown) {
  // Restarting from 0 makes NextMode try 1 first and take the lowest possible mode. If it finds
  // none, the mode stays 0. With a preview and no graphs the search runs through to 8.
  if (!IsModePossible(keyMode_, shown)) {
    keyMode_ = 0;
    if (shown.graph != nullptr || (shown.count <= 0 && shown.preview != nullptr)) NextMode(shown);
  }
  if (!IsSubModePossible(GetSubMode(), shown)) NextSubMode(shown);
  KeyPanelState state;
  state.mode = keyMode_;
  state.sub = GetSubMode();
  state.caption = BuildModeCaption(shown);
  state.severalModes = HasSeveralModes(shown);
  state.graphCount = shown.count;
  state.properties = CanShowProperties(shown);
  state.preview = shown.preview;
  // In mode 8 the arrow flags stay false, as ShowKeyPanel leaves those keys to the preview and
  // does not read them.
  if (keyMode_ != 8) {
    state.up = CanArrowUp(shown);
    state.down = CanArrowDown(shown);
    state.left = CanArrowLeft(shown);
    state.right = CanArrowRight(shown);
    state.arrowLabel = KeyModeArrowLabel(keyMode_, state.sub, kWindowCaptionChannels);
  }
  ShowKeyPanel(state);
}

bool GraphKeyModes::CanShowProperties(const Shown& shown) const {
  return keyMode_ != 8 && shown.graph != nullptr && shown.graph->CanShowProperties();
}

bool GraphKeyModes::OpenProperties(const Shown& shown) {
  return shown.graph != nullptr && shown.graph->ShowProperties();
}
