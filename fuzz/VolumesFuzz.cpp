// The volume listings: a mount table (as /proc/self/mountinfo writes it) and the label
// links of udev (one "name target" a line, made as links in a folder), parted by the file
// separator. Every root the list gives must be found again by the label lookup, whatever
// bytes its mount point holds: a data volume listed but never found is never used.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/base/TextCodec.h"
#include "platform/base/Volumes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

namespace {

// The links of the second part, each line "name target" (the name has no "/").
void MakeLabelLinks(const std::filesystem::path& folder, const std::string& lines) {
  std::filesystem::create_directories(folder);
  std::istringstream in(lines);
  std::string line;
  for (int made = 0; std::getline(in, line) && made < 16; ++made) {
    const std::size_t blank = line.find(' ');
    if (blank == 0 || blank == std::string::npos) continue;
    const std::string name = line.substr(0, blank);
    if (name.find('/') != std::string::npos || name == "." || name == "..") continue;
    [[maybe_unused]] const int ignored = ::symlink(line.substr(blank + 1).c_str(), (folder / name).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring folder = fuzz::WriteScratchFolder(L"volumes", fuzz::AsText(data, size), {L"mountinfo", L"labels"});
  const std::filesystem::path top(pm::WideToUtf8(folder));
  const std::string labels = std::filesystem::exists(top / "labels") ? fuzz::ReadWholeFile(folder + L"/labels") : "";
  MakeLabelLinks(top / "by-label", labels);
  pm::VolumeTablesScope scope(pm::VolumeTables{(top / "mountinfo").string(), (top / "by-label").string()});
  for (const std::wstring& root : pm::ListVolumeRoots()) {
    wchar_t label[MAX_PATH + 1];
    wchar_t type[MAX_PATH + 1];
    if (!GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, type, MAX_PATH + 1) &&
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
      std::abort();
    pm::FindMountState(pm::WideToUtf8(root));
  }
  return 0;
}
