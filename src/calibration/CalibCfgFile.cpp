/*
 * Converts the calibration configuration and the port to and from text in four sections. Reading
 * gathers the lines through the safe loader, splits them by section and hands each section found
 * to its KpConfig reader; writing builds the same sections with the matching writers.
 */
#include "calibration/CalibCfgFile.h"

#include "core/fs/SafeSave.h"
#include "core/io/TextFile.h"

namespace {

// The pointer leads into the map and is valid only as long as the map; null means that the section
// is absent.
const TextList* Section(const SectionMap& sections, const wchar_t* name) {
  const auto it = sections.find(CString(name));
  return it == sections.end() ? nullptr : &it->second;
}

}  // namespace

bool ReadCalibCfg(const std::wstring& path, KpConfig& config, KpPort& port) {
  TextList lines;
  // A file the save wrote always has lines: an empty one was damaged, and its backup is tried.
  const SafeLoadResult loaded = SafeLoadFile(path, [&](const std::wstring& name) {
    // The loader can call this again for the backup, so nothing of a failed attempt may remain.
    lines.clear();
    return ReadTextFileLines(name.c_str(), lines) && !lines.empty();
  });
  if (!SafeLoadSucceeded(loaded)) return false;
  const SectionMap sections = ParseSectionedLines(lines);
  const CString none;
  if (const TextList* s = Section(sections, L"[connection]")) {
    KpConfig::ReadPort(ParseKpConfigText(*s), none, port);
  }
  if (const TextList* s = Section(sections, L"[device]")) {
    KpConfig::ReadDevice(ParseKpConfigText(*s), none, config.device);
  }
  if (const TextList* s = Section(sections, L"[output]")) {
    KpConfig::ReadMeas(ParseKpConfigText(*s), none, config.meas);
  }
  // The section names do not follow the members: "[output]" holds config.meas and "[kt9]" holds
  // config.output. WriteCalibCfg uses the same pairing, and both must change together.
  if (const TextList* s = Section(sections, L"[kt9]")) {
    KpConfig::ReadOutput(ParseKpConfigText(*s), none, config.output);
  }
  return true;
}

bool WriteCalibCfg(const std::wstring& path, const KpConfig& config, const KpPort& port) {
  const CString none;
  TextList lines;
  lines.emplace_back(L"[connection]");
  KpConfig::WritePort(lines, none, L"=", port);
  lines.emplace_back(L"[device]");
  KpConfig::WriteDevice(lines, none, L"=", config.device);
  lines.emplace_back(L"[output]");
  KpConfig::WriteMeas(lines, none, L"=", config.meas);
  lines.emplace_back(L"[kt9]");
  KpConfig::WriteOutput(lines, none, L"=", config.output);
  return WriteTextFileUtf8(path.c_str(), lines);
}
