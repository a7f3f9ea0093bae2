#pragma once
// Points MainLog at a file of a temporary folder for the lifetime of a test and reads its
// lines back without their time stamps.

#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/log/Logger.h"

namespace pm::test {

class MainLogCapture {
 public:
  MainLogCapture() { MainLog.Open(CString(dir_.WFile(L"main.log")), 100000, 2); }
  ~MainLogCapture() { MainLog.Open(CString(), 1, 1); }
  MainLogCapture(const MainLogCapture&) = delete;
  MainLogCapture& operator=(const MainLogCapture&) = delete;

  std::vector<std::string> Lines() const {
    const std::string text = ReadFileBytes(dir_.File("main_(1).log"));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = text.substr(start, end - start);
      const std::size_t stamp = line.find(';');
      lines.push_back(stamp == std::string::npos ? line : line.substr(stamp + 1));
    }
    return lines;
  }

 private:
  TempDir dir_;
};

}  // namespace pm::test
