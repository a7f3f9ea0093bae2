#pragma once
// Small routes for the project tests: items made by node type, a four-level tree, and
// a project folder in a temporary folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/io/StreamMem.h"
#include "files/ItemNames.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectAnalyser.h"

namespace pm::test {

inline ProjectItem MakeItem(std::uint32_t id, std::uint32_t parentId, std::uint32_t nodeType, const char* name) {
  ProjectItem item;
  if (nodeType == kNodeMeasPlace) item.MakeMeasPlace();
  if (nodeType == kNodeMeasurement) item.MakeMeasurement();
  item.node.nodeType = nodeType;
  item.id = id;
  item.parentId = parentId;
  item.SetName(name, 0);
  return item;
}

inline ProjectItem MakeMeasured(std::uint32_t id, std::uint32_t parentId, const char* name, std::uint8_t state) {
  ProjectItem item = MakeItem(id, parentId, kNodeMeasurement, name);
  item.node.measurement.stateFlags = state;
  return item;
}

// Root 1 > machine 2 > place 3 > measurements 4, 5; machine 6 > place 7 > measurement 8.
inline std::vector<ProjectItem> FourLevelTree() {
  return {MakeItem(1, 1, kNodeRoot, "Plant"),        MakeItem(2, 1, kNodeMachine, "Pump"),
          MakeItem(3, 2, kNodeMeasPlace, "Bearing"), MakeMeasured(4, 3, "Velocity", 1),
          MakeMeasured(5, 3, "Envelope", 0),         MakeItem(6, 1, kNodeMachine, "Fan"),
          MakeItem(7, 6, kNodeMeasPlace, "Motor"),   MakeMeasured(8, 7, "Spectrum", 3)};
}

// The bytes of the item's chunk as a save writes them.
inline std::string ItemBytes(ProjectItem item) {
  std::string bytes(item.NodeDataSize(), '\0');
  m7100::StreamMem stream;
  stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  EXPECT_TRUE(item.Write(stream));
  EXPECT_EQ(stream.Tell(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

inline std::vector<std::uint32_t> IdsOf(const m7100::ProjectAnalyser& project) {
  std::vector<std::uint32_t> ids;
  for (const auto& item : project.GetItemList()) ids.push_back(item->id);
  return ids;
}

inline std::vector<std::uint32_t> IdsOf(const std::vector<ProjectItem*>& items) {
  std::vector<std::uint32_t> ids;
  for (const ProjectItem* item : items) ids.push_back(item->id);
  return ids;
}

inline void Fill(m7100::ProjectAnalyser& project, const std::vector<ProjectItem>& items) {
  project.InitEmpty();
  for (const ProjectItem& item : items) project.AppendItem(item);
}

// A temporary folder holding route projects.
class RouteFolder : public ::testing::Test {
 protected:
  std::wstring Folder() const { return temp.wpath(); }
  std::string File(const std::string& name) const { return temp.File("Route/" + name); }
  std::wstring Path() const { return temp.wpath() + L"/Route"; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
  // A data file of some bytes for the item: the item has data then.
  void GiveData(std::uint32_t id) {
    std::filesystem::create_directories(File("data"));
    WriteFileBytes(pm::WideToUtf8(MakeItemDataFilePath(Path(), id)), "data");
  }
  // Saves the tree as project "Route"; the save must succeed.
  void SaveTree(const std::vector<ProjectItem>& items) {
    std::filesystem::create_directories(File(""));
    m7100::ProjectAnalyser project;
    Fill(project, items);
    ASSERT_EQ(project.SaveAs(Folder(), L"Route"), m7100::NoError);
  }

  TempDir temp;
};

}  // namespace pm::test
