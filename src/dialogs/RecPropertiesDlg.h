#pragma once
// The properties of a stored recording, shown read-only: sample rate and frequency range,
// start date and time, length, the AC and DC channels with their sensors, the trigger input
// and lost triggers.

#include <cstdint>
#include <optional>

#include "controls/lists/ModalParamDlg.h"
#include "projects/RecorderHeader.h"

class RecPropertiesDlg : public ModalParamDlg {
 public:
  static constexpr UINT kRowId = 999;

  RecPropertiesDlg() { SetViewOnly(true); }

  // The header (none: the program's default), the duration in 100 ns units as two words and
  // whether triggers were lost.
  void SetRecordHeader(const RecorderHeader* header, DWORD durationLow, DWORD durationHigh, BYTE lostTriggers);

  void FillRows() override;

  // "hh:mm:ss" of a duration in 100 ns units; "-" for a duration out of range.
  static CString LengthText(std::uint64_t duration);

 private:
  RecorderHeader header_;
  std::uint64_t duration_ = 0;
  BYTE lostTriggers_ = 0;
};
