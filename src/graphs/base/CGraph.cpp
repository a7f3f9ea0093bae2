/*
 * Draws one measurement graph into a memory DC and keeps its texts, curve styles and overlay
 * graphs in step with a data buffer. A full refresh builds the header texts and the view, runs
 * Recompute and then Redraw, which shows either the data or a text saying why there is none,
 * followed by header and frame. The buffer's display-changed flag tells the lighter refreshes
 * whether Recompute is needed. The refresh entry points take the buffer's lock, while helpers such
 * as RefreshStep and Redraw leave that to their caller. Drawing also depends on placed_, which
 * PlaceAndShow sets and Hide clears.
 */
#include "graphs/base/CGraph.h"

#include <algorithm>
#include <exception>

#include "buffers/CurveFileList.h"
#include "buffers/DataBuffer.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/keys/SoftKeyBar.h"
#include "core/log/Logger.h"
#include "core/fs/PathText.h"
#include "core/fs/UtilsError.h"
#include "datamodel/records/RecordStatus.h"
#include "files/MeasurementSetup.h"
#include "graphs/base/BufferLock.h"
#include "graphs/base/GraphHost.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/base/View.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"
#include "texts/MeasDescription.h"
#include "texts/TimeTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"
#include "datamodel/units/Unit.h"

namespace {

// First-block words of the theme the graph draws in.
constexpr int kTextWord = 15;
constexpr int kWarningWord = 22;
constexpr int kAxisWord = 13;
constexpr int kValueWord = 18;
// Graph brushes: background, frame, selected frame.
constexpr int kBackgroundBrush = 0;
constexpr int kFrameBrush = 2;
constexpr int kSelectedFrameBrush = 3;
// Theme fonts of the header and of the error text in it.
constexpr int kHeaderFont = Theme::kStatusFont;
constexpr int kMessageFont = Theme::kLargeStatusFont;

// Curve positions with their own state bits.
constexpr int kStatusPositions = 3;

// Types whose curves all take the default style.
bool IsSingleStyleType(MeasType type) {
  return type == 6 || type == 11 || type == 17 || type == 24 || type == 33;
}

// 1 for types 2, 3, 7, 8, 14; 2 for 4, 5, 11, 13; 0 (no overlay) for the others.
int GetOverlayClass(MeasType type) {
  switch (type) {
    case 2: case 3: case 7: case 8: case 14: return 1;
    case 4: case 5: case 11: case 13: return 2;
    default: return 0;
  }
}

// The empty index window of a graph without buffer.
TrendView& NoIndexWindow() {
  static TrendView view;
  // The shared object is reset on each call, so what one caller writes into it does not reach the
  // next. The reference is for immediate use and must not be kept.
  view = TrendView();
  return view;
}

}  // namespace

COLORREF CGraph::TextColour() { return GetTheme().Colour(kTextWord); }
COLORREF CGraph::BackgroundColour() { return GetTheme().Colour(Theme::kGraphBackgroundWord); }
COLORREF CGraph::WarningColour() { return GetTheme().Colour(kWarningWord); }
COLORREF CGraph::AxisColour() { return GetTheme().Colour(kAxisWord); }
COLORREF CGraph::ValueColour() { return GetTheme().Colour(kValueWord); }

CGraph::CGraph() {
  Theme& theme = GetTheme();
  headerFont_ = &theme.Font(kHeaderFont);
  smallFont_ = &theme.SmallFont();
  // This is a kept copy of the theme's colour; SetSelected takes it again when the selection
  // changes.
  textColour_ = TextColour();
  messageColour_ = WarningColour();
  BuildKeyCallbacks();
}

CGraph::~CGraph() {
  // The window goes first, so that no timer or posted message reaches a half-destroyed graph.
  DestroyWindow();
}

void CGraph::BuildKeyCallbacks() {
  using G = CGraph;
  // The array has kKeyCallbackCount slots: a row too many does not compile, but a missing row
  // leaves an empty entry at the end, so the count and the table must change together.
  const struct {
    KeyCallback::Member member;
    bool repeat;
  } table[kKeyCallbackCount] = {
      {&G::DoZoomOutX, true},
      {&G::DoZoomInX, true},
      {&G::DoZoomInY, true},
      {&G::DoZoomOutY, true},
      {&G::OnKeyCursorLeft, true},
      {&G::OnKeyCursorRight, true},
      {&G::KeyStepped<&G::DoPanXBack>, true},
      {&G::KeyStepped<&G::DoPanXForward>, true},
      {&G::KeyStepped<&G::DoPanYUp>, true},
      {&G::KeyStepped<&G::DoPanYDown>, true},
      {&G::OnKeyCursorUp, true},
      {&G::OnKeyCursorDown, true},
      {&G::KeyWindowParam<&G::DoDecreaseWindowParamA, 0>, true},
      {&G::KeyWindowParam<&G::DoIncreaseWindowParamA, 0>, true},
      {&G::KeyWindowParam<&G::DoDecreaseWindowParamB, 0>, true},
      {&G::KeyWindowParam<&G::DoIncreaseWindowParamB, 0>, true},
      {&G::KeyWindowParam<&G::DoDecreaseWindowParamA, 1>, true},
      {&G::KeyWindowParam<&G::DoIncreaseWindowParamA, 1>, true},
      {&G::KeyWindowParam<&G::DoDecreaseWindowParamB, 1>, true},
      {&G::KeyWindowParam<&G::DoIncreaseWindowParamB, 1>, true},
      {&G::KeyWindowParam<&G::DoDecreaseWindowParamA, 2>, true},
      {&G::KeyWindowParam<&G::DoIncreaseWindowParamA, 2>, true},
      {&G::KeyWindowParam<&G::DoDecreaseWindowParamB, 2>, true},
      {&G::KeyWindowParam<&G::DoIncreaseWindowParamB, 2>, true},
      {&G::DoExtraAction, false},
      {&G::ReloadFromSource, false},
  };
  keyCallbacks_.reserve(kKeyCallbackCount);
  for (const auto& entry : table) keyCallbacks_.emplace_back(this, entry.member, entry.repeat);
}

int CGraph::KeyStep() { return SoftKeyRepeatCount; }

// Without a buffer this gives an empty window instead of failing, which lets the index getters
// below do without a null test.
TrendView& CGraph::IndexWindow() { return buffer_ != nullptr ? buffer_->GetView() : NoIndexWindow(); }

const MeasEvalSettings* CGraph::GetEvalSettings() const {
  // The pointer leads into the buffer's own item: it is null without a buffer and must not be used
  // longer than that item lives.
  return buffer_ != nullptr ? &buffer_->GetItem().node.measurement.evalSettings : nullptr;
}

void CGraph::SetView(std::unique_ptr<View> view) { view_ = std::move(view); }

// ---- Base answers of the virtual operations

double* CGraph::GetCursorValues() { return buffer_ != nullptr ? buffer_->GetDataPointer() : nullptr; }
int CGraph::GetCursorMaxIndex() { return IndexWindow().GetLastAvailable(); }
int CGraph::GetCursorMinIndex() { return IndexWindow().GetFirstAvailable(); }
int* CGraph::GetCursorIndexRef() { return buffer_ != nullptr ? buffer_->GetView().GetCursorRef() : nullptr; }
int CGraph::GetIndexFirst() { return IndexWindow().GetFirstAvailable(); }
int CGraph::GetIndexLast() { return IndexWindow().GetLastAvailable(); }
bool CGraph::IsDataValid() { return buffer_ != nullptr && buffer_->HasData(); }

// A buffer can hold data and still have no average and no second done. Redraw then looks for a
// buffer message first and draws the data only if there is none.
bool CGraph::HasValues() {
  if (buffer_ == nullptr) return false;
  const MeasHeader& header = buffer_->GetHeader();
  return header.averages != 0 || header.secondsDone != 0;
}

// ---- Creation and placement

BOOL CGraph::CreateForBuffer(CWnd* parent, m7100::DataBuffer* buffer) {
  // buffer_ is already set while Create runs, so handlers called during window creation see it.
  buffer_ = buffer;
  const UINT id = buffer != nullptr ? buffer->GetItem().id : 0;
  if (!Create(parent, CRect(0, 0, 0, 0), id)) return FALSE;
  BufferLock lock(buffer_);
  InvalidateIndexWindow();
  BuildHeaderTexts();
  BuildView();
  // The lock is given up before the curve file is loaded, because a failed load opens a message
  // box and the buffer would otherwise stay locked while it is shown.
  lock.Release();
  LoadCurveFileAndShowName();
  return TRUE;
}

void CGraph::PlaceAndShow(const RECT& rect, int index) {
  graphIndex_ = index;
  // The flag and the title are set before the window gets its size, since OnResize draws only a
  // placed graph and the header may include the title. Index 0 gives the title "1 ".
  placed_ = true;
  if (hasFixedTitle_) {
    title_ = fixedTitle_;
  } else {
    title_.Format(L"%d ", index + 1);
  }
  SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOW);
}

void CGraph::Hide(int index) {
  graphIndex_ = index;
  // Cleared before the window shrinks to nothing, so that OnResize does not draw into an empty
  // area.
  placed_ = false;
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_HIDE);
}

void CGraph::SetTitle(const CString& text) {
  fixedTitle_ = text;
  hasFixedTitle_ = true;
  title_ = text;
}

void CGraph::SetSelected(bool selected, bool highlighted) {
  // Nothing is redrawn when neither flag changes. A graph that is not placed just keeps the new
  // flags for its next drawing.
  if (selected == selected_ && highlighted == highlighted_) return;
  selected_ = selected;
  highlighted_ = highlighted;
  textColour_ = TextColour();
  if (!placed_) return;
  BufferLock lock(buffer_);
  RefreshStep();
}

// ---- Building and drawing

void CGraph::Rebuild() {
  m_memDC.SetBkColor(BackgroundColour());
  m_memDC.SetTextColor(textColour_);
  BufferLock lock(buffer_);
  blockTimeText_.Reset();
  BuildHeaderTexts();
  BuildView();
  Recompute();
  if (placed_) {
    // With skipEmptyDrawing on, a graph with neither valid data nor a status text gets just
    // background and frame, without header or empty notice.
    if (!skipEmptyDrawing || IsDataValid() || !statusText_.IsEmpty()) {
      Redraw();
    } else {
      m_memDC.FillRect(&m_clientRect, &GetTheme().graphBrushes[kBackgroundBrush]);
      DrawFrame();
      if (m_hWnd) Invalidate(TRUE);
    }
    // A graph that is not placed leaves the flag alone, so the pending change still leads to a
    // Recompute in a later RefreshStep.
    if (buffer_ != nullptr) buffer_->SetDisplayChanged(false);
  }
}

// One content is drawn, chosen in this order: the status text, the empty notice for invalid data,
// the data, or the buffer's message when nothing has been measured yet. Header and frame follow,
// so they lie on top of it. stateText_ is emptied first and takes over the text that
// DrawStatusText, DrawEmpty or DrawBufferMessage shows.
void CGraph::Redraw() {
  stateText_.Empty();
  m_memDC.FillRect(&m_clientRect, &GetTheme().graphBrushes[kBackgroundBrush]);
  m_memDC.SetTextAlign(TA_LEFT | TA_TOP);
  CFont* oldFont = m_memDC.SelectObject(headerFont_);
  m_memDC.SetTextColor(textColour_);
  if (!statusText_.IsEmpty()) {
    DrawStatusText();
  } else if (!IsDataValid()) {
    DrawEmpty();
  } else if (HasValues()) {
    DrawData();
  } else {
    // A message already kept is reused; it is worked out here only when there is none. If the
    // status yields no text, the data is drawn although no average is finished.
    if (bufferMessage_.IsEmpty()) UpdateBufferMessage();
    if (bufferMessage_.IsEmpty()) {
      DrawData();
    } else {
      DrawBufferMessage();
    }
  }
  DrawHeader();
  m_memDC.SelectObject(oldFont);
  DrawFrame();
  if (m_hWnd) Invalidate(TRUE);
}

// Recomputing depends on the display-changed flag, drawing does not: a new size or selection needs
// a new picture even with unchanged data. The caller sees to the buffer's lock.
void CGraph::RefreshStep() {
  if (buffer_ != nullptr && buffer_->IsDisplayChanged()) Recompute();
  Redraw();
  if (buffer_ != nullptr) buffer_->SetDisplayChanged(false);
}

void CGraph::RefreshDisplay(bool lock, bool syncOverlays) {
  if (placed_) {
    // The lock ends with this inner block, before SyncOverlayCursors takes its own locks on both
    // buffers.
    BufferLock held(buffer_, lock);
    RefreshStep();
  }
  if (syncOverlays) SyncOverlayCursors();
}

// The result tells whether the graph went from shown to excluded or back, not whether it was
// drawn. An excluded graph that gets data returns true, and the next call with data returns false.
// force overrides missing data, but not the exclusion of type 25.
bool CGraph::Refresh(bool force) {
  BufferLock lock(buffer_);
  // In record mode the record is selected before the tests below, so that they judge the record
  // being browsed.
  if (buffer_ != nullptr && GetRecordBrowse().recordMode)
    buffer_->Select(RecordBrowse::ToFileTime(GetRecordBrowse().current));
  const bool typeExcluded = buffer_ != nullptr && buffer_->GetCurrentMeasDef().type == 25;
  if (typeExcluded || (!force && !IsDataValid())) {
    const bool wasExcluded = excluded_;
    excluded_ = true;
    // Including the graph again does not set this flag back; it takes PlaceAndShow before the
    // graph is drawn again.
    placed_ = false;
    return !wasExcluded;
  }
  const bool wasExcluded = excluded_;
  hasShownData_ = true;
  excluded_ = false;
  BuildHeaderTexts();
  BuildView();
  Recompute();
  if (placed_) Redraw();
  return wasExcluded;
}

// The frame takes its width from each side unless a margin is already wider. Taking a frame width
// of 2, margins of 0 and a window of 400 x 300, the header starts at x 2, y 2, both areas end at x
// 398, and the plot ends at y 298. With the header off its rectangle has no height and the plot
// starts at y 2.
void CGraph::OnResize(int width, int height) {
  CFont* oldFont = m_memDC.SelectObject(headerFont_);
  headerLineHeight_ = GetFontHeight(headerFont_) + 4;
  m_memDC.SelectObject(oldFont);
  int left = 0;
  int rightReserve = rightMargin;
  int top = topMargin;
  if (frameOn) {
    left = kFrameWidth;
    rightReserve = std::max(kFrameWidth, rightMargin);
    top = std::max(kFrameWidth, topMargin);
    height -= kFrameWidth;
  }
  const int right = width - rightReserve;
  headerRect_ = RECT{left, top, right, top + (headerOn ? headerLineHeight_ : 0)};
  const int plotTop = headerRect_.bottom;
  staticWindow_.Place(RECT{left, plotTop, right, height}, 0, false);
  plotRect_ = RECT{left, plotTop, right, height};
  LayoutSignalWindows(left, right, plotTop, height, headerLineHeight_);
  if (buffer_ != nullptr && placed_) {
    BufferLock lock(buffer_);
    RefreshStep();
  }
}

void CGraph::DrawHeader() {
  m_memDC.SetTextAlign(TA_LEFT | TA_TOP);
  CFont* oldFont = m_memDC.SelectObject(headerFont_);
  m_memDC.SetTextColor(textColour_);
  const int oldMode = m_memDC.SetBkMode(TRANSPARENT);
  RECT rect = headerRect_;
  if (headerOn) {
    // Built in members whose storage stays, so a repaint allocates nothing.
    headerLeft_.Empty();
    if (titleInHeader) headerLeft_ += title_;
    headerLeft_ += description_;
    if (blockTimeTextOn) headerLeft_ += blockTimeText_.GetText();
    m_memDC.DrawText(headerLeft_, &rect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // Progress and speed describe measured data, so the right-hand text is left out when there is
    // none, while title and description stay.
    if (IsDataValid()) {
      ComposeHeaderRight(headerRight_);
      if (!headerRight_.IsEmpty())
        m_memDC.DrawText(headerRight_, &rect, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
  }
  // Besides its name's meaning, this text also carries the file name after a curve file was
  // loaded. It is drawn opaque in the background colour, so it covers the progress and speed text
  // at the same right edge, and it does not depend on headerOn.
  if (!headerErrorText_.IsEmpty()) {
    m_memDC.SetBkMode(OPAQUE);
    const COLORREF oldBk = m_memDC.SetBkColor(BackgroundColour());
    const COLORREF oldText = m_memDC.SetTextColor(WarningColour());
    CFont* previous = m_memDC.SelectObject(&GetTheme().Font(kMessageFont));
    m_memDC.DrawText(headerErrorText_, &rect, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    m_memDC.SelectObject(previous);
    m_memDC.SetTextColor(oldText);
    m_memDC.SetBkColor(oldBk);
  }
  m_memDC.SetBkMode(oldMode);
  m_memDC.SelectObject(oldFont);
}

void CGraph::ComposeHeaderRight(CString& out) const {
  out.Empty();
  out += progressText_;
  // The semicolon stands only between two texts: progress "3/10" alone stays "3/10", and with a
  // speed text S it becomes "3/10;S".
  if (!progressText_.IsEmpty() && !speedText_.IsEmpty()) out += L";";
  out += speedText_;
}

CString CGraph::GetHeaderRightText() const {
  CString text;
  ComposeHeaderRight(text);
  return text;
}

void CGraph::DrawFrame() {
  if (frameOn) {
    Theme& theme = GetTheme();
    CBrush* brush = &theme.graphBrushes[kFrameBrush];
    // The curve colour comes before the selection colour, so with frameInCurveColour on a selected
    // graph keeps its curve's frame. The selection shows only when both selected_ and highlighted_
    // are set.
    if (frameInCurveColour && !curveStyles_.empty()) {
      brush = &curveStyles_.front()->brush;
    } else if (selected_ && highlighted_) {
      brush = &theme.graphBrushes[kSelectedFrameBrush];
    }
    m_memDC.FrameRgn(&m_clipRgn, brush, kFrameWidth, kFrameWidth);
  }
  // Stock objects replace whatever was selected, because GDI does not delete a pen, brush or font
  // still selected into a DC. Drawing code that runs later has to select its own font.
  m_memDC.SelectStockObject(NULL_BRUSH);
  m_memDC.SelectStockObject(NULL_PEN);
  m_memDC.SelectStockObject(SYSTEM_FONT);
}

namespace {

// The value table, else "U:" and the ordinate unit, in the text pane.
void DrawTableOrUnit(CDC& dc, SignalWindowStatic& pane, const Tools::Table& table, const CString& unit, CFont* font) {
  if (!table.IsEmpty()) {
    const RECT& rect = pane.GetOuterRect();
    Tools::Table& drawn = const_cast<Tools::Table&>(table);
    drawn.Layout();
    drawn.Draw(&dc, rect);
  } else if (!unit.IsEmpty()) {
    CFont* old = dc.SelectObject(font);
    pane.DrawTextLineLeft(&dc, L"U:" + unit, 0);
    dc.SelectObject(old);
  }
}

}  // namespace

void CGraph::DrawEmpty() {
  // The hook runs before the notice is drawn, so what it draws lies underneath the text.
  OnDrawEmpty();
  CString text = g_TextsError.NoData;
  if (!recordText.IsEmpty()) text += L" - " + recordText;
  stateText_ = text;
  // The notice uses the text colour in force, whereas the status and buffer messages switch to
  // their own colour and back.
  staticWindow_.DrawCornerLabel(&m_memDC, text, CString());
  DrawTableOrUnit(m_memDC, staticWindow_, valueTable_, ordinateUnitText_, smallFont_);
}

void CGraph::DrawStatusText() {
  const COLORREF old = m_memDC.SetTextColor(WarningColour());
  stateText_ = statusText_;
  staticWindow_.DrawCornerLabel(&m_memDC, statusText_, CString());
  m_memDC.SetTextColor(old);
  DrawTableOrUnit(m_memDC, staticWindow_, valueTable_, ordinateUnitText_, smallFont_);
}

void CGraph::DrawBufferMessage() {
  const COLORREF old = m_memDC.SetTextColor(messageColour_);
  stateText_ = bufferMessage_;
  staticWindow_.DrawCornerLabel(&m_memDC, bufferMessage_, CString());
  m_memDC.SetTextColor(old);
  DrawTableOrUnit(m_memDC, staticWindow_, valueTable_, ordinateUnitText_, smallFont_);
}

// False means that a text has been drawn in place of the data, so the caller must not draw its
// curves afterwards.
bool CGraph::DrawStateIfNoData() {
  // The buffer's own flag: kinds that always answer IsDataValid (the static graphs) still
  // show "No Data" and its reason for an empty buffer, and never read a missing one.
  if (!CGraph::IsDataValid()) {
    DrawEmpty();
    return false;
  }
  // buffer_ cannot be null here, since the base test above passes only with a buffer that has
  // data.
  const MeasHeader& header = buffer_->GetHeader();
  if (header.averages == 0 && header.secondsDone == 0) {
    if (bufferMessage_.IsEmpty()) UpdateBufferMessage();
    if (!bufferMessage_.IsEmpty()) {
      DrawBufferMessage();
      return false;
    }
  }
  return true;
}

// ---- Texts

void CGraph::BuildHeaderTexts() {
  if (buffer_ == nullptr) {
    curveChannels_.clear();
    // One default style is kept even without a buffer, so code that takes the first style finds
    // one.
    curveStyles_.assign(1, &GetTheme().colourSets[0]);
    return;
  }
  const MeasDef& def = buffer_->GetCurrentMeasDef();
  blockTimeText_.Set(buffer_->GetBlockDuration());

  averagesText_.Empty();
  std::uint32_t count = 0;
  if (averagesTextOn && def.IsAveragedBlocks() && def.GetAverageCount(count)) {
    // A count of 0 is taken as 1. A single average is left out in cursor mode: count 1 gives no
    // text with cursorMode on and the text for 1 with it off.
    if (count == 0) count = 1;
    if (count >= 2 || !cursorMode) averagesText_ = FormatIntText(static_cast<int>(count));
  }

  durationText_.Empty();
  // No duration leaves the text empty, which makes UpdateProgressText fall back to averages. The
  // product fits a DWORD up to 4294967 seconds, about 49 days.
  if (const std::uint32_t seconds = def.GetDensityDuration(); seconds != 0)
    durationText_ = FormatMsDuration(static_cast<DWORD>(seconds) * 1000u);

  if (!def.IsManualEntry()) {
    FormatMeasDescription(description_, def, true);
  } else {
    description_ = FormatItemName(&buffer_->GetItem());
  }

  Theme& theme = GetTheme();
  curveChannels_.clear();
  curveStyles_.clear();
  for (unsigned i = 0;; ++i) {
    const std::uint8_t* channel = def.GetChannelPtrByIndexConst(i);
    if (channel == nullptr) break;
    curveChannels_.push_back(*channel);
    // The colour repeats after four channels, starting at set 2: channel 1 gives 2 + 1 = 3, and
    // channel 5 gives 2 + 5 % 4 = 3 as well.
    curveStyles_.push_back(&theme.colourSets[2 + *channel % 4]);
  }
  // Here the styles shrink to one while curveChannels_ keeps its entries, so the two lists can
  // differ in length and an index into one need not be valid in the other.
  if (IsSingleStyleType(def.GetEffectiveMeasType())) curveStyles_.clear();
  if (curveStyles_.empty()) curveStyles_.push_back(&theme.colourSets[0]);

  const m7100::Unit* unit = def.GetValueUnit();
  if (unit != nullptr && unit->IsNone()) noOrdinateUnit = true;
  if (!noOrdinateUnit) {
    const bool cepstrum = def.IsCepstrum();
    FormatValueUnitTo(ordinateUnitText_, unit, nullptr, nullptr, def.IsDimensionlessDetection(), cepstrum, cepstrum,
                      nullptr);
  } else {
    ordinateUnitText_.Empty();
  }
  if (const m7100::Unit* density = def.GetDensityUnit(); density != nullptr)
    FormatValueUnitTo(abscissaUnitText_, density, nullptr, nullptr, false, false, false, nullptr);
}

// Turns the buffer's status word into one text. The tests run in order and the first match wins,
// so a stream error hides an overload reported in the same word. Status 0, or one that no test
// knows, leaves the message empty.
void CGraph::UpdateBufferMessage() {
  if (buffer_ == nullptr) {
    bufferMessage_.Empty();
    return;
  }
  const std::uint32_t code = buffer_->GetHeader().status;
  bufferMessage_.Empty();
  if (code == 0) return;
  const TextsError& t = g_TextsError;
  // Channel numbers (1-based) of this graph's curves whose bit the test finds set.
  auto channelList = [&](const CString& head, bool (*test)(int, std::uint32_t)) {
    CString text = head + L" ";
    bool first = true;
    // Only the first three curves have state bits, so a later curve cannot be named in the list.
    const int n = std::min<int>(static_cast<int>(curveChannels_.size()), kStatusPositions);
    for (int i = 0; i < n; ++i) {
      // The test takes the curve's position, not its channel. For curves on channels 0 and 2 with
      // only the bit of position 1 set, the list reads "3", which is channel 2 counted from 1.
      if (!test(i, code)) continue;
      CString number;
      number.Format(L"%d", curveChannels_[static_cast<std::size_t>(i)] + 1);
      if (!first) text += L", ";
      text += number;
      first = false;
    }
    return text;
  };
  if (m7100::IsStreamError(code)) {
    bufferMessage_ = t.Stream;
  } else if (m7100::IsSourceFinished(code)) {
    bufferMessage_ = t.EndOfRec;
  } else if (m7100::HasIcpError(code)) {
    bufferMessage_ = channelList(t.Icp, &m7100::IsIcpError);
  } else if (m7100::HasOverload(code)) {
    bufferMessage_ = channelList(t.Overload, &m7100::IsOverload);
  } else if (m7100::IsLowSpeed(code)) {
    // A trigger-controlled measurement reports the missing trigger. Otherwise the header's speed
    // decides: above 0 it is too low, at 0 there is none.
    if (buffer_->GetCurrentMeasDef().IsTriggerControlled()) {
      bufferMessage_ = t.NoTrig;
    } else {
      bufferMessage_ = buffer_->GetHeader().speed > 0.0 ? t.LoSpeed : t.NoSpeed;
    }
  } else if (m7100::IsHighSpeed(code)) {
    bufferMessage_ = t.HiSpeed;
  } else if (m7100::IsUnstableLineFrequency(code)) {
    bufferMessage_ = t.UnstableLineFreq;
  } else if (m7100::IsUnstableAmplitude(code)) {
    bufferMessage_ = t.UnstableAmplitude;
  } else if (m7100::IsUnstablePhase(code)) {
    bufferMessage_ = t.UnstablePhase;
  } else if (m7100::IsUnstableSpeed(code)) {
    bufferMessage_ = t.UnstableSpeed;
  } else if (m7100::IsLineFrequencyError(code)) {
    bufferMessage_ = t.LineFreqError;
  } else if (m7100::IsMachineNotRunning(code)) {
    bufferMessage_ = t.MachineNotRunning;
  }
  if (!bufferMessage_.IsEmpty()) messageColour_ = WarningColour();
}

void CGraph::UpdateProgressText() {
  if (!headerOn || !progressTextOn || buffer_ == nullptr) {
    progressText_.Empty();
    return;
  }
  const MeasHeader& header = buffer_->GetHeader();
  // A duration goes before an average count when both exist. With 3 of 10 averages done the second
  // form gives "3/10".
  if (!durationText_.IsEmpty()) {
    progressText_.Format(L"%s / %s", FormatMsDuration(header.secondsDone * 1000u), durationText_);
  } else if (!averagesText_.IsEmpty()) {
    progressText_.Format(L"%d/%s", header.averages, averagesText_);
  }
}

void CGraph::UpdateSpeedText() {
  if (!headerOn) return;
  const MeasDef* def = buffer_ != nullptr ? &buffer_->GetCurrentMeasDef() : nullptr;
  if (!speedTextOn || def == nullptr || def->IsSpeed() || def->IsBinary() || def->IsManualEntry()) {
    speedText_.Empty();
    return;
  }
  // A speed of exactly 0 counts as unknown and shows a dash before the unit instead of a number.
  const double f = GetSpeedFrequency();
  if (f != 0.0) {
    speedText_.Format(L"%s%s", FormatSpeedNumber(f, GetInstrumentGlobals().precisionParams, true),
                      GetSpeedUnitText());
  } else {
    speedText_.Format(L"-%s", GetSpeedUnitText());
  }
}

double CGraph::GetSpeedFrequency() const {
  if (buffer_ == nullptr) return 0.0;
  // A speed override set on the buffer replaces the measured one, and it is returned even when it
  // is 0.
  if (buffer_->HasSpeedOverride()) return buffer_->GetOverrideSpeed();
  return buffer_->GetHeader().speed;
}

void CGraph::LoadCurveFileAndShowName() {
  CurveFileList* list = buffer_ != nullptr ? buffer_->GetCurveFileList() : nullptr;
  if (list == nullptr) return;
  // The path is copied before the load, so that the header, the log and the message box all name
  // the file that was tried.
  const CString path(list->GetCurrentPath().c_str());
  const int code = list->LoadCurrent();
  try {
    // A failure code becomes an exception here, and its joined lines fill the message box; success
    // goes on to show the file name.
    utils::ThrowIfError(code);
    headerErrorText_ = GetFileNamePart(path);
    // The name is shown for a limited time and OnTimer removes it. Without a window no timer is
    // started and the name stays.
    if (m_hWnd) SetTimer(kCurveNameTimer, kCurveNameMilliseconds);
  } catch (const utils::UtilsError& error) {
    CString caption;
    caption.Format(L"%s (%s)", g_TextsMessages.ErrReadFile, path);
    CString text = error.Join(L"\n");
    if (code == 27) {
      CString line;
      line.Format(L" (line %d)", list->GetErrorLine());
      text += line;
    }
    MainLog.WriteLog(Logger::kDefaultLevel, L"CGraph: curve file \"%s\" not loaded (code %d)", path, code);
    ShowMessage(caption, text, 0);
  }
}

void CGraph::OnTimer(UINT_PTR id) {
  if (id != kCurveNameTimer) {
    CWndDoubleBuffer::OnTimer(id);
    return;
  }
  // A window timer repeats until it is killed, so this makes it fire once. The Rebuild afterwards
  // redraws the header without the name and takes the lock itself.
  KillTimer(kCurveNameTimer);
  headerErrorText_.Empty();
  Rebuild();
}

void CGraph::ReloadFromSource() {
  CurveFileList* list = buffer_ != nullptr ? buffer_->GetCurveFileList() : nullptr;
  if (list == nullptr) return;
  // The list moves on before loading, so LoadCurrent then takes the new entry and not the one in
  // use.
  list->Next();
  // Both flags are reset before Rebuild, so that no result from the previous file is carried over
  // to the new one.
  bandsChecked_ = false;
  bandsFailed_ = false;
  LoadCurveFileAndShowName();
  Rebuild();
}

// ---- Overlays and listeners

void CGraph::AddOverlay(CGraph* other) {
  // A graph cannot overlay itself, and both graphs need a buffer. Equal types are left to
  // AcceptsOverlay; different types must share a class other than 0, so 2 goes with 7 but not with
  // 4. The list holds plain pointers, so an added graph must live as long as it is listed.
  if (other == nullptr || other == this || buffer_ == nullptr || other->buffer_ == nullptr) return;
  const MeasType a = buffer_->GetCurrentMeasDef().type;
  const MeasType b = other->buffer_->GetCurrentMeasDef().type;
  if (a == b) {
    if (!AcceptsOverlay(other)) return;
  } else {
    const int classA = GetOverlayClass(a);
    if (classA == 0 || classA != GetOverlayClass(b)) return;
  }
  overlays_.push_back(other);
}

void CGraph::SyncOverlayCursors() {
  if (!GetInstrumentGlobals().alignGraphs || buffer_ == nullptr) return;
  for (CGraph* overlay : overlays_) {
    if (overlay == nullptr || overlay->buffer_ == nullptr) continue;
    // Both buffers stay locked for the whole pass, because the view of one is read while the view
    // and settings of the other are changed. They are released before the next overlay.
    BufferLock own(buffer_);
    BufferLock other(overlay->buffer_);
    const TrendView& mine = buffer_->GetView();
    TrendView& theirs = overlay->buffer_->GetView();
    // With the same available range, axis start and step, an index means the same abscissa in both
    // graphs, so window, cursor and width can be copied as indexes. Otherwise AlignTo has to match
    // the two views.
    if (mine.GetFirstAvailable() == theirs.GetFirstAvailable() &&
        mine.GetLastAvailable() == theirs.GetLastAvailable() && mine.GetAxisStep() == theirs.GetAxisStep() &&
        mine.GetAxisStart() == theirs.GetAxisStart()) {
      theirs.SetShown(mine.GetFirstShown(), mine.GetLastShown());
      theirs.SetCursor(mine.GetCursor());
      theirs.SetWidth(mine.GetWidth());
    } else {
      theirs.AlignTo(mine);
    }
    // The settings are changed in a copy of the overlay's own, so everything but the view modes
    // and the two words taken from this graph is kept.
    MeasEvalSettings settings = overlay->buffer_->GetItem().node.measurement.evalSettings;
    const MeasEvalSettings& source = buffer_->GetItem().node.measurement.evalSettings;
    settings.viewMode = source.viewMode;
    settings.secondViewMode = source.secondViewMode;
    settings.words6and7[0] = source.words6and7[0];
    settings.words6and7[1] = source.words6and7[1];
    overlay->buffer_->SetMeasEvalSettings(settings);
    overlay->ScrollToCursor();
    // View and values are renewed even for an overlay that is not placed; only the drawing is
    // skipped.
    overlay->BuildView();
    overlay->Recompute();
    if (overlay->placed_) overlay->RefreshStep();
  }
}

void CGraph::AddCursorListener(const CursorListener& listener) {
  // Turning empty listeners away here lets NotifyCursorListeners call each entry without a test.
  if (!listener) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"CGraph::AddCursorListener: an empty listener is not added");
    return;
  }
  cursorListeners_.push_back(listener);
}

void CGraph::NotifyCursorListeners() {
  // A listener must not add another one during this loop, since a growing vector would invalidate
  // the iteration.
  for (const CursorListener& listener : cursorListeners_) listener(this);
}

// The result is null when the parent window is not a GraphHost, so callers have to test it.
GraphHost* CGraph::GetGraphHost() const { return dynamic_cast<GraphHost*>(GetParent()); }

// ---- Buffer operations

void CGraph::SetBufferLimits(int start, int capacity) {
  if (buffer_ != nullptr) buffer_->ResetTrendRing(start, capacity, 1);
}

void CGraph::InvalidateIndexWindow() {
  if (buffer_ == nullptr) return;
  buffer_->GetView().SetRecordCount(0);
}

void CGraph::EnsureCursorWidth() {
  if (buffer_ == nullptr) return;
  TrendView& view = buffer_->GetView();
  // Only a width below 1 is replaced, by the points of one revolution; a width already chosen
  // stays.
  if (view.GetWidth() < 1) view.SetWidth(buffer_->GetPointsPerRevolution());
}

bool CGraph::CanSetSpectralWindow() {
  if (buffer_ == nullptr || buffer_->GetFlagByte() == 0 || GetRecordBrowse().recordMode || !HasEditableTimeWindow()) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  // One window shift in the measurement definition is enough, whether it is the first or the
  // second.
  return def.GetWindowShiftPtrConst() != nullptr || def.GetSecondWindowShiftPtrConst() != nullptr;
}

// The timer refresh of one graph: rebuilt when its buffer says the display changed, else
// only the block-time text of the header when it moved. The processors' new-data flag is
// never touched here.
void CGraph::RefreshIfChanged() {
  m7100::DataBuffer* buffer = GetBuffer();
  if (buffer == nullptr) return;
  BufferLock lock(buffer);
  if (buffer->IsDisplayChanged()) {
    Recompute();
    // While the graph is not placed the flag stays set, so each call recomputes and the drawing
    // follows once it is placed.
    if (IsPlaced()) {
      Redraw();
      buffer->SetDisplayChanged(false);
    }
    return;
  }
  if (!buffer->IsProgressByTime()) return;
  // Update comes first in the test, so the block-time text also moves on for a graph that is not
  // placed.
  if (!GetBlockTimeText().Update(buffer->GetProgressSeconds()) || !IsPlaced()) return;
  CRect header(GetHeaderRect());
  // The header text is drawn transparently, so the old one has to be wiped first or both would
  // show. The rectangle lies inside the frame, which therefore needs no redrawing.
  GetMemDC().FillRect(&header, &GetTheme().graphBrushes[kBackgroundBrush]);
  DrawHeader();
  InvalidateRect(&header, TRUE);
}
