/*
 * Copies the listed entries in list order, checking each for room just before copying it. Without
 * a selection every entry goes through CopyEntry. Once CopyOnly has set one, which must happen
 * before Run, folders take their own path: TakenFrom picks the files, and SizeOf, FitsTarget and
 * CopyTaken all build on its answer, so that progress, checks and copy agree.
 */
#include "projects/Copier.h"

#include <algorithm>

#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"

namespace m7100 {

Copier::Copier(const std::wstring& sourceFolder, const std::wstring& targetFolder,
               const std::vector<std::wstring>& names, int checkFat32, ILongProcessListener* listener)
    : LongProcess(listener),
      sourceFolder_(sourceFolder),
      targetFolder_(targetFolder),
      names_(names),
      checkFat32_(checkFat32) {}

int Copier::Run() {
  if (!AllPlainNames(names_)) return InvalidName;
  if (listener_) {
    std::uint64_t total = 0;
    for (const std::wstring& name : names_) total += SizeOf(JoinPath(sourceFolder_, name));
    StartProgress(listener_, total);
  }
  if (names_.empty()) return Unknown;
  // Becomes NoError with the first entry copied and stays so, since a failure returns at once and
  // a skipped source leaves it alone.
  int result = Unknown;
  for (const std::wstring& name : names_) {
    const std::wstring source = JoinPath(sourceFolder_, name);
    if (!FileExists(source)) continue;
    const bool selected = !only_.empty() && !IsFile(source);
    if (selected && TakenFrom(source).empty()) continue;
    const std::wstring target = JoinPath(targetFolder_, name);
    // The user reads what was not copied beside the reason.
    failureText_ = source + L"\n" + target;
    if (!FitsTarget(source)) return NoSpace;
    const CopyStepResult step = selected ? CopyTaken(source, target) : CopyEntry(source, target, listener_, &error_);
    if (step.code != NoError) return step.code;
    failureText_.clear();
    if (IsCancelled(listener_)) return NoError;
    result = NoError;
  }
  return result;
}

// Looks up each selected name in the folder, so the order is that of the selection. Missing names
// and subfolders drop out: selecting a and b in a folder of b and c gives b.
std::vector<std::wstring> Copier::TakenFrom(const std::wstring& folder) const {
  std::vector<std::wstring> taken;
  for (const std::wstring& entry : only_) {
    const std::wstring path = JoinPath(folder, entry);
    if (IsFile(path)) taken.push_back(path);
  }
  return taken;
}

std::uint64_t Copier::SizeOf(const std::wstring& source) const {
  std::uint64_t size = 0;
  if (only_.empty() || IsFile(source)) {
    AddPathSize(size, source);
  } else {
    for (const std::wstring& path : TakenFrom(source)) AddPathSize(size, path);
  }
  return size;
}

bool Copier::FitsTarget(const std::wstring& source) const {
  if (only_.empty() || IsFile(source)) {
    return (checkFat32_ == 0 || FitsFat32(source)) && CheckFreeSpace(source, targetFolder_);
  }
  // Only the taken files count, so a file too large for FAT32 that stays behind does not refuse
  // the folder.
  const std::vector<std::wstring> taken = TakenFrom(source);
  if (checkFat32_ != 0 && !std::all_of(taken.begin(), taken.end(), FitsFat32)) return false;
  return CheckFreeSpaceFor(SizeOf(source), targetFolder_);
}

// The target folder holds the taken entries and nothing else, and is never found half made:
// an old copy stays whole under its name until the new one is complete. A cancel drops the
// new copy and keeps the old.
CopyStepResult Copier::CopyTaken(const std::wstring& source, const std::wstring& target) {
  const std::vector<std::wstring> taken = TakenFrom(source);
  const Ret made = ReplaceFolderWhole(target, [&](const std::wstring& making) {
    for (const std::wstring& path : taken) {
      const Ret copied = CopyFileWithFlags(path, JoinPath(making, GetNamePart(path)), false, listener_, &error_);
      // A cancel is reported as a failure here so that the unfinished folder does not replace the
      // target. The check after the call turns it back into an empty result, which Run reads as no
      // error.
      if (IsCancelled(listener_)) return Write;
      if (copied != NoError) return copied;
    }
    return NoError;
  });
  if (IsCancelled(listener_)) return {};
  if (made != NoError) return CopyStepResult{made, L"CopyDirContent"};
  return {};
}

}  // namespace m7100
