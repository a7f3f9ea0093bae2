#pragma once
// The list of what belongs to an AC input: the sensor on it, the bearing at the measuring
// point and the ISO machine class; all three for one channel, or one of them for all AC
// channels at once (with the opener's states of the rows that differ among the channels).

#include <memory>

#include "boards/Instrument.h"
#include "controls/lists/ModalParamDlg.h"
#include "datamodel/sensors/SensorList.h"
#include "files/MeasPlaceSetup.h"

class BearDtbReader;
class HelperWindow;
class SensorHelperWindow;

class AcPointDialog : public ModalParamDlg {
 public:
  enum RowId : UINT {
    kNameRow = 67,
    kUnitRow = 28,
    kIcpRow = 70,
    kSensitivityRow = 71,
    kPositionRow = 73,
    kGapChannelRow = 77,
    kIsoGroupRow = 92,
    kIsoFoundationRow = 93,
    kBearingRow = 94,
    kRaceRow = 95,
    kBallsRow = 96,
    kBallDiameterRow = 97,
    kPitchDiameterRow = 98,
    kContactAngleRow = 99,
  };
  // Values of the "Bearing" row's entries; recent bearings follow from kFirstRecentBearing.
  enum BearingChoice : std::int32_t { kBearingDatabase = 0, kBearingUser = 1, kBearingUndef = 2, kFirstRecentBearing = 3 };

  AcPointDialog();
  ~AcPointDialog() override;

  void SetAll(const AcSensor& sensor, const Bearing& bearing, const ChannelOptions& iso);
  void SetAcSensor(const AcSensor& sensor);
  void SetBearing(const Bearing& bearing);
  void SetIsoClass(const ChannelOptions& iso);
  // The rows that differ among the channels edited at once (kept by the opener).
  void SetStates(MultiValueStates* states);
  // The bearing database the "database" entry searches (none: the search finds nothing).
  void SetBearingDatabase(BearDtbReader* reader) { database_ = reader; }

  const AcSensor& GetAcSensor() const { return sensor_; }
  const Bearing& GetBearing() const { return bearing_; }
  const ChannelOptions& GetIsoClass() const { return iso_; }
  const SensorList& GetSensorList() const { return list_; }
  const CString& GetLengthText() const { return lengthText_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override;
  void CheckValue(const CString& text, UINT rowId) override;
  bool CanClose() override;
  bool UsesTextEditor(UINT rowId) override;
  CString GetEditText() override;
  int GetEditKeyboardMode() override;
  int GetChoicesHeight(UINT rowId) override;
  void SelectCurrentChoice(UINT rowId) override;
  void Hook112() override;  // choices shown
  void Hook113() override;  // choices closed

 private:
  void Setup(bool several, bool sensor, bool bearing, bool iso);
  void AddSensorRows();
  void AddIsoRows();
  void AddBearingRows();
  CString Blank(UINT rowId, const CString& text) const { return ValueTextOrBlank(static_cast<int>(rowId), text); }
  void TakeBearingChoice(std::int32_t value);

  AcSensor sensor_;
  Bearing bearing_;
  ChannelOptions iso_;
  bool several_ = false;
  bool sensorPart_ = false;
  bool bearingPart_ = false;
  bool isoPart_ = false;
  SensorList list_;
  CString lengthText_ = L"mm";
  double lengthFactor_ = 1.0;
  double lengthInverse_ = 1.0;
  std::int32_t bearingSource_ = Bearing::kDefault;
  std::unique_ptr<SensorHelperWindow> anglePicture_;
  std::unique_ptr<HelperWindow> isoHelp_;
  MultiValueStates* states_ = nullptr;
  BearDtbReader* database_ = nullptr;
};
