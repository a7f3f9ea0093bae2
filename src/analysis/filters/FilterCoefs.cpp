#include "analysis/filters/FilterCoefs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "core/fs/AppPaths.h"
#include "platform/base/CrtFile.h"

namespace {

constexpr int kLineBuffer = 512;  // one read: at most 511 characters
constexpr int kSectionLines = 8;  // after the frequency line

struct Section {
  char lines[kSectionLines][kLineBuffer];
};

std::mutex& FolderLock() {
  static std::mutex lock;
  return lock;
}

std::wstring& Folder() {
  static std::wstring folder;
  return folder;
}

// The folder of the program's layout once it is set up; before that (tools, tests) the
// folder beside the executable, where the build puts it.
std::wstring ProgramCoefFolder() {
  if (!AppPaths::Get().CoefDir.empty()) return AppPaths::Get().CoefDir;
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return L"KT9coef";
  return (exe.parent_path() / "KT9coef").wstring();
}

bool IsSignificant(const char* line) {
  switch (line[0]) {
    case '\0':
    case '\n':
    case '\r':
    case ' ':
    case '\t':
    case '\v':
    case '\f':
      return false;
    default:
      return true;
  }
}

bool NextSignificantLine(FILE* file, char* line) {
  while (std::fgets(line, kLineBuffer, file))
    if (IsSignificant(line)) return true;
  return false;
}

bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }
bool InNumber(char c) { return StartsNumber(c) || c == '.'; }

// The first `count` numbers of the line; false when it holds fewer.
bool ParseNumbers(const char* line, double* values, int count) {
  int found = 0;
  const char* p = line;
  while (found < count && *p) {
    if (!StartsNumber(*p)) {
      ++p;
      continue;
    }
    const char* end = p;
    while (*end && InNumber(*end)) ++end;
    values[found++] = std::atof(std::string(p, end).c_str());
    p = end;
  }
  return found == count;
}

CoefReadResult ParseSection(const Section& section, float frequency, BiquadCoefs& out) {
  BiquadCoefs parsed;
  parsed.frequency = frequency;
  for (int s = 0; s < kBiquadSections; ++s)
    if (!ParseNumbers(section.lines[s], parsed.coefficients + 6 * s, 6)) return CoefReadResult::kFormat;
  parsed.inputGain = std::atof(section.lines[6]);
  parsed.outputGain = std::atof(section.lines[7]);
  out = parsed;
  return CoefReadResult::kOk;
}

}  // namespace

CoefReadResult ReadCoefSection(const std::wstring& path, float f, bool allowLast, BiquadCoefs& out) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(path.c_str(), L"rt"), &std::fclose);
  if (!file) return CoefReadResult::kCannotOpen;
  // The latest complete section passed over, and the one being read.
  auto held = std::make_unique<Section>();
  auto current = std::make_unique<Section>();
  bool haveHeld = false;
  float prev = 0.0f;
  char line[kLineBuffer];
  while (NextSignificantLine(file.get(), line)) {
    const float v = static_cast<float>(std::atof(line));
    bool takeThis = v == f;
    if (!takeThis && f >= prev && v >= f) {
      // f lies between the previous section and this one: the nearer, a tie to this (higher) one.
      if (prev != 0.0f && haveHeld && v - f > f - prev) return ParseSection(*held, prev, out);
      takeThis = true;
    }
    int read = 0;
    while (read < kSectionLines && NextSignificantLine(file.get(), current->lines[read])) ++read;
    if (read < kSectionLines) {
      if (takeThis) return CoefReadResult::kFormat;
      break;
    }
    if (takeThis) return ParseSection(*current, v, out);
    std::swap(held, current);
    haveHeld = true;
    prev = v;
  }
  if (!allowLast || !haveHeld) return CoefReadResult::kNoSection;
  return ParseSection(*held, prev, out);
}

void SetFilterCoefFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> guard(FolderLock());
  Folder() = folder;
}

std::wstring GetFilterCoefPath(const wchar_t* fileName) {
  std::lock_guard<std::mutex> guard(FolderLock());
  if (Folder().empty()) Folder() = ProgramCoefFolder();
  return Folder() + L"/" + fileName;
}
