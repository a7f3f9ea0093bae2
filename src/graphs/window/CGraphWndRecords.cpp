// The graph window and the analyser core: loading the measurements of the actual set or
// the records of the reference set, following the core's edits, clearing the newest stored
// data and stepping the record time.

#include <algorithm>
#include <limits>

#include "analyser/AnalyzerCore.h"
#include "buffers/DataBuffer.h"
#include "controls/widgets/CMyStatusBar.h"
#include "core/fs/Paths.h"
#include "graphs/base/BufferLock.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/window/CGraphWnd.h"
#include "graphs/window/GraphKeyActions.h"
#include "texts/DateTexts.h"

namespace {

using BufferList = AnalyzerCore::BufferList;

// Times are compared and subtracted as 64-bit integers, since FILETIME is split into two 32-bit
// halves; these two convert at the border to the core and the buffers.
FILETIME Ft(std::int64_t t) { return RecordBrowse::ToFileTime(t); }
std::int64_t I64(const FILETIME& t) { return RecordBrowse::FromFileTime(t); }

// Sets only the range. The callers bring the current time and the shown span into line with it
// themselves.
void ReadReferenceRange(AnalyzerCore& core, RecordBrowse& browse) {
  FILETIME first{};
  FILETIME last{};
  core.GetReferenceTimeRange(first, last);
  browse.rangeStart = I64(first);
  browse.rangeEnd = I64(last);
}

// The divisor of the range for a key-repeat level from 16 on.
std::int64_t SpanDivisor(int level) {
  // Each test is an upper bound, so the ascending order matters: level 24 gives 1600, level 25
  // gives 800, and 55 or more gives 25. A smaller divisor means a longer step.
  if (level < 25) return 1600;
  if (level < 35) return 800;
  if (level < 40) return 400;
  if (level < 45) return 200;
  if (level < 50) return 100;
  if (level < 55) return 50;
  return 25;
}

}  // namespace

void CGraphWnd::LoadItemGraphs(std::uint32_t selectId, int single) {
  ClearGraphs();
  GetRecordBrowse().recordMode = false;
  single_ = single;
  if (core_ != nullptr) {
    if (BufferList* items = core_->GetActualSetItems()) {
      for (auto& buffer : *items) {
        // The buffer whose id matches is selected while it is added; if no id matches, this loop
        // selects none.
        AddGraphForBuffer(buffer->GetItem().id == selectId, buffer.get(), false, 0);
      }
    }
  }
  CreateRecPreview();
  RebuildShownList();
  // Removes a record time left from record mode. UpdateRecordTimeText would not do it, as it
  // returns at once when recordMode is false.
  if (statusBar_ != nullptr) statusBar_->SetPaneText(CString(), 1, CMyStatusBar::kRightText);
}

// The selected id is read as an argument, before LoadItemGraphs clears the graphs it comes from.
void CGraphWnd::ReloadItemGraphs() { LoadItemGraphs(GetSelectedId(), single_); }

void CGraphWnd::LoadRecordGraphs(std::uint32_t selectId, int single) {
  if (core_ == nullptr) return;
  ClearGraphs();
  RecordBrowse& browse = GetRecordBrowse();
  browse.recordMode = true;
  single_ = single;
  DestroyPreview();
  ReadReferenceRange(*core_, browse);
  // Loading opens at the newest end of the range, with the whole range as the shown span.
  browse.current = browse.rangeEnd;
  browse.shownStart = browse.rangeStart;
  browse.shownEnd = browse.rangeEnd;
  if (BufferList* items = core_->GetReferenceSetItems()) {
    for (auto& buffer : *items) AddGraphForBuffer(buffer->GetItem().id == selectId, buffer.get(), true, 0);
  }
  // Forced, so the shown list is built even if no graph reports a change.
  ReloadGraphsIfChanged(true);
  // Puts the arrows on record-time stepping straight away, but without the all-modes switch only
  // if a graph is selected and the time can be browsed.
  if (keyMode_ != 4 && (allModes_ || (PeekSelectedGraph() != nullptr && RecordTimeBrowsable()))) {
    keyMode_ = 4;
    RefreshSubMode();
  }
}

void CGraphWnd::ReloadRecordGraphs() { LoadRecordGraphs(GetSelectedId(), single_); }

void CGraphWnd::AddMeasurement(MeasurementSetup& setup, const CString& name, const MeasEvalSettings* eval) {
  if (core_ == nullptr) return;
  // Taken before the add, which moves the selection. The new measurement goes after this one, and
  // if the core returns no buffer this one stays selected.
  const std::uint32_t afterId = GetSelectedId();
  std::uint32_t selectId = afterId;
  if (m7100::DataBuffer* buffer = core_->AddActualMeasurement(setup, afterId, name, eval)) {
    AddGraphForBuffer(true, buffer, false, afterId);
    selectId = buffer->GetItem().id;
  }
  SyncWithCore(selectId);
  if (keyMode_ == 8) NextMode();
}

void CGraphWnd::ReplaceGraph(std::uint32_t id, const MeasurementSetup& setup, bool rename) {
  if (core_ == nullptr) return;
  std::uint32_t selectId = id;
  // The loop header has no increment because an erase moves the next graph into slot i; only the
  // paths that keep a graph advance.
  for (std::size_t i = 0; i < graphs_.size();) {
    m7100::DataBuffer* old = graphs_[i]->GetBuffer();
    if (old == nullptr || old->GetItem().id != id) {
      ++i;
      continue;
    }
    // The shown list and current_ hold plain pointers, so both are dropped before the graph they
    // may point to is destroyed. SyncWithCore rebuilds the list at the end.
    shown_.clear();
    if (current_ == graphs_[i].get()) current_ = nullptr;
    // Destroyed before the core changes the measurement, so the old graph cannot outlive the
    // buffer it was built on.
    graphs_[i].reset();
    m7100::DataBuffer* buffer = core_->ChangeMeasurement(setup, id, rename);
    std::unique_ptr<CGraph> graph;
    if (buffer != nullptr) {
      graph = CreateGraph(buffer->GetMeasDef().type, buffer->GetMeasDef().innerType, false);
    }
    if (!graph) {
      graphs_.erase(graphs_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    graph->CreateForBuffer(this, buffer);
    ApplySelection(graph.get(), true);
    // The id is taken from the new buffer, so the right graph is selected even if the change gave
    // it another id.
    selectId = buffer->GetItem().id;
    graphs_[i] = std::move(graph);
    ++i;
  }
  SyncWithCore(selectId);
}

void CGraphWnd::DeleteSelectedMeasurement() {
  CGraph* graph = PeekSelectedGraph();
  if (graph == nullptr) return;
  // Read now, because the graph is gone by the time the core is told to remove the measurement.
  const std::uint32_t id = graph->GetDlgCtrlID();
  std::uint32_t neighbourId = 0;
  if (shown_.size() > 1) {
    // The following graph takes over the selection, or the preceding one when the last is deleted:
    // of three, deleting index 1 selects 2 and deleting index 2 selects 1.
    const int neighbour = selected_ + 1 < static_cast<int>(shown_.size()) ? selected_ + 1 : selected_ - 1;
    CGraph* next = shown_[static_cast<std::size_t>(neighbour)];
    ApplySelection(graph, false);
    ApplySelection(next, true);
    neighbourId = next->GetDlgCtrlID();
  }
  shown_.clear();
  if (current_ == graph) current_ = nullptr;
  graphs_.erase(std::find_if(graphs_.begin(), graphs_.end(), [graph](const auto& g) { return g.get() == graph; }));
  if (core_ != nullptr) core_->RemoveMeasurement(id);
  SyncWithCore(neighbourId);
  if (keyMode_ == 8) NextMode();
}

// Brings the graphs in line with the core's list after an edit. The shown list is emptied first
// and stays empty if there is no core.
void CGraphWnd::SyncWithCore(std::uint32_t selectId) {
  shown_.clear();
  if (core_ == nullptr) return;
  BufferList* items = core_->GetActualSetItems();
  if (items == nullptr) {
    RebuildShownList();
    return;
  }
  bool same = items->size() == graphs_.size();
  // Compares buffers by address and position; the size test before it keeps the index valid. A
  // match keeps the existing graphs and only renews the selection, while any difference, even in
  // order alone, reloads them all.
  for (std::size_t i = 0; same && i < graphs_.size(); ++i) same = (*items)[i].get() == graphs_[i]->GetBuffer();
  if (same) {
    for (const auto& g : graphs_) ApplySelection(g.get(), g->GetDlgCtrlID() == static_cast<int>(selectId));
    RebuildShownList();
  } else {
    LoadItemGraphs(selectId, single_);
  }
}

void CGraphWnd::ClearLastData() {
  RecordBrowse& browse = GetRecordBrowse();
  // Kept apart because the range is changed below, while the delete and the core's time mark still
  // need the old end.
  const std::int64_t end = browse.rangeEnd;
  if (browse.current == end) {
    if (end > browse.rangeStart) {
      FILETIME out = Ft(browse.rangeStart);
      // One unit before the end asks for what precedes the newest record. The start of the range
      // is the preset answer.
      if (core_ != nullptr) core_->SelectReferenceRecordsAt(Ft(end - 1), out);
      browse.current = I64(out);
    } else {
      // Start above end is the mark of an empty range, which StepRecordTime and
      // UpdateRecordTimeText test for.
      browse.rangeStart = std::numeric_limits<std::int64_t>::max();
      browse.rangeEnd = 0;
      browse.current = 0;
    }
  }
  const std::wstring folder =
      core_ != nullptr ? JoinPath(std::wstring(core_->GetProjectFolder().GetString()), L"data") : std::wstring();
  for (const auto& graph : graphs_) {
    m7100::DataBuffer* buffer = graph->GetBuffer();
    if (buffer == nullptr) continue;
    BufferLock lock(buffer);
    buffer->DeleteLastRecord(Ft(end), folder);
  }
  if (core_ != nullptr) {
    core_->MarkModifiedAtTime(Ft(end));
    // The deletion may have moved the end, so the range is read again before the shown span is
    // taken from it.
    ReadReferenceRange(*core_, browse);
    if (browse.rangeStart > browse.rangeEnd) browse.current = 0;
  }
  browse.shownStart = browse.rangeStart;
  browse.shownEnd = browse.rangeEnd;
  for (const auto& graph : graphs_) graph->ResetView();
  ReloadGraphsIfChanged(true);
}

void CGraphWnd::ReloadBuffers() {
  const RecordBrowse& browse = GetRecordBrowse();
  if (core_ != nullptr && browse.recordMode) {
    FILETIME out = Ft(browse.rangeStart);
    // Called for its effect on the core's buffers; the time returned in out is not used, so the
    // current time stays.
    core_->SelectReferenceRecordsAt(Ft(browse.current), out);
  }
  ReloadGraphsIfChanged(true);
}

// ---- Record time

std::int64_t CGraphWnd::RecordStepSpan(int level, std::int64_t rangeStart, std::int64_t rangeEnd) {
  if (level < 16) return 0;
  // Integer division: over a range of 160000 units level 16 gives 100 and level 60 gives 6400,
  // while a range shorter than the divisor gives 0, the same as record by record.
  return (rangeEnd - rangeStart) / SpanDivisor(level);
}

void CGraphWnd::ApplyRecordTime(std::int64_t result) {
  RecordBrowse& browse = GetRecordBrowse();
  if (result == browse.current) return;
  browse.current = result;
  ReloadGraphsIfChanged(false);
}

bool CGraphWnd::StepRecordTime(int level, bool forward) {
  RecordBrowse& browse = GetRecordBrowse();
  // An empty range (start after end) has no time to step to.
  if (browse.rangeStart > browse.rangeEnd) return false;
  const std::int64_t span = RecordStepSpan(level, browse.rangeStart, browse.rangeEnd);
  const std::int64_t t = forward ? browse.current + span : browse.current - span;
  // Preset to the end of the range in the direction of travel, the answer the searches below start
  // from.
  FILETIME result = Ft(forward ? browse.rangeEnd : browse.rangeStart);
  if (CGraph* graph = PeekSelectedGraph()) {
    // The skip grows with key repeat: level 0 gives 1, level 16 gives 2 and level 25 gives 3. The
    // time span t matters only if the graph finds no point.
    const int skip = level / 10 + 1;
    const bool found = forward ? graph->FindPointAfter(result, skip) : graph->FindPointBefore(result, skip);
    if (!found && graph->GetBuffer() != nullptr) {
      BufferLock lock(graph->GetBuffer());
      if (forward) graph->GetBuffer()->FindFirstRecordAfter(Ft(t), result);
      else graph->GetBuffer()->FindLastRecordBefore(Ft(t), result);
    }
  } else if (forward) {
    // Without a selected graph a target outside the range is held at its limits; inside it, the
    // one result is passed through the search of each reference buffer in turn.
    if (t >= browse.rangeEnd) result = Ft(browse.rangeEnd);
    else if (t < browse.rangeStart) result = Ft(browse.rangeStart);
    else if (core_ != nullptr && core_->GetReferenceSetItems() != nullptr)
      for (auto& buffer : *core_->GetReferenceSetItems()) buffer->FindFirstRecordAfter(Ft(t), result);
  } else {
    if (t > browse.rangeEnd) result = Ft(browse.rangeEnd);
    else if (t <= browse.rangeStart) result = Ft(browse.rangeStart);
    else if (core_ != nullptr && core_->GetReferenceSetItems() != nullptr)
      for (auto& buffer : *core_->GetReferenceSetItems()) buffer->FindLastRecordBefore(Ft(t), result);
  }
  ApplyRecordTime(I64(result));
  return true;
}

void CGraphWnd::StepRecordTimeForward(int level) { StepRecordTime(level, true); }
void CGraphWnd::StepRecordTimeBack(int level) { StepRecordTime(level, false); }

void CGraphWnd::ReloadGraphsIfChanged(bool force) {
  bool changed = false;
  // Refresh stands left of the ||, so it runs for each graph even after one has reported a change.
  for (const auto& graph : graphs_) changed = graph->Refresh(true) || changed;
  if (changed || force) RebuildShownList();
  UpdateRecordTimeText();
}

void CGraphWnd::UpdateRecordTimeText() {
  const RecordBrowse& browse = GetRecordBrowse();
  if (statusBar_ == nullptr || !browse.recordMode) return;
  CString text;
  // An empty range leaves the text empty, which clears the pane.
  if (browse.rangeStart <= browse.rangeEnd) {
    text = browse.showElapsed ? FormatDurationUnits(static_cast<std::uint64_t>(browse.current - browse.rangeStart))
                              : FormatFileTime(Ft(browse.current));
    if (m7100::DataBuffer* buffer = GetSelectedBuffer()) {
      // Held until the text is complete, because index refers into the buffer.
      BufferLock lock(buffer);
      const DataFileIndex& index = buffer->GetIndex();
      const int count = index.Count();
      const int after = index.IndexAfter(Ft(browse.current));
      const int number = after < 0 ? count : after;
      // The record at the current time is the one before the first later one.
      if (number > 0 && index.IndexBefore(Ft(browse.current)) == number - 2) {
        CString part;
        part.Format(L" (%d/%d)", number, count);
        text += part;
      }
    }
  }
  statusBar_->SetPaneText(text, 1, CMyStatusBar::kRightText);
}
