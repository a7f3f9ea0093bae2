#pragma once
// The balancer page's work area while a job is open: one column per plane
// (BalancerPlanePanel) in the measurement view of the current run (mode 0) or in the
// result view with the correction weights (mode 1). The window steps between runs and
// views, stores what the user typed into its rows, and, while the page measures, shows
// each plane's live values on the page's timer.
//
// When two planes share one channel only one of them is measured at a time: Right and
// Left switch between them (the core's shared-channel plane), the other panel disabled.

#include <array>
#include <functional>
#include <string>

#include "modules/balancer/BalancerPlanePanel.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/Wnd.h"

class BalancerCore;

// The colour of a value compared with its limit: the alarm colour above the limit, the
// normal text colour otherwise and whenever either is no value.
COLORREF PickComparisonColour(double value, double limit);

class BalancerMeasWnd : public CWnd {
 public:
  static constexpr int kMaxPlanes = 2;

  explicit BalancerMeasWnd(BalancerCore& core);
  ~BalancerMeasWnd() override;

  bool Create(CWnd* parent, const RECT& area, int mode);
  int GetMode() const { return mode_; }
  void SetMode(int mode);
  // Called after every change of run or view, so that the page's heading and keys follow
  // whoever moved the window.
  void SetViewChangedHandler(std::function<void()> handler) { viewChanged_ = std::move(handler); }

  // The panels from the job (shown, enabled, values) and a repaint.
  void UpdatePanels();
  void ShowPlanePanels();
  void StopAnimations();
  // Rotor pictures from another folder than the program's (the panels are redone).
  void SetPictureRoot(const std::wstring& root);
  void SetMeasuring(bool measuring);
  bool IsMeasuring() const { return measuring_; }

  // Down: to the result view when the run holds a correction, else (and from the result
  // view) to the next run. False when it did not move.
  bool StepForward();
  // Up: from the result view to the measurement view, else to the previous run (its
  // result view when it holds a correction).
  bool StepBack();
  // Right and Left with two planes on one channel: the second plane measured, the first.
  bool BeginMeasurement();
  bool EndMeasurement();

  // One scale for every polar graph: the largest run amplitude of the job or of any run trend, raised to a
  // round number (it only grew while measuring).
  void UpdatePolarScale();
  // The live values of every measured plane; a repaint when any changed.
  void OnTimerUpdate();

  // The mass and angle typed into the trial weight's rows become the trial run's plane's
  // trial weight. False when the mass is no number.
  bool StoreEnteredMass(bool positionEntered);
  // Amplitude, phase and speed typed into every plane's rows become the run's vectors.
  bool StoreEnteredVectors(const FILETIME& time);
  // The dynamic factors typed into the DFA and DFP rows, for the trial run before the
  // current one; the current run's values go.
  bool StoreTrialWeights(const FILETIME& time);

  // The result view's rows of the whole rotor: unbalance and its maximum, quality grade
  // and its maximum.
  enum ResultRow { kUnbalance, kUnbalanceMax, kQuality, kQualityMax, kResultRows };
  Display3& GetResultRow(int row) { return resultRows_[static_cast<std::size_t>(row)]; }

  // The trial weight of a trial run over all columns, under the heading "Trial Weight in
  // Plane 2" (or "Trial Weight" with one plane): its mass with the mass the rotor data
  // recommend beside it, then its angle (or fixed position).
  enum TrialRow { kTrialMass, kTrialRecommended, kTrialAngle, kTrialRows };
  Display3& GetTrialRow(int row) { return trialRows_[static_cast<std::size_t>(row)]; }
  bool IsTrialRowShown(int row) const { return trialShown_[static_cast<std::size_t>(row)]; }
  // Empty outside the run view of a trial run.
  const CString& GetTrialHeading() const { return trialHeading_; }

  BalancerPlanePanel& GetPanel(int plane) { return panels_[static_cast<std::size_t>(plane)]; }
  int PanelCount() const;
  // The heading of the current view: the run's name or the result's title.
  CString GetHeading() const;
  // While measuring, the most important status of the measured buffers ("Overload ..."),
  // shown over the right third of the window in the alarm colour; empty without one.
  const CString& GetStatusText() const { return statusText_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void Layout(int width, int height);
  bool SetSharedPlane(int plane);
  void UpdateResultRows();
  // "Trial Weight in Plane 2" in the run view of a trial run, else empty.
  CString TrialHeading() const;
  void UpdateTrialRows();
  // The rows over the columns from the top; the columns' top.
  int PlaceTopRows(int width);
  void LogScaleChange();

  BalancerCore& core_;
  std::array<BalancerPlanePanel, kMaxPlanes> panels_;
  std::array<Display3, kResultRows> resultRows_;
  Display3Group resultGroup_;
  // The maxima stand right after the units of the figures they limit.
  Display3Group maxGroup_;
  std::array<Display3, kTrialRows> trialRows_;
  std::array<bool, kTrialRows> trialShown_{};
  Display3Group trialGroup_;
  // The recommended mass stands right after the trial mass's unit.
  Display3Group recommendedGroup_;
  CString trialHeading_;
  RECT trialHeadingLine_{};
  std::function<void()> viewChanged_;
  int mode_ = 0;
  bool measuring_ = false;
  double loggedScale_ = 0;
  CString statusText_;
};
