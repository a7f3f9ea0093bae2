/*
 * Runs the saving of a picture: Save either writes straight to the path it was given, or finds the
 * volume, makes the folder, proposes a free name, lets the user edit it and writes there. The
 * bytes themselves come from a subclass through WriteFile, which can pass them back to
 * WriteBytesSafely. Errors travel as exceptions; the asking branch wraps them in a general save
 * message, while the direct branch lets them through as they are.
 */
#include "controls/images/SaveImageHelper.h"

#include "controls/dialogs/MessageBoxes.h"
#include "controls/entry/CTextEditDlg.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/fs/UtilsError.h"
#include "core/log/Ret.h"
#include "core/text/TextHelpers.h"
#include "platform/base/WinTime.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsMessages.h"

namespace {

// The characters the entry keys leave out: those no file name may hold.
const wchar_t kNameExcluded[] = L"/\\|?*<>:\"";
constexpr int kMaxUniqueNumber = 1000000;

bool Exists(const CString& folder, const CString& name, const CString& extension) {
  return FileExists(JoinPath(folder.str(), (name + extension).str()));
}

}  // namespace

namespace utils {

const CString& SaveImageHelper::ImagesFolder() {
  static const CString folder(L"images");
  return folder;
}

SaveImageHelper::SaveImageHelper(const wchar_t* prefix, const CString& extension)
    : prefix_(prefix), extension_(extension), noticeFormat_(ReplaceKT9WithPX6(g_TextsMessages.ImageStorageDestFmt)) {}

bool SaveImageHelper::WriteBytesSafely(const CString& path, const std::string& bytes) {
  return SafeSaveFile(path.str(), bytes);
}

void SaveImageHelper::Save(CString& path) {
  if (!path.IsEmpty()) {
    WriteFile(path);
    return;
  }
  try {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString folder = ImagesFolder();
    FindKt9DiscForImages(folder);
    CreateDirThrowing(folder);
    CString name;
    name.Format(L"%s_%d%02d%02d_%02d_%02d_%02d", prefix_, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
    MakeUniqueImagePath(folder, name, extension_);
    // The caller's path is set before the write, so it keeps the chosen name even when WriteFile
    // throws.
    path = AskPath(folder, name);
    WriteFile(path);
  } catch (const UtilsErrorUserAbort&) {
    // This handler must stand before the general one, which would turn a cancel into a reported
    // save error.
    throw;
  } catch (const UtilsError& e) {
    throw UtilsError::Wrap(g_TextsMessages.ErrSaveImage, L"Error while saving image", e);
  }
}

CString SaveImageHelper::AskPath(const CString& folder, const CString& proposal) const {
  CString notice;
  notice.Format(noticeFormat_, QuoteText(ImagesFolder()));
  CTextEditDlg entry(g_TextsMessages.EnterNewName, proposal, kMaxNameLength, kNameExcluded, false, notice);
  for (;;) {
    if (MyDialog::DoModal(entry) != MyDialog::kOk) throw UtilsErrorUserAbort();
    // The entry trims the end of the text; a name does not begin with blanks either.
    CString name = entry.GetText();
    name.TrimLeft();
    // The trimmed text goes back into the entry, so a refused name is there to be corrected when
    // the loop opens the dialog again.
    entry.SetText(name);
    if (!IsValidFileName(name.str())) {
      ShowMessage(g_TextsMessages.InvalidName, L"");
      continue;
    }
    const CString full(JoinPath(folder.str(), (name + extension_).str()).c_str());
    if (FileExists(full.str())) {
      ShowMessage(GetRetText(m7100::ItemExists), L"");
      continue;
    }
    return full;
  }
}

}  // namespace utils

void FindKt9DiscForImages(CString& folder) {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) {
    folder.Empty();
    throw utils::UtilsError(ReplaceKT9WithPX6(g_TextsMessages.KT9DiscNotFound), L"KT9_DISC not found");
  }
  folder = CString(JoinPath(root, folder.str()).c_str());
}

void MakeUniqueImagePath(const CString& folder, CString& name, const CString& extension) {
  // The base is kept apart because name is rewritten each round; numbering name itself would pile
  // up suffixes. With "A" and "A_(01)" taken, i = 1 gives "A_(01)" and i = 2 gives "A_(02)", which
  // ends the loop.
  const CString base = name;
  for (int i = 1; Exists(folder, name, extension); ++i) {
    if (i > kMaxUniqueNumber) {
      const CString last(JoinPath(folder.str(), (name + extension).str()).c_str());
      CString text;
      text.Format(L"Error while geting unique path %s %s %s %s", folder, name, extension, last);
      throw utils::UtilsError(text, text);
    }
    name.Format(L"%s_(%02d)", base, i);
  }
}
