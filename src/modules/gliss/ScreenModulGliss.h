#pragma once
// The greasing page: one AC channel measured again and again with the fixed pair of the
// greasing measurement, the level and state shown by the Gliss window while the user
// greases. The settings list chooses the channel; a new channel builds a new pair and
// window. The channel is written to the settings file when the page closes.
//
// User-interface thread only; the engine measures on its own threads, the window polls the
// buffers under their locks on timer 2 (125 ms).

#include <memory>

#include "shell/ScreenModul.h"

class GlissMeas;
class WndGliss;

class ScreenModulGliss : public ScreenModul {
 public:
  static constexpr UINT kWindowId = 1;

  ScreenModulGliss();
  ~ScreenModulGliss() override;

  void Activate() override;
  void Close(bool force) override;
  CString GetTitle() override { return CString(); }
  bool IsMeasuring() override { return GetEngine() != nullptr; }
  void SetupSoftKeys() override;
  void SetupButtons() override;
  void UpdateHeader() override;
  void OnEnter() override;
  bool OpenToolsMenu() override;
  bool OnStartKey() override;
  bool OnStopKey() override;
  bool OnGraphKey1() override { return false; }
  bool OnGraphKey2() override { return false; }
  bool OnGraphKey3() override;
  bool OnGraphKey4() override { return false; }
  bool OnArrowKey(int vk) override;
  void OnLayout1() override { RefreshRecPreview(); }
  void ResizeGraph() override;
  void ResizeGraph2() override;
  void StopMeasurement() override;
  void OnMeasStopped() override;
  void PrepareInstrument() override;

  void EditSettings();
  void StartMeasurement();

  // ---- State for the tests
  WndGliss* GetWindow() const { return window_.get(); }
  GlissMeas* GetMeas() const { return meas_.get(); }

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  void DeleteWindow();
  void CreateWindowForChannel();
  void EndEngine();
  void Start() { OnStartKey(); }
  void Stop() { OnStopKey(); }

  std::unique_ptr<GlissMeas> meas_;
  std::unique_ptr<WndGliss> window_;

 public:
  FtionVoid<ScreenModulGliss> ftStartMeas{this, &ScreenModulGliss::Start, false};
  FtionVoid<ScreenModulGliss> ftStopMeas{this, &ScreenModulGliss::Stop, false};
};
