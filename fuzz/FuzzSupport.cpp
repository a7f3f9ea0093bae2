#include "fuzz/FuzzSupport.h"

#include <unistd.h>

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
  std::filesystem::path folder = base / ("pm-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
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
  const std::filesystem::path top = std::filesystem::path(ScratchFolder()) / *relative.begin();
  std::error_code ignored;
  std::filesystem::remove_all(top, ignored);
  const std::filesystem::path path = std::filesystem::path(ScratchFolder()) / relative;
  std::filesystem::create_directories(path, ignored);
  for (const std::wstring& name : names) {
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
  for (int id = 1; id <= 8; ++id) names.push_back(L"data/Data_0000" + std::to_wstring(id) + L".bin");
  return names;
}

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
  const std::int32_t small = 1 + ((selector[2] >> 1) & 7);
  def.SetSampleCount(&small);
  const std::int32_t lines = 100;
  def.SetLines(&lines);
  return true;
}

}  // namespace fuzz
