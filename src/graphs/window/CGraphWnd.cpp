/*
 * Manages the graphs of the measurements as child windows in one column, or one graph alone, with
 * an optional record preview above them. graphs_ owns every graph, while shown_ holds plain
 * pointers to those not excluded, in the same order; selected_, firstShown_ and lastShown_ are
 * indices into shown_. After graphs_ changes, RebuildShownList renews the list and the overlays
 * and calls LayoutGraphs, which places the windows and rebuilds their contents. Selection is kept
 * twice, as selected_ and as a flag in the graph, and both must agree for a graph to count as
 * selected.
 */
#include "graphs/window/CGraphWnd.h"

#include <algorithm>

#include "analyser/AnalyzerCore.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "controls/Theme.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/widgets/CMyStatusBar.h"
#include "controls/widgets/StatusBarCaption.h"
#include "graphs/base/BufferLock.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/LiveTrendWindow.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/window/GraphFactory.h"
#include "graphs/window/RecordPreviewStrip.h"
#include "platform/ui/WndDc.h"
#include "settings/RunupGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"

namespace {

constexpr UINT kGraphWndId = 1;
constexpr DWORD kGraphWndStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr int kGraphBackgroundBrush = 0;
constexpr int kBufferLimitStart = 10000;
constexpr int kBufferLimitCapacity = 25000;
// The row heights of the height classes 0 to 4.
constexpr int kRowMetric[5] = {14, 16, 17, 18, 19};

// The height class is clamped before the lookup: class 2 reads GraphMetrics[17], and a class of 7
// is treated as 4 and reads GraphMetrics[19].
int RowHeight(int heightClass) { return GraphMetrics[kRowMetric[std::clamp(heightClass, 0, 4)]]; }

}  // namespace

CGraphWnd::CGraphWnd(CWnd* parent, CMyStatusBar* statusBar, AnalyzerCore* core, const RECT& rect)
    : core_(core), statusBar_(statusBar) {
  BuildCallbacks();
  BuildPageFormats();
  // Windows can send WM_SIZE while the window is being created, so OnSize may run before this call
  // returns. The page formats are built before it, and shown_ is still empty then.
  Create(nullptr, L"", kGraphWndStyle, rect, parent, kGraphWndId);
  SetMessageHandler(kGraphClickedMessage, [this](WPARAM, LPARAM l) {
    // The graph may have gone meanwhile: the index is clamped against the list of now.
    SelectGraph(static_cast<int>(std::clamp<LPARAM>(l, 0, std::max<LPARAM>(0, static_cast<LPARAM>(shown_.size()) - 1))));
    return LRESULT{0};
  });
  SetMessageHandler(kGraphDoubleClickedMessage, [this](WPARAM, LPARAM) {
    ToggleSingleGraph();
    return LRESULT{0};
  });
  SetMessageHandler(kRecordTimeChosenMessage, [this](WPARAM, LPARAM) {
    RecordBrowse& browse = GetRecordBrowse();
    // Choosing the time that is already current reloads nothing. Otherwise current is updated
    // first, so that the reload sees the new choice.
    if (browse.selected != browse.current) {
      browse.current = browse.selected;
      ReloadGraphsIfChanged(false);
    }
    return LRESULT{0};
  });
}

CGraphWnd::~CGraphWnd() {
  // The preview and the graphs were created with this window as their parent, so they go before
  // the window itself.
  DestroyPreview();
  ClearGraphs();
  DestroyWindow();
  RefreshFixedPanelButtons();
}

std::unique_ptr<CGraph> CGraphWnd::CreateGraph(int type, int innerType, bool withViews) {
  return GraphFactory::Create(type, innerType, withViews);
}

// ---- Graphs

void CGraphWnd::ApplySelection(CGraph* graph, bool selected) {
  if (graph != nullptr) graph->SetSelected(selected, IsFrameHighlighted());
}

void CGraphWnd::AppendGraph(std::unique_ptr<CGraph> graph, std::uint32_t afterId) {
  // The graph goes behind the last one with the given item id: with the ids 5, 5, 7 and afterId 5
  // it lands between the second 5 and the 7. An id of 0 or one that is not found puts it at the
  // end.
  auto at = graphs_.end();
  if (afterId != 0) {
    for (auto it = graphs_.begin(); it != graphs_.end(); ++it) {
      if ((*it)->GetBuffer() != nullptr && (*it)->GetBuffer()->GetItem().id == afterId) at = it + 1;
    }
  }
  graphs_.insert(at, std::move(graph));
}

// Creates the graph and puts it into graphs_ only; the caller still has to call RebuildShownList,
// as AddBufferGraph does. The returned pointer does not own the graph. Null comes back without a
// buffer or when the factory gives no graph for the type.
CGraph* CGraphWnd::AddGraphForBuffer(bool select, m7100::DataBuffer* buffer, bool withViews, std::uint32_t afterId) {
  if (buffer == nullptr) return nullptr;
  const MeasDef& def = buffer->GetMeasDef();
  std::unique_ptr<CGraph> graph = CreateGraph(def.type, def.innerType, withViews);
  if (!graph) return nullptr;
  graph->CreateForBuffer(this, buffer);
  // The old selection is taken off even when the new graph is not to be selected.
  current_ = PeekSelectedGraph();
  ApplySelection(current_, false);
  if (select) ApplySelection(graph.get(), true);
  CGraph* made = graph.get();
  AppendGraph(std::move(graph), afterId);
  return made;
}

void CGraphWnd::AddBufferGraph(m7100::DataBuffer* buffer) {
  AddGraphForBuffer(true, buffer, false, 0);
  if (keyMode_ == 8) NextMode();
  // The preview is renewed before the list, because the layout at the end of RebuildShownList
  // starts below the preview.
  CreateRecPreview();
  RebuildShownList();
}

void CGraphWnd::ClearGraphs() {
  // shown_ and current_ point into graphs_ and are emptied before the graphs are destroyed. The
  // range of -1 to -1 means that no row is placed, so the next SelectGraph lays out again.
  shown_.clear();
  current_ = nullptr;
  graphs_.clear();
  selected_ = 0;
  firstShown_ = lastShown_ = -1;
  single_ = 0;
  if (statusBar_ != nullptr) {
    statusBar_->SetPaneText(CString(), 0, CMyStatusBar::kRightText);
    statusBar_->SetPaneText(CString(), 1, CMyStatusBar::kRightText);
  }
  ShowButtonLabels(false);
}

void CGraphWnd::RebuildShownList() {
  shown_.clear();
  for (const auto& owned : graphs_) {
    CGraph* graph = owned.get();
    if (graph->IsExcluded()) {
      const bool wasSelected = graph->IsSelected();
      graph->Hide(0);
      graph->SetAlone(false);
      ApplySelection(graph, false);
      // When the selected graph drops out, the one before it takes over: with two graphs already
      // listed selected_ becomes 1. With none listed it becomes -1, which the clamp below turns
      // into 0.
      if (wasSelected) selected_ = static_cast<int>(shown_.size()) - 1;
      continue;
    }
    if (graph->IsSelected()) selected_ = static_cast<int>(shown_.size());
    shown_.push_back(graph);
  }
  selected_ = shown_.empty() ? 0 : std::clamp(selected_, 0, static_cast<int>(shown_.size()) - 1);
  for (CGraph* graph : shown_) {
    // Every shown graph gets all the others as overlays. The old ones are cleared first, since
    // they may point to graphs that are no longer shown.
    graph->ClearOverlays();
    for (CGraph* other : shown_) {
      if (other != graph) graph->AddOverlay(other);
    }
  }
  LayoutGraphs();
}

// ---- Selection

bool CGraphWnd::IsUsable(CGraph* graph) const { return graph != nullptr && graph->IsSelected(); }

// A valid index is not enough: the graph must also carry the selected flag. Unlike
// GetSelectedGraph this leaves current_ alone, so it can be used in const methods.
CGraph* CGraphWnd::PeekSelectedGraph() const {
  if (!IsShownIndex(selected_)) return nullptr;
  CGraph* graph = shown_[static_cast<std::size_t>(selected_)];
  return IsUsable(graph) ? graph : nullptr;
}

CGraph* CGraphWnd::GetSelectedGraph() {
  current_ = PeekSelectedGraph();
  return current_;
}

int CGraphWnd::GetSelectedIndex() const { return PeekSelectedGraph() != nullptr ? selected_ : -1; }

UINT CGraphWnd::GetSelectedId() const {
  CGraph* graph = PeekSelectedGraph();
  return graph != nullptr ? graph->GetDlgCtrlID() : 0;
}

m7100::DataBuffer* CGraphWnd::GetSelectedBuffer() const {
  CGraph* graph = PeekSelectedGraph();
  return graph != nullptr ? graph->GetBuffer() : nullptr;
}

m7100::DataBuffer* CGraphWnd::GetSelectedBufferAndRemember() {
  CGraph* graph = GetSelectedGraph();
  return graph != nullptr ? graph->GetBuffer() : nullptr;
}

const MeasDef* CGraphWnd::GetSelectedMeasDef() const {
  m7100::DataBuffer* buffer = GetSelectedBuffer();
  return buffer != nullptr ? &buffer->GetMeasDef() : nullptr;
}

const ProjectItem* CGraphWnd::GetSelectedMeasInfo() const {
  m7100::DataBuffer* buffer = GetSelectedBuffer();
  return buffer != nullptr ? &buffer->GetItem() : nullptr;
}

// While the preview is shown the selection counts as absent, although PeekSelectedGraph would
// still return a graph.
bool CGraphWnd::HasSelectedGraph() const {
  return PeekSelectedGraph() != nullptr && (preview_ == nullptr || !preview_->IsShown());
}

bool CGraphWnd::SelectedSupportsStatistics() const {
  if (preview_ != nullptr && preview_->IsShown()) return false;
  CGraph* graph = PeekSelectedGraph();
  return graph != nullptr && graph->SupportsStatistics();
}

bool CGraphWnd::CanShowSelectedProperties() const {
  if (keyMode_ == 8) return false;
  CGraph* graph = PeekSelectedGraph();
  return graph != nullptr && graph->CanShowProperties();
}

bool CGraphWnd::IsRunUpTask() const { return core_ != nullptr && core_->IsContinuousMode(); }

void CGraphWnd::CollectMarkedGraphs(std::vector<CGraph*>& out) const {
  // This goes through graphs_ and not shown_, so marked graphs that are excluded from the view are
  // collected too.
  for (const auto& graph : graphs_) {
    if (graph->GetBuffer() != nullptr && graph->GetBuffer()->IsMarked()) out.push_back(graph.get());
  }
}

bool CGraphWnd::SelectGraph(int index) {
  if (shown_.empty()) return false;
  index = std::clamp(index, 0, static_cast<int>(shown_.size()) - 1);
  if (IsShownIndex(selected_)) ApplySelection(shown_[static_cast<std::size_t>(selected_)], false);
  selected_ = index;
  ApplySelection(shown_[static_cast<std::size_t>(index)], true);
  // A new layout is needed only if the graph lies outside the placed rows or if a single graph is
  // shown; otherwise updating the mode and the page text is enough.
  if (index < firstShown_ || index > lastShown_ || single_ != 0) {
    LayoutGraphs();
  } else {
    RefreshMode();
    UpdatePageText();
  }
  UpdateRecordTimeText();
  return true;
}

bool CGraphWnd::SelectGraphById(UINT id) {
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    if (static_cast<UINT>(shown_[i]->GetDlgCtrlID()) == id) return SelectGraph(static_cast<int>(i));
  }
  return false;
}

// Exchanges two graphs and does not shift those in between: with A, B, C and A selected, a move to
// index 2 gives C, B, A.
bool CGraphWnd::MoveSelectedGraph(int toIndex) {
  CGraph* graph = PeekSelectedGraph();
  if (graph == nullptr || !IsShownIndex(toIndex)) return false;
  CGraph* other = shown_[static_cast<std::size_t>(toIndex)];
  if (other == graph) return false;
  auto find = [this](CGraph* g) {
    return std::find_if(graphs_.begin(), graphs_.end(), [g](const auto& p) {
      return p->GetDlgCtrlID() == g->GetDlgCtrlID();
    });
  };
  auto a = find(graph);
  auto b = find(other);
  if (a == graphs_.end() || b == graphs_.end()) return false;
  // The measurements in the core, the owning list and the shown list are swapped together, so that
  // all three keep the same order. selected_ then follows the moved graph.
  if (core_ != nullptr) core_->SwapMeasurements(graph->GetDlgCtrlID(), other->GetDlgCtrlID());
  std::iter_swap(a, b);
  std::swap(shown_[static_cast<std::size_t>(selected_)], shown_[static_cast<std::size_t>(toIndex)]);
  selected_ = toIndex;
  LayoutGraphs();
  return true;
}

bool CGraphWnd::ToggleSingleGraph() {
  if (keyMode_ == 8 || shown_.size() < 2) return false;
  single_ = single_ != 0 ? 0 : 1;
  if (single_ != 0 && keyMode_ == 1) {
    CGraph* graph = PeekSelectedGraph();
    const bool canZoom = graph != nullptr && graph->CanZoom() && graph->IsDataValid();
    // Going to a single graph also switches from mode 1 to mode 2, but only if the graph can zoom
    // and has valid data, or if all modes are allowed.
    if (allModes_ || canZoom) {
      keyMode_ = 2;
      RefreshSubMode();
    }
  }
  LayoutGraphs();
  UpdateKeyLabels();
  return false;
}

// ---- Layout

void CGraphWnd::LayoutGraphs() {
  const int top0 = preview_ != nullptr ? GetRecPreviewHeight() : 0;
  if (shown_.empty()) {
    UpdatePageText();
    RefreshMode();
    // With no graph left the window repaints itself, since OnPaint uses another background for an
    // empty list.
    Invalidate(TRUE);
    return;
  }
  if (single_ != 0 || shown_.size() == 1) {
    LayoutSingle(top0);
  } else {
    LayoutRows(top0);
  }
  RefreshMode();
  RebuildAll(false);
}

void CGraphWnd::LayoutSingle(int top0) {
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    CGraph* graph = shown_[i];
    const bool isSelected = static_cast<int>(i) == selected_;
    graph->SetAlone(isSelected);
    if (isSelected) {
      graph->PlaceAndShow(CRect(0, top0, width_, height_), static_cast<int>(i));
    } else {
      // The other graphs are only hidden and keep their place in shown_, so leaving the single
      // view needs no new list.
      graph->Hide(static_cast<int>(i));
    }
    ApplySelection(graph, isSelected);
  }
  UpdatePageText();
}

// Places as many rows as fit, always trying to include the selected graph, and spreads the height
// left over. The class heights are minimum heights for deciding what fits; the rows may grow
// afterwards.
void CGraphWnd::LayoutRows(int top0) {
  UpdatePageText();
  const int count = static_cast<int>(shown_.size());
  int heights[5];
  for (int c = 0; c < 5; ++c) heights[c] = RowHeight(c);
  auto classOf = [this](int i) { return std::clamp(shown_[static_cast<std::size_t>(i)]->GetHeightClass(), 0, 4); };
  auto groupOf = [](int cls) { return cls == 0 ? 0 : (cls == 4 ? 2 : 1); };

  const int avail = height_ - top0;
  int groups[3] = {0, 0, 0};
  int remaining = avail;
  const int first = (firstShown_ >= 0 && firstShown_ < count) ? firstShown_ : 0;
  // The page keeps its first row unless the selection lies above it; then the selected graph
  // becomes the first row.
  int start = std::min(first, selected_);
  int last = start - 1;
  for (int i = start; i < count && heights[classOf(i)] <= remaining; ++i) {
    remaining -= heights[classOf(i)];
    ++groups[groupOf(classOf(i))];
    last = i;
  }
  // The selection did not fit below the first row, so the page is filled again from the selected
  // graph upwards. With 300 pixels, rows of 100, first row 0 and selection 4, the first pass takes
  // 0 to 2 and this one 4, 3 and 2. If not even the selected row fits, start stays above last and
  // all rows are hidden.
  if (selected_ > last) {
    groups[0] = groups[1] = groups[2] = 0;
    remaining = avail;
    last = selected_;
    start = selected_ + 1;
    for (int i = selected_; i >= 0 && heights[classOf(i)] <= remaining; --i) {
      remaining -= heights[classOf(i)];
      ++groups[groupOf(classOf(i))];
      start = i;
    }
  }
  // Only one group grows: classes 1 to 3 if there are any, else class 0, else class 4. With 50
  // pixels left and three rows of the middle group each gains 16, and the remaining 2 go as one
  // pixel each to the first two rows placed.
  int extra = 0;
  if (groups[1] > 0) {
    for (int c = 1; c <= 3; ++c) heights[c] += remaining / groups[1];
    extra = remaining % groups[1];
  } else if (groups[0] > 0) {
    heights[0] += remaining / groups[0];
    extra = remaining % groups[0];
  } else if (groups[2] > 0) {
    heights[4] += remaining / groups[2];
    extra = remaining % groups[2];
  }
  for (int i = 0; i < count; ++i) {
    if (i >= start && i <= last) continue;
    shown_[static_cast<std::size_t>(i)]->SetAlone(false);
    shown_[static_cast<std::size_t>(i)]->Hide(i);
  }
  int y = top0;
  for (int i = start; i <= last; ++i) {
    CGraph* graph = shown_[static_cast<std::size_t>(i)];
    graph->SetAlone(false);
    int bottom = y + heights[classOf(i)];
    if (extra > 0) {
      ++bottom;
      --extra;
    }
    // The last row reaches down to the window's lower edge whatever the sums above gave, so no
    // strip stays uncovered.
    if (i == last) bottom = height_;
    graph->PlaceAndShow(CRect(0, y, width_, bottom), i);
    ApplySelection(graph, i == selected_);
    y = bottom;
  }
  if (count == 1) shown_.front()->SetAlone(true);
  // SelectGraph and UpdateShownGraphs use this range to tell which graphs are visible.
  firstShown_ = start;
  lastShown_ = last;
}

void CGraphWnd::Relayout() {
  CreateRecPreview();
  LayoutGraphs();
}

void CGraphWnd::DestroyPreview() {
  if (preview_ != nullptr) preview_->DestroyWindow();
  preview_.reset();
}

void CGraphWnd::ShowPreview(bool active) {
  if (preview_ != nullptr) preview_->Show(active, active_);
}

void CGraphWnd::CreateRecPreview() {
  DestroyPreview();
  // In record mode or without an open record there is no preview, and LayoutGraphs then starts the
  // graphs at the top. A preview whose window cannot be created is dropped for the same effect.
  if (GetRecordBrowse().recordMode) return;
  RecordPlayer* record = GetInstrument().GetOpenRecord();
  if (record == nullptr) return;
  preview_ = MakeRecordPreview();
  if (preview_ == nullptr) return;
  if (!preview_->Create(record, this, CRect(0, 0, width_, GetRecPreviewHeight()))) {
    preview_.reset();
    return;
  }
  ShowPreview(keyMode_ == 8);
}

void CGraphWnd::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  for (CGraph* graph : shown_) {
    // Only the selected graph is drawn differently in an active window, so the others are not
    // rebuilt.
    if (!graph->IsSelected()) continue;
    graph->SetSelected(true, IsFrameHighlighted());
    graph->Rebuild();
  }
  if (keyMode_ == 8) ShowPreview(true);
}

// ---- Updating

void CGraphWnd::UpdateShownGraphs() {
  if (shown_.empty()) return;
  int from = firstShown_;
  int to = lastShown_;
  if (single_ != 0 || shown_.size() == 1) from = to = selected_;
  // The stored range may be out of step with the list, for example -1 before the first layout, so
  // it is limited to valid indices.
  from = std::max(from, 0);
  to = std::min(to, static_cast<int>(shown_.size()) - 1);
  for (int i = from; i <= to; ++i) shown_[static_cast<std::size_t>(i)]->RefreshIfChanged();
  // The available modes can depend on valid data, so the mode is refreshed once when the selected
  // buffer first has some. RebuildAll arms this again.
  if (firstDataPending_) {
    m7100::DataBuffer* buffer = GetSelectedBuffer();
    bool valid = false;
    if (buffer != nullptr) {
      // The lock covers only the query and is released before RefreshMode runs.
      BufferLock lock(buffer);
      valid = buffer->HasData();
    }
    if (valid) {
      firstDataPending_ = false;
      allModes_ = false;
      RefreshMode();
    }
  }
  if (preview_ != nullptr) preview_->Redraw();
}

void CGraphWnd::RebuildAll(bool clearTitles) {
  allModes_ = false;
  BuildPageFormats();
  UpdatePageText();
  UpdateRecordTimeText();
  for (CGraph* graph : shown_) {
    if (clearTitles) graph->ClearTitle();
    graph->Rebuild();
  }
  firstDataPending_ = true;
  if (preview_ != nullptr) preview_->Redraw();
}

void CGraphWnd::ApplyTrendSpan() {
  SetTrendSpanMinutes(GetRunupGlobals().onlineTrendMinutes);
  // The limits go to all owned graphs, so one that is excluded now has them when it is shown
  // again.
  for (const auto& graph : graphs_) graph->SetBufferLimits(kBufferLimitStart, kBufferLimitCapacity);
}

bool CGraphWnd::OpenGraphProperties() {
  if (keyMode_ == 8) return false;
  CGraph* graph = PeekSelectedGraph();
  if (graph == nullptr || !graph->CanShowProperties()) return false;
  bool changed = false;
  {
    // The inner block ends the caption's life as soon as the properties are closed, before the
    // layout and the key labels are updated.
    StatusBarCaption caption(g_TextsButtons.GraphProperties);
    changed = graph->ShowProperties();
  }
  if (changed) LayoutGraphs();
  UpdateKeyLabels();
  return false;
}

void CGraphWnd::BuildPageFormats() {
  // The formats contain translated words and are therefore built again in RebuildAll. The first of
  // three graphs gives the word followed by 1 / 3, since UpdatePageText adds 1 to the index.
  pageFormat_ = g_TextsAnalyzer.Graph;
  pageFormat_ += L" %d / %d";
  pageFormatMax_ = pageFormat_;
  pageFormatMax_ += L" ";
  pageFormatMax_ += g_TextsAnalyzer.Maximalized;
}

void CGraphWnd::UpdatePageText() {
  if (statusBar_ == nullptr) return;
  CString text;
  if (keyMode_ == 8) {
    text = g_TextsSignalSource.Record;
  } else if (!shown_.empty()) {
    text.Format(single_ != 0 ? pageFormatMax_ : pageFormat_, selected_ + 1, static_cast<int>(shown_.size()));
  } else {
    text = g_TextsAnalyzer.NoMeasurement;
  }
  statusBar_->SetPaneText(text, 0, CMyStatusBar::kRightText);
}

// ---- Messages

void CGraphWnd::OnPaint() {
  // The paint context must be created even though only the background is filled, because it marks
  // the area as painted; without it Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Theme& theme = GetTheme();
  dc.FillRect(&client, shown_.empty() ? &theme.interfaceBrushes[Theme::kPageBackgroundBrush]
                                      : &theme.graphBrushes[kGraphBackgroundBrush]);
}

void CGraphWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  width_ = cx;
  height_ = cy;
  // A window without width or height stores its size but is not laid out. Otherwise the preview is
  // created first, as it takes its width from width_ and decides where the graphs begin.
  if (cx > 0 && cy > 0) {
    CreateRecPreview();
    LayoutGraphs();
  }
}
