/*
 * Looks up the two known names in g_TextsGlobalDlg at each call, so changed texts show in the next
 * result.
 */
#include "boards/ExportFormatText.h"

#include "settings/texts/TextsDialogs.h"

CString GetLanguageText(std::int64_t code) {
  if (code == 0) return g_TextsGlobalDlg.PCM24b;
  if (code == 1) return g_TextsGlobalDlg.PCM16b;
  return L"???";
}

CString GetExportFormatText(const std::uint32_t* code) {
  return code == nullptr ? CString(L"???") : GetLanguageText(*code);
}
