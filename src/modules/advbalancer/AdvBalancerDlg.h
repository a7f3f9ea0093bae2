#pragma once
// The settings list of an advanced balancing job, on a copy of its settings: planes,
// points, measurement mode, averaging, resolution, the channel of every point and, per
// plane, whether the trial weight is removed. The window takes the copy after Save.

#include "balancing/AdvBalancerSettings.h"
#include "controls/lists/ModalParamDlg.h"

class AdvBalancerDlg : public ModalParamDlg {
 public:
  enum RowId : UINT {
    kResolutionRow = 32,
    kPlanesRow = 115,
    kPointsRow = 116,
    kMeasModeRow = 125,
    kAveragingRow = 133,
    kFirstChannelRow = 1000,
    kFirstRemoveRow = 2000,
  };

  explicit AdvBalancerDlg(const AdvBalancerSettings& settings) : settings_(settings) {}

  const AdvBalancerSettings& GetSettings() const { return settings_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  // A typed count that means nothing here (a resolution of 0 or below, a negative
  // averaging count, planes or points beyond the job's bounds) keeps the old value.
  void CheckValue(const CString& text, UINT rowId) override;
  void OnChoice() override { TakeChoiceValue(); }

 private:
  AdvBalancerSettings settings_;
};
