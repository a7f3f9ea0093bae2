#pragma once
// The motor current page: one MCSA measurement on one or three current channels, shown by
// the MCA window in three views (rotor, power quality, eccentricity). The settings (the
// motor and the channels) are edited in the measurement settings list and written at once
// when they change. A start without known line frequency or speed detects them first.
//
// User-interface thread only; the engine measures on its own threads, the window's graphs
// poll their buffers under their locks on timer 2 (125 ms).

#include <memory>

#include "buffers/DataBufferHolder.h"
#include "shell/ScreenModul.h"

class WndMca;
struct McsaSettings;
struct McaSettings;

class ScreenModulMca : public ScreenModul {
 public:
  static constexpr UINT kWindowId = 1;
  // Header bits of a measurement that are no fault for this page (sensor supply states).
  static constexpr DWORD kIgnoredStatusBits = 0x04 | 0x08 | 0x20;

  ScreenModulMca();
  ~ScreenModulMca() override;

  void Activate() override;
  void Close(bool force) override;
  CString GetTitle() override { return CString(); }
  bool IsMeasuring() override { return GetEngine() != nullptr; }
  bool HasMeasSettings() override { return false; }
  void SetupSoftKeys() override;
  void SetupButtons() override;
  void UpdateHeader() override;
  void OnEnter() override;
  bool OpenToolsMenu() override;
  bool OpenModuleMenu() override { return true; }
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
  void OnRestart(bool restart) override;
  void StopMeasurement() override;
  void OnMeasStopped() override;
  void PrepareInstrument() override;

  void EditSettings();
  // The per-type block of the record, and the record's five fields from a block.
  static McsaSettings ToBlock(const McaSettings& settings);
  static void FromBlock(const McsaSettings& block, McaSettings& settings);
  // The status text of a finished measurement's header status, empty when nothing is wrong.
  static CString StatusProblem(DWORD status);

  // ---- State for the tests
  WndMca* GetWindow() const { return window_.get(); }
  m7100::DataBuffer* GetBuffer() { return buffer_.Get(); }
  // The name of the view shown ("Rotor", "Power Quality", "Eccentricity").
  CString GetViewName() const;

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  // Logs the measurement's first result once (a user reading the log sees the data came).
  void LogFirstResult();
  // False, with a box naming the setting to change, when a measured channel's sensor gives no current.
  bool CheckCurrentSensors();
  void CreateResultWindow();
  void MakeWindow();
  void DeleteWindow();
  void EndEngine();
  void ToggleCursor();
  void ShowRotor();
  void ShowPowerQuality();
  void ShowEccentricity();
  void Start() { OnStartKey(); }
  void Stop() { OnStopKey(); }

  DataBufferHolder buffer_;
  std::unique_ptr<WndMca> window_;
  bool resultLogged_ = false;  // this measurement's first result was logged

 public:
  FtionVoid<ScreenModulMca> ftStartMeas{this, &ScreenModulMca::Start, false};
  FtionVoid<ScreenModulMca> ftStopMeas{this, &ScreenModulMca::Stop, false};
  FtionVoid<ScreenModulMca> ftCursor{this, &ScreenModulMca::ToggleCursor, false};
  FtionVoid<ScreenModulMca> ftRotor{this, &ScreenModulMca::ShowRotor, false};
  FtionVoid<ScreenModulMca> ftEccentricity{this, &ScreenModulMca::ShowEccentricity, false};
  FtionVoid<ScreenModulMca> ftPowerQuality{this, &ScreenModulMca::ShowPowerQuality, false};
};
