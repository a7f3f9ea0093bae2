#pragma once
// The base of the service test pages that the tests module steps through: a child window
// over the module's client area that measures or exercises one part of the hardware. The
// module passes its keys to the current page: function buttons 1 to 5 (OnKey4, OnKey1,
// OnStopKey, OnKey2, OnKey3), the arrows, the start key (ConfirmStart, then
// StartMeasurement) and its measurement timer (OnTimerUpdate); when IsMeasuring turns
// false it calls OnMeasurementStopped. A page's progress notice goes on the module page's
// status bar.
//
// User-interface thread only.

#include "platform/base/CString.h"
#include "platform/ui/Wnd.h"

class ScreenModul;

class TestScreen : public CWnd {
 public:
  static constexpr UINT kControlId = 1;
  // The function buttons a page may use and the navigation buttons (panel indices).
  static constexpr int kFunctionButtons = 5;
  static constexpr int kRightButton = 10, kLeftButton = 11, kDownButton = 13, kUpButton = 14;
  static constexpr int kNavigationButtons[4] = {kRightButton, kLeftButton, kDownButton, kUpButton};

  explicit TestScreen(ScreenModul* module) : module_(module) {}
  ~TestScreen() override = default;

  // The page as a child of the module over the rectangle (hidden until the module shows it).
  bool CreatePageWindow(const RECT& rect);

  virtual CString GetTitle() = 0;
  virtual void OnShow() {}
  virtual void SetupButtons() = 0;
  virtual void OnKey4() {}
  virtual void OnKey1() {}
  virtual void OnStopKey() {}
  virtual void OnKey2() {}
  virtual void OnKey3() {}
  virtual void OnArrowUp() {}
  virtual void OnArrowDown() {}
  virtual void OnArrowLeft() {}
  virtual void OnArrowRight() {}
  virtual void ConfigureInstrument() {}
  virtual bool IsMeasuring() = 0;
  virtual void StartMeasurement() = 0;
  virtual void StopMeasurement() = 0;
  virtual void OnTimerUpdate() = 0;
  virtual bool ConfirmStart() { return true; }
  virtual void OnMeasurementStopped() {}

  ScreenModul* GetModule() const { return module_; }
  // The text colour of the pages' black drawing surfaces: the graphs' tile text colour.
  static COLORREF TextColour();

 protected:
  // Buttons 1 to 5 and the navigation buttons disabled: each page then enables its own.
  static void DisablePageButtons();
  // A function button (0 to 4) with its text, the selected mark when selected.
  static void SetFunctionButton(int button, const CString& text, bool enabled, bool selected);

 private:
  ScreenModul* module_;
};

// Reads the key of section "TESTS" of the settings file as a double (the current value as
// the default; a value that is no number keeps it), stores it and asks "SET %g %s !!!" with
// OK and Cancel; true on OK.
bool PromptCalibratorSetting(double& value, const CString& unit, const wchar_t* key);
// The same box with the text; true on OK.
bool ConfirmMessage(const CString& text);
// The boards report battery and temperatures ([INSTRUMENT] "board diagnostics" of the
// settings file, off by default): the tests module then has its six pages and the
// calibration pages keep the fourth input neutral.
bool BoardDiagnosticsEnabled();
// A double of section "TESTS" (the default when missing or no finite number).
double ReadTestsSetting(const wchar_t* key, double defaultValue);
// A count of section "TESTS", rounded and kept within 1 to maximum (the default when missing
// or no finite number).
int ReadTestsCount(const wchar_t* key, int defaultValue, int maximum);
