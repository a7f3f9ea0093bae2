#include "projects/CopySteps.h"

#include <algorithm>

#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/PathText.h"
#include "core/fs/Paths.h"

namespace m7100 {

namespace {

CopyStepResult Failed(Ret code, const wchar_t* step) { return CopyStepResult{code, step}; }

}  // namespace

bool AllPlainNames(const std::vector<std::wstring>& names) {
  return std::all_of(names.begin(), names.end(), [](const std::wstring& name) { return IsPlainName(name); });
}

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
  // An old target set aside by a copy that never ended is complete, while what stands
  // under the name may be a part: the old one goes back first.
  const Ret restored = RestoreErrFile(target);
  if (restored != NoError) return Failed(restored, L"DelFileSafe");
  // The copy takes the name only complete and on the disc, in one rename over the old
  // target; a failed or cancelled copy removes its temporary file.
  const Ret copied = CopyFileSafe(source, target, listener, error);
  if (IsCancelled(listener)) return {};
  if (copied != NoError) return Failed(copied, L"CopyFileSafe");
  return {};
}

CopyStepResult CopyFolderMarked(const std::wstring& source, const std::wstring& target,
                                ILongProcessListener* listener, FsError* error, const CompleteCopy& complete) {
  RecoverFolderCopy(target);
  if (is_dir(target)) {
    // An old copy stays whole until the new one is: a full disc or a cancel costs only
    // the new copy.
    bool cancelled = false;
    const Ret replaced = CopyDirReplacing(source, target, listener, error, &cancelled, complete);
    if (cancelled || IsCancelled(listener)) return {};
    if (replaced != NoError) return Failed(replaced, L"CopyDirContent");
    return {};
  }
  const Ret prepared = PrepareTargetDir(target, error);
  if (prepared != NoError) return Failed(prepared, L"PrepDir");
  bool cancelled = false;
  const Ret copied = CopyDir(source, target, listener, error, &cancelled);
  // A cancelled copy keeps its marker: the folder is incomplete.
  if (cancelled || IsCancelled(listener)) return {};
  if (copied != NoError) return Failed(copied, L"CopyDirContent");
  if (complete) {
    const Ret added = complete(target);
    if (added != NoError) return Failed(added, L"CopyDirContent");
  }
  const Ret validated = DeleteErrorMarker(target);
  if (validated != NoError) return Failed(validated, L"ValidateDir");
  return {};
}

CopyStepResult CopyEntry(const std::wstring& source, const std::wstring& target, ILongProcessListener* listener,
                         FsError* error, const CompleteCopy& complete) {
  return IsFile(source) ? CopyFileKeepingOld(source, target, listener, error)
                        : CopyFolderMarked(source, target, listener, error, complete);
}

}  // namespace m7100
