#pragma once
// The window of a page that holds one graph per data buffer of the page: it stacks the
// shown graphs in rows by height class, keeps one selected, writes the page text and the
// record time into the page's status bar, may carry a record-preview strip at its top,
// refreshes the placed graphs on the page's poll and turns the arrow and mode keys into
// graph choice, zoom, pan, record-time steps, second cursor, analysis-window changes and
// preview control (key modes 0 to 8).
//
// The operations live in several source files by concern: CGraphWnd.cpp (lists, selection,
// layout, poll, messages), CGraphWndKeys.cpp (key modes, arrows, labels, callbacks) and
// CGraphWndRecords.cpp (loading from the analyser core and record time). User-interface
// thread only; a buffer is touched only under its lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/keys/Ftion.h"
#include "graphs/base/GraphHost.h"
#include "platform/base/CString.h"
#include "platform/ui/Wnd.h"

class AnalyzerCore;
class CGraph;
class CMyStatusBar;
class MeasDef;
class ProjectItem;
class RecordPreviewStrip;
namespace m7100 {
class DataBuffer;
}

class CGraphWnd : public CWnd, public GraphHost {
 public:
  static constexpr int kCallbackCount = 42;
  static constexpr int kRepeatedCallbackCount = 40;

  CGraphWnd(CWnd* parent, CMyStatusBar* statusBar, AnalyzerCore* core, const RECT& rect);
  ~CGraphWnd() override;
  CGraphWnd(const CGraphWnd&) = delete;
  CGraphWnd& operator=(const CGraphWnd&) = delete;

  static std::unique_ptr<CGraph> CreateGraph(int type, int innerType, bool withViews);

  // ---- Graphs
  CGraph* AddGraphForBuffer(bool select, m7100::DataBuffer* buffer, bool withViews, std::uint32_t afterId);
  void AddBufferGraph(m7100::DataBuffer* buffer);
  void ClearGraphs();
  void RebuildShownList();

  // ---- Selection
  CGraph* GetSelectedGraph();
  CGraph* PeekSelectedGraph() const;
  int GetSelectedIndex() const;
  UINT GetSelectedId() const;
  m7100::DataBuffer* GetSelectedBuffer() const;
  m7100::DataBuffer* GetSelectedBufferAndRemember();
  const MeasDef* GetSelectedMeasDef() const;
  const ProjectItem* GetSelectedMeasInfo() const;
  bool HasSelectedGraph() const;
  bool SelectedSupportsStatistics() const;
  bool CanShowSelectedProperties() const;
  bool IsRunUpTask() const override;
  // Appends, in graph order, every graph whose buffer is marked for measuring.
  void CollectMarkedGraphs(std::vector<CGraph*>& out) const;
  bool SelectGraph(int index);
  bool SelectGraphById(UINT id);
  bool MoveSelectedGraph(int toIndex);
  bool ToggleSingleGraph();

  // ---- Layout and updating
  void LayoutGraphs();
  void Relayout();
  void CreateRecPreview();
  void SetActive(bool active);
  void UpdateShownGraphs();
  void RebuildAll(bool clearTitles);
  void ApplyTrendSpan();
  bool OpenGraphProperties();
  void UpdatePageText();
  void BuildPageFormats();

  // ---- Loading from the analyser core and record time (CGraphWndRecords.cpp)
  void LoadItemGraphs(std::uint32_t selectId, int single);
  void ReloadItemGraphs();
  void LoadRecordGraphs(std::uint32_t selectId, int single);
  void ReloadRecordGraphs();
  void AddMeasurement(class MeasurementSetup& setup, const CString& name, const struct MeasEvalSettings* eval);
  void ReplaceGraph(std::uint32_t id, const MeasurementSetup& setup, bool rename);
  void DeleteSelectedMeasurement();
  void SyncWithCore(std::uint32_t selectId);
  void ClearLastData();
  // The graphs show their buffers' records again at the time shown, after the records
  // changed in their files (the trend view's buffers read them anew first).
  void ReloadBuffers();
  void StepRecordTimeForward(int level);
  void StepRecordTimeBack(int level);
  void ReloadGraphsIfChanged(bool force);
  void UpdateRecordTimeText();
  // The time step of a record-time key at a key-repeat level over a range (0: record by
  // record).
  static std::int64_t RecordStepSpan(int level, std::int64_t rangeStart, std::int64_t rangeEnd);

  // ---- Key modes (CGraphWndKeys.cpp)
  bool IsModePossible(int mode) const;
  bool IsSubModePossible(int sub) const;
  bool HasSeveralModes() const;
  bool HasSeveralSubModes() const;
  void NextMode();
  void NextSubMode();
  void RefreshSubMode();
  void RefreshMode();
  bool OnNextMode();
  bool OnNextSubMode();
  bool CanArrowUp() const;
  bool CanArrowDown() const;
  bool CanArrowLeft() const;
  bool CanArrowRight() const;
  bool OnArrowUp(int steps);
  bool OnArrowDown(int steps);
  bool OnArrowLeft(int steps);
  bool OnArrowRight(int steps);
  void UpdateKeyLabels();
  CString BuildModeCaption();
  bool IsFrameHighlighted() const { return active_ && keyMode_ != 8; }
  bool IsActive() const { return active_; }
  Ftion& GetCallback(int n) { return *callbacks_[static_cast<std::size_t>(n)]; }

  // ---- State for the page and the tests
  int GetKeyMode() const { return keyMode_; }
  void SetKeyMode(int mode) { keyMode_ = mode; }
  int GetSubMode() const { return CurrentSubMode(); }
  void SetSubMode(int sub) { SubModeField() = sub; }
  void SetAllModes(bool on) { allModes_ = on; }
  bool IsAllModes() const { return allModes_; }
  int GetSingleGraph() const { return single_; }
  int GetFirstShown() const { return firstShown_; }
  int GetLastShown() const { return lastShown_; }
  bool IsFirstDataPending() const { return firstDataPending_; }
  CGraph* GetCurrentGraph() const { return current_; }
  const std::vector<CGraph*>& GetShownList() const { return shown_; }
  const std::vector<std::unique_ptr<CGraph>>& GetGraphList() const { return graphs_; }
  RecordPreviewStrip* GetRecordPreview() const { return preview_.get(); }
  CMyStatusBar* GetStatusBar() const { return statusBar_; }
  void SetCore(AnalyzerCore* core) { core_ = core; }

 protected:
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  bool IsUsable(CGraph* graph) const;
  bool IsShownIndex(int index) const { return index >= 0 && index < static_cast<int>(shown_.size()); }
  void ApplySelection(CGraph* graph, bool selected);
  int& SubModeField();
  int CurrentSubMode() const;
  bool HasPreview() const { return preview_ != nullptr; }
  void ShowPreview(bool active);
  void LayoutSingle(int top0);
  void LayoutRows(int top0);
  void DestroyPreview();
  void BuildCallbacks();
  template <void (CGraph::*Op)(int)>
  void OnGraphStep();
  template <void (CGraph::*Op)()>
  void OnGraphAction();
  template <void (CGraph::*Op)(int, int), int Window>
  void OnGraphWindowStep();
  void OnSelectPrevious();
  void OnSelectNext();
  void OnPreviewStepForward();
  void OnPreviewStepBack();
  void OnPreviewPrevious();
  void OnPreviewNext();
  void OnVolumeUp();
  void OnVolumeDown();
  void OnMoveUp();
  void OnMoveDown();
  void OnRecordBack();
  void OnRecordForward();
  bool StepRecordTime(int level, bool forward);
  void ApplyRecordTime(std::int64_t result);
  void AppendGraph(std::unique_ptr<CGraph> graph, std::uint32_t afterId);

  AnalyzerCore* core_ = nullptr;
  CMyStatusBar* statusBar_ = nullptr;
  std::vector<CGraph*> shown_;
  std::vector<std::unique_ptr<CGraph>> graphs_;
  std::unique_ptr<RecordPreviewStrip> preview_;
  bool firstDataPending_ = false;
  int width_ = 0;
  int height_ = 0;
  int selected_ = 0;
  int firstShown_ = -1;
  int lastShown_ = -1;
  int keyMode_ = 1;
  int subModeZoom_ = 0;
  int subModeWindow_ = 0;
  int subModeOther_ = 0;
  int channelCount_ = 2;
  int single_ = 0;
  bool active_ = true;
  bool allModes_ = false;
  CGraph* current_ = nullptr;
  CString pageFormat_;
  CString pageFormatMax_;
  std::vector<std::unique_ptr<Ftion>> callbacks_;
};
