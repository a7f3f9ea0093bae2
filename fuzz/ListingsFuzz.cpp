// A folder of entries with names of any bytes (a tree input, see FuzzSupport.h), listed
// as the record list, the project lists and the repair listing list it. A listing acts
// only on what the program made and marked, or on files (and empty folders) under the
// names the file layer keeps for itself (".tmp", ".err"): every other entry of the folder
// is the user's and stays as it was, and nothing outside the folder changes, links there included.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/fs/FileOps.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/TextCodec.h"
#include "records/RecConverter.h"

namespace {

namespace fs = std::filesystem;
using fuzz::IsPlainFile;
using fuzz::IsPlainFolder;
using fuzz::TopOf;

bool EndsWith(const std::string& name, const std::string& ending) {
  return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// The names of the folder's own entries that the listings may act on: files under the
// file layer's own names, empty folders under them, marked folders, marked set-aside
// copies and their markers, and a file that a file under its name + ".err" is put back
// over. A folder of the user's that merely ends in ".tmp" or ".err" is not among them.
bool MayBeActedOn(const fs::path& folder, const std::string& name) {
  const fs::path path = folder / name;
  if (EndsWith(name, ".tmp") || EndsWith(name, ".err")) {
    if (!IsPlainFolder(path)) return true;
    std::error_code ignored;
    if (fs::is_empty(path, ignored)) return true;
  }
  if (IsPlainFile(folder / (name + ".err"))) return true;
  if (EndsWith(name, pm::WideToUtf8(kSetAsideMarkSuffix)) && IsPlainFile(path)) return true;
  if (IsPlainFolder(path)) {
    return IsPlainFile(path / pm::WideToUtf8(kErrorMarkerName)) ||
           IsPlainFile(path / pm::WideToUtf8(kSetAsideMarkerName));
  }
  const bool setAsideName = EndsWith(name, ".bck") || EndsWith(name, ".old");
  return setAsideName && IsPlainFile(path) && IsPlainFile(folder / (name + pm::WideToUtf8(kSetAsideMarkSuffix)));
}


fuzz::TreeSnapshot UsersEntries(const fs::path& folder) {
  fuzz::TreeSnapshot users;
  for (const auto& [path, what] : fuzz::SnapshotTree(folder))
    if (!MayBeActedOn(folder, TopOf(path))) users[path] = what;
  return users;
}

// Each of the user's entries stands as it was, with nothing added in it.
void ExpectUnchanged(const fuzz::TreeSnapshot& users, const fs::path& folder) {
  fuzz::TreeSnapshot after = fuzz::SnapshotTree(folder);
  std::erase_if(after, [&](const auto& entry) { return !users.contains(TopOf(entry.first)); });
  if (after != users) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::OutsideTree outside;
  const fs::path folder = fuzz::WriteScratchTree("top", fuzz::AsText(data, size));
  const fuzz::TreeSnapshot users = UsersEntries(folder);
  const std::wstring path = pm::Utf8ToWide(folder.string());

  std::vector<WIN32_FIND_DATAW> listing;
  if (RecConverter::ListRepaired(listing, path) != m7100::NoError) std::abort();
  ExpectUnchanged(users, folder);
  listing.clear();
  if (ListFolderDropBroken(listing, path, L"", L"*") != m7100::NoError) std::abort();
  ExpectUnchanged(users, folder);
  listing.clear();
  if (ListFolderRepair(listing, path, L"*") != m7100::NoError) std::abort();
  ExpectUnchanged(users, folder);
  RecoverFolderCopiesIn(path);
  ExpectUnchanged(users, folder);
  if (!outside.Unchanged()) std::abort();
  return 0;
}
