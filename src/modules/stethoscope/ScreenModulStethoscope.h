#pragma once
// The stethoscope page: one AC channel (mono) or two (stereo, one per ear) played on the
// audio output while a meter per AC channel shows the engine's values. The channel keys set
// the channel of the side being edited; a change reaches a running measurement at once.
// The settings menu's command 30 runs the same page modally.
//
// User-interface thread only; the engine's values and audio state are copied under its lock
// by its getters on timer 2 (fast mode, 25 ms).

#include <array>
#include <memory>
#include <vector>

#include "datamodel/records/ValueReadings.h"
#include "modules/stethoscope/StethoscopeSettings.h"
#include "shell/ScreenModul.h"

class CGraphValues;
class CNotifyWnd;
class MeasEngineStethoscope;

class ScreenModulStethoscope : public ScreenModul {
 public:
  ScreenModulStethoscope();
  ~ScreenModulStethoscope() override;

  void Activate() override;
  void Close(bool force) override;
  CString GetTitle() override { return CString(); }
  bool IsMeasuring() override { return engine_ != nullptr; }
  bool IsMeasurementEnding() override;
  void SetupSoftKeys() override;
  void SetupButtons() override;
  void UpdateHeader() override;
  bool OpenModuleMenu() override;
  bool OpenToolsMenu() override;
  bool OnStartKey() override;
  bool OnStopKey() override;
  bool OnGraphKey1() override;
  bool OnGraphKey2() override;
  bool OnGraphKey3() override;
  bool OnGraphKey4() override;
  bool OnArrowKey(int vk) override;
  void OnLayout1() override { RefreshRecPreview(); }
  void ResizeGraph() override;
  void ResizeGraph2() override;
  void StopMeasurement() override;
  void OnMeasStopped() override;

  void StartMeasurement();
  // What the playback settings dialog's OK does: the settings replace the global ones and
  // "stereo" is saved; a change of sides reaches a running measurement at once.
  void ApplyPlaybackSettings(const StethoscopeSettings& edited);
  // The edited side plays AC channel index (0-based).
  void SetChannel(int index);

  // ---- State for the tests ----
  const std::vector<BYTE>& GetOutputChannels() const { return channels_; }
  int GetEditedSide() const { return side_; }
  CGraphValues* GetValuesGraph() const { return graph_.get(); }
  CNotifyWnd* GetBufferingNotice() const { return buffering_.get(); }
  MeasEngineStethoscope* GetAudioEngine() const { return engine_.get(); }
  // The side's label ("Left", "Right", or empty in mono), keeping the side valid.
  CString UpdateSideLabel();

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  void SelectAc1() { SetChannel(0); }
  void SelectAc2() { SetChannel(1); }
  void SelectAc3() { SetChannel(2); }
  void SelectAc4() { SetChannel(3); }
  void Start() { StartMeasurement(); }
  void Stop() { StopMeasurement(); }
  void RebuildChannels();
  void SetModuleSoftKeys();
  void ReleaseEngine();
  RECT GraphArea();

  std::array<ValueWithText, 4> values_{};
  std::vector<BYTE> channels_{0};
  int side_ = 0;
  std::unique_ptr<MeasEngineStethoscope> engine_;
  std::unique_ptr<CNotifyWnd> buffering_;
  bool toldSilent_ = false;  // the measurement said that no sound device plays
  std::unique_ptr<CGraphValues> graph_;

 public:
  FtionVoid<ScreenModulStethoscope> ftStartMeas{this, &ScreenModulStethoscope::Start, false};
  FtionVoid<ScreenModulStethoscope> ftStopMeas{this, &ScreenModulStethoscope::Stop, false};
  FtionVoid<ScreenModulStethoscope> ftAc1{this, &ScreenModulStethoscope::SelectAc1, false};
  FtionVoid<ScreenModulStethoscope> ftAc2{this, &ScreenModulStethoscope::SelectAc2, false};
  FtionVoid<ScreenModulStethoscope> ftAc3{this, &ScreenModulStethoscope::SelectAc3, false};
  FtionVoid<ScreenModulStethoscope> ftAc4{this, &ScreenModulStethoscope::SelectAc4, false};
};
