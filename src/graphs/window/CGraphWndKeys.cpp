// The key modes of the graph window: which modes and sub-modes the selected graph allows,
// the transitions between them, the four arrows, the button labels and the 42 soft-key
// callbacks.

#include <array>

#include "boards/AudioLevel.h"
#include "buffers/DataBuffer.h"
#include "controls/keys/SoftKeyBar.h"
#include "datamodel/measdef/MeasDef.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/window/CGraphWnd.h"
#include "graphs/window/GraphKeyActions.h"
#include "graphs/window/RecordPreviewStrip.h"

namespace {

// Read anew at each key event. The record-time callbacks pass this count on as the level of
// RecordStepSpan, so from 16 on a held key steps by a share of the range.
int StepCount() { return SoftKeyRepeatCount; }

}  // namespace

// The cast lets const methods share the one mapping in SubModeField, which only picks a field and
// changes nothing itself.
int CGraphWnd::CurrentSubMode() const { return const_cast<CGraphWnd*>(this)->SubModeField(); }

// Three stored values serve nine modes: 2 and 3 share one, 6 and 7 share one, and 0, 1, 4, 5 and 8
// share the third. A sub-mode therefore carries over between modes of a group, which is why a mode
// change has to be followed by RefreshSubMode.
int& CGraphWnd::SubModeField() {
  if (keyMode_ == 2 || keyMode_ == 3) return subModeZoom_;
  if (keyMode_ == 6 || keyMode_ == 7) return subModeWindow_;
  return subModeOther_;
}

bool CGraphWnd::IsModePossible(int mode) const {
  if (allModes_) return true;
  // With no graph shown exactly one mode is possible: 8 if there is a preview, otherwise 0.
  if (shown_.empty()) return mode == (HasPreview() ? 8 : 0);
  CGraph* graph = PeekSelectedGraph();
  if (graph == nullptr) return mode == 0;
  switch (mode) {
    case 0:
      // Mode 0 is the fallback, possible only when none of 1 to 7 is. The self-call goes one level
      // deep, because those cases never ask for mode 0. Mode 8 is not asked, so 0 and 8 can both
      // be possible.
      for (int m = 1; m <= 7; ++m) {
        if (IsModePossible(m)) return false;
      }
      return true;
    case 1: return shown_.size() >= 2;
    case 2: return graph->GetBuffer() != nullptr && graph->IsDataValid() && graph->CanZoom();
    case 3: return graph->GetBuffer() != nullptr && graph->IsDataValid() && graph->CanPan();
    case 4: return RecordTimeBrowsable();
    case 5: return graph->CanMoveCursorVertically();
    case 6: return graph->CanChangeWindowParamA(0) || graph->CanChangeWindowParamA(1);
    case 7: return graph->CanChangeWindowParamB(0) || graph->CanChangeWindowParamB(1);
    case 8: return HasPreview();
    default: return true;
  }
}

bool CGraphWnd::IsSubModePossible(int sub) const {
  return GraphSubModePossible(PeekSelectedGraph(), keyMode_, sub);
}

// Without a selected graph the answer is false even when all modes are switched on. Two shown
// graphs that allow nothing else, plus a preview, give modes 1 and 8 and so true.
bool CGraphWnd::HasSeveralModes() const {
  if (PeekSelectedGraph() == nullptr) return false;
  int possible = 0;
  for (int m = 0; m <= 8; ++m) possible += IsModePossible(m) ? 1 : 0;
  return possible >= 2;
}

bool CGraphWnd::HasSeveralSubModes() const {
  if (keyMode_ == 8 || !IsModePossible(keyMode_)) return false;
  int possible = 0;
  for (int s = 0; s <= 2; ++s) possible += IsSubModePossible(s) ? 1 : 0;
  return possible >= 2;
}

// Walks the ring 0 to 8 from the present mode to the next possible one. From mode 1, with zoom
// refused and pan allowed, it passes 2 and takes 3. If it comes back to the start, nothing is
// changed, even when the start mode itself is no longer possible.
void CGraphWnd::NextMode() {
  const int start = keyMode_;
  int mode = start;
  do {
    mode = (mode + 1) % 9;
  } while (mode != start && !IsModePossible(mode));
  if (mode == start) return;
  // Stored before the calls below, since SubModeField and IsFrameHighlighted both answer by
  // keyMode_; RefreshSubMode would otherwise check the old mode's field.
  keyMode_ = mode;
  current_ = PeekSelectedGraph();
  ShowPreview(keyMode_ == 8);
  ApplySelection(current_, true);
  UpdatePageText();
  RefreshSubMode();
}

void CGraphWnd::NextSubMode() { StepSubMode(SubModeField(), PeekSelectedGraph(), keyMode_); }

void CGraphWnd::RefreshSubMode() {
  int& field = SubModeField();
  // The range test comes first, so only 0 to 2 reaches IsSubModePossible. A sub-mode that is still
  // possible is kept.
  if (field < 0 || field > 2 || !IsSubModePossible(field)) NextSubMode();
}

// Call this after the shown graphs or the selection change: it keeps the mode if it still fits and
// otherwise looks for another. While SoftKeyMode is set only the main keys are refreshed and
// keyMode_ stays as it is.
void CGraphWnd::RefreshMode() {
  if (SoftKeyMode) {
    RefreshMainSoftKeys();
    return;
  }
  if (IsModePossible(keyMode_)) {
    RefreshSubMode();
  } else {
    // Starting from 0 makes NextMode take the lowest possible mode. If mode 4 has become
    // impossible while two graphs are shown, the result is mode 1.
    keyMode_ = 0;
    bool anyOf1To7 = false;
    for (int m = 1; m <= 7 && !anyOf1To7; ++m) anyOf1To7 = IsModePossible(m);
    // This condition keeps the keys from jumping to the preview by themselves: with a graph
    // selected but none of 1 to 7 possible, NextMode would go from 0 to 8. Here the mode then
    // stays 0.
    if ((shown_.empty() && HasPreview()) || (PeekSelectedGraph() != nullptr && anyOf1To7)) {
      NextMode();
    } else {
      RefreshSubMode();
    }
  }
  UpdateKeyLabels();
}

bool CGraphWnd::OnNextMode() {
  NextMode();
  UpdateKeyLabels();
  return true;
}

bool CGraphWnd::OnNextSubMode() {
  NextSubMode();
  UpdateKeyLabels();
  return true;
}

// ---- Arrows: graph choice and record time are the window's own; the rest acts on the
// selected graph or the preview.

bool CGraphWnd::CanArrowUp() const {
  CGraph* g = PeekSelectedGraph();
  // Mode 8 acts on the preview and can do without a graph; the other modes need a selected one.
  if (keyMode_ != 8 && g == nullptr) return false;
  const RecordBrowse& b = GetRecordBrowse();
  switch (keyMode_) {
    case 1: return selected_ > 0;
    // Up means earlier in time and Down later. The strict comparison turns Up off once the start
    // of the range is shown.
    case 4: return b.recordMode && b.current > b.rangeStart;
    default: return GraphCanArrowUp(g, preview_.get(), keyMode_, CurrentSubMode());
  }
}

bool CGraphWnd::CanArrowDown() const {
  CGraph* g = PeekSelectedGraph();
  if (keyMode_ != 8 && g == nullptr) return false;
  const RecordBrowse& b = GetRecordBrowse();
  switch (keyMode_) {
    case 1: return selected_ < static_cast<int>(shown_.size()) - 1;
    case 4: return b.recordMode && b.current < b.rangeEnd;
    default: return GraphCanArrowDown(g, preview_.get(), keyMode_, CurrentSubMode());
  }
}

bool CGraphWnd::CanArrowLeft() const { return GraphCanArrowLeft(PeekSelectedGraph(), preview_.get(), keyMode_); }

bool CGraphWnd::CanArrowRight() const { return GraphCanArrowRight(PeekSelectedGraph(), preview_.get(), keyMode_); }

bool CGraphWnd::OnArrowUp(int steps) {
  // This check also guarantees that selected_ - 1 is a valid index in mode 1 and that a graph is
  // selected outside mode 8. A false result means the key did nothing.
  if (!CanArrowUp()) return false;
  // The actions on the selected graph make it the current one first.
  CGraph* g = keyMode_ == 8 ? PeekSelectedGraph() : GetSelectedGraph();
  const int sub = CurrentSubMode();
  if (keyMode_ == 1) {
    // In mode 1, sub-mode 1 moves the graph itself one place up, and any other sub-mode moves the
    // selection. The steps argument is not used here, so a held key still goes one place at a
    // time.
    if (sub == 1) MoveSelectedGraph(selected_ - 1); else SelectGraph(selected_ - 1);
  } else if (keyMode_ == 4) {
    StepRecordTimeBack(steps);
  } else if (!GraphArrowUp(g, preview_.get(), keyMode_, sub, steps)) {
    return false;
  }
  if (keyMode_ != 8) UpdateKeyLabels();
  return true;
}

bool CGraphWnd::OnArrowDown(int steps) {
  if (!CanArrowDown()) return false;
  // In mode 8 the graph is only peeked at, so working the preview does not change the current
  // graph.
  CGraph* g = keyMode_ == 8 ? PeekSelectedGraph() : GetSelectedGraph();
  const int sub = CurrentSubMode();
  if (keyMode_ == 1) {
    if (sub == 1) MoveSelectedGraph(selected_ + 1); else SelectGraph(selected_ + 1);
  } else if (keyMode_ == 4) {
    StepRecordTimeForward(steps);
  } else if (!GraphArrowDown(g, preview_.get(), keyMode_, sub, steps)) {
    return false;
  }
  if (keyMode_ != 8) UpdateKeyLabels();
  return true;
}

bool CGraphWnd::OnArrowLeft(int steps) {
  CGraph* g = keyMode_ == 8 ? PeekSelectedGraph() : GetSelectedGraph();
  // No CanArrowLeft test comes first; the action's own result decides whether the key had an
  // effect and the labels need an update.
  if (!GraphArrowLeft(g, preview_.get(), keyMode_, steps)) return false;
  UpdateKeyLabels();
  return true;
}

bool CGraphWnd::OnArrowRight(int steps) {
  CGraph* g = keyMode_ == 8 ? PeekSelectedGraph() : GetSelectedGraph();
  if (!GraphArrowRight(g, preview_.get(), keyMode_, steps)) return false;
  UpdateKeyLabels();
  return true;
}

// ---- Labels

CString CGraphWnd::BuildModeCaption() {
  CGraph* g = PeekSelectedGraph();
  if (!IsModePossible(keyMode_) || g == nullptr) return CString();
  if (keyMode_ == 6 || keyMode_ == 7) {
    // A side effect that UpdateKeyLabels relies on: the channel count is renewed only in modes 6
    // and 7, and is 0 for a graph without a buffer. In other modes the previous count stays.
    channelCount_ = g->GetBuffer() != nullptr ? g->GetBuffer()->GetMeasDef().GetChannelCount() : 0;
  }
  return KeyModeCaption(*g, keyMode_, channelCount_);
}

void CGraphWnd::UpdateKeyLabels() {
  KeyPanelState state;
  state.mode = keyMode_;
  state.sub = CurrentSubMode();
  // Has to run before KeyModeArrowLabel below, because building the caption renews channelCount_,
  // which that call reads.
  state.caption = BuildModeCaption();
  state.severalModes = HasSeveralModes();
  state.graphCount = static_cast<int>(shown_.size());
  state.properties = CanShowSelectedProperties();
  state.preview = preview_.get();
  // In mode 8 the arrow flags and the arrow label keep their initial KeyPanelState values; the
  // preview pointer is passed along in each mode.
  if (keyMode_ != 8) {
    state.up = CanArrowUp();
    state.down = CanArrowDown();
    state.left = CanArrowLeft();
    state.right = CanArrowRight();
    state.arrowLabel = KeyModeArrowLabel(keyMode_, state.sub, channelCount_);
  }
  ShowKeyPanel(state);
}

// ---- Callbacks

template <void (CGraph::*Op)(int)>
void CGraphWnd::OnGraphStep() {
  // The soft keys act on current_, not on the selected index, so it must be reset to null whenever
  // its graph is destroyed. A null current graph makes the key do nothing.
  if (current_ != nullptr) (current_->*Op)(StepCount());
}

template <void (CGraph::*Op)()>
void CGraphWnd::OnGraphAction() {
  if (current_ != nullptr) (current_->*Op)();
}

template <void (CGraph::*Op)(int, int), int Window>
void CGraphWnd::OnGraphWindowStep() {
  // The window number is a template argument because a callback slot takes a member function
  // without parameters; each window thus gets its own instance.
  if (current_ != nullptr) (current_->*Op)(StepCount(), Window);
}

void CGraphWnd::OnSelectPrevious() { SelectGraph(selected_ - 1); }
void CGraphWnd::OnSelectNext() { SelectGraph(selected_ + 1); }
void CGraphWnd::OnPreviewStepForward() { if (preview_) preview_->StepPositionForward(); }
void CGraphWnd::OnPreviewStepBack() { if (preview_) preview_->StepPositionBack(); }
void CGraphWnd::OnPreviewPrevious() { if (preview_ && preview_->HasPreviousItem()) preview_->PreviousItem(); }
void CGraphWnd::OnPreviewNext() { if (preview_ && preview_->HasNextItem()) preview_->NextItem(); }
void CGraphWnd::OnVolumeUp() { AudioLevel::Get().SetVolume(AudioLevel::Get().GetVolume() + 1); }
void CGraphWnd::OnVolumeDown() { AudioLevel::Get().SetVolume(AudioLevel::Get().GetVolume() - 1); }
void CGraphWnd::OnMoveUp() { MoveSelectedGraph(selected_ - 1); }
void CGraphWnd::OnMoveDown() { MoveSelectedGraph(selected_ + 1); }
void CGraphWnd::OnRecordBack() { StepRecordTimeBack(StepCount()); }
void CGraphWnd::OnRecordForward() { StepRecordTimeForward(StepCount()); }

// Appends without clearing, so it is meant to run once per window. Each callback keeps a plain
// pointer to this window and must not outlive it.
void CGraphWnd::BuildCallbacks() {
  using V = FtionVoid<CGraphWnd>;
  // The position in this table is the number passed to GetCallback: 0 is cursor left, 2 selects
  // the previous graph, 22 steps the record time back, and 28 to 39 are four keys for each of
  // windows 0, 1 and 2. Reordering would rewire keys, and an entry too few would still compile but
  // leave a null member pointer at the end.
  const std::array<V::Member, kRepeatedCallbackCount> ops = {
      &CGraphWnd::OnGraphStep<&CGraph::DoCursorLeft>,
      &CGraphWnd::OnGraphStep<&CGraph::DoCursorRight>,
      &CGraphWnd::OnSelectPrevious,
      &CGraphWnd::OnSelectNext,
      &CGraphWnd::OnGraphAction<&CGraph::DoZoomInX>,
      &CGraphWnd::OnGraphAction<&CGraph::DoZoomOutX>,
      &CGraphWnd::OnGraphAction<&CGraph::DoZoomInY>,
      &CGraphWnd::OnGraphAction<&CGraph::DoZoomOutY>,
      &CGraphWnd::OnGraphStep<&CGraph::DoPanXBack>,
      &CGraphWnd::OnGraphStep<&CGraph::DoPanXForward>,
      &CGraphWnd::OnGraphStep<&CGraph::DoPanYUp>,
      &CGraphWnd::OnGraphStep<&CGraph::DoPanYDown>,
      &CGraphWnd::OnPreviewStepForward,
      &CGraphWnd::OnPreviewStepBack,
      &CGraphWnd::OnPreviewPrevious,
      &CGraphWnd::OnPreviewNext,
      &CGraphWnd::OnVolumeUp,
      &CGraphWnd::OnVolumeDown,
      &CGraphWnd::OnMoveUp,
      &CGraphWnd::OnMoveDown,
      &CGraphWnd::OnGraphStep<&CGraph::DoCursorUp>,
      &CGraphWnd::OnGraphStep<&CGraph::DoCursorDown>,
      &CGraphWnd::OnRecordBack,
      &CGraphWnd::OnRecordForward,
      &CGraphWnd::OnGraphAction<&CGraph::DoZoomInZ>,
      &CGraphWnd::OnGraphAction<&CGraph::DoZoomOutZ>,
      &CGraphWnd::OnGraphAction<&CGraph::DoPanZUp>,
      &CGraphWnd::OnGraphAction<&CGraph::DoPanZDown>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoDecreaseWindowParamA, 0>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoIncreaseWindowParamA, 0>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoDecreaseWindowParamB, 0>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoIncreaseWindowParamB, 0>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoDecreaseWindowParamA, 1>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoIncreaseWindowParamA, 1>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoDecreaseWindowParamB, 1>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoIncreaseWindowParamB, 1>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoDecreaseWindowParamA, 2>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoIncreaseWindowParamA, 2>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoDecreaseWindowParamB, 2>,
      &CGraphWnd::OnGraphWindowStep<&CGraph::DoIncreaseWindowParamB, 2>,
  };
  for (V::Member op : ops) callbacks_.push_back(std::make_unique<V>(this, op, true));
  // Numbers 40 and 41 follow the 40 table entries, which makes kCallbackCount 42. They pass false
  // where the table entries pass true.
  callbacks_.push_back(std::make_unique<FtionBool<CGraphWnd>>(this, &CGraphWnd::OpenGraphProperties, false));
  callbacks_.push_back(std::make_unique<FtionBool<CGraphWnd>>(this, &CGraphWnd::ToggleSingleGraph, false));
}
