/*
 * Ties each read, write and question about the calibration block to the message the technician
 * sees, and reduces the outcome to a bool on which a calibration page can go on or stop. Both
 * question functions reach the flash through WriteBlockOrTell, and only after Yes, so any other
 * answer leaves the board as it was.
 */
#include "modules/servicetests/CalibrationPageSteps.h"

#include <cmath>

#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"

namespace {

const CString kReadError(L"Error while reading flash!");

bool AskYes(const CString& question, const CString& detail) {
  return ShowYesNoMessage(question, detail) == CMsgDlg::kYes;
}

}  // namespace

bool ReadBlockOrTell(CalibrationBlock& block) {
  if (ReadCalibrationBlock(block) == FlashResult::kOk) return true;
  ShowMessage(kReadError, CString());
  return false;
}

bool WriteBlockOrTell(const CalibrationBlock& block) {
  FlashResult result = FlashResult::kOk;
  {
    CNotifyWnd notice(CString(L"Writing"), false, false);
    // The write runs inside this call, so the notice is painted before it starts. The block then
    // removes it before the result message opens.
    notice.Repaint();
    result = WriteCalibrationConstants(block);
  }
  switch (result) {
    case FlashResult::kOk: ShowMessage(CString(L"Writing successful"), CString()); return true;
    case FlashResult::kVerifyFailed: ShowMessage(CString(L"Error while verification!"), CString()); return false;
    default: ShowMessage(kReadError, CString()); return false;
  }
}

bool WriteDefaultsIfAsked(bool anyNotDefault, const CString& question, const CString& list,
                          const CalibrationBlock& block) {
  if (!anyNotDefault) return true;
  return AskYes(question, list) && WriteBlockOrTell(block);
}

void AddConstantLine(CString& list, const CString& head, bool warning) {
  list += head;
  if (warning) list += L"WARNING";
  list += L"\n";
}

bool OfferWrite(const CString& question, const CString& list, bool storable, const CalibrationBlock& block) {
  if (!storable) {
    ShowMessage(question, list);
    return false;
  }
  return AskYes(question, list) && WriteBlockOrTell(block);
}

// The finite test is needed because comparisons with NaN are false and would let it pass as
// inside. Both limits count as inside.
bool OutsideBand(double value, double low, double high) { return !std::isfinite(value) || value < low || value > high; }
