#pragma once
// The steps that the copy and import jobs share: the progress start, the cancel test, and
// the copy of one file or one folder into its target by the safe-copy rules of the file
// layer (a folder marked with "error.kt9" until it is complete; an old file kept under
// its name + ".err" until the new one is complete).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/log/Ret.h"

struct FsError;

namespace m7100 {

class ILongProcessListener;

// A step's code and, when it failed, the step's name for the failure text.
struct CopyStepResult {
  Ret code = NoError;
  const wchar_t* step = nullptr;
};

// The jobs join every name of their lists to their folders: a name that is no entry of a
// folder ("", ".", "..", a path) would reach the folder itself or one above it, so such a
// list is refused whole (InvalidName) before anything is touched.
bool AllPlainNames(const std::vector<std::wstring>& names);

// With a listener: Init (total) and one OnProgress.
void StartProgress(ILongProcessListener* listener, std::uint64_t total);
// A listener is set and its cancel flag is set.
bool IsCancelled(const ILongProcessListener* listener);

// Replaces the target file by a copy of the source: the copy is made under the target's
// name + ".tmp", synced and renamed over the target (CopyFileSafe), so that the target
// holds the old content or the new, never a part. An old target that an earlier copy
// left under its name + ".err" is complete and is put back first, over whatever stands
// under the name. A failed or cancelled copy removes what it wrote. A cancel gives 0.
// Steps: "DelFileSafe" (putting an old target back), "CopyFileSafe".
CopyStepResult CopyFileKeepingOld(const std::wstring& source, const std::wstring& target,
                                  ILongProcessListener* listener, FsError* error);
// A new target folder: prepared (marked), filled with the source tree and, unless a
// cancel stopped the copy, declared complete (the marker removed); a cancel gives 0 and
// leaves the marker. An existing target folder is replaced by CopyDirReplacing: the old
// copy stays whole until the new one is, and a failure or a cancel leaves it as it was.
// `complete`, when given, adds to the copied folder before it is declared complete (see
// CopyDirReplacing). Steps: "PrepDir", "CopyDirContent", "ValidateDir".
using CompleteCopy = std::function<Ret(const std::wstring& copy)>;
CopyStepResult CopyFolderMarked(const std::wstring& source, const std::wstring& target,
                                ILongProcessListener* listener, FsError* error, const CompleteCopy& complete = {});
// The file or folder copy above, by what the source is; `complete` serves a folder only.
CopyStepResult CopyEntry(const std::wstring& source, const std::wstring& target, ILongProcessListener* listener,
                         FsError* error, const CompleteCopy& complete = {});

}  // namespace m7100
