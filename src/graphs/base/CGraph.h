#pragma once
// The base of every measurement graph: a double-buffered child window that shows one data
// buffer. It owns what all graphs share (the binding to the buffer and its lock, the header
// line, the selection frame, the texts shown instead of data, the value texts and table,
// overlays, cursor listeners and the ready-made soft-key callbacks) and calls the virtual
// operations of a graph kind in a fixed order: header texts, view, recompute, redraw.
//
// Locking: the graph reads its buffer, and writes the buffer's index window and settings,
// only while it holds the buffer's lock (re-entrant). Redraw expects the caller to hold it;
// Rebuild, OnResize, SetSelected and the refresh paths take it themselves. User-interface
// thread only.
//
// The operations live in several source files by concern: CGraph.cpp (creation, building,
// drawing, overlays), CGraphNavigation.cpp (cursor, zoom, pan, analysis windows, time
// ranges), CGraphMouse.cpp, CGraphTexts.cpp (value texts and tables), CGraphMarkers.cpp and
// CGraphProperties.cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/CWndDoubleBuffer.h"
#include "controls/TableLayout.h"
#include "controls/keys/Ftion.h"
#include "graphs/base/FormattedCount.h"
#include "graphs/base/GraphLabelBox.h"
#include "graphs/plot/SignalWindowStatic.h"
#include "platform/base/CString.h"

class Axe;
class CurveFileList;
class GraphHost;
class GraphPropertiesDialog;
class Pt2Cursor;
class SignalWindow;
class ThemeColourSet;
class TrendView;
class View;
struct MeasEvalSettings;
namespace m7100 {
class DataBuffer;
class SignalSet;
}  // namespace m7100

// The messages a graph posts.
inline constexpr UINT kGraphClickedMessage = 0x8001;        // to the parent; lParam the graph index
inline constexpr UINT kGraphDoubleClickedMessage = 0x8003;  // to the parent; lParam the graph index
inline constexpr UINT kRecordTimeChosenMessage = 0x801F;    // to the graph window's parent
inline constexpr UINT kGraphViewMovedMessage = 0x8020;      // to the main window; wParam 2
inline constexpr UINT_PTR kCurveNameTimer = 10;
inline constexpr UINT kCurveNameMilliseconds = 2000;

class CGraph : public CWndDoubleBuffer {
 public:
  using CursorListener = std::function<void(CGraph*)>;
  using KeyCallback = FtionVoid<CGraph>;
  using PropertiesDialogMaker = std::function<std::unique_ptr<GraphPropertiesDialog>()>;
  static constexpr int kKeyCallbackCount = 26;
  static constexpr int kFrameWidth = 3;

  CGraph();
  ~CGraph() override;
  CGraph(const CGraph&) = delete;
  CGraph& operator=(const CGraph&) = delete;

  // ---- Virtual operations of the kinds (base behaviour in brackets where not obvious)
  virtual void DoExtraAction() {}
  virtual bool AcceptsOverlay(CGraph* other) { (void)other; return true; }
  virtual bool CanShowProperties() { return true; }
  virtual bool CanMoveCursorVertically() { return CanCursorDown() || CanCursorUp(); }
  virtual bool CanCursorUp() { return false; }
  virtual bool CanCursorDown() { return false; }
  virtual bool CanChangeWindowParamA(int window) {
    return CanIncreaseWindowParamA(window) || CanDecreaseWindowParamA(window);
  }
  virtual bool CanIncreaseWindowParamA(int window);
  virtual bool CanDecreaseWindowParamA(int window);
  virtual bool CanChangeWindowParamB(int window) {
    return CanIncreaseWindowParamB(window) || CanDecreaseWindowParamB(window);
  }
  virtual bool CanIncreaseWindowParamB(int window);
  virtual bool CanDecreaseWindowParamB(int window);
  virtual bool CanMoveCursorHorizontally() { return CanCursorRight() || CanCursorLeft(); }
  virtual bool CanZoom() { return CanZoomX() || CanZoomY() || CanZoomZ(); }
  virtual bool CanPan() { return CanPanX() || CanPanY() || CanPanZ(); }
  virtual bool CanZoomX() { return CanZoomInX() || CanZoomOutX(); }
  virtual bool CanZoomY() { return CanZoomInY() || CanZoomOutY(); }
  virtual bool HasDepthAxis() { return CanZoomZ(); }
  virtual bool CanZoomZ() { return CanZoomInZ() || CanZoomOutZ(); }
  virtual bool CanPanX() { return CanPanXBack() || CanPanXForward(); }
  virtual bool CanPanY() { return CanPanYUp() || CanPanYDown(); }
  virtual bool CanPanZ() { return CanPanZUp() || CanPanZDown(); }
  virtual bool CanCursorRight() { return false; }
  virtual bool CanCursorLeft() { return false; }
  virtual bool CanZoomInX() { return false; }
  virtual bool CanZoomOutX() { return false; }
  virtual bool CanZoomInY() { return false; }
  virtual bool CanZoomOutY() { return false; }
  virtual bool CanPanXBack() { return false; }
  virtual bool CanPanXForward() { return false; }
  virtual bool CanPanYUp() { return false; }
  virtual bool CanPanYDown() { return false; }
  virtual bool CanZoomInZ() { return false; }
  virtual bool CanZoomOutZ() { return false; }
  virtual bool CanPanZUp() { return false; }
  virtual bool CanPanZDown() { return false; }
  virtual bool HasExtraAction() { return false; }
  virtual bool SupportsStatistics() { return false; }
  virtual void ReservedHookB() {}
  virtual double* GetCursorValues();
  virtual int GetCursorMaxIndex();
  virtual int GetCursorMinIndex();
  virtual SignalWindow* GetMainSignalWindow() { return nullptr; }
  virtual const std::vector<double>* GetBandFrequencies() { return nullptr; }
  virtual const std::vector<CString>* GetBandSelection() { return nullptr; }
  virtual bool ShowsStatistics() { return false; }
  virtual int* GetCursorIndexRef();
  virtual int GetIndexFirst();
  virtual int GetIndexLast();
  virtual const CString& GetIndexUnitText() { return abscissaUnitText_; }
  virtual SignalWindow* GetPropertiesSignalWindow() { return GetMainSignalWindow(); }
  virtual void KeepCursorInView();
  virtual int* GetSecondCursorIndexRef() { return nullptr; }
  virtual int GetSecondIndexFirst() { return 0; }
  virtual int GetSecondIndexLast() { return 0; }
  virtual const CString* GetSecondUnitText() { return nullptr; }
  virtual SignalWindow* GetTimeSignalWindow() { return nullptr; }
  virtual void KeepSecondCursorInView() {}
  virtual TrendView* GetTimeSignalRange() { return nullptr; }
  virtual const TrendView* GetTimeSignalRangeConst() { return GetTimeSignalRange(); }
  virtual void CursorLeft(int steps);
  virtual void CursorRight(int steps);
  virtual void CursorUp(int steps) { (void)steps; }
  virtual void CursorDown(int steps) { (void)steps; }
  virtual void ZoomOutX();
  virtual void ZoomInX();
  virtual void ZoomInY() {}
  virtual void ZoomOutY() {}
  virtual void PanXBack(int steps);
  virtual void PanXForward(int steps);
  virtual void PanYUp(int steps) { (void)steps; }
  virtual void PanYDown(int steps) { (void)steps; }
  virtual void ZoomInZ() {}
  virtual void ZoomOutZ() {}
  virtual void PanZUp() {}
  virtual void PanZDown() {}
  virtual void UpdateXAxisRange() {}
  virtual void DecreaseWindowParamA(int steps, int window);
  virtual void IncreaseWindowParamA(int steps, int window);
  virtual void DecreaseWindowParamB(int steps, int window);
  virtual void IncreaseWindowParamB(int steps, int window);
  virtual bool HasEditableTimeWindow() { return false; }
  // The page's spectral-window keys may act: a marked buffer, live graphs (not records), an
  // editable time window and a window shift in the definition.
  bool CanSetSpectralWindow();
  virtual void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) = 0;
  virtual void Recompute() {}
  virtual void BuildHeaderTexts();
  virtual void BuildView() {}
  virtual void DrawData() = 0;
  virtual bool IsDataValid();
  virtual bool HasValues();
  virtual void OnDrawEmpty() {}
  virtual void SetAbscissaRange(double from, double to) { (void)from; (void)to; }
  virtual void ResetView() {}
  virtual Pt2Cursor* GetPointLocator() { return nullptr; }
  virtual int ReservedQueryA() { return 0; }
  virtual int ReservedQueryB() { return 0; }

  // ---- Creation and placement
  // Creates the (unplaced) child window for the buffer and builds texts and view.
  BOOL CreateForBuffer(CWnd* parent, m7100::DataBuffer* buffer);
  void PlaceAndShow(const RECT& rect, int index);
  void Hide(int index);
  void SetTitle(const CString& text);
  // Empties the header's title; the next placing titles the graph again.
  void ClearTitle() { title_ = CString(); }
  void SetSelected(bool selected, bool highlighted);
  void SetAlone(bool on) { alone_ = on; }

  // ---- Building and drawing
  void Rebuild();
  // Repaints the memory picture; the caller holds the buffer lock.
  void Redraw();
  // The timer refresh: rebuild on a display change, else the header's block-time text.
  void RefreshIfChanged();
  void RefreshDisplay(bool lock, bool syncOverlays);
  // Recompute when the buffer's shown content changed, redraw, mark it drawn.
  void RefreshStep();
  // Returns whether the excluded state changed.
  bool Refresh(bool force);
  void OnResize(int width, int height) override;
  void DrawHeader();
  void DrawFrame();
  void DrawEmpty();
  void DrawBufferMessage();
  void DrawStatusText();
  // False when the state was drawn instead of data.
  bool DrawStateIfNoData();

  // ---- Texts
  void UpdateBufferMessage();
  void UpdateProgressText();
  void UpdateSpeedText();
  double GetSpeedFrequency() const;
  void LoadCurveFileAndShowName();
  void ReloadFromSource();

  // ---- Overlays and listeners
  void AddOverlay(CGraph* other);
  void ClearOverlays() { overlays_.clear(); }
  void SyncOverlayCursors();
  // An empty callable is refused (logged): calling it would fail every later cursor move.
  void AddCursorListener(const CursorListener& listener);
  void ClearCursorListeners() { cursorListeners_.clear(); }
  void NotifyCursorListeners();
  // The parent when it is a graph host.
  GraphHost* GetGraphHost() const;

  // ---- Buffer operations for the container and the kinds
  void SetBufferLimits(int start, int capacity);
  void InvalidateIndexWindow();
  void EnsureCursorWidth();

  // ---- Navigation (CGraphNavigation.cpp)
  int GetCursorStep(int steps);
  // The step rule for any window and shown span.
  static int CursorStepFor(const SignalWindow* window, int shownSpan, int steps);
  void ScrollToCursor();
  void SetCursorIndex(int index);
  bool SetCursorFromPoint(int x, int y);
  void SetXRange(double from, double to);
  bool FindPointBefore(FILETIME& out, int count);
  bool FindPointAfter(FILETIME& out, int count);
  void DoCursorLeft(int steps);
  void DoCursorRight(int steps);
  void DoCursorUp(int steps);
  void DoCursorDown(int steps);
  void DoZoomInX();
  void DoZoomOutX();
  void DoPanXBack(int steps);
  void DoPanXForward(int steps);
  void DoZoomInY();
  void DoZoomOutY();
  void DoPanYUp(int steps);
  void DoPanYDown(int steps);
  void DoZoomInZ();
  void DoZoomOutZ();
  void DoPanZUp();
  void DoPanZDown();
  void DoDecreaseWindowParamA(int steps, int window);
  void DoIncreaseWindowParamA(int steps, int window);
  void DoDecreaseWindowParamB(int steps, int window);
  void DoIncreaseWindowParamB(int steps, int window);
  void OnKeyCursorLeft();
  void OnKeyCursorRight();
  void OnKeyCursorUp();
  void OnKeyCursorDown();
  bool KeepRecordTimeInRange(std::int64_t& from, std::int64_t& to);
  void PanTimeRangeBack(std::int64_t& from, std::int64_t& to);
  void PanTimeRangeForward(std::int64_t& from, std::int64_t& to);
  void ZoomTimeRangeIn(std::int64_t& from, std::int64_t& to);
  void ZoomTimeRangeOut(std::int64_t& from, std::int64_t& to);

  // ---- Value texts (CGraphTexts.cpp)
  void SetCursorTextAmplitude(SignalWindow& window, double value, const CString& name);
  void SetCursorTextFixed(SignalWindow& window, double value, const CString& name);
  void SetCursorTextCoherence(SignalWindow& window, double value, const CString& name, double coherence,
                              SignalWindow& coherenceWindow);
  void SetCursorTextPhase(SignalWindow& window, double value, const CString& name);
  void SetCursorTextXY(SignalWindow& window, const CString& xName, double x, const CString& yName, double y);
  // cursor: the index of the time the readout names (a graph may keep a time cursor of its own).
  void SetCursorTextTime(SignalWindow& window, double value, const CString& name, int cursor);
  void SetCursorTextTimeTotals(SignalWindow& window, double value, const CString& name, double totalRms,
                               double totalPeak);
  // The same at a cursor of another index window (the time signal of a spectrum).
  void SetCursorTextTimeTotals(SignalWindow& window, double value, const CString& name, double totalRms,
                               double totalPeak, int cursor);
  // The result values come from the kind, which knows its buffer's class.
  void SetOrderValueText(Axe& abscissa, const CString& unit, double amplitude, double phase);
  void SetBinaryValueText();
  void SetGapValuesText();
  void SetPhaseShiftText(double phaseDifference, double ratio, double coherence);
  void AddValueTableRow(const CString& name, const CString& value, const CString& unit, DWORD status);
  void DrawCursorText(SignalWindow& window);
  // The same on the graph's background, for a graph whose marks run where the readout stands.
  void DrawCursorTextOnBackground(SignalWindow& window);
  void DrawMessageLine(SignalWindow& window);
  void DrawMessageSecondLine(SignalWindow& window);
  void DrawMessageAt(int x, int y);
  void DrawEdgeTexts(SignalWindow& window, int y, const FILETIME& start, const FILETIME& end);
  CString GetAnglesCountingText() const;
  // The label tables of marked points (three and two columns). The index column reads through
  // `abscissa` when given (an x/y plot's own abscissa holds values, not indexes), else through
  // the window's abscissa.
  void DrawPointTable(SignalWindow& window, m7100::SignalSet& a, m7100::SignalSet& b,
                      const Axe* abscissa = nullptr);
  void DrawPointTableSingle(SignalWindow& window, m7100::SignalSet& set);
  const GraphLabelBox& GetPointTable() const { return pointTable_; }

  // ---- Marks over curves (CGraphMarkers.cpp)
  void DrawPeriodMarks(SignalWindow& window, double factor);
  void DrawSpeedHarmonics(SignalWindow& window);
  void DrawBearingMarks(SignalWindow& window);
  // `shown` is the index view the window draws (a time pane has its own beside the main one).
  void DrawTriggerMark(SignalWindow& window, const TrendView& shown);
  struct CursorRecord {
    std::int32_t position = 0;
    std::int32_t lastOffset = 0;
  };
  void ApplyPretriggerOffset(SignalWindow& window, CursorRecord& record, int low, int high);
  void DrawLevelLines(SignalWindow& window);
  // A label that would lie under the readout or under keepOut (the ordinate's unit at the top
  // left, say) goes one line lower.
  void DrawNamedMarkers(SignalWindow& window, const RECT& keepOut = RECT{});
  void DrawCurveBands(SignalWindow& window, m7100::SignalSet& set);

  // ---- Properties (CGraphProperties.cpp)
  bool ShowProperties();
  // The dialog maker the program installs at start; none until then.
  static void SetPropertiesDialogMaker(PropertiesDialogMaker maker);

  // ---- Soft-key callbacks, in key order (0 zoom out ... 25 reload from source)
  KeyCallback& GetKeyCallback(int n) { return keyCallbacks_[static_cast<std::size_t>(n)]; }

  // ---- State for readers
  m7100::DataBuffer* GetBuffer() const { return buffer_; }
  int GetGraphIndex() const { return graphIndex_; }
  int GetHeightClass() const { return heightClass_; }
  bool IsPlaced() const { return placed_; }
  bool IsExcluded() const { return excluded_; }
  bool IsSelected() const { return selected_; }
  bool IsHighlighted() const { return highlighted_; }
  bool IsAlone() const { return alone_; }
  bool HasShownData() const { return hasShownData_; }
  const CString& GetTitle() const { return title_; }
  const CString& GetDescription() const { return description_; }
  const CString& GetProgressText() const { return progressText_; }
  const CString& GetSpeedText() const { return speedText_; }
  const CString& GetAveragesText() const { return averagesText_; }
  const CString& GetDurationText() const { return durationText_; }
  const CString& GetBufferMessage() const { return bufferMessage_; }
  // A text shown in place of the data while set (why the buffer is not measured); empty clears it.
  void SetStatusText(const CString& text) { statusText_ = text; }
  const CString& GetStatusText() const { return statusText_; }
  // The measurement-time text of the header (the graph window counts it on its poll).
  FormattedCount& GetBlockTimeText() { return blockTimeText_; }
  COLORREF GetMessageColour() const { return messageColour_; }
  const CString& GetHeaderErrorText() const { return headerErrorText_; }
  // The right part of the header: progress and speed, joined by ";" when both are there.
  CString GetHeaderRightText() const;
  // The text the last empty or message drawing showed in place of the data.
  const CString& GetStateText() const { return stateText_; }
  const CString& GetCursorText() const { return cursorText_; }
  // Where the last drawing put the named markers' labels and the readout they keep clear of.
  const std::vector<RECT>& GetMarkerLabelBoxes() const { return markerLabelBoxes_; }
  const RECT& GetMarkerReadoutBox() const { return markerReadoutBox_; }
  const CString& GetValueText() const { return valueText_; }
  const CString& GetOrdinateUnitText() const { return ordinateUnitText_; }
  const Tools::Table& GetValueTable() const { return valueTable_; }
  const std::vector<std::uint8_t>& GetCurveChannels() const { return curveChannels_; }
  const std::vector<ThemeColourSet*>& GetCurveStyles() const { return curveStyles_; }
  const std::vector<CGraph*>& GetOverlays() const { return overlays_; }
  const RECT& GetHeaderRect() const { return headerRect_; }
  const RECT& GetPlotRect() const { return plotRect_; }
  int GetHeaderLineHeight() const { return headerLineHeight_; }
  SignalWindowStatic& GetStaticWindow() { return staticWindow_; }
  View* GetView() const { return view_.get(); }
  CDC& GetMemDC() { return m_memDC; }

  // ---- Options (set by the code that creates the graph)
  bool skipEmptyDrawing = false;
  bool cursorTextOn = true;
  bool titleInHeader = true;
  bool cursorMode = false;
  bool blockTimeTextOn = true;
  // The header counts the averages of the shown block.
  bool averagesTextOn = true;
  bool frameOn = true;
  bool frameInCurveColour = false;
  bool headerOn = true;
  bool ordinateTextsOn = true;
  bool progressTextOn = true;
  bool speedTextOn = true;
  bool noOrdinateUnit = false;
  int rightMargin = 0;
  int topMargin = 0;
  int minimumSpan = 8;
  // The text "No Data" is followed by " - " and this when not empty.
  CString recordText;

  // Theme colours the graph uses (first-block words).
  static COLORREF TextColour();
  static COLORREF BackgroundColour();
  static COLORREF WarningColour();
  static COLORREF AxisColour();
  static COLORREF ValueColour();

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

  // The buffer's index window; a shared empty one without a buffer.
  TrendView& IndexWindow();
  const MeasEvalSettings* GetEvalSettings() const;
  // The key-repeat level of the soft-key bar.
  static int KeyStep();
  // Replaces the mouse router (the kinds call it from BuildView).
  void SetView(std::unique_ptr<View> view);

  m7100::DataBuffer* buffer_ = nullptr;
  int heightClass_ = 1;
  int graphIndex_ = 0;
  bool excluded_ = false;
  bool placed_ = false;
  bool selected_ = false;
  bool highlighted_ = false;
  bool alone_ = false;
  bool hasShownData_ = false;
  RECT plotRect_{};
  int headerLineHeight_ = 0;
  RECT headerRect_{};
  std::vector<CGraph*> overlays_;
  std::vector<std::uint8_t> curveChannels_;
  std::vector<ThemeColourSet*> curveStyles_;
  SignalWindowStatic staticWindow_;
  CString description_;
  CString progressText_;
  CString averagesText_;
  CString durationText_;
  CString title_;
  CString fixedTitle_;
  bool hasFixedTitle_ = false;
  CString ordinateUnitText_;
  CString abscissaUnitText_;
  FormattedCount blockTimeText_;
  CString cursorText_;
  std::vector<RECT> markerLabelBoxes_;
  RECT markerReadoutBox_{};
  CString valueText_;
  CString speedText_;
  CString bufferMessage_;
  CString statusText_;
  COLORREF messageColour_ = 0;
  CString headerErrorText_;
  CString stateText_;
  CString headerLeft_;
  CString headerRight_;
  Tools::Table valueTable_;
  CFont* headerFont_ = nullptr;
  CFont* smallFont_ = nullptr;
  COLORREF textColour_ = 0;
  std::unique_ptr<View> view_;
  CPoint pressPoint_;
  std::vector<DWORD> bandMask_;
  bool bandsChecked_ = false;
  bool bandsFailed_ = false;

 private:
  template <void (CGraph::*Op)(int)>
  void KeyStepped() { (this->*Op)(KeyStep()); }
  template <void (CGraph::*Op)(int, int), int Window>
  void KeyWindowParam() { (this->*Op)(KeyStep(), Window); }
  void BuildKeyCallbacks();
  // One analysis-window step for window 0 or 1 (CGraphNavigation.cpp).
  void StepWindowParam(int steps, int window, bool shift, int direction);
  // A wrapper of the table: predicate, action, refresh; the lock around what it says.
  template <class Pred, class Act>
  void Wrap(Pred pred, Act act, bool lockAll, bool lockActionAndRefresh, bool sync);
  // A repaint or a newer message of the kind is waiting: the mouse handler skips this one.
  bool IsEventStale(UINT message) const;

  void ComposeHeaderRight(CString& out) const;
  void DrawPointTableOf(SignalWindow& window, m7100::SignalSet* a, m7100::SignalSet* b, const Axe* abscissa);

  GraphLabelBox pointTable_;
  std::vector<KeyCallback> keyCallbacks_;
  std::vector<CursorListener> cursorListeners_;
};

// Keeps a time range inside the record range of the browsed records (RecordBrowse), with
// the given span or with its own.
void ClampTimeRange(std::int64_t& from, std::int64_t& to, std::int64_t span);
void ClampTimeRangeToRecord(std::int64_t& from, std::int64_t& to);

// a + " " + b.
CString JoinWithSpace(const CString& a, const CString& b);
