#pragma once
// The KOVAN page: one AC channel measured by the KOVAN measurement, its fault-source shares,
// severity and spectrum shown in the result window. The settings ([KOVAN]) are edited in the
// measurement setup dialog; a changed setting makes a new measurement and window. Each start
// makes a fresh buffer and window; the trigger set-up a detection found is kept for the next.
//
// User-interface thread only; the engine measures on its own threads and the window reads
// the buffers under their locks on timer 2.

#include <memory>

#include "modules/kovan/KovanMeasurement.h"
#include "shell/ScreenModul.h"

class MeasurementSetup;
class WndKovan;
namespace kovan {
struct KovanSettings;
}

class ScreenModulKovan : public ScreenModul {
 public:
  ScreenModulKovan();
  ~ScreenModulKovan() override;

  // ---- Overrides of the page base ----
  void Activate() override;
  void OnEnter() override { EditSettings(); }
  void Close(bool force) override;
  CString GetTitle() override { return CString(); }
  bool IsMeasuring() override { return GetEngine() != nullptr; }
  void SetupSoftKeys() override;
  void SetupButtons() override;
  void UpdateHeader() override;
  bool OpenToolsMenu() override;
  bool OpenModuleMenu() override { return true; }
  bool OnStartKey() override;
  bool OnStopKey() override;
  bool OnGraphKey1() override { return false; }
  bool OnGraphKey2() override { return false; }
  bool OnGraphKey3() override;
  bool OnGraphKey4() override { return false; }
  bool OnArrowKey(int vk) override;
  void OnLayout1() override;
  void ResizeGraph() override;
  void ResizeGraph2() override;

  // ---- Measurement ----
  void OnRestart(bool restart) override;
  void StopMeasurement() override;
  void OnMeasStopped() override;
  void PrepareInstrument() override;
  void OnMeasCleanup() override;

  void EditSettings();
  void CreateWindow();

  // The measurement block of the settings record, a value out of the setup's limits taken
  // back to its default (the record itself is left as read).
  static ::KovanSettings MakeBlock(const kovan::KovanSettings& record);
  // The velocity unit of the displays: in/s with imperial units, else mm/s.
  static m7100::Unit GetVelocityUnit();

  // ---- State for the tests ----
  WndKovan* GetWindow() const { return window_.get(); }
  KovanMeasurement& GetMeasurement() { return measurement_; }

 protected:
  // The measurement setup dialog over the setup; true after OK with the setup edited.
  virtual bool RunSettingsDialog(MeasurementSetup& setup);
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  void DeleteWindow();
  // The end of a measurement or of a start that failed.
  void EndMeasurement();
  // Ends a start that failed: the messages under "Error", the boards back, the end of a measurement.
  void FailStart(const std::vector<CString>& messages);
  bool AddBuffers(MeasEngine& engine, const std::vector<m7100::DataBuffer*>& buffers);

  KovanMeasurement measurement_;
  std::unique_ptr<WndKovan> window_;
};
