#include "projects/CopySteps.h"

#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/Paths.h"

namespace m7100 {

namespace {

CopyStepResult Failed(Ret code, const wchar_t* step) { return CopyStepResult{code, step}; }

}  // namespace

void StartProgress(ILongProcessListener* listener, std::uint64_t total) {
  if (!listener) return;
  listener->Init(total);
  listener->OnProgress();
}

bool IsCancelled(const ILongProcessListener* listener) { return listener && listener->cancel.load(); }

CopyStepResult CopyFileKeepingOld(const std::wstring& source, const std::wstring& target,
                                  ILongProcessListener* listener, FsError* error) {
  // A folder cannot be replaced by a file; moving it aside would only hide it.
  if (is_dir(target) && !is_link(target)) return Failed(Write, L"DelFileSafe");
  const std::wstring kept = target + kDeletingSuffix;
  std::wstring renamed;
  const Ret aside = RenameWithSuffix(target, renamed, kDeletingSuffix);
  if (aside != NoError) return Failed(aside, L"DelFileSafe");

  const Ret copied = CopyFileNew(source, target, listener, error);
  if (copied != NoError) {
    // The copy may have left a part of the file under the target's name.
    if (exists(target)) delete_file(nullptr, target);
    RestoreErrFile(target);
    if (IsCancelled(listener)) return {};
    return Failed(copied, L"CopyFileSafe");
  }
  // Only a copy that is on the disc may cost the old content.
  if (!sync_path(error, target)) return Failed(RetFromLastError(Write), L"ValidateFile");
  if (FileExists(kept) && DeleteFileProgress(kept) != NoError) return Failed(Write, L"ValidateFile");
  return {};
}

CopyStepResult CopyFolderMarked(const std::wstring& source, const std::wstring& target,
                                ILongProcessListener* listener, FsError* error) {
  const Ret prepared = PrepareTargetDir(target, error);
  if (prepared != NoError) return Failed(prepared, L"PrepDir");
  bool cancelled = false;
  const Ret copied = CopyDir(source, target, listener, error, &cancelled);
  // A cancelled copy keeps its marker: the folder is incomplete.
  if (cancelled || IsCancelled(listener)) return {};
  if (copied != NoError) return Failed(copied, L"CopyDirContent");
  const Ret validated = DeleteErrorMarker(target);
  if (validated != NoError) return Failed(validated, L"ValidateDir");
  return {};
}

CopyStepResult CopyEntry(const std::wstring& source, const std::wstring& target, ILongProcessListener* listener,
                         FsError* error) {
  return IsFile(source) ? CopyFileKeepingOld(source, target, listener, error)
                        : CopyFolderMarked(source, target, listener, error);
}

}  // namespace m7100
