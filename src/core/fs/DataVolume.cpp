/*
 * Finds the data volume by reading the labels of the mounted volumes, and tests free space and
 * file sizes ahead of copies. Label searches go through FindVolume, which takes the test to apply
 * as a callback. GetFlashDiscPath picks the labelled volume or the configured folder, and
 * ExistsOnFlashDisc builds on its answer. CheckFreeSpace measures the source and hands the size to
 * CheckFreeSpaceFor, which asks GetFreeSpace. The external flash switch is the one piece of state
 * kept between calls.
 */
#include "core/fs/DataVolume.h"

#include <atomic>
#include <functional>
#include <vector>

#include "core/fs/AppPaths.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "platform/base/Volumes.h"

namespace {

// Room for a label of up to 260 characters and its terminating zero.
constexpr DWORD kLabelBufferSize = MAX_PATH + 1;
// Atomic, so the switch may be set on one thread while another looks up the volume. Until it is
// set, lookups use the configured folder.
std::atomic<bool> g_tryExternalFlash{false};

// Characters of a family's label that every data volume of that family shares.
constexpr int kFamilyPrefixLength = 2;

bool ReadVolumeLabel(const std::wstring& root, std::wstring& label) {
  wchar_t buffer[kLabelBufferSize] = {};
  if (!GetVolumeInformationW(root.c_str(), buffer, kLabelBufferSize, nullptr, nullptr, nullptr, nullptr, 0))
    return false;
  label = buffer;
  return true;
}

bool LabelMatches(const std::wstring& volumeLabel, const std::wstring& label, int length) {
  if (length <= 0) return volumeLabel == label;
  const auto count = static_cast<std::size_t>(length);
  // A label shorter than count is compared whole, since substr stops at its end: against "KT" with
  // length 2, "KT9_DISC" matches and "K" does not.
  return volumeLabel.substr(0, count) == label.substr(0, count);
}

std::wstring FindVolume(const std::function<bool(const std::wstring& volumeLabel)>& matches) {
  for (const std::wstring& root : pm::ListVolumeRoots()) {
    std::wstring volumeLabel;
    if (ReadVolumeLabel(root, volumeLabel) && matches(volumeLabel)) return root;
  }
  return {};
}

// The folder whose volume is asked: the path itself, or the folder of a file (the
// current folder for a bare file name).
std::wstring FolderToAsk(const std::wstring& path) {
  if (!IsFile(path)) return path;
  if (path.find_last_of(L"/\\") == std::wstring::npos) return L".";
  return GetParentDir(path);
}

bool HasRoomFor(std::uint64_t need, std::uint64_t freeBytes) {
  // The limit is tested by subtraction because need + kFreeSpaceReserve could wrap round and make
  // a huge size look small. A size of 500000000 needs at least 600000001 free bytes.
  if (need > UINT64_MAX - kFreeSpaceReserve) return false;
  return freeBytes > need + kFreeSpaceReserve;
}

std::uint64_t SizeOfSource(const std::wstring& source) {
  if (IsFile(source)) return GetFileSize64(source);
  std::uint64_t total = 0;
  if (m7100::is_dir(source)) m7100::sum_dir_size(nullptr, source, total);
  return total;
}

// A link counts 0 bytes and is not entered, as in every tree walk of the file layer. A
// folder that cannot be listed (to its end) does not fit: what it holds is not known.
bool FolderFitsFat32(const std::wstring& folder) {
  m7100::DirIterator it(folder);
  while (it.Next()) {
    if (it.IsLink()) continue;
    if (it.IsDir()) {
      if (!FolderFitsFat32(it.GetPath())) return false;
    } else if (GetFileSize64(it.GetPath()) > kFat32MaxFileSize) {
      return false;
    }
  }
  return !it.HasError();
}

}  // namespace

std::wstring FindVolumeByLabel(const std::wstring& label, int length) {
  if (label.empty()) return {};
  // The lambda may capture by reference because FindVolume calls it only before returning.
  return FindVolume([&](const std::wstring& volumeLabel) { return LabelMatches(volumeLabel, label, length); });
}

std::wstring FindInstrumentDisc() {
  // The exact label is tried over all volumes first: with "KT9_DISC" mounted ahead of "KTx_DISC",
  // a single search by prefix would return the former.
  std::wstring root = FindVolumeByLabel(kInstrumentDiscLabel, -1);
  if (!root.empty()) return root;
  return FindVolume([](const std::wstring& volumeLabel) {
    return LabelMatches(volumeLabel, kInstrumentDiscLabel, kFamilyPrefixLength) ||
           LabelMatches(volumeLabel, kNewInstrumentDiscLabel, kFamilyPrefixLength);
  });
}

void SetTryExternalFlash(bool on) { g_tryExternalFlash.store(on); }

bool HasFlashDisc() { return !AppPaths::Get().FlashDiscDir.empty(); }

std::wstring GetFlashDiscPath() {
  const std::wstring& standIn = AppPaths::Get().FlashDiscDir;
  // Without a configured folder the answer is empty even when the switch is on and a labelled
  // volume is mounted.
  if (standIn.empty()) return {};
  if (g_tryExternalFlash.load()) {
    std::wstring root = FindInstrumentDisc();
    if (!root.empty()) return root;
  }
  if (!FileExists(standIn)) (void)CreateDirTree(standIn);
  return standIn;
}

std::wstring WaitForFlashDisc() {
  if (!HasFlashDisc()) return {};
  return GetFlashDiscPath();
}

bool ExistsOnFlashDisc(const std::wstring& name) {
  const std::wstring root = GetFlashDiscPath();
  return !root.empty() && FileExists(JoinPath(root, name));
}

bool GetFreeSpace(const std::wstring& path, std::uint64_t& freeToCaller, std::uint64_t& total) {
  // An empty path would turn into a lone separator below, which names a root folder.
  if (path.empty()) return false;
  const std::wstring folder = FolderToAsk(path) + kPathSeparator;
  ULARGE_INTEGER freeBytes{}, totalBytes{};
  if (!GetDiskFreeSpaceExW(folder.c_str(), &freeBytes, &totalBytes, nullptr)) return false;
  freeToCaller = freeBytes.QuadPart;
  total = totalBytes.QuadPart;
  return true;
}

bool CheckFreeSpace(const std::wstring& source, const std::wstring& target) {
  const std::uint64_t need = SizeOfSource(source);
  return need == 0 || CheckFreeSpaceFor(need, target);
}

bool CheckFreeSpaceFor(std::uint64_t size, const std::wstring& target) {
  std::uint64_t freeBytes = 0, total = 0;
  if (!GetFreeSpace(target, freeBytes, total)) return true;
  return HasRoomFor(size, freeBytes);
}

bool FitsFat32(const std::wstring& path) {
  if (!FileExists(path)) return true;
  if (m7100::is_dir(path)) return FolderFitsFat32(path);
  // The limit itself still fits: 3999999999 bytes pass, 4000000000 do not.
  return GetFileSize64(path) <= kFat32MaxFileSize;
}
