#pragma once
// The ultrasound page: the ultrasound sensor on AC channel 0 measured by the listening
// engine in its ultrasound mode, heard mixed down on the audio output, with the level graph
// (reading on the scale of the ultrasound settings) above the waveform of the band-passed
// signal. While the page is active board 0 measures with the settings' sensor.
//
// User-interface thread only; the reading is copied from the engine under its lock on
// timer 2 (125 ms), the waveform written into the time buffer under the buffer's lock.

#include <memory>

#include "buffers/DataBufferHolder.h"
#include "engine/single/UltrasoundValues.h"
#include "graphs/spectrum/CGraphTime.h"
#include "shell/ScreenModul.h"

class CGraphUltrasound;
class CNotifyWnd;
class MeasEngineStethoscope;

class ScreenModulUltrasound : public ScreenModul {
 public:
  ScreenModulUltrasound();
  ~ScreenModulUltrasound() override;

  void Activate() override;
  void Close(bool force) override;
  CString GetTitle() override { return CString(); }
  bool IsMeasuring() override { return engine_ != nullptr; }
  bool IsMeasurementEnding() override;
  void SetupSoftKeys() override;
  void SetupButtons() override;
  void UpdateHeader() override;
  bool OpenToolsMenu() override;
  bool OnStartKey() override;
  bool OnStopKey() override;
  bool OnGraphKey1() override { return true; }
  bool OnGraphKey2() override;
  bool OnGraphKey3() override;
  bool OnGraphKey4() override { return true; }
  bool OnArrowKey(int vk) override;
  void OnLayout1() override;
  void ResizeGraph() override;
  void ResizeGraph2() override { LayoutGraphs(); }
  void StopMeasurement() override;
  void OnMeasStopped() override;

  void StartMeasurement();
  // Takes a reading as the poll does: the level graph gets it, a waveform of one sample or
  // more replaces the time buffer's and sets its range.
  void TakeReading(const UltrasoundValues& values);

  // ---- State for the tests ----
  m7100::DataBuffer* GetTimeBuffer() { return timeBuffer_.Get(); }
  CGraphUltrasound* GetLevelGraph() const { return levelGraph_.get(); }
  CGraphTime& GetTimeGraph() { return timeGraph_; }
  MeasEngineStethoscope* GetAudioEngine() const { return engine_.get(); }
  int LevelRedraws() const { return levelRedraws_; }

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  void LayoutGraphs();
  void ScaleToPeak();
  void TakeSensorUnit();
  void RedrawLevel();
  void ReleaseEngine();
  void Start() { StartMeasurement(); }
  void Stop() { StopMeasurement(); }
  void AutoScale() { OnGraphKey2(); }

  std::unique_ptr<MeasEngineStethoscope> engine_;
  std::unique_ptr<CNotifyWnd> buffering_;
  bool toldSilent_ = false;  // the measurement said that no sound device plays
  UltrasoundValues values_;
  DataBufferHolder timeBuffer_;
  CGraphTime timeGraph_;
  std::unique_ptr<CGraphUltrasound> levelGraph_;
  bool scaled_ = false;
  int levelRedraws_ = 0;

 public:
  FtionVoid<ScreenModulUltrasound> ftStartMeas{this, &ScreenModulUltrasound::Start, false};
  FtionVoid<ScreenModulUltrasound> ftStopMeas{this, &ScreenModulUltrasound::Stop, false};
  FtionVoid<ScreenModulUltrasound> ftAutoScale{this, &ScreenModulUltrasound::AutoScale, false};
};
