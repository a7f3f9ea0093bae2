#include "boards/ExportFormatText.h"

#include "settings/texts/TextsDialogs.h"

CString GetExportFormatText(std::int64_t format) {
  if (format == 0) return g_TextsGlobalDlg.PCM24b;
  if (format == 1) return g_TextsGlobalDlg.PCM16b;
  return L"???";
}
