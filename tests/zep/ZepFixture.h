#pragma once
// Small ZEP projects for the tests: a project folder of a chosen measurement type and
// records filled from a few numbers.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/TempDir.h"
#include "core/fs/Paths.h"
#include "platform/base/TextCodec.h"
#include "zep/Project.h"
#include "zep/Record.h"

namespace zeptest {

// Every file under the folder by its path relative to it, with its bytes.
inline std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string relative = std::filesystem::relative(entry.path(), folder).string();
    files[relative] = entry.is_regular_file() ? pm::test::ReadFileBytes(entry.path().string()) : "<dir>";
  }
  return files;
}

// A definition of the type with frequency-response lines of 0.5 Hz (200 Hz, 400 lines).
inline MeasurementSetup SetupOfType(const zep::Project& project, MeasType type) {
  MeasurementSetup setup = project.GetMeasItem().node.measurement;
  EXPECT_TRUE(setup.definition.SetType(type));
  if (type == kMeasFrf) {
    const float high = 200.0f;
    const std::int32_t lines = 400;
    setup.definition.SetHighFrequency(&high);
    setup.definition.SetLines(&lines);
    *setup.definition.GetFrfEstimatorPtr() = 1;  // H1
  }
  return setup;
}

// A project of the type created in folder.
inline void MakeProject(zep::Project& project, const std::wstring& folder, MeasType type) {
  project.Create(folder);
  project.SetMeasurementSetup(SetupOfType(project, type));
}

// The header a measurement of the project's item leaves.
inline void FillHeader(zep::IRecord& record, std::uint32_t averages) {
  MeasHeader& header = record.GetHeader();
  header.itemId = zep::kMeasItemId;
  header.valueCount = record.GetArrayLength();
  header.averages = averages;
  header.status = 0;
  header.speed = 24.5;
}

inline std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return v;
}

inline double DoubleAt(const std::string& bytes, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

}  // namespace zeptest
