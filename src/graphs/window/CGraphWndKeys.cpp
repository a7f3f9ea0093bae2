// The key modes of the graph window: which modes and sub-modes the selected graph allows,
// the transitions between them, the four arrows, the button labels and the 42 soft-key
// callbacks.

#include <array>

#include "boards/AudioLevel.h"
#include "buffers/DataBuffer.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "datamodel/measdef/MeasDef.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/window/CGraphWnd.h"
#include "graphs/window/RecordPreviewStrip.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"

namespace {

constexpr int kSubModeButton = 0;
constexpr int kModeButton = 1;
constexpr int kMaxMinButton = 3;
constexpr int kPropertiesButton = 4;
constexpr int kRightButton = 10;
constexpr int kLeftButton = 11;
constexpr int kDownButton = 13;
constexpr int kUpButton = 14;

int StepCount() { return SoftKeyRepeatCount; }

// "%s1", "%s2" or "%s1,2" by the window selector, filled with the text.
CString WindowCaption(const CString& text, int sub) {
  static const wchar_t* const kFormats[] = {L"%s1", L"%s2", L"%s1,2"};
  CString out;
  if (sub >= 0 && sub <= 2) out.Format(kFormats[sub], text);
  return out;
}

}  // namespace

int& CGraphWnd::SubModeField() {
  if (keyMode_ == 2 || keyMode_ == 3) return subModeZoom_;
  if (keyMode_ == 6 || keyMode_ == 7) return subModeWindow_;
  return subModeOther_;
}

bool CGraphWnd::IsRecordTimeInside() const {
  const RecordBrowse& b = GetRecordBrowse();
  return b.recordMode && (b.current > b.rangeStart || b.current < b.rangeEnd);
}

bool CGraphWnd::IsModePossible(int mode) const {
  if (allModes_) return true;
  if (shown_.empty()) return mode == (HasPreview() ? 8 : 0);
  CGraph* graph = PeekSelectedGraph();
  if (graph == nullptr) return mode == 0;
  switch (mode) {
    case 0:
      for (int m = 1; m <= 7; ++m) {
        if (IsModePossible(m)) return false;
      }
      return true;
    case 1: return shown_.size() >= 2;
    case 2: return graph->GetBuffer() != nullptr && graph->IsDataValid() && graph->CanZoom();
    case 3: return graph->GetBuffer() != nullptr && graph->IsDataValid() && graph->CanPan();
    case 4: return IsRecordTimeInside();
    case 5: return graph->CanMoveCursorVertically();
    case 6: return graph->CanChangeWindowParamA(0) || graph->CanChangeWindowParamA(1);
    case 7: return graph->CanChangeWindowParamB(0) || graph->CanChangeWindowParamB(1);
    case 8: return HasPreview();
    default: return true;
  }
}

bool CGraphWnd::IsSubModePossible(int sub) const {
  if (keyMode_ == 8) return sub == 0;
  CGraph* graph = PeekSelectedGraph();
  if (graph == nullptr) return true;
  switch (keyMode_) {
    case 1: return sub == 0 || sub == 1;
    case 2: return sub == 0 ? graph->CanZoomX() : sub == 1 ? graph->CanZoomY() : sub == 2 && graph->CanZoomZ();
    case 3: return sub == 0 ? graph->CanPanX() : sub == 1 ? graph->CanPanY() : sub == 2 && graph->CanPanZ();
    case 6:
    case 7: {
      auto can = [&](int w) {
        return keyMode_ == 6 ? graph->CanChangeWindowParamA(w) : graph->CanChangeWindowParamB(w);
      };
      return sub == 0 ? can(0) : sub == 1 ? can(1) : sub == 2 && can(0) && can(1);
    }
    default: return sub == 0;
  }
}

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

void CGraphWnd::NextMode() {
  const int start = keyMode_;
  int mode = start;
  do {
    mode = (mode + 1) % 9;
  } while (mode != start && !IsModePossible(mode));
  if (mode == start) return;
  keyMode_ = mode;
  current_ = PeekSelectedGraph();
  ShowPreview(keyMode_ == 8);
  ApplySelection(current_, true);
  UpdatePageText();
  RefreshSubMode();
}

void CGraphWnd::NextSubMode() {
  int& field = SubModeField();
  if (field < -1 || field > 1) field = 0;
  const int start = field;
  do {
    field = (field + 1) % 3;
  } while (field != start && !IsSubModePossible(field));
}

void CGraphWnd::RefreshSubMode() {
  int& field = SubModeField();
  if (field < 0 || field > 2 || !IsSubModePossible(field)) NextSubMode();
}

void CGraphWnd::RefreshMode() {
  if (SoftKeyMode) {
    RefreshMainSoftKeys();
    return;
  }
  if (IsModePossible(keyMode_)) {
    RefreshSubMode();
  } else {
    keyMode_ = 0;
    bool anyOf1To7 = false;
    for (int m = 1; m <= 7 && !anyOf1To7; ++m) anyOf1To7 = IsModePossible(m);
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

// ---- Arrows

bool CGraphWnd::CanArrowUp() const {
  if (keyMode_ == 8) return preview_ != nullptr && preview_->HasPreviousItem();
  CGraph* g = PeekSelectedGraph();
  if (g == nullptr) return false;
  const int sub = const_cast<CGraphWnd*>(this)->SubModeField();
  switch (keyMode_) {
    case 1: return selected_ > 0;
    case 2: return sub == 0 ? g->CanZoomInX() : sub == 1 ? g->CanZoomOutY() : g->CanZoomInZ();
    case 3: return sub == 0 ? g->CanPanXBack() : sub == 1 ? g->CanPanYUp() : g->CanPanZUp();
    case 4: return GetRecordBrowse().recordMode && GetRecordBrowse().current > GetRecordBrowse().rangeStart;
    case 5: return g->CanCursorUp();
    case 6: return g->CanDecreaseWindowParamA(sub);
    case 7: return g->CanDecreaseWindowParamB(sub);
    default: return false;
  }
}

bool CGraphWnd::CanArrowDown() const {
  if (keyMode_ == 8) return preview_ != nullptr && preview_->HasNextItem();
  CGraph* g = PeekSelectedGraph();
  if (g == nullptr) return false;
  const int sub = const_cast<CGraphWnd*>(this)->SubModeField();
  switch (keyMode_) {
    case 1: return selected_ < static_cast<int>(shown_.size()) - 1;
    case 2: return sub == 0 ? g->CanZoomOutX() : sub == 1 ? g->CanZoomInY() : g->CanZoomOutZ();
    case 3: return sub == 0 ? g->CanPanXForward() : sub == 1 ? g->CanPanYDown() : g->CanPanZDown();
    case 4: return GetRecordBrowse().recordMode && GetRecordBrowse().current < GetRecordBrowse().rangeEnd;
    case 5: return g->CanCursorDown();
    case 6: return g->CanIncreaseWindowParamA(sub);
    case 7: return g->CanIncreaseWindowParamB(sub);
    default: return false;
  }
}

bool CGraphWnd::CanArrowLeft() const {
  if (keyMode_ == 8) return preview_ != nullptr && preview_->CanStepBack();
  CGraph* g = PeekSelectedGraph();
  return g != nullptr && g->CanCursorLeft();
}

bool CGraphWnd::CanArrowRight() const {
  if (keyMode_ == 8) return preview_ != nullptr && preview_->CanStepForward();
  CGraph* g = PeekSelectedGraph();
  return g != nullptr && g->CanCursorRight();
}

bool CGraphWnd::OnArrowUp(int steps) {
  if (!CanArrowUp()) return false;
  if (keyMode_ == 8) {
    preview_->PreviousItem();
    return true;
  }
  CGraph* g = GetSelectedGraph();
  const int sub = SubModeField();
  switch (keyMode_) {
    case 1:
      if (sub == 1) MoveSelectedGraph(selected_ - 1); else SelectGraph(selected_ - 1);
      break;
    case 2:
      if (sub == 0) g->DoZoomInX(); else if (sub == 1) g->DoZoomOutY(); else g->DoZoomInZ();
      break;
    case 3:
      if (sub == 0) g->DoPanXBack(steps); else if (sub == 1) g->DoPanYUp(steps); else g->DoPanZUp();
      break;
    case 4: StepRecordTimeBack(steps); break;
    case 5: g->DoCursorUp(steps); break;
    case 6: g->DoDecreaseWindowParamA(steps, sub); break;
    case 7: g->DoDecreaseWindowParamB(steps, sub); break;
    default: return false;
  }
  UpdateKeyLabels();
  return true;
}

bool CGraphWnd::OnArrowDown(int steps) {
  if (!CanArrowDown()) return false;
  if (keyMode_ == 8) {
    preview_->OnNextItemKey();
    return true;
  }
  CGraph* g = GetSelectedGraph();
  const int sub = SubModeField();
  switch (keyMode_) {
    case 1:
      if (sub == 1) MoveSelectedGraph(selected_ + 1); else SelectGraph(selected_ + 1);
      break;
    case 2:
      if (sub == 0) g->DoZoomOutX(); else if (sub == 1) g->DoZoomInY(); else g->DoZoomOutZ();
      break;
    case 3:
      if (sub == 0) g->DoPanXForward(steps); else if (sub == 1) g->DoPanYDown(steps); else g->DoPanZDown();
      break;
    case 4: StepRecordTimeForward(steps); break;
    case 5: g->DoCursorDown(steps); break;
    case 6: g->DoIncreaseWindowParamA(steps, sub); break;
    case 7: g->DoIncreaseWindowParamB(steps, sub); break;
    default: return false;
  }
  UpdateKeyLabels();
  return true;
}

bool CGraphWnd::OnArrowLeft(int steps) {
  if (!CanArrowLeft()) return false;
  if (keyMode_ == 8) {
    preview_->StepBackOrVolumeUp(steps);
  } else {
    GetSelectedGraph()->DoCursorLeft(steps);
  }
  UpdateKeyLabels();
  return true;
}

bool CGraphWnd::OnArrowRight(int steps) {
  if (!CanArrowRight()) return false;
  if (keyMode_ == 8) {
    preview_->StepForwardOrVolumeDown(steps);
  } else {
    GetSelectedGraph()->DoCursorRight(steps);
  }
  UpdateKeyLabels();
  return true;
}

// ---- Labels

CString CGraphWnd::BuildModeCaption() {
  CString caption;
  CGraph* g = PeekSelectedGraph();
  if (!IsModePossible(keyMode_) || g == nullptr) return caption;
  const TextsGraph& t = g_TextsGraph;
  auto joined = [&](const CString& a, const CString& b, const CString* c) {
    caption = a;
    caption += L"/\n";
    caption += b;
    if (c != nullptr) {
      caption += L"/\n";
      caption += *c;
    }
  };
  auto windows = [&](const CString& text, bool can0, bool can1) {
    channelCount_ = g->GetBuffer() != nullptr ? g->GetBuffer()->GetMeasDef().GetChannelCount() : 0;
    if (channelCount_ == 1) {
      if (can0) caption = text;
    } else if (channelCount_ == 2) {
      if (can0 && can1) {
        caption.Format(L"%s1/\n%s2/\n%s1,2", text, text, text);
      } else if (can0 || can1) {
        caption = WindowCaption(text, can0 ? 0 : 1);
      }
    }
  };
  switch (keyMode_) {
    case 1: joined(t.Select, t.Position, nullptr); break;
    case 2: joined(t.ZoomX, t.ZoomY, g->HasDepthAxis() ? &t.ZoomZ : nullptr); break;
    case 3: joined(t.MoveX, t.MoveY, g->HasDepthAxis() ? &t.MoveZ : nullptr); break;
    case 4: caption = t.Trend; break;
    case 5: caption = t.DeltaX; break;
    case 6: windows(g_TextsMeasDlg.WinShift, g->CanChangeWindowParamA(0), g->CanChangeWindowParamA(1)); break;
    case 7: windows(g_TextsMeasDlg.WinLength, g->CanChangeWindowParamB(0), g->CanChangeWindowParamB(1)); break;
    default: break;
  }
  return caption;
}

void CGraphWnd::UpdateKeyLabels() {
  ButtonPanel& panel = GetStandardPanel();
  ShowButtonLabels(true);
  captionCopy_ = BuildModeCaption();
  panel.SetButtonWithText(kSubModeButton, nullptr, captionCopy_, 1, 0);
  panel.SetButtonWithText(kModeButton, nullptr, g_TextsButtons.ArrowSwitch, HasSeveralModes() ? 1 : 0, 0);
  panel.SetButtonWithText(kMaxMinButton, nullptr, g_TextsButtons.MinMaxGraph,
                          keyMode_ != 8 && shown_.size() >= 2 ? 1 : 0, 0);
  panel.SetButtonWithText(kPropertiesButton, nullptr, g_TextsButtons.GraphProperties,
                          CanShowSelectedProperties() ? 1 : 0, 0);
  if (keyMode_ == 8) {
    if (preview_ != nullptr) preview_->UpdateKeys();
    return;
  }
  const int sub = SubModeField();
  const bool up = CanArrowUp();
  const bool down = CanArrowDown();
  const bool vertical = keyMode_ == 1 || ((keyMode_ == 2 || keyMode_ == 3) && sub == 1);
  panel.SetButtonWithText(kUpButton, GetButtonPicture(vertical ? ButtonPicture::kUp : ButtonPicture::kLeft),
                          CString(), up ? 1 : 0, 0);
  panel.SetButtonWithText(kDownButton, GetButtonPicture(vertical ? ButtonPicture::kDown : ButtonPicture::kRight),
                          CString(), down ? 1 : 0, 0);
  const bool left = CanArrowLeft();
  const bool right = CanArrowRight();
  panel.SetButtonWithText(kLeftButton, GetButtonPicture(ButtonPicture::kLeft), CString(), left ? 1 : 0, 0);
  panel.SetButtonWithText(kRightButton, GetButtonPicture(ButtonPicture::kRight), CString(), right ? 1 : 0, 0);

  const TextsGraph& t = g_TextsGraph;
  CString label;
  if ((up || down) && keyMode_ != 0) {
    static const CString* const kZoom[] = {&t.ZoomX, &t.ZoomY, &t.ZoomZ};
    static const CString* const kMove[] = {&t.MoveX, &t.MoveY, &t.MoveZ};
    const int s = std::clamp(sub, 0, 2);
    switch (keyMode_) {
      case 1: label = sub == 1 ? t.Position : t.Select; break;
      case 2: label = *kZoom[s]; break;
      case 3: label = *kMove[s]; break;
      case 4: label = t.Trend; break;
      case 5: if (PeekSelectedGraph() != nullptr) label = t.DeltaX; break;
      case 6:
      case 7: {
        const CString& text = keyMode_ == 6 ? g_TextsMeasDlg.WinShift : g_TextsMeasDlg.WinLength;
        if (channelCount_ == 1) label = text;
        else if (channelCount_ == 2) label = WindowCaption(text, sub);
        break;
      }
      default: break;
    }
  }
  SetButtonLabel2(label);
  SetButtonLabel1(left || right ? t.Cursor : CString());
}

// ---- Callbacks

template <void (CGraph::*Op)(int)>
void CGraphWnd::OnGraphStep() {
  if (current_ != nullptr) (current_->*Op)(StepCount());
}

template <void (CGraph::*Op)()>
void CGraphWnd::OnGraphAction() {
  if (current_ != nullptr) (current_->*Op)();
}

template <void (CGraph::*Op)(int, int), int Window>
void CGraphWnd::OnGraphWindowStep() {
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

void CGraphWnd::BuildCallbacks() {
  using V = FtionVoid<CGraphWnd>;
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
  callbacks_.push_back(std::make_unique<FtionBool<CGraphWnd>>(this, &CGraphWnd::OpenGraphProperties, false));
  callbacks_.push_back(std::make_unique<FtionBool<CGraphWnd>>(this, &CGraphWnd::ToggleSingleGraph, false));
}
