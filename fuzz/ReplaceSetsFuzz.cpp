// A project folder (a tree input, see FuzzSupport.h) with the set "speed" of files saved
// together, as a copy from anywhere may leave it: the set, an undecided "speed.tmp" or a
// "speed.err" holding names of any bytes, a file under the set's name, links. Finishing
// it, as every open of a recording, route or ZEP project does first, always lets the
// project open: it gives 0 (but where a file of the set meets a folder of its name), and
// again 0 without a change; a decided set's files are in place; what no name reaches is
// kept somewhere in the project; the project's other entries, and what is outside it,
// stay as they were.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/fs/FileOps.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/TextCodec.h"

namespace {

namespace fs = std::filesystem;
using fuzz::IsPlainFile;
using fuzz::IsPlainFolder;
using fuzz::TopOf;

const std::string kSet = "speed";

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// What the set "speed" is before the finish: a link, or holding one (left as it is), a
// decided set that the finish moves (a folder of its own, unmarked), or neither.
struct SetState {
  bool linked = false;
  bool decided = false;
  std::map<std::string, std::string> files;  // a decided set's files that take their place
};

SetState StateOf(const fs::path& project, const fuzz::TreeSnapshot& before) {
  SetState set;
  const fs::path staged = project / kSet;
  set.linked = fs::is_symlink(fs::symlink_status(staged));
  for (const auto& [path, what] : before) {
    const bool inSet = TopOf(path) == kSet && path != kSet && path.find('/', kSet.size() + 1) == std::string::npos;
    set.linked = set.linked || (inSet && what.starts_with("l:"));
  }
  set.decided = !set.linked && IsPlainFolder(staged) && !IsPlainFile(staged / pm::WideToUtf8(kErrorMarkerName));
  if (!set.decided) return set;
  for (const auto& [path, what] : before) {
    if (TopOf(path) != kSet || path == kSet || path.find('/', kSet.size() + 1) != std::string::npos) continue;
    if (what.starts_with("f:") && fuzz::IsReachableName(NameOf(path)) && !IsPlainFolder(project / NameOf(path)))
      set.files[NameOf(path)] = what;
  }
  return set;
}

bool IsSetName(const std::string& top) { return top == kSet || top == kSet + ".tmp" || top == kSet + ".err"; }

// "name=content" of the files of the tree under the top-level entries that `which` takes
// (all files, or only those that no name reaches).
template <class Which>
std::multiset<std::string> FilesOf(const fuzz::TreeSnapshot& tree, Which which, bool unreachableOnly) {
  std::multiset<std::string> files;
  for (const auto& [path, what] : tree) {
    if (!what.starts_with("f:") || !which(TopOf(path))) continue;
    if (!unreachableOnly || !fuzz::IsReachableName(NameOf(path))) files.insert(NameOf(path) + "=" + what);
  }
  return files;
}

bool Includes(const std::multiset<std::string>& all, const std::multiset<std::string>& part) {
  return std::includes(all.begin(), all.end(), part.begin(), part.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::OutsideTree outside;
  const fs::path project = fuzz::WriteScratchTree("proj", fuzz::AsText(data, size));
  const fuzz::TreeSnapshot before = fuzz::SnapshotTree(project);
  const SetState set = StateOf(project, before);
  const std::wstring path = pm::Utf8ToWide(project.string());

  if (FinishFilesTogether(path, pm::Utf8ToWide(kSet)) != m7100::NoError) std::abort();
  const fuzz::TreeSnapshot after = fuzz::SnapshotTree(project);
  if (FinishFilesTogether(path, pm::Utf8ToWide(kSet)) != m7100::NoError) std::abort();
  if (fuzz::SnapshotTree(project) != after || !outside.Unchanged()) std::abort();

  // The project's other entries stand as they were.
  for (const auto& [entry, what] : before) {
    const std::string top = TopOf(entry);
    if (IsSetName(top) || set.files.contains(top)) continue;
    const auto found = after.find(entry);
    if (found == after.end() || found->second != what) std::abort();
  }
  // Nothing of a decided set is lost, nor what no name reaches in any of the set's folders.
  std::multiset<std::string> kept =
      FilesOf(before, [](const std::string& top) { return top == kSet; }, !set.decided);
  kept.merge(FilesOf(before, [](const std::string& top) { return top != kSet && IsSetName(top); }, true));
  if (!Includes(FilesOf(after, [](const std::string&) { return true; }, false), kept)) std::abort();
  // A decided set's files are in place; nothing is left under the set's names but links.
  for (const auto& [name, what] : set.files) {
    const auto found = after.find(name);
    if (found == after.end() || found->second != what) std::abort();
  }
  for (const std::string top : {kSet, kSet + ".tmp", kSet + ".err"}) {
    const auto found = after.find(top);
    if (found != after.end() && !found->second.starts_with("l:") && !(top == kSet && set.linked)) std::abort();
  }
  return 0;
}
