/*
 * Shows the preview of a recording on two layers: the curve, title and frame of the current
 * preview item on layer 0, the position line and the times on layer 1. The position and the
 * current item live in the player; the handlers change them there, then redraw from the lowest
 * layer concerned. A moved position needs layer 1 only, while another item, another selection or
 * newly computed data needs both, layer 0 first. One pair of keys moves the position, or sets the
 * volume while the record is replayed. A strip class at the end makes the window usable through
 * the interface of the graph windows.
 */
#include "shell/LayerWndRecPreview.h"

#include <algorithm>
#include <span>

#include "boards/AudioLevel.h"
#include "boards/RecordPlayer.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "graphs/window/RecordPreviewStrip.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsModules.h"
#include "texts/ChannelTexts.h"
#include "texts/DateTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// Theme objects of the graphs by their scheme names.
constexpr int kBackgroundBrush = 0;
constexpr int kGraphSelectedBrush = 1;
constexpr int kGraphNotSelectedBrush = 2;
constexpr int kCursorPen = 0;
constexpr int kBackgroundWord = 6;
constexpr int kTextErrorWord = 9;
constexpr int kCursorWord = 13;
constexpr int kSignal1Set = 2;
// The limits at which the volume keys are disabled. The label adds 50, so the range from -50 to
// 100 reads as 0 to 150.
constexpr int kMaxVolume = 100;
constexpr int kMinVolume = -50;

int Volume() { return AudioLevel::Get().GetVolume(); }

}  // namespace

LayerWndRecPreview::LayerWndRecPreview()
    : ftStepBack(this, &LayerWndRecPreview::StepBackByKey, true),
      ftStepForward(this, &LayerWndRecPreview::StepForwardByKey, true),
      ftPrevious(this, &LayerWndRecPreview::PreviousItem, true),
      ftNext(this, &LayerWndRecPreview::NextItem, true),
      ftVolumeUp(this, &LayerWndRecPreview::VolumeUpByKey, true),
      ftVolumeDown(this, &LayerWndRecPreview::VolumeDownByKey, true) {}

// Called here although the base destructor does the same: by then this class's override is no
// longer reached, and the key labels would stay on the panel.
LayerWndRecPreview::~LayerWndRecPreview() { DestroyWindow(); }

bool LayerWndRecPreview::Create(RecordPlayer* player, CWnd* parent, const RECT& rect, UINT id) {
  if (player == nullptr || parent == nullptr) return false;
  // A preview that already has channels is used again instead of being built a second time.
  if (!player->GetPreview().HasChannels()) player->BuildPreview();
  player_ = player;
  firstPosition_ = 0;
  // Positions are block numbers; the range for stepping is fixed here, from 0 to the last block
  // the record has now.
  lastPosition_ = static_cast<std::int32_t>(player->GetLastBlock());
  pane_.GetOrdinate()->SetScaleKind(0, false);
  // Comes before the window is created, because a resize makes bitmaps only for the layers that
  // exist at that moment.
  SetLayerCount(2);
  return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, parent, id) != FALSE;
}

BOOL LayerWndRecPreview::DestroyWindow() {
  if (GetSafeHwnd() == nullptr) return FALSE;
  // The same condition under which UpdateKeys shows the labels, so that labels of another owner
  // are left alone in soft key mode.
  if (!SoftKeyMode) ShowButtonLabels(false);
  // The timer ends with its window; were the flag left set, SetTimerOn would not start one for a
  // window created later.
  timerOn_ = false;
  return LayerWnd::DestroyWindow();
}

void LayerWndRecPreview::Show(bool selected, bool ownerActive) {
  // Callers may repeat the same state freely: without a change nothing is drawn.
  if (selected == selected_ && ownerActive == ownerActive_) return;
  selected_ = selected;
  ownerActive_ = ownerActive;
  if (selected && ownerActive) UpdateKeys();
  // The frame on layer 0 depends on the selection, and layer 1 begins as a copy of layer 0, so
  // both are drawn, in this order.
  DrawBackground();
  DrawPosition();
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

// For a changed position: the curve on layer 0 is kept as it is.
void LayerWndRecPreview::Redraw() {
  if (selected_) UpdateKeys();
  DrawPosition();
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

// For a changed preview item: the curve, title and scale are drawn anew as well.
void LayerWndRecPreview::Refresh() {
  if (selected_) UpdateKeys();
  DrawBackground();
  DrawPosition();
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

// ---- Keys

bool LayerWndRecPreview::IsPositionSettable() const { return player_ != nullptr && !player_->IsReplaying(); }

// IsPositionSettable also checks the player for null, so it has to stand first.
bool LayerWndRecPreview::CanStepPositionBack() const { return IsPositionSettable() && player_->GetPosition() > 0; }

bool LayerWndRecPreview::CanStepPositionForward() const {
  return IsPositionSettable() && player_->GetPosition() < player_->GetLastBlock();
}

bool LayerWndRecPreview::CanVolumeUp() { return Volume() < kMaxVolume; }

bool LayerWndRecPreview::CanVolumeDown() { return Volume() > kMinVolume; }

bool LayerWndRecPreview::CanStepBackOrVolumeUp() const {
  return IsPositionSettable() ? CanStepPositionBack() : CanVolumeUp();
}

bool LayerWndRecPreview::CanStepForwardOrVolumeDown() const {
  return IsPositionSettable() ? CanStepPositionForward() : CanVolumeDown();
}

// With 3 items, index 1 gives 2 < 3 and there is a next one; index 2 gives 3 < 3 and there is
// none. An empty preview gives 1 < 0, also none.
bool LayerWndRecPreview::HasNextItem() const {
  return player_ != nullptr &&
         static_cast<int>(player_->GetCurrentPreviewIndex()) + 1 < player_->GetPreview().GetItemCount();
}

bool LayerWndRecPreview::HasPreviousItem() const {
  return player_ != nullptr && player_->GetCurrentPreviewIndex() != 0;
}

// Chooses by the same test as CanStepBackOrVolumeUp and UpdateKeys, so that the key does what its
// picture and its enabled state tell.
void LayerWndRecPreview::StepBackOrVolumeUp() {
  if (IsPositionSettable()) {
    StepPositionBack(SoftKeyRepeatCount);
  } else {
    AudioLevel::Get().SetVolume(Volume() + 1);
  }
}

void LayerWndRecPreview::StepForwardOrVolumeDown() {
  if (IsPositionSettable()) {
    StepPositionForward(SoftKeyRepeatCount);
  } else {
    AudioLevel::Get().SetVolume(Volume() - 1);
  }
}

// These handlers pass on the key's repeat count as the number of steps. During a replay they do
// nothing, since the step methods check for themselves.
void LayerWndRecPreview::StepBackByKey() { StepPositionBack(SoftKeyRepeatCount); }
void LayerWndRecPreview::StepForwardByKey() { StepPositionForward(SoftKeyRepeatCount); }
void LayerWndRecPreview::VolumeUpByKey() { AudioLevel::Get().SetVolume(Volume() + 1); }
void LayerWndRecPreview::VolumeDownByKey() { AudioLevel::Get().SetVolume(Volume() - 1); }

void LayerWndRecPreview::NextItem() {
  if (!HasNextItem()) return;
  player_->NextPreviewItem();
  Refresh();
}

void LayerWndRecPreview::PreviousItem() {
  if (!HasPreviousItem()) return;
  player_->PrevPreviewItem();
  Refresh();
}

void LayerWndRecPreview::StepPositionBack(int repeat) {
  if (!CanStepPositionBack()) return;
  const int position = static_cast<int>(player_->GetPosition());
  // The pane works out the new position and the player keeps it; DrawPosition then reads it back
  // from there.
  player_->SetPosition(pane_.StepCursorLeft(nullptr, firstPosition_, lastPosition_, position, firstPosition_,
                                            lastPosition_, repeat, true, false));
  DrawPosition();
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

void LayerWndRecPreview::StepPositionForward(int repeat) {
  if (!CanStepPositionForward()) return;
  const int position = static_cast<int>(player_->GetPosition());
  player_->SetPosition(pane_.StepCursorRight(nullptr, firstPosition_, lastPosition_, position, firstPosition_,
                                             lastPosition_, repeat, true, false));
  DrawPosition();
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

// Assigns two pairs of panel buttons: 14 and 13 choose the preview item, 11 and 10 move the
// position or, during a replay, set the volume. A label is emptied when neither key of its pair
// can act; a preview with a single item, for example, has no item label. In soft key mode the
// panel is left untouched.
void LayerWndRecPreview::UpdateKeys() {
  if (SoftKeyMode) return;
  ButtonPanel& panel = GetStandardPanel();
  const bool previous = HasPreviousItem();
  const bool next = HasNextItem();
  panel.SetButton(14, GetButtonPicture(ButtonPicture::kUp), nullptr, previous, 0);
  panel.SetButton(13, GetButtonPicture(ButtonPicture::kDown), nullptr, next, 0);
  SetButtonLabel2(previous || next ? g_TextsGraph.SelectChannel : CString());
  if (IsPositionSettable()) {
    const bool back = CanStepPositionBack();
    const bool forward = CanStepPositionForward();
    panel.SetButton(11, GetButtonPicture(ButtonPicture::kLeft), nullptr, back, 0);
    panel.SetButton(10, GetButtonPicture(ButtonPicture::kRight), nullptr, forward, 0);
    SetButtonLabel1(back || forward ? g_TextsGraph.Cursor : CString());
  } else {
    panel.SetButton(11, GetButtonPicture(ButtonPicture::kUp), nullptr, CanVolumeUp(), 0);
    panel.SetButton(10, GetButtonPicture(ButtonPicture::kDown), nullptr, CanVolumeDown(), 0);
    // Writes label 1 itself, which the other branch sets to the cursor text.
    GetVolumeLabel();
  }
  ShowButtonLabels(true);
}

// ---- Drawing

void LayerWndRecPreview::OnLayout() {
  CRect title = m_clientRect;
  title.DeflateRect(5, 5);
  titleRect_ = title;
  RECT plot = titleRect_;
  // The plot begins one line of text lower, which keeps the title and the times clear of the
  // curve.
  plot.top += GetFontHeight(&GetTheme().Font(8));
  pane_.SetPlotRect(plot, 0, false);
  DrawBackground();
  DrawPosition();
}

void LayerWndRecPreview::SetTimerOn(bool on) {
  // DrawBackground calls this at every tick; the comparison keeps a running timer from being set
  // again each time.
  if (on == timerOn_ || GetSafeHwnd() == nullptr) return;
  timerOn_ = on;
  if (on) {
    SetTimer(kRedrawTimer, kRedrawMs, nullptr);
  } else {
    KillTimer(kRedrawTimer);
  }
}

// Draws layer 0 from whatever part of the preview is ready, and keeps the timer running as long as
// more is to come. Before the first layout there is no size, and nothing is drawn.
void LayerWndRecPreview::DrawBackground() {
  if (player_ == nullptr || m_layers.empty() || m_width <= 0 || m_height <= 0) return;
  Theme& theme = GetTheme();
  BeginLayer(0);
  CDC* dc = &m_drawDC;
  dc->FillRect(&m_clientRect, &theme.graphBrushes[kBackgroundBrush]);
  RecordPreview& preview = player_->GetPreview();
  // Asked before the data is taken: should the computation end in between, the timer still runs
  // once more and fetches the rest.
  const bool computing = preview.IsComputing();
  const int n = preview.TakeNewData();
  title_.Empty();
  cornerText_.Empty();
  RecordPreviewItem* item = player_->GetCurrentPreviewItem();
  if (item != nullptr) {
    CString what;
    CPen* pen = nullptr;
    if (item->kind == RecordPreviewItem::kTacho) {
      what = g_TextsCommon.Speed;
      pen = &theme.colourSets[kSignal1Set].pen;
    } else {
      const int board = player_->GetBoardIndex();
      what = item->kind == RecordPreviewItem::kDc ? FormatDcChannelName(item->channel, board)
                                                  : FormatChannelName(item->channel, board);
      // The channel number picks the colour, starting over when there are more channels than
      // colour sets.
      pen = &theme.colourSets[static_cast<std::size_t>(item->channel) % Theme::kColourSetCount].pen;
    }
    title_.Format(L"%s - %s ", player_->GetName(), what);
    // The search for the extremes below needs at least one value, as on an empty range it would
    // return an end iterator that must not be read.
    if (n >= 1) {
      const auto count = static_cast<std::size_t>(n);
      const std::span<const double> minimum(item->shownMin.data(), count);
      const std::span<const double> maximum(item->shownMax.data(), count);
      // The axis covers all points from the start, so a growing preview fills from the left
      // without being rescaled: of 500 points the axis spans 0 to 499, and with 200 ready the
      // curve covers 0 to 199.
      pane_.GetAbscissa()->SetFixedRange(0, preview.GetPoints() - 1);
      const double low = *std::min_element(minimum.begin(), minimum.end());
      const double high = *std::max_element(maximum.begin(), maximum.end());
      double factor = 1.0;
      double offset = 0.0;
      CString unit;
      player_->GetCurrentPreviewScale(factor, offset, unit);
      Axe& y = *pane_.GetOrdinate();
      y.SetScale(factor);
      y.SetOffset(offset);
      // Clears the range first, so that the limits of the item drawn before do not count for this
      // one.
      y.ResetDataRange();
      y.SetDataRange(low, high, low, high);
      CString range;
      // The title names the limits that the axis shows, not low and high themselves, so they are
      // read after the scale, offset and range are set.
      range.Format(L"(%s; %s)%s", FormatValueDefault(y.GetShownMin()), FormatValueDefault(y.GetShownMax()), unit);
      title_ += range;
      pane_.ClipTo(dc);
      pane_.DrawProportionalPlot(dc, pen, minimum, maximum, 0, n - 1);
      pane_.Unclip(dc);
    }
  }
  CFont* oldFont = dc->SelectObject(&theme.Font(8));
  dc->SetBkMode(OPAQUE);
  dc->SetBkColor(theme.Colour(kBackgroundWord));
  dc->SetTextColor(theme.Colour(kCursorWord));
  RECT text = titleRect_;
  dc->DrawText(title_, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  if (item != nullptr && !item->GetLabel().IsEmpty()) {
    RECT label = titleRect_;
    // The label follows directly after the title; its width is measured with the title's font
    // still selected.
    label.left += dc->GetTextExtent(title_).cx;
    dc->SetTextColor(theme.Colour(kTextErrorWord));
    dc->DrawText(CString(L"    ") + item->GetLabel(), &label, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
  dc->SelectObject(oldFont);
  // The error is told only when there is no curve at all; a preview that is partly there is shown
  // without it.
  if (n <= 0 && !player_->GetPreviewError().IsEmpty()) {
    cornerText_.Format(L"No Preview - %s", player_->GetPreviewError());
    dc->SetTextColor(theme.Colour(kCursorWord));
    pane_.DrawCornerLabel(dc, cornerText_, CString());
  }
  // Drawn after the curve and the texts so that nothing covers it. The selected look needs both
  // the selection and an active owner.
  dc->FrameRgn(&m_region,
               &theme.graphBrushes[selected_ && ownerActive_ ? kGraphSelectedBrush : kGraphNotSelectedBrush], 3, 3);
  EndLayer();
  // The tick that finds the computation ended draws the last data and stops the timer here.
  SetTimerOn(computing);
}

void LayerWndRecPreview::DrawPosition() {
  if (player_ == nullptr || m_layers.size() < 2 || m_width <= 0 || m_height <= 0) return;
  Theme& theme = GetTheme();
  // The copy of layer 0 that this makes also wipes out the previous line and times.
  BeginLayer(1);
  CDC* dc = &m_drawDC;
  RecordPreview& preview = player_->GetPreview();
  // Stays -1 when no line is drawn: without preview points or with a position off the axis.
  positionX_ = -1;
  if (preview.GetPoints() > 0) {
    // Turns the player's block into a preview point, the unit of the abscissa; MoveToPoint
    // converts the other way.
    const std::int64_t point = preview.ZoomPixelToPoint(player_->GetPosition());
    int x = 0;
    if (SignalWindow::MapOn(*pane_.GetAbscissa(), static_cast<double>(point), x)) {
      const RECT& plot = pane_.GetPlotRect();
      pane_.ClipTo(dc);
      CPen* old = dc->SelectObject(&theme.graphPens[kCursorPen]);
      dc->MoveTo(x, plot.top);
      // LineTo leaves out its end point, so one more pixel is needed to reach plot.bottom.
      dc->LineTo(x, plot.bottom + 1);
      dc->SelectObject(old);
      pane_.Unclip(dc);
      positionX_ = x;
    }
  }
  CString text;
  text.Format(L"%s / %s", FormatHms(static_cast<std::uint64_t>(player_->GetPositionTime())),
              FormatHms(static_cast<std::uint64_t>(player_->GetBlockCount())));
  CFont* oldFont = dc->SelectObject(&theme.Font(8));
  dc->SetBkMode(OPAQUE);
  dc->SetBkColor(theme.Colour(kBackgroundWord));
  dc->SetTextColor(theme.Colour(kCursorWord));
  RECT rect = titleRect_;
  // Shares the title's line from the right; the opaque background covers a long title where the
  // two meet.
  dc->DrawText(text, &rect, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
  dc->SelectObject(oldFont);
  EndLayer();
}

// Runs while the preview is being computed and shows its progress; DrawBackground decides whether
// there is a next tick.
void LayerWndRecPreview::OnTimer(UINT_PTR id) {
  if (id != kRedrawTimer) {
    LayerWnd::OnTimer(id);
    return;
  }
  DrawBackground();
  DrawPosition();
  Invalidate(TRUE);
}

// ---- Mouse

void LayerWndRecPreview::MoveToPoint(CPoint point) {
  int index = 0;
  // A point where the pane finds no cursor position changes nothing.
  if (player_ == nullptr || !pane_.FindCursorAt(point, index)) return;
  player_->SetPosition(player_->GetPreview().ZoomPointToBlock(index));
  DrawPosition();
  Invalidate(TRUE);
  // Which step keys are enabled depends on the position: at block 0, for example, there is no step
  // back.
  RefreshMainSoftKeys();
}

void LayerWndRecPreview::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags;
  // The first click only asks the main window to select this preview and does not move the
  // position. The message is posted, so it is handled after this handler has returned.
  if (!selected_) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(kSelectMessage, 1, 0);
    return;
  }
  MoveToPoint(point);
}

void LayerWndRecPreview::OnMouseMove(UINT flags, CPoint point) {
  // Dragging with the left button moves the position along, under the same condition as a click.
  if ((flags & MK_LBUTTON) != 0 && selected_) MoveToPoint(point);
}

// ---- The strip of the graph windows

namespace {

// Holds the preview window as a member and passes the calls of the strip interface on to it, so
// the window lives exactly as long as the strip. What it decides itself is whether a step moves
// the position by the given number of steps or the volume by one.
class LayerWndRecPreviewStrip final : public RecordPreviewStrip {
 public:
  bool Create(RecordPlayer* record, CWnd* parent, const RECT& rect) override {
    return preview.Create(record, parent, rect, 0);
  }
  void Show(bool active, bool focus) override { preview.Show(active, focus); }
  bool IsShown() const override { return preview.IsShown(); }
  void Redraw() override { preview.Redraw(); }
  void UpdateKeys() override { preview.UpdateKeys(); }
  void DestroyWindow() override { preview.DestroyWindow(); }
  bool HasPreviousItem() const override { return preview.HasPreviousItem(); }
  void PreviousItem() override { preview.PreviousItem(); }
  bool HasNextItem() const override { return preview.HasNextItem(); }
  void OnNextItemKey() override { preview.OnNextItemKey(); }
  void NextItem() override { preview.NextItem(); }
  bool CanStepBack() const override { return preview.CanStepBackOrVolumeUp(); }
  bool CanStepForward() const override { return preview.CanStepForwardOrVolumeDown(); }
  // While the replay runs the same keys set the volume.
  void StepBackOrVolumeUp(int steps) override {
    if (IsReplaying()) {
      // The volume changes by one whatever the number of steps.
      preview.StepBackOrVolumeUp();
    } else {
      preview.StepPositionBack(steps);
    }
  }
  void StepForwardOrVolumeDown(int steps) override {
    if (IsReplaying()) {
      preview.StepForwardOrVolumeDown();
    } else {
      preview.StepPositionForward(steps);
    }
  }
  void StepPositionForward() override { preview.StepPositionForward(SoftKeyRepeatCount); }
  void StepPositionBack() override { preview.StepPositionBack(SoftKeyRepeatCount); }

  LayerWndRecPreview preview;

 private:
  // Without a player this is false; the step methods called then return without doing anything.
  bool IsReplaying() const { return preview.GetPlayer() != nullptr && preview.GetPlayer()->IsReplaying(); }
};

}  // namespace

// The strip comes without a window; its Create has to be called before it can show anything.
std::unique_ptr<RecordPreviewStrip> MakeRecordPreviewStrip() { return std::make_unique<LayerWndRecPreviewStrip>(); }

// Null for a null strip and for a strip of another class. The pointer belongs to the strip and is
// valid only as long as it lives.
LayerWndRecPreview* GetStripPreview(RecordPreviewStrip* strip) {
  auto* own = dynamic_cast<LayerWndRecPreviewStrip*>(strip);
  return own != nullptr ? &own->preview : nullptr;
}

// Returns nothing but writes the volume label: the level plus 50, so that -50 reads 0 and 0 reads
// 50, or the overload text in place of the number while the signal is clipped.
void GetVolumeLabel() {
  CString level;
  if (AudioLevel::Get().IsClipped()) {
    level = g_TextsError.Overload;
  } else {
    level.Format(L"%d", Volume() + 50);
  }
  SetButtonLabel1Split(g_TextsStethoscope.Volume, level);
}
