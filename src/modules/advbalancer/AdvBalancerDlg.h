#pragma once
// The settings list of an advanced balancing job, on a copy of its settings: planes,
// points, measurement mode, averaging, resolution, the channel of every point and, per
// plane, whether the trial weight is removed. The window takes the copy after Save.

#include "balancing/AdvBalancerSettings.h"
#include "controls/entry/TypedNumbers.h"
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

  // Typed rows; the points row's lowest is the plane count.
  static constexpr NumberLimits kResolutionLimits{1.0, 65536.0, true};
  static constexpr NumberLimits kAveragingLimits{0.0, 1000.0, true};
  static constexpr NumberLimits kPlanesLimits{1.0, AdvBalancerSettings::kMaxPlanes, true};
  static constexpr NumberLimits kPointsLimits{1.0, AdvBalancerSettings::kMaxPoints, true};

  explicit AdvBalancerDlg(const AdvBalancerSettings& settings) : settings_(settings) {}

  const AdvBalancerSettings& GetSettings() const { return settings_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  // A typed count outside its row's limits (fewer points than planes included) is refused
  // with the limit it broke and keeps the old value.
  void CheckValue(const CString& text, UINT rowId) override;
  void OnChoice() override { TakeChoiceValue(); }

 private:
  AdvBalancerSettings settings_;
};
