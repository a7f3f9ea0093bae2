#pragma once
// Points MainLog at a file of a temporary folder for the lifetime of a test and reads its
// lines back without their time stamps.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/log/Logger.h"

namespace pm::test {

// The lines of a log file's text, each without its time stamp.
inline std::vector<std::string> UnstampedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = text.substr(start, end - start);
    const std::size_t stamp = line.find(';');
    lines.push_back(stamp == std::string::npos ? line : line.substr(stamp + 1));
  }
  return lines;
}

// The unstamped lines of the log files of a folder whose names begin with the prefix, the
// files in name order; none for a missing folder.
inline std::vector<std::string> LogFolderLines(const std::string& folder, const std::string& prefix = std::string()) {
  std::vector<std::string> lines;
  if (!std::filesystem::is_directory(folder)) return lines;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    for (std::string& line : UnstampedLines(ReadFileBytes(file.string()))) lines.push_back(std::move(line));
  }
  return lines;
}

class MainLogCapture {
 public:
  MainLogCapture() { MainLog.Open(CString(dir_.WFile(L"main.log")), 100000, 2); }
  ~MainLogCapture() { MainLog.Open(CString(), 1, 1); }
  MainLogCapture(const MainLogCapture&) = delete;
  MainLogCapture& operator=(const MainLogCapture&) = delete;

  std::vector<std::string> Lines() const { return UnstampedLines(ReadFileBytes(dir_.File("main_(1).log"))); }

 private:
  TempDir dir_;
};

}  // namespace pm::test
