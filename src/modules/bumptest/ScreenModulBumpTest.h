#pragma once
// The bump test page: finds the natural frequencies of a structure from hammer hits on one
// AC channel. A test has two passes: the trigger-setting pass records the largest absolute
// sample while the user hits (values view), then the spectrum pass averages one spectrum per
// hit, each started by the boards' amplitude trigger at a percentage of that peak (spectrum
// view). A one-line hint tile under the view tells the user what to do next.
//
// States follow from the members: values view without engine (trigger idle), with the value
// engine (trigger running); spectrum view with the engine in the base's slot (spectrum
// running), without (spectrum idle).
//
// User-interface thread only; the value engine's results are copied under its lock and the
// spectrum buffer is read under the buffer's lock on timer 2.

#include <cstdint>
#include <memory>

#include "buffers/DataBufferHolder.h"
#include "datamodel/records/ValueReadings.h"
#include "graphs/window/GraphKeyModes.h"
#include "shell/ScreenModul.h"

class CGraphDisplay;
class CGraphSpectrum;
class CGraphValues;
class MeasEngineValue;
class MyListBox;

class ScreenModulBumpTest : public ScreenModul {
 public:
  enum MenuId { kExportToDisc = 11, kExportToAnalyser = 14 };

  ScreenModulBumpTest();
  ~ScreenModulBumpTest() override;

  // ---- Overrides of the page base ----
  void Activate() override;
  void OnEnter() override;
  void Close(bool force) override;
  CString GetTitle() override { return CString(); }
  bool IsMeasuring() override;
  bool IsMeasurementEnding() override;
  void SetupSoftKeys() override;
  void SetupButtons() override;
  void UpdateHeader() override;
  void FillModuleMenu(MyListBox* menu) override;
  void OnModuleMenu(int row, int id, CString& text) override;
  bool OpenToolsMenu() override { return true; }
  bool OnStartKey() override;
  bool OnStopKey() override;
  bool OnGraphKey1() override;
  bool OnGraphKey2() override { return true; }
  bool OnGraphKey3() override;
  bool OnGraphKey4() override;
  bool OnArrowKey(int vk) override;
  void OnLayout1() override;
  void ResizeGraph() override;
  void ResizeGraph2() override { LayoutViews(); }
  void StopMeasurement() override;
  // A trigger pass stopped so keeps its peak and the page stays in the trigger phase.
  void StopToEnd() override;
  void OnMeasStopped() override;
  void PrepareInstrument() override;

  // ---- Own operations ----
  // The spectrum item from the global settings into the buffer holder.
  void BuildMeasurement();
  // The settings dialog; a new test after OK.
  void EditSettings();
  void StartMeasurement();
  void ShowValuesView();
  void ShowSpectrumView();
  void LayoutViews();

  // ---- State for the tests ----
  m7100::DataBuffer* GetBuffer() { return buffer_.Get(); }
  const MeasDef* GetMeasDef() const { return buffer_.GetMeasDefConst(); }
  MeasEngineValue* GetValueEngine() const { return valueEngine_.get(); }
  CGraphValues* GetValuesView() const { return valuesView_.get(); }
  CGraphSpectrum* GetSpectrumGraph() const { return spectrum_.get(); }
  CGraphDisplay* GetHintTile() const { return hint_.get(); }
  const ValueWithText& GetPeak() const { return peak_; }
  void SetPeak(const ValueWithText& peak) { peak_ = peak; }
  GraphKeyModes& GetKeyModes() { return keyModes_; }
  // The peak a trigger pass may hand to the spectrum pass: finite, above 0, no overload.
  static bool IsUsablePeak(const ValueWithText& peak);
  // The hint of the spectrum pass with that many hits left ("Make 1 hit", "Make 2 hits").
  static CString HitsLeftText(int left);

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  void StartTriggerSetting();
  void StartSpectrumMeasurement();
  bool RunSpectrumStart();
  bool AddHeldBuffer();
  void CreateHintTile(bool graphColours);
  void DeleteViews();
  void DeleteValueEngine();
  // Ends a running pass at once (engines stopped and deleted, progress ended) without
  // moving on to the spectrum pass.
  void EndRunningPass();
  void PollSpectrum();
  void ShowHitsLeft();
  void SetModuleSoftKeys();
  GraphKeyModes::Shown Shown() const;

  std::unique_ptr<MeasEngineValue> valueEngine_;
  // Tags the value engine's end message, so that one posted by an engine already gone is
  // ignored.
  std::uint32_t valueEngineTag_ = 0;
  ValueWithText peak_;
  DataBufferHolder buffer_;
  std::unique_ptr<CGraphDisplay> hint_;
  std::unique_ptr<CGraphValues> valuesView_;
  bool keysRefreshPending_ = false;
  bool endingForLayout_ = false;
  bool stoppingToEnd_ = false;  // the running pass ends for good: no spectrum pass follows
  // A trigger pass ended so left a usable peak on the meter: Start goes on with the spectrum
  // pass at its level, as Stop would have, instead of a new pass that forgets it.
  bool peakKept_ = false;
  GraphKeyModes keyModes_;
  std::unique_ptr<CGraphSpectrum> spectrum_;
  bool peakLogged_ = false;  // the trigger pass told its first usable peak
};
