#pragma once
// Small analyser projects in a temporary folder: a one-point project ("Point": the root
// is a measuring place with three measurements) and a structured one ("Plant": root,
// machine "Pump 1", points "P01" and "P02"), written by the project layer itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "files/ItemNames.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectAnalyser.h"

namespace pm::test {

inline ProjectItem Item(std::uint32_t id, std::uint32_t parentId, std::uint32_t nodeType, const char* name) {
  ProjectItem item;
  if (nodeType == kNodeMeasPlace) item.MakeMeasPlace();
  if (nodeType == kNodeMeasurement) item.MakeMeasurement();
  item.node.nodeType = nodeType;
  item.id = id;
  item.parentId = parentId;
  item.SetName(name, 0);
  return item;
}

inline ProjectItem Measurement(std::uint32_t id, std::uint32_t parentId, const char* name, MeasType type,
                               std::uint8_t chosen = 1) {
  ProjectItem item = Item(id, parentId, kNodeMeasurement, name);
  EXPECT_TRUE(item.node.measurement.definition.SetType(type));
  item.node.measurement.valid = chosen;
  return item;
}

// A DC value of channel 0 over the given averages.
inline ProjectItem DcMeasurement(std::uint32_t id, const char* name, std::uint32_t averages) {
  ProjectItem item = Measurement(id, 1, name, kMeasDc);
  const std::uint8_t channel = 0;
  EXPECT_TRUE(item.node.measurement.definition.SetChannel(&channel));
  EXPECT_TRUE(item.node.measurement.definition.SetAverageCount(&averages));
  return item;
}

// A 2-200 Hz spectrum of the channel with the given lines and averages.
inline ProjectItem SpectrumMeasurement(std::uint32_t id, const char* name, std::uint8_t channel, std::int32_t lines,
                                       std::uint32_t averages) {
  ProjectItem item = Measurement(id, 1, name, kMeasSpectrum);
  MeasDef& def = item.node.measurement.definition;
  const float low = 2.0f;
  const float high = 200.0f;
  EXPECT_TRUE(def.SetChannel(&channel));
  EXPECT_TRUE(def.SetLowFrequency(&low));
  EXPECT_TRUE(def.SetHighFrequency(&high));
  EXPECT_TRUE(def.SetLines(&lines));
  EXPECT_TRUE(def.SetAverageCount(&averages));
  return item;
}

// The root place 1 with RMS 2, spectrum 3 and DC 4.
inline std::vector<ProjectItem> PointTree() {
  return {Item(1, 0, kNodeMeasPlace, "Point"), Measurement(2, 1, "Rms", kMeasStat),
          Measurement(3, 1, "Spec", kMeasSpectrum), Measurement(4, 1, "Dc", kMeasDc)};
}

// Root 1 > machine 2 "Pump 1" > points 3 "P01" (measurements 4, 5) and 6 "P02" (7).
inline std::vector<ProjectItem> PlantTree() {
  return {Item(1, 0, kNodeRoot, "Top"),          Item(2, 1, kNodeMachine, "Pump 1"),
          Item(3, 2, kNodeMeasPlace, "P01"),     Measurement(4, 3, "Meas01", kMeasStat),
          Measurement(5, 3, "Meas02", kMeasStat), Item(6, 2, kNodeMeasPlace, "P02"),
          Measurement(7, 6, "Rms", kMeasStat)};
}

// The buffer holds an unsaved record of that time, as after a measurement.
inline void GiveValues(m7100::DataBuffer& buffer, const FILETIME& time) {
  buffer.MarkNewData();
  buffer.MarkUnsaved();
  buffer.GetLiveHeader().time = time;
  buffer.GetLiveHeader().itemId = buffer.GetItem().id;
}

inline FILETIME Time(std::uint32_t low) { return FILETIME{low, 0x01D00000u}; }

class AnalyserFolder : public ::testing::Test {
 protected:
  std::wstring Folder() const { return temp.wpath(); }
  std::wstring ProjectPath(const std::wstring& name) const { return temp.wpath() + L"/" + name; }
  std::string File(const std::string& relative) const { return temp.File(relative); }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(File(relative)); }

  void SaveTree(const std::wstring& name, const std::vector<ProjectItem>& items) {
    SaveTreeIn(Folder(), name, items);
  }
  void SaveTreeIn(const std::wstring& folder, const std::wstring& name, const std::vector<ProjectItem>& items) {
    std::filesystem::create_directories(folder + L"/" + name);
    m7100::ProjectAnalyser project;
    project.InitEmpty();
    for (const ProjectItem& item : items) project.AppendItem(item);
    ASSERT_EQ(project.SaveAs(folder, name), m7100::NoError);
  }

  // The record times in the data file of the item in the folder of a project.
  std::vector<FILETIME> RecordTimes(const std::wstring& project, const ProjectItem& item) {
    std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    std::vector<FILETIME> times;
    if (!buffer) return times;
    buffer->OpenFile(ProjectPath(project) + L"/data", std::wstring());
    for (const auto& entry : buffer->GetIndex().Entries()) times.push_back(entry.header.time);
    return times;
  }

  TempDir temp;
};

}  // namespace pm::test
