#include "shell/ExportAllCopier.h"

#include "core/fs/FileHelpers.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "platform/base/WinFile.h"

namespace {

constexpr const wchar_t* kModuleFolders[] = {L"KT9analyser", L"KT9octave", L"KT9route", L"KT9runup"};

// A project folder on the volume that Export All may replace: none yet, one of the
// instrument's, or a copy that never ended (the copy marker "error.kt9", which no other
// program writes): left as it is, it would stay broken.
bool ReplaceableOnVolume(const std::wstring& target) {
  return !PathExists(target.c_str()) || FileExistsIn(target, kExportMarkerName) ||
         FileExistsIn(target, kErrorMarkerName);
}

}  // namespace

ExportAllCopier::Plan ExportAllCopier::MakePlan(const std::wstring& dataFolder, const std::wstring& volumeRoot) {
  Plan plan;
  for (const wchar_t* module : kModuleFolders) {
    const std::wstring local = JoinPath(dataFolder, module), volume = JoinPath(volumeRoot, module);
    // A copy cut between its two renames in a session that started without the volume
    // left its folder under other names: put right before anything is judged by name.
    RecoverFolderCopiesIn(volume);
    std::vector<WIN32_FIND_DATAW> listing;
    ListFolder(listing, local, L"*");
    for (const WIN32_FIND_DATAW& entry : listing) {
      if (!IsDirAttribute(entry)) continue;
      const std::wstring target = JoinPath(volume, entry.cFileName);
      if (!ReplaceableOnVolume(target)) {
        plan.skipped.push_back(std::wstring(module) + L"/" + entry.cFileName);
        continue;
      }
      plan.pairs.emplace_back(JoinPath(local, entry.cFileName), target);
      CreateDirThrowing(CString(volume.c_str()));
    }
  }
  return plan;
}

ExportAllCopier::ExportAllCopier(std::vector<PathPair> pairs, m7100::ILongProcessListener* listener)
    : CopierEx(std::move(pairs), true, listener) {}

int ExportAllCopier::OnCopyFilled(const std::wstring&, const std::wstring& copy) {
  return CreateFileIn(copy, kExportMarkerName);
}

int ExportAllCopier::OnCopyEnd(const std::wstring&, const std::wstring&) {
  ++copied_;
  return 0;
}
