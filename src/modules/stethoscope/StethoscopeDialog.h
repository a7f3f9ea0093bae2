#pragma once
// The playback options of the stethoscope page: the playback speed of a replayed record
// (shown only while a board replays one) and stereo output. Edits a copy; the page takes it
// back after OK.

#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"
#include "modules/stethoscope/StethoscopeSettings.h"

class StethoscopeDialog : public ModalParamDlg {
 public:
  enum Row : UINT { kPlaybackSpeed = 1, kStereo = 2 };
  static constexpr double kMaxPlaybackSpeed = 10.0;
  static constexpr NumberLimits kPlaybackSpeedLimits{0.0, kMaxPlaybackSpeed, false, true};

  void SetSettings(const StethoscopeSettings& settings, bool replaying) {
    settings_ = settings;
    replaying_ = replaying;
  }
  const StethoscopeSettings& GetSettings() const { return settings_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override { TakeChoiceValue(); }
  void CheckValue(const CString& text, UINT rowId) override;

 private:
  StethoscopeSettings settings_;
  bool replaying_ = false;
};
