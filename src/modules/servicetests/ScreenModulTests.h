#pragma once
// The service page: steps through the test pages (temperature and battery, stroboscope,
// ICP, AC and DC calibration, battery calibration; the first two and the last only when the
// boards report their diagnostic inputs) with PREV and NEXT, shows one at a time and hands
// it almost every key. It keeps the page order, the header, the buttons and the measurement
// timer. Every page change and the close give the boards the channel set of the settings
// file again, so a sensor a test page changed does not carry over.
//
// User-interface thread only; the test pages measure on their engines' threads.

#include <memory>
#include <vector>

#include "shell/ScreenModul.h"

class TestScreen;

class ScreenModulTests : public ScreenModul {
 public:
  ScreenModulTests();
  ~ScreenModulTests() override;

  // ---- Overrides of the page base ----
  void Activate() override;
  void Close(bool force) override;
  CString GetTitle() override { return CString(); }
  bool IsMeasuring() override;
  void SetupSoftKeys() override {}
  void SetupButtons() override;
  void UpdateHeader() override;
  LayerWndRecPreview* GetPreview() override { return nullptr; }
  bool IsItem11Allowed() override { return false; }
  bool HasMeasSettings() override { return false; }
  bool HasSpecSettings() override { return false; }
  bool HasGraphSettings() override { return false; }
  bool OpenModuleMenu() override;
  bool OpenSensorMenu() override;
  bool OnStartKey() override;
  bool OnStopKey() override;
  bool OnGraphKey1() override;
  bool OnGraphKey2() override;
  bool OnGraphKey3() override;
  bool OnGraphKey4() override;
  bool OnArrowKey(int vk) override;
  void StopMeasurement() override;
  void OnMeasStopped() override;
  void PrepareInstrument() override;

  // Shows the page of the index; an index outside the list does nothing.
  void ShowPage(int index);

  // ---- State for the tests ----
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  int GetCurrentIndex() const { return current_; }
  TestScreen* GetCurrentPage() const;

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  void BuildPages();
  void DestroyPages();

  std::vector<std::unique_ptr<TestScreen>> pages_;
  int current_ = 0;
};

// The boards' channel set back to the settings file's sensor sections.
void RestoreChannelSetFromSettings();
