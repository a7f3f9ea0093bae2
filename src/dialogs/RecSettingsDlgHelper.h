#pragma once
// The recorder rows over a recording's channel part (sample rate, group, the AC, DC and tacho
// inputs recorded) and trigger part (length, start trigger, amplitude trigger level and
// channel, pretrigger): the rows, their choices, the check of typed values and the correction
// after a taken choice. The recorder's settings dialog and the measurement setup dialog of a
// recording share them.

#include "controls/lists/ModalParamDlg.h"
#include "datamodel/sensors/RecordingSetup.h"

class RecSettingsDlgHelper : public ModalParamDlg {
 public:
  enum Row : UINT {
    kSampleRate = 104,
    kGroup = 105,
    kAcChannel = 106,  // one row per AC input of a board
    kDcChannel = 107,  // one row per DC input of a board
    kTacho = 108,
    kLength = 110,
    kStartTrigger = 111,
    kLevel = 112,
    kLevelChannel = 113,
    kPretrigger = 114,
  };
  enum StartTrigger : std::int32_t { kFreerun = 0, kExternal = 1, kAmplitude = 2 };

  bool UsesTextEditor(UINT rowId) override { return rowId == kLevel; }

 protected:
  // The channel part's last word holds the board (group) the recording is made on.
  static std::int32_t& BoardOf(ChannelSetup& channels) { return channels.tailWord; }
  static std::int32_t BoardOf(const ChannelSetup& channels) { return channels.tailWord; }

  void FillRecorderRows(ChannelSetup& channels, AcqExtraParams& trigger);
  void FillRecorderChoices(UINT rowId, const ChannelSetup& channels);
  // Length, level and pretrigger: the copy with the typed value must pass every check of the
  // recording rules, else all broken rules are listed in the "Record Error" box and the record
  // stays as it was.
  void CheckRecorderValue(const CString& text, UINT rowId, const ChannelSetup& channels, AcqExtraParams& trigger);
  // The taken choice goes into its field; then both records are corrected into their ranges.
  void ApplyRecorderChoice(ChannelSetup& channels, AcqExtraParams& trigger);
};

// The recorder page's settings dialog over its own copies of the two records.
class RecSettingsDlg : public RecSettingsDlgHelper {
 public:
  // Copies each given record.
  void SetSettings(const ChannelSetup* channels, const AcqExtraParams* trigger);
  const ChannelSetup& GetChannels() const { return channels_; }
  const AcqExtraParams& GetTrigger() const { return trigger_; }

  void FillRows() override { FillRecorderRows(channels_, trigger_); }
  void FillChoices(UINT rowId) override { FillRecorderChoices(rowId, channels_); }
  void CheckValue(const CString& text, UINT rowId) override { CheckRecorderValue(text, rowId, channels_, trigger_); }
  void OnChoice() override { ApplyRecorderChoice(channels_, trigger_); }

 private:
  ChannelSetup channels_;
  AcqExtraParams trigger_;
};
