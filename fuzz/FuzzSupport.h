#pragma once
// What the fuzz targets and their seed generator share: quiet logs, a scratch folder of
// the process for readers that take a path, and the measurement item a data file
// belongs to, picked by the leading bytes of an input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "files/ProjectItem.h"

namespace fuzz {

// The platform's log lines go nowhere (call once, from LLVMFuzzerInitialize).
void Quiet();

// A folder of this process under /dev/shm (or the temporary folder), removed at exit.
const std::wstring& ScratchFolder();
// Writes the bytes to ScratchFolder()/name, replacing the file; its path.
std::wstring WriteScratchFile(const std::wstring& name, std::string_view bytes);
std::string ReadWholeFile(const std::wstring& path);

// Inputs that stand for a folder of files: the files' bytes one after the other, parted
// by this line (which the mutations can add, drop or move like any other bytes).
inline constexpr std::string_view kFileSeparator = "\n==> next file <==\n";
// Makes ScratchFolder()/top anew (whatever was under it removed) and in it the folder
// "top/rest..." of the path; writes the parts of the input into the files of the names in
// order (a name may hold a sub-folder). A name without a part has no file. The folder's path.
std::wstring WriteScratchFolder(const std::wstring& folder, std::string_view input,
                                const std::vector<std::wstring>& names);
// The input of a folder: the files' bytes parted by the separator.
std::string JoinFiles(const std::vector<std::string>& files);
// The files of the folder inputs, in the order of their parts: a route project; a
// recording; an old route project with the data files of items 1 to 8.
std::vector<std::wstring> RouteFolderFiles();
std::vector<std::wstring> RecordingFiles();
std::vector<std::wstring> OldRouteFiles();

// Inputs that stand for a tree of entries whose names may hold any bytes but "/" and NUL:
// one entry a line, "<kind><path>\t<content>", the path's parts parted by "/" ("", "."
// and ".." parts left out, a part cut at 200 bytes), kind 'd' a folder, 'l' a symbolic
// link to ScratchFolder()/<content> (which no walk of the tree may follow), anything else
// a file holding the content. An entry that cannot be made is left out. Makes
// ScratchFolder()/top anew and gives its path.
std::filesystem::path WriteScratchTree(const std::string& top, std::string_view input);
// The input of a tree: (kind and path, content) entries.
std::string JoinTree(const std::vector<std::pair<std::string, std::string>>& entries);
// Every entry under the root, by its path's bytes relative to the root: "d" a folder,
// "l:<target>" a link (not followed), "f:<content>" a file, "o" anything else.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot SnapshotTree(const std::filesystem::path& root);
// What the tree targets' links may lead to, beside the trees: ScratchFolder()/outside made
// anew ("keep", and a folder holding both markers of the program), which no step may change.
class OutsideTree {
 public:
  OutsideTree();
  bool Unchanged() const;

 private:
  std::filesystem::path path_;
  TreeSnapshot before_;
};
// lstat: a plain file, a plain folder (never through a link).
bool IsPlainFile(const std::filesystem::path& path);
bool IsPlainFolder(const std::filesystem::path& path);
// The first part of a relative path of a snapshot.
std::string TopOf(const std::string& path);
// Whether the name can reach its entry through the program's paths: UTF-8, no "\", no
// character below 32 and none of <>"|*?.
bool IsReachableName(std::string_view name);

// The item id the data-file targets use ("Data_00007.bin").
inline constexpr std::uint32_t kItemId = 7;
// Bytes at the front of a data-file input that choose the item: measurement type, inner
// type (for the density and minimum/maximum wrappers) and options (bit 0: the FRF
// estimator that makes a PAS buffer; bits 1..3: a small value count).
inline constexpr std::size_t kItemSelectorBytes = 3;
// The measurement item of the selector; false when the type is refused.
bool MakeMeasurementItem(const std::uint8_t* selector, ProjectItem& item);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
