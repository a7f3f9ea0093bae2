/*
 * Deletes each listed name from the folders that are set, name by name, and stops at the first
 * failure. Run sizes everything for the progress total before it deletes, and on a failure
 * compares an entry's size before and after so that TellWhatIsLeft can word the failure text.
 * Folders and names are held by pointer and reference, so the caller must keep them alive until
 * Run returns.
 */
#include "projects/Deleter.h"

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "projects/CopySteps.h"
#include "settings/texts/TextsMessages.h"

namespace m7100 {

Deleter::Deleter(const std::wstring* firstFolder, const std::wstring* secondFolder,
                 const std::vector<std::wstring>& names, ILongProcessListener* listener)
    : LongProcess(listener), firstFolder_(firstFolder), secondFolder_(secondFolder), names_(names) {}

std::vector<const std::wstring*> Deleter::Folders() const {
  std::vector<const std::wstring*> folders;
  for (const std::wstring* folder : {firstFolder_, secondFolder_})
    if (folder && !folder->empty()) folders.push_back(folder);
  return folders;
}

int Deleter::Run() {
  if (!AllPlainNames(names_)) return InvalidName;
  const std::vector<const std::wstring*> folders = Folders();
  if (listener_) {
    std::uint64_t total = 0;
    for (const std::wstring& name : names_)
      for (const std::wstring* folder : folders) AddPathSize(total, JoinPath(*folder, name));
    StartProgress(listener_, total);
  }
  for (std::size_t i = 0; i < names_.size(); ++i) {
    for (const std::wstring* folder : folders) {
      const std::wstring path = JoinPath(*folder, names_[i]);
      std::uint64_t before = 0;
      AddPathSize(before, path);
      const Ret code = DeletePath(path, listener_);
      if (IsCancelled(listener_)) return NoError;
      if (code != NoError) {
        // Measuring the remains touches the disc and may change the thread's last error, so the
        // delete's own error is kept here and put back afterwards.
        const DWORD lastError = ::GetLastError();
        std::uint64_t after = 0;
        AddPathSize(after, path);
        TellWhatIsLeft(i, after != before);
        ::SetLastError(lastError);
        return code;
      }
    }
  }
  return NoError;
}

void Deleter::TellWhatIsLeft(std::size_t failed, bool inPart) {
  CString rest;
  // With names a, b, c and a failure at b: deleted in part, b gets its own sentence and the list
  // is "c"; untouched, the list is "b, c".
  for (std::size_t i = inPart ? failed + 1 : failed; i < names_.size(); ++i) {
    if (!rest.IsEmpty()) rest += L", ";
    rest += names_[i].c_str();
  }
  CString text;
  if (inPart) text.Format(g_TextsMessages.DeletedInPart.GetString(), names_[failed]);
  if (!rest.IsEmpty()) {
    CString notDeleted;
    notDeleted.Format(g_TextsMessages.NotDeleted.GetString(), rest);
    text += text.IsEmpty() ? notDeleted : L"\n" + notDeleted;
  }
  failureText_ = text.str();
}

}  // namespace m7100
