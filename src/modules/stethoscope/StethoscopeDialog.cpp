/*
 * Supplies the playback settings dialog with its rows, the choices for each row and the check of a
 * typed speed. The row ids tie these together: FillRows assigns them, and the other two methods
 * use them to tell which setting is meant.
 */
#include "modules/stethoscope/StethoscopeDialog.h"

#include <algorithm>

#include "controls/dialogs/MessageBoxes.h"
#include "controls/lists/ParamRows.h"
#include "controls/entry/TypedNumbers.h"
#include "settings/texts/TextsModules.h"
#include "texts/NumberTexts.h"
#include "texts/SettingStatusTexts.h"

namespace {
CString SpeedText(double speed) {
  CString text;
  // Three decimals are written and then trimmed: 0.25 goes from 0.250 to 0.25, and 1.0 from 1.000
  // to 1.
  text.Format(L"%.3f", speed);
  TrimZerosAndPoint(text);
  return text;
}
}  // namespace

void StethoscopeDialog::FillRows() {
  // The speed row appears only while replaying_ is set; the stereo row is there in both cases.
  if (replaying_) {
    AddBoundRow(*this, g_TextsStethoscopeDialog.PlaybackSpeed, SpeedText(settings_.playbackSpeed), kPlaybackSpeed,
                settings_.playbackSpeed);
  }
  AddBoundRow(*this, g_TextsStethoscopeDialog.Stereo, FormatYesNo(&settings_.stereo), kStereo, settings_.stereo);
}

void StethoscopeDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  if (rowId == kPlaybackSpeed) {
    for (double speed : {0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0}) AddChoice(menu, SpeedText(speed), speed);
    AddUserChoice(menu);
  } else if (rowId == kStereo) {
    for (bool stereo : {true, false}) AddChoice(menu, FormatYesNo(&stereo), stereo);
  }
}

void StethoscopeDialog::CheckValue(const CString& text, UINT rowId) {
  // Stereo offers fixed choices only, so the speed is the one row with typed text to check.
  if (rowId != kPlaybackSpeed) return;
  // A speed the replay cannot play is refused with its limit, never cut or dropped silently.
  TakeTypedNumber(g_TextsStethoscopeDialog.PlaybackSpeed, text, kPlaybackSpeedLimits, settings_.playbackSpeed);
}
