// The balancer's rename journal as a kill or a copy from anywhere may leave it, beside a job
// folder as it may stand: the input is the journal's bytes, then the separator line, then the
// folder (a tree input, see FuzzSupport.h) holding jobs, their ".backup" files and whatever else.
// Finishing the journal, as every start of the page does, loses no job's bytes, takes no job
// out of the list (the count of entries under names a job can have stays), touches nothing
// outside the folder, leaves no journal that parses and, once done, finds nothing more to do.
// The volume's part refuses when the input's length is odd, so that the undo runs too.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "core/fs/SafeSave.h"
#include "fuzz/FuzzSupport.h"
#include "modules/balancer/BalancerJobRename.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "platform/base/TextCodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

namespace {

namespace fs = std::filesystem;

const std::string kFolder = "bal";

bool IsJobName(const std::string& name) {
  bool ok = false;
  const std::wstring wide = pm::Utf8ToWide(name, &ok);
  return ok && IsBalancerJobName(wide);
}

// The jobs' bytes: every file's content under the folder but the backups, which a rename
// may replace (a backup under the new name belongs to no job), counted by content.
std::map<std::string, int> JobBytes(const fuzz::TreeSnapshot& tree) {
  std::map<std::string, int> bytes;
  for (const auto& [path, what] : tree) {
    if (fuzz::TopOf(path) != kFolder || !what.starts_with("f:") || path.ends_with(".backup")) continue;
    ++bytes[what];
  }
  return bytes;
}

int JobCount(const fuzz::TreeSnapshot& tree) {
  int count = 0;
  for (const auto& entry : tree) {
    const std::string& path = entry.first;
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos || fuzz::TopOf(path) != kFolder) continue;
    const std::string name = path.substr(slash + 1);
    if (name.find('/') == std::string::npos && IsJobName(name)) ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find(fuzz::kFileSeparator);
  const std::string_view journal = input.substr(0, cut);
  const std::string_view tree =
      cut == std::string_view::npos ? std::string_view() : input.substr(cut + fuzz::kFileSeparator.size());
  static const fuzz::OutsideTree outside;
  const fs::path root = fuzz::WriteScratchTree("journal", tree);
  // The page's folder is a folder: a tree that puts a file or a link there says nothing of the journal.
  std::error_code error;
  fs::create_directories(root / kFolder, error);
  if (!fuzz::IsPlainFolder(root / kFolder)) return 0;
  const fs::path journalPath = root / (kFolder + ".rename");
  if (!fs::exists(fs::symlink_status(journalPath))) fuzz::WriteScratchFile(L"journal/bal.rename", journal);

  const fuzz::TreeSnapshot before = fuzz::SnapshotTree(root);
  const std::wstring folder = pm::Utf8ToWide((root / kFolder).string(), nullptr);
  const JobVolumeRename volume = [size](const std::wstring&, const std::wstring&) { return size % 2 == 0; };
  FinishBalancerJobRename(folder, volume);
  const fuzz::TreeSnapshot after = fuzz::SnapshotTree(root);

  const std::map<std::string, int> kept = JobBytes(after);
  for (const auto& [bytes, count] : JobBytes(before)) {
    const auto found = kept.find(bytes);
    if (found == kept.end() || found->second < count) std::abort();
  }
  if (JobCount(after) != JobCount(before)) std::abort();
  if (!outside.Unchanged()) std::abort();
  // A journal left behind is one that cannot be read or whose undo failed: a second finish
  // may try it again, but one that is gone leaves nothing to do.
  if (!fs::exists(fs::symlink_status(journalPath))) {
    FinishBalancerJobRename(folder, volume);
    if (fuzz::SnapshotTree(root) != after) std::abort();
  }
  return 0;
}
