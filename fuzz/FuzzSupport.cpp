/*
 * Turns fuzz input bytes into real files, folders and trees under one folder of the process, and
 * reads trees back as maps that can be compared. Paths start at ScratchFolder(), made at first use
 * and kept until exit, so the writers replace what an earlier input left under the same name.
 * WriteScratchFolder splits what JoinFiles joins; WriteScratchTree splits what JoinTree joins and
 * hands it line by line to MakeEntry. OutsideTree holds an early snapshot and compares it with a
 * later one.
 */
#include "fuzz/FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/PlatformLogSink.h"
#include "projects/ProjectRecorder.h"
#include "platform/base/TextCodec.h"

namespace fuzz {
namespace {

std::filesystem::path MakeScratch() {
  const std::filesystem::path base =
      std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  // The process id keeps fuzz processes running side by side out of each other's files.
  std::filesystem::path folder = base / ("pm-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The exit handler can capture nothing, so it needs a static path. This one is built before the
  // handler is registered and is therefore destroyed only after the handler has run.
  static const std::filesystem::path removeAtExit = folder;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(removeAtExit, ignored);
  });
  return folder;
}

}  // namespace

void Quiet() {
  pm::PlatformLogSink::Set([](const std::wstring&) {});
}

const std::wstring& ScratchFolder() {
  static const std::wstring folder = MakeScratch().wstring();
  return folder;
}

std::wstring WriteScratchFile(const std::wstring& name, std::string_view bytes) {
  const std::wstring path = ScratchFolder() + L"/" + name;
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadWholeFile(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::wstring WriteScratchFolder(const std::wstring& folder, std::string_view input,
                                const std::vector<std::wstring>& names) {
  const std::filesystem::path relative(folder);
  // Only the first part is cleared: for "a/b/c" all of "a" goes. The folder name must not be
  // empty, since its first part is read unchecked.
  const std::filesystem::path top = std::filesystem::path(ScratchFolder()) / *relative.begin();
  std::error_code ignored;
  std::filesystem::remove_all(top, ignored);
  const std::filesystem::path path = std::filesystem::path(ScratchFolder()) / relative;
  std::filesystem::create_directories(path, ignored);
  for (const std::wstring& name : names) {
    // A null view means the parts have run out, while an empty part still makes an empty file.
    // With three names and the input "A" plus one separator, the first file holds "A", the second
    // is empty and the third is not made.
    if (input.data() == nullptr) break;
    const std::size_t end = input.find(kFileSeparator);
    const std::filesystem::path file = path / name;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::string_view part = input.substr(0, end);
    out.write(part.data(), static_cast<std::streamsize>(part.size()));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + kFileSeparator.size());
  }
  return path.wstring();
}

// A file that itself holds the separator comes back as two parts.
std::string JoinFiles(const std::vector<std::string>& files) {
  std::string joined;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) joined += kFileSeparator;
    joined += files[i];
  }
  return joined;
}

std::vector<std::wstring> RouteFolderFiles() { return {L"script", L"info", L"scriptex", L"references"}; }

std::vector<std::wstring> RecordingFiles() {
  return {kRecorderHeaderFileName, kRecorderDataFileName, kRecorderPreviewFileName,
          kRecorderTailFileName};
}

std::vector<std::wstring> OldRouteFiles() {
  std::vector<std::wstring> names = {L"script"};
  // The fixed zeros give five digits only for ids of one digit, as in "Data_00001.bin".
  for (int id = 1; id <= 8; ++id) names.push_back(L"data/Data_0000" + std::to_wstring(id) + L".bin");
  return names;
}

namespace {

// Gives a relative path without upward steps: "/../a//./b" becomes "a/b". With no leading slash
// left, joining it to a folder cannot replace that folder.
std::filesystem::path CleanPath(std::string_view path) {
  std::filesystem::path clean;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    std::string part(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Cut before the test below, so that ".." followed by a NUL is seen as ".." and dropped.
    part = part.substr(0, part.find('\0')).substr(0, 200);
    if (!part.empty() && part != "." && part != "..") clean /= part;
  }
  return clean;
}

void MakeEntry(const std::filesystem::path& top, std::string_view line) {
  if (line.empty()) return;
  const char kind = line[0];
  const std::size_t tab = line.find('\t');
  // The count leaves out the kind: in "fkeep\tkept" the tab is at 5, so 4 characters give "keep".
  // Without a tab the rest of the line is the path and the content is empty.
  const std::filesystem::path relative = CleanPath(line.substr(1, tab == std::string_view::npos ? tab : tab - 1));
  if (relative.empty()) return;
  const std::string_view content = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
  const std::filesystem::path path = top / relative;
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  if (kind == 'd') {
    std::filesystem::create_directories(path, ignored);
  } else if (kind == 'l') {
    std::filesystem::create_symlink(std::filesystem::path(ScratchFolder()) / CleanPath(content), path, ignored);
  } else if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
}

}  // namespace

std::filesystem::path WriteScratchTree(const std::string& top, std::string_view input) {
  const std::filesystem::path root = std::filesystem::path(ScratchFolder()) / top;
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  std::filesystem::create_directories(root, ignored);
  // At most 64 lines are used, empty ones counted, which bounds the work of one input.
  for (int entries = 0; !input.empty() && entries < 64; ++entries) {
    const std::size_t end = input.find('\n');
    MakeEntry(root, input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  return root;
}

// Content must hold no newline, or its rest is read as another entry.
std::string JoinTree(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string joined;
  for (const auto& [path, content] : entries) joined += path + "\t" + content + "\n";
  return joined;
}

// Links to folders are not entered. A root that cannot be opened gives an empty map, and a failed
// step ends the walk with the entries found so far.
TreeSnapshot SnapshotTree(const std::filesystem::path& root) {
  TreeSnapshot tree;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = it->path().lexically_relative(root).string();
    const std::filesystem::file_status status = it->symlink_status(error);
    if (std::filesystem::is_symlink(status)) {
      tree[relative] = "l:" + std::filesystem::read_symlink(it->path(), error).string();
    } else if (std::filesystem::is_directory(status)) {
      tree[relative] = "d";
    } else if (std::filesystem::is_regular_file(status)) {
      std::ifstream in(it->path(), std::ios::binary);
      // The prefix keeps a file holding "d" apart from a folder.
      tree[relative] = "f:" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      tree[relative] = "o";
    }
  }
  return tree;
}

// The tree must exist before it is recorded, which the order of the members in the class ensures.
// The first "f" of each line is the kind, so "ffolder/error.kt9" is an empty file in "folder".
OutsideTree::OutsideTree()
    : path_(WriteScratchTree("outside", "fkeep\tkept\nffolder/error.kt9\t\nffolder/setaside.kt9\t\n")),
      before_(SnapshotTree(path_)) {}

bool OutsideTree::Unchanged() const { return SnapshotTree(path_) == before_; }

bool IsPlainFile(const std::filesystem::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsPlainFolder(const std::filesystem::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string TopOf(const std::string& path) { return path.substr(0, path.find('/')); }

bool IsReachableName(std::string_view name) {
  // Bytes that are not valid UTF-8 do not survive the way to wide text and back.
  if (pm::WideToUtf8(pm::Utf8ToWide(std::string(name))) != name) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Without the cast, bytes from 128 up would be negative where char is signed and would count
    // as control characters.
    return static_cast<unsigned char>(c) < 32 || std::string_view("\\<>\"|*?").find(c) != std::string_view::npos;
  });
}

// Reads three selector bytes unchecked, so the caller tests the size first. The item is reset even
// when the type is then refused.
bool MakeMeasurementItem(const std::uint8_t* selector, ProjectItem& item) {
  item = ProjectItem();
  item.MakeMeasurement();
  item.id = kItemId;
  MeasDef& def = item.node.measurement.definition;
  const MeasType type = selector[0] % 47;
  const MeasType inner = selector[1] % 47;
  if (!def.SetType(type)) return false;
  if ((type == kMeasDensity || type == kMeasMinMax) && !def.SetType(inner, {}, false)) return false;
  if (selector[2] & 1) def.settings.frf.estimator = 3;
  // Gives 1 to 8, never zero: a selector byte of 11 sets bit 0 and holds 5 in the next three bits,
  // so the count is 6.
  const std::int32_t small = 1 + ((selector[2] >> 1) & 7);
  def.SetSampleCount(&small);
  const std::int32_t lines = 100;
  def.SetLines(&lines);
  return true;
}

}  // namespace fuzz
