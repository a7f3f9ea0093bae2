#pragma once
// The calibration station page (module 10): measures one AC input against a known signal
// with the calibration engine, alone (the start key) or driven by a program on a PC over
// the calibration link, shows the results in KpWnd, keeps "calib.cfg" and appends the
// results to a CSV file. While the page is shown the boards measure their hardware and every
// AC input is neutral (no ICP supply, 1 mV per unit); leaving it restores the signal source
// and the sensors of the settings file.
//
// Connection states: 0 idle, 1 connecting (timer 1 tries to open the link every 2000 ms),
// 2 connected (link thread and engine made, the remote side starts the measurement). Every
// end of a measurement returns to 0.
//
// User-interface thread only. The link thread and the engine's loop run on their own
// threads; the page reaches them through the engine's results copy, the error texts and
// the flags, and stops both before it deletes them (the link first: it uses the device and
// the engine).

#include <functional>
#include <memory>

#include "calibration/KpConfig.h"
#include "calibration/KpResults.h"
#include "shell/ScreenModul.h"

class CommDev;
class KpEngine;
class KpThread;
class KpWnd;

// How the page makes and opens its link device; tests install a serial device on a
// pseudo-terminal. The default is the FTDI converter opened by its description.
struct CalibLinkDevices {
  std::function<std::unique_ptr<CommDev>()> make;
  // Opens the device; failures are recorded in the link (its link flag then clear).
  std::function<void(CommDev& device, KpThread& link, const KpPort& port)> open;
};
void SetCalibLinkDevices(CalibLinkDevices devices);

class ScreenModulCalib : public ScreenModul {
 public:
  static constexpr UINT_PTR kConnectTimer = 1;
  static constexpr UINT kConnectMs = 2000;
  static constexpr DWORD kLinkTimeoutMs = 500;
  static constexpr DWORD kExportWaitMs = 1000;
  enum ConnectionState { kIdle = 0, kConnecting = 1, kConnected = 2 };

  ScreenModulCalib();
  ~ScreenModulCalib() override;

  void OnEnter() override;
  void Activate() override;
  void Close(bool force) override;
  CString GetTitle() override { return CString(); }
  bool IsMeasuring() override { return engine_ != nullptr; }
  bool IsItem11Allowed() override { return false; }
  bool HasMeasSettings() override { return false; }
  bool HasSpecSettings() override { return false; }
  bool HasGraphSettings() override { return false; }
  void SetupSoftKeys() override;
  void SetupButtons() override;
  void UpdateHeader() override;
  bool OpenToolsMenu() override;
  bool OnStartKey() override;
  bool OnStopKey() override;
  bool OnGraphKey1() override;
  bool OnGraphKey4() override;
  void OnLayout1() override {}
  void ResizeGraph() override;
  void ResizeGraph2() override {}
  void OnRestart(bool connected) override;
  void StopMeasurement() override;
  void OnMeasStopped() override;
  void PrepareInstrument() override;

  void LoadConfig();
  void SaveConfig();
  void ShowSettings();
  void CreateResultWnd();
  void SetIcpOff();
  void TryConnect();
  void ExportCsv();

  // ---- State for the tests ----
  int GetConnectionState() const { return state_; }
  const KpConfig& GetConfig() const { return config_; }
  KpConfig& Config() { return config_; }
  const KpPort& GetPort() const { return port_; }
  const KpResults& GetResults() const { return results_; }
  KpWnd* GetResultWnd() const { return resultWnd_.get(); }
  KpEngine* GetCalibEngine() const { return engine_.get(); }
  KpThread* GetLink() const { return link_.get(); }
  // The connection key's label for the state ("Connect", "Stop\nConnect", "Disconnect").
  static CString ConnectionLabel(int state);

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  void StartLocal() { OnRestart(false); }
  void Stop() { StopMeasurement(); }
  void SetCommonSoftKeys();
  // Stops and deletes the link thread, then its device.
  // Stops the timers, the link and the engine, the link first: its thread may start the engine.
  void EndLinkAndEngine();
  void DeleteLink();
  // Stops and deletes the engine (after the link, which uses it).
  void DeleteEngine();
  void DestroyResultWnd();
  void PollEngine();

  KpResults results_;
  KpConfig config_;
  KpPort port_;
  std::unique_ptr<KpEngine> engine_;
  std::unique_ptr<CommDev> device_;
  std::unique_ptr<KpThread> link_;
  std::unique_ptr<KpWnd> resultWnd_;
  int state_ = kIdle;
  // The measurement running or last ended published results of its own.
  bool measured_ = false;

 public:
  FtionVoid<ScreenModulCalib> ftStartLocal{this, &ScreenModulCalib::StartLocal, false};
  FtionVoid<ScreenModulCalib> ftStopMeas{this, &ScreenModulCalib::Stop, false};
};
