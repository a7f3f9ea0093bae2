#pragma once
// The window of one open advanced balancing job. It shows one run at a time: the run view
// (the values of every measuring point, the speed of run 0 or the trial weight of a trial
// run) or, from run P on, the result view (the weights to mount per plane and solution,
// the residual vibrations and the tolerance rows). Values come from a measurement of the
// current point group or are typed in; every change validates the run, solves it on the
// solver's worker and saves the job.
//
// The code is split by concern: AdvBalancerWnd.cpp (runs, keys, menus, solving,
// measuring) and AdvBalancerWndLayout.cpp (the displays of both views and their filling).
//
// User-interface thread only. The solver posts its end to the window; OnDestroy stops the
// solver and waits for its worker, so nothing reaches a destroyed window.

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "balancing/AdvBalancerAlgorithm.h"
#include "balancing/AdvBalancerData.h"
#include "buffers/DataBufferHolder.h"
#include "controls/MyStaticDisplay.h"
#include "controls/entry/smart/NumEntry.h"
#include "controls/entry/smart/SelectEntry.h"
#include "controls/keys/Ftion.h"
#include "datamodel/measdef/LimitValue.h"
#include "shell/Project2Wnd.h"

class BalanceCrossCheck;
class CNotifyWnd;
struct GridCell;

class AdvBalancerWnd : public Project2Wnd {
 public:
  static constexpr int kReportCommand = 35;
  static constexpr int kBasicSettingsCommand = 11;
  static constexpr int kUnitsSettingsCommand = 12;
  static constexpr UINT kCrossCheckKey = 0x52;  // R
  // Posted to the window itself, wParam the next step of opening a new job.
  static constexpr UINT kOpeningStepMessage = 0x8028;

  AdvBalancerWnd(CWnd* parent, const CString& projectName, AdvBalancerData& job);
  ~AdvBalancerWnd() override;

  // ---- The page's operations
  void Refresh() override;
  void OnLayoutChanged() override {}
  void OnProjectOpened() override;
  CString GetHeaderText() override { return GetProjectName(); }
  CString GetStatusText() override;
  int SetupSoftKeys() override;
  void SetupFunctionKeys() override;
  const CString* GetModuleMenuKeyText() override;
  bool OnModuleMenuKey() override { return false; }
  void FillModuleMenu(MyListBox& menu) override;
  void OnModuleMenuCommand(int id) override;
  const CString* GetToolsMenuKeyText() override;
  bool OnToolsMenuKey() override { return false; }
  void FillToolsMenu(MyListBox& menu) override;
  void OnToolsMenuCommand(int id) override;
  bool OnArrowKey(int vk) override;
  bool OnGraphKey1() override;
  bool OnGraphKey4() override;
  bool OnGraphKey2() override;
  bool OnGraphKey3() override { return false; }
  bool OnStopKey() override { return false; }
  bool CanStartMeasurement() override { return !resultView_; }
  bool PrepareMeasurement() override;
  void ConfigureInstrument() override;
  void GetMeasurementBuffers(std::vector<m7100::DataBuffer*>& out) override;
  void OnTimerUpdate() override;
  void OnMeasurementStopped() override;
  void SaveProject() override;
  bool IsBusy() override { return CheckBusy(); }
  LayerWndRecPreview* GetPreview() override { return nullptr; }

  // ---- Runs and views
  int GetRun() const { return run_; }
  bool IsResultView() const { return resultView_; }
  bool CanGoToNextRun();
  bool CanGoToPreviousRun();
  void NextRun();
  void PreviousRun();
  void GoToRun(int run, bool results);
  void ShiftGroup();
  int GetGroupFirst() const { return groupFirst_; }
  int GetGroupEnd() const { return groupEnd_; }

  // ---- Values
  void EditFirstValue();
  void EditTrialWeight();
  void EditNextEntries(int position);
  void StoreEnteredRunValues();
  void OnTrialMassEdited();
  void StoreTrialWeight();
  void OnRemoveTrialChanged();
  void OnPointChannelChanged(int point);
  bool ConfirmDiscardNextRuns();

  // ---- Solving
  // True (after showing "Wait") while the solver works.
  bool CheckBusy();
  bool IsSolving() const { return busy_; }
  void CalculateRun(int run);
  void AutoCompleteResults();
  LRESULT OnSolverFinished();
  void ShowRunErrors();
  void ShowTrialWeightAdvice();
  AdvBalancerAlgorithm& GetSolver() { return solver_; }

  // ---- Settings, units, report, cross-check
  void EditSettings();
  void EditUnits();
  bool ApplySettings(const AdvBalancerSettings& settings);
  void ExportResultsText();
  void RunCrossCheck();

  // ---- Layout
  void BuildLayout();
  void FillRunDisplays();
  void FillResultDisplays();
  void UpdateRunTexts();
  void ShowRemoveTrialChoice();
  CString GetAmplitudeUnitText() const;
  CString GetPhaseUnitText() const;
  CString GetSolutionName(int solution) const;

  // What the layout made, for the page and the tests.
  smart::NumEntry<double>* GetSpeedEntry() const { return speedEntry_; }
  smart::NumEntry<double>* GetTrialMassEntry() const { return trialMassEntry_; }
  smart::NumEntry<double>* GetTrialAngleEntry() const { return trialAngleEntry_; }
  smart::SelectEntry<bool>* GetRemoveTrialChoice() const { return removeTrialChoice_; }
  const std::vector<smart::SelectEntry<int>*>& GetChannelEntries() const { return channelEntries_; }
  const std::vector<smart::NumEntry<double>*>& GetAmplitudeEntries() const { return amplitudeEntries_; }
  const std::vector<smart::NumEntry<double>*>& GetPhaseEntries() const { return phaseEntries_; }
  const std::vector<smart::Display*>& GetPointHeaders() const { return pointHeaders_; }
  const std::vector<std::vector<smart::NumEntry<double>*>>& GetMassEntries() const { return massEntries_; }
  const std::vector<std::vector<smart::NumEntry<double>*>>& GetAngleEntries() const { return angleEntries_; }
  const std::vector<std::vector<smart::NumEntry<double>*>>& GetResidualEntries() const { return residualEntries_; }
  const std::vector<std::vector<std::vector<smart::NumEntry<double>*>>>& GetToleranceEntries() const {
    return toleranceEntries_;
  }
  // Every display of the view with its grid rectangle (percent of the client area).
  struct Placed {
    smart::Display* display;
    float left, top, right, bottom;
  };
  const std::vector<Placed>& GetPlacedDisplays() const { return placed_; }
  CNotifyWnd* GetBusyNotice() const { return busyNotice_.get(); }
  MyStaticDisplay& GetProgressDisplay() { return progress_; }
  BalanceCrossCheck* GetCrossCheck() const { return crossCheck_.get(); }

  // The text typed into a number entry: the number, or no value for a text that is none
  // (empty, not a number, not finite, beyond the double's range).
  static double ReadTypedCell(const CString& text);
  // A typed text that is empty, or a number every bound accepts; otherwise the refusal is
  // told under the field's name with the limit it broke (the one reader's refusal).
  static bool AcceptsTyped(const CString& text, double value, const m7100::ConstraintList& bounds,
                           const CString& field);

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  void OnDestroy() override;

 private:
  enum class Style { kHeader, kLabel, kValue };
  smart::Display* AddDisplay(std::unique_ptr<smart::Display> display, Style style, const CString& text,
                             const GridCell& cell);
  smart::Display* AddLabel(const CString& text, const GridCell& cell, Style style = Style::kLabel);
  // A typed text that is no number, or a number breaking one of the bounds, is told under
  // the entry's title and asked again; an empty text still clears the value.
  smart::NumEntry<double>* AddNumber(const GridCell& cell, const CString& title, bool editable,
                                     const m7100::ConstraintList& bounds = {});
  void ClearLayout();
  // The steps of opening a job: a new one asks its settings, then its units, then the job
  // is shown. Each dialog runs from a message of its own: Home in one leaves the page, which
  // destroys this window before the next step's message comes, and that message is dropped.
  enum OpeningStep : WPARAM { kAskSettings, kAskUnits, kShowJob };
  LRESULT OnOpeningStep(WPARAM step);
  void PostOpeningStep(OpeningStep step);
  void ShowOpenedJob();
  void BuildRunView();
  void BuildResultView();
  void RecomputeGroup();
  void ShowBusyNotice();
  void StoreValueFromBuffer(std::size_t index, int& progressCount);
  ScreenModulProject2* Page() const { return GetParentScreen(); }
  bool PageMeasuring() const;
  void UpdatePageKeys();
  int GlobalAmplitudeMode() const;
  bool GlobalAnglesCounting() const;

  AdvBalancerData& job_;
  // The handle the solver's worker posts its end to; null once the window is destroyed.
  std::atomic<HWND> hwnd_{nullptr};
  int run_ = 0;
  bool resultView_ = false;
  AdvBalancerAlgorithm solver_;
  bool busy_ = false;
  // Counts the layouts built: a solver ending under an entry's dialog rebuilds the cells, and the
  // dialog's caller must not touch the cell it came from after that.
  unsigned layoutCount_ = 0;
  std::unique_ptr<CNotifyWnd> busyNotice_;
  int groupFirst_ = 0;
  int groupEnd_ = 0;
  CString progressFormat_;
  std::unique_ptr<BalanceCrossCheck> crossCheck_;
  bool trialAdvicePending_ = false;
  std::mt19937 random_;

  smart::NumEntry<double>* trialMassEntry_ = nullptr;
  smart::NumEntry<double>* trialAngleEntry_ = nullptr;
  smart::NumEntry<double>* speedEntry_ = nullptr;
  smart::SelectEntry<bool>* removeTrialChoice_ = nullptr;
  std::vector<smart::SelectEntry<int>*> channelEntries_;
  std::vector<smart::NumEntry<double>*> amplitudeEntries_;
  std::vector<smart::NumEntry<double>*> phaseEntries_;
  std::vector<smart::Display*> pointHeaders_;
  std::vector<smart::Entry*> activation_;
  std::vector<std::vector<smart::NumEntry<double>*>> massEntries_;
  std::vector<std::vector<smart::NumEntry<double>*>> angleEntries_;
  std::vector<std::vector<smart::NumEntry<double>*>> residualEntries_;
  std::vector<std::vector<std::vector<smart::NumEntry<double>*>>> toleranceEntries_;
  std::vector<std::unique_ptr<smart::Display>> displays_;
  std::vector<Placed> placed_;
  std::vector<int> channelChoices_;
  static constexpr bool kBoolChoices[2] = {true, false};

  MyStaticDisplay progress_;
  std::vector<DataBufferHolder> buffers_;
  std::map<std::size_t, int> bufferPoints_;

  FtionVoid<AdvBalancerWnd> ftPreviousRun_;
  FtionVoid<AdvBalancerWnd> ftNextRun_;
  FtionVoid<AdvBalancerWnd> ftEditTrial_;
  FtionVoid<AdvBalancerWnd> ftEditFirst_;
  FtionVoid<AdvBalancerWnd> ftShiftGroup_;
  FtionVoid<AdvBalancerWnd> ftCrossCheck_;
};
