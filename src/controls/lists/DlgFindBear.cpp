/*
 * Feeds the find dialog with the names in the bearing database and turns the chosen name back into
 * a bearing. FillResults fetches the database through the reader and keeps the pointer only when
 * it loaded without error; GetSelectedBearing relies on that pointer after the dialog has run.
 */
#include "controls/lists/DlgFindBear.h"

#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/MessageBoxes.h"
#include "core/instrument/BearDtbReader.h"
#include "core/instrument/BearingDatabase.h"
#include "core/text/TextConversion.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsDialogs.h"

namespace {
// The code shown when there is no database at all.
constexpr int kNoDatabase = -1;
}  // namespace

DlgFindBear::DlgFindBear(const Bearing& current, BearDtbReader* reader) : bearing_(current), reader_(reader) {
  title_ = g_TextsBearingSettingsDlg.BearingDesignation;
}

// The base class closes and deletes this notice once the list is filled. Deleting first covers a
// notice left from an earlier start.
void DlgFindBear::BeginSearch() {
  delete busy_;
  busy_ = new BusyNotifier(g_TextsBearingSettingsDlg.Reading, false, false, 0, 100);
}

// The database belongs to the reader, which therefore has to outlive the last GetSelectedBearing.
// Without a reader the caption carries code -1.
void DlgFindBear::FillResults() {
  database_ = reader_ ? &reader_->GetDatabase() : nullptr;
  const int code = database_ ? database_->GetError() : kNoDatabase;
  if (database_ && code == BearingDatabase::kNoError) {
    for (const BearingEntry& entry : database_->Entries()) results_.AddCommandItem(entry.name, 0);
    return;
  }
  // A database that could not be read is not used: the caller's bearing stays as it was.
  database_ = nullptr;
  CString caption;
  caption.Format(L"%s (%d)", static_cast<const wchar_t*>(g_TextsBearingSettingsDlg.Error), code);
  ShowMessage(caption, GetBearingDatabaseErrorText(code));
}

void DlgFindBear::SelectCurrent() { results_.FindText(bearing_.entry.name); }

void DlgFindBear::GetSelectedBearing(Bearing* out) {
  if (!database_ || !out) return;
  // The lookup goes by name, since the dialog returns only the row's text.
  bearing_.SetFromEntry(database_->FindByName(WideToText(resultText_)));
  *out = bearing_;
}
