#pragma once
// The spectrum graph with the views of stored records: beside the amplitude and phase views
// of the current spectrum, a cascade (a waterfall of the records' spectra along a depth
// axis) and a spectrograph (one colour row per record). The records come from the buffer's
// record index between the graph's two times, thinned to at most "cascade spectra" traces
// (the last record always kept); their depth is their time, their speed or their number.
//
// Traces are read and converted once per time range and display conversion, and only
// re-sorted when the depth kind changes; their storage is reused, so a redraw allocates
// nothing. Everything runs under the buffer lock that the base holds, including the
// record reads from the buffer's data file.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphs/plot/PlotTrace.h"
#include "graphs/plot/SignalWindow3D.h"
#include "graphs/plot/SignalWindowFlat.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "platform/base/WinTime.h"

class Proc;
class View;

class CGraphSpectrumViews : public CGraphSpectrum {
 public:
  static constexpr int kAmplitudeView = 0;
  static constexpr int kCascadeView = 1;
  static constexpr int kSpectrographView = 2;
  static constexpr int kPhaseView = 3;
  static constexpr int kDepthTime = 0;
  static constexpr int kDepthSpeed = 1;
  static constexpr int kDepthRegular = 2;

  // One stored record's spectrum in the display unit.
  struct Trace {
    int count = 0;
    double seconds = 0.0;  // from the start of the record range
    double speed = 0.0;
    int record = 0;
    std::vector<double> values;  // capacity kept between builds
  };

  CGraphSpectrumViews();
  ~CGraphSpectrumViews() override;

  bool HasCursorModes() override { return GetViewSetting() == kAmplitudeView; }
  bool IsTimeView() override { return false; }
  bool IsPhaseView() override { return GetViewSetting() == kPhaseView; }

  bool HasDepthAxis() override { return ready_ && GetViewSetting() == kCascadeView; }
  bool CanZoomInY() override;
  bool CanZoomOutY() override;
  bool CanPanYUp() override;
  bool CanPanYDown() override;
  bool CanZoomInZ() override;
  bool CanZoomOutZ() override;
  bool CanPanZUp() override;
  bool CanPanZDown() override;
  void ZoomInY() override;
  void ZoomOutY() override;
  void PanYUp(int steps) override;
  void PanYDown(int steps) override;
  void ZoomInZ() override;
  void ZoomOutZ() override;
  void PanZUp() override;
  void PanZDown() override;
  void LayoutSignalWindows(int left, int right, int top, int bottom, int headerHeight) override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;
  // The records drawn from the file stand for data even while the live buffer has none.
  bool IsDataValid() override { return true; }
  bool HasValues() override { return true; }
  void SetAbscissaRange(double from, double to) override;
  void ResetView() override;

  // ---- For readers
  SignalWindow3D& GetCascadeWindow() { return cascade_; }
  SignalWindowFlat& GetSpectrographWindow() { return spectrograph_; }
  int GetTraceCount() const { return static_cast<int>(used_); }
  const Trace& GetTrace(int i) const { return traces_[static_cast<std::size_t>(i)]; }
  double GetDepth(int i) const { return depths_[static_cast<std::size_t>(i)]; }
  double GetTracesMaximum() const { return tracesMaximum_; }
  double GetDepthShownMin() const { return depthShownMin_; }
  double GetDepthShownMax() const { return depthShownMax_; }
  double GetDepthFullMin() const { return depthFullMin_; }
  double GetDepthFullMax() const { return depthFullMax_; }
  bool IsReady() const { return ready_; }
  // How many records were read from the data file so far (the cost of a rebuild).
  int GetRecordReads() const { return recordReads_; }
  const FILETIME& GetRangeStart() const { return rangeStart_; }
  const FILETIME& GetRangeEnd() const { return rangeEnd_; }
  // The seconds from the record range's start of the trace at that depth; false for none.
  bool SecondsOfDepth(double depth, double& seconds) const;

 protected:
  void BuildTraces();
  void SortTraces();
  void ClearTraces();
  double GetCurrentDepth();
  void DrawCascade();
  void DrawSpectrograph();

 private:
  int GetViewSetting() const;
  int GetDepthKindSetting() const;
  // The amplitude or phase view of the current spectrum, or the empty graph.
  void DrawSpectrumView();
  // Appends the record as the next trace; false (nothing appended) when it cannot be read.
  bool ReadTrace(int record, Proc* transform);
  // The depth range [lo, hi] moved into the full range keeping its span, then cut to it.
  void FitDepthRange(double& lo, double& hi) const;
  void SetDepthShown(double lo, double hi);
  // For depth kind time: the shown depth range follows the graph's time range.
  void DepthFromTimeRange();
  // One of the base's steps of the graph's time range, the depth range following it.
  void StepTimeRange(void (CGraph::*step)(std::int64_t&, std::int64_t&));
  double SecondsFromRangeStart(const FILETIME& t) const;
  void DrawCurrentCursorText(SignalWindow& window);
  // The mouse view of a record view: a click moves the cursor and chooses the picked record.
  std::unique_ptr<View> MakeRecordView(SignalWindow& window);

  SignalWindow3D cascade_;
  SignalWindowFlat spectrograph_;
  AxeFeedbackTrend depthFeedback_;
  bool ready_ = false;
  FILETIME rangeStart_{};
  FILETIME rangeEnd_{};
  double depthShownMin_ = 0.0;
  double depthShownMax_ = 0.0;
  double depthFullMin_ = 0.0;
  double depthFullMax_ = 0.0;
  std::vector<double> depths_;
  std::vector<double> cursorValues_;
  int depthKind_ = 0;
  bool tracesBuilt_ = false;
  bool tracesSorted_ = false;
  double tracesMaximum_ = 0.0;
  SpectrumScaleKey tracesKey_;
  FILETIME tracesStart_{};
  FILETIME tracesEnd_{};
  std::vector<Trace> traces_;
  std::size_t used_ = 0;
  PlotTraceList plotTraces_;
  int recordReads_ = 0;
};
