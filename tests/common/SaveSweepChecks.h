#pragma once
// What the save sweeps check of a command the disc refused: the files it leaves, and whether
// its box tells the fault's own reason in words, not in the names of the code.

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/FileFaults.h"
#include "common/TempDir.h"
#include "core/fs/FileOps.h"
#include "core/log/Ret.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

namespace pm::test {

// The files under each path (or the path itself) with their bytes, folders as "<folder>".
inline std::map<std::string, std::string> FilesUnder(const std::vector<std::filesystem::path>& paths) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const fs::path& path : paths) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) files[path.string()] = ReadFileBytes(path.string());
    if (!fs::is_directory(path, ec)) continue;
    files[path.string()] = "<folder>";
    for (const auto& entry : fs::recursive_directory_iterator(path))
      files[entry.path().string()] = entry.is_directory() ? "<folder>" : ReadFileBytes(entry.path().string());
  }
  return files;
}

// The names of the code a box shows instead of words (a step such as "CopyDirContent"),
// paths left out.
inline std::string CodeNamesIn(const std::wstring& text) {
  static const std::regex codeName(R"((^|[\s(])([A-Z][a-z]+[A-Z]\w*)\b)");
  std::string plain;
  std::istringstream in(pm::WideToUtf8(text));
  for (std::string word; in >> word;)
    if (word.find('/') == std::string::npos) plain += word + " ";
  std::string found;
  for (std::sregex_iterator m(plain.begin(), plain.end(), codeName), end; m != end; ++m) found += (*m)[2].str() + " ";
  return found;
}

// Whether a box tells the fault's own text: the system's, or the program's own text for that
// code (a folder made where a file stands finds its name taken).
inline bool TellsTheFault(const std::wstring& box, FileFault fault) {
  for (const FileStep step : {FileStep::Write, FileStep::MakeFolder}) {
    const DWORD code = CodeOf(step, fault);
    if (box.find(pm::Win32ErrorMessage(code)) != std::wstring::npos) return true;
    ::SetLastError(code);
    const m7100::Ret ret = RetFromLastError(m7100::NoError);
    if (ret != m7100::NoError && box.find(GetRetText(ret).str()) != std::wstring::npos) return true;
  }
  return false;
}

inline constexpr FileFault kFileFaults[] = {FileFault::PermissionDenied, FileFault::NoSpace, FileFault::FileWhereFolder};

}  // namespace pm::test
