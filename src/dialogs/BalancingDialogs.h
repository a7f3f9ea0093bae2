#pragma once
// The balancer page's settings lists on a copy of the balancing settings: the basic settings
// (planes, rotor picture, view, rotation, channels, trial and correction weights, weight
// positions, measurement mode, averaging, resolution) with the set-up picture, the rotor
// settings (speed, mass, radii, quality grade) and the units.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"
#include "datamodel/units/UnitConverter.h"
#include "files/BalancerSettings.h"
#include "projects/ProjectBalancer.h"

class BitmapPlayer;

// The balancer's check of a settings record: false with the texts of the refused values.
using BalancerSettingsCheck = std::function<bool(const BalancerSettings&, std::vector<CString>& refused)>;
// The check of the classic balancer: every value is accepted.
bool AcceptAnyValue(const BalancerSettings& settings, std::vector<CString>& refused);

// What the three lists share: the copy, the check that runs after each taken value and shows
// the refused values in a "Balancing Error" box.
class BalancerSettingsDialog : public ModalParamDlg {
 public:
  const BalancerSettings& GetSettings() const { return settings_; }
  void SetCheck(BalancerSettingsCheck check) { check_ = std::move(check); }

 protected:
  void RunCheck();
  BalancerSettings settings_;
  BalancerSettingsCheck check_ = AcceptAnyValue;
};

class BalBasicDialog : public BalancerSettingsDialog {
 public:
  enum RowId : UINT {
    kPlanesRow = 115,
    kPointARow = 117,
    kPointBRow = 118,
    kImageRow = 119,
    kRotationRow = 120,
    kLookRow = 121,
    kRemoveTrialRow = 122,
    kCorrectionRow = 124,
    kMeasModeRow = 125,
    kComponents1Row = 131,
    kComponents2Row = 132,
    kAveragingRow = 133,
    kResolutionRow = 140,
  };
  static constexpr int kPictureSize = 300;
  // The most fixed weight positions a plane can have (a byte keeps the count).
  static constexpr int kMaxComponents = 255;
  // Typed counts: fewer than three positions are chosen as "not used", not typed; the
  // average count stays within what one measurement can wait for.
  static constexpr NumberLimits kComponentsLimits{3.0, kMaxComponents, true};
  static constexpr NumberLimits kAveragingLimits{1.0, 1000.0, true};

  // The pictures are looked for below the balancer picture folder unless another is given.
  BalBasicDialog();
  explicit BalBasicDialog(std::wstring pictureRoot);
  ~BalBasicDialog() override;

  void SetSettings(const BalancerSettings& settings, const std::vector<BalancerChannelEntry>& channels);
  const std::vector<BalancerChannelEntry>& GetChannels() const { return channels_; }
  int GetPlaneCount() const { return planes_; }
  BitmapPlayer& GetPicture() { return *player_; }
  // Loads and starts the set-up pictures of the record; hides the window when there are none.
  void ShowPicture(const BalancerSettings& settings);

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override;
  void CheckValue(const CString& text, UINT rowId) override;
  CString GetEditText() override;
  void Hook114() override;  // the highlighted entry changed
  void Hook113() override;  // the choices closed

 private:
  void ConvertPictureToPlaneCount();
  int EffectiveComponents2() const;
  UINT OpenRowId() const { return GetItemId(static_cast<UINT>(GetOpenRow())); }

  std::wstring pictureRoot_;
  std::int32_t planes_ = 1;
  std::vector<BalancerChannelEntry> channels_;
  BYTE removeTrial_[2] = {1, 1};
  std::unique_ptr<BitmapPlayer> player_;
};

class BalRotorDialog : public BalancerSettingsDialog {
 public:
  enum RowId : UINT { kMassRow = 141, kRadius1Row = 142, kRadius2Row = 143, kSpeedRow = 144, kGradeRow = 145 };
  // In the stored units (kilograms, millimetres, hertz); each row tells them in its own unit.
  // 0 is the "-" (and "same as balancing speed") of the choices.
  static constexpr NumberLimits kMassLimits{0.0, 1000000.0, false};
  static constexpr NumberLimits kRadiusLimits{0.0, 10000.0, false};
  static constexpr NumberLimits kSpeedLimits{BalancerLimits::kMinSpeedHz, BalancerLimits::kMaxSpeedHz, false};
  // The coarsest balance quality grade of the standard is G 4000.
  static constexpr NumberLimits kGradeLimits{0.0, 4000.0, false};

  // Keeps the job (for the permissible unbalance) and copies its settings.
  void SetSettings(const m7100::ProjectBalancer* job, const BalancerSettings& settings);

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override;
  void CheckValue(const CString& text, UINT rowId) override;
  CString GetEditText() override;

 private:
  CString Label(const CString& text, const m7100::Unit& unit) const;
  UINT OpenRowId() const { return GetItemId(static_cast<UINT>(GetOpenRow())); }

  const m7100::ProjectBalancer* job_ = nullptr;
  UnitConverter massShown_;
  UnitConverter radiusShown_;
  UnitConverter speedShown_;
};

class BalUnitsDialog : public BalancerSettingsDialog {
 public:
  enum RowId : UINT {
    kDetectRow = 126,
    kAmplitudeRow = 134,
    kSpeedRow = 135,
    kMassRow = 136,
    kRotorMassRow = 137,
    kRadiusRow = 138,
    kUnbalanceRow = 139,
  };

  // rotorRows: the balancer page's list (with the rotor units); the advanced balancer's has
  // only the first four rows.
  explicit BalUnitsDialog(bool rotorRows = true) : rotorRows_(rotorRows) {}
  void SetSettings(const BalancerSettings& settings) { settings_ = settings; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override;
  void SelectCurrentChoice(UINT rowId) override;

 private:
  bool rotorRows_;
};
