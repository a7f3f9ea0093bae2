/*
 * Lists the channel as the dialog's one row, offers the AC channels when that row opens, and edits
 * the dialog's own copy.
 */
#include "modules/gliss/GlissDialog.h"

#include "dialogs/ParamChoices.h"
#include "settings/texts/TextsModules.h"

void GlissDialog::FillRows() {
  AddItem(g_TextsGlissDlg.Channel, AcChannelText(channel_), kChannelRow, &channel_, &channel_, sizeof channel_);
}

void GlissDialog::FillChoices(UINT rowId) {
  if (rowId == kChannelRow) AddAcChannelChoices(*GetSubmenu());
}
