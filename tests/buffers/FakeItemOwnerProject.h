/*
 * Plays the project's part for a data buffer: replaced and stored items are appended as copies to
 * public lists, and queries look an item id up in public maps. EvaluateLimits links the two sides,
 * since the entry it stores is what GetItemLimits later returns for the same id.
 */
#pragma once
// A project double for data-buffer tests: records what buffers hand to their project
// and answers from small tables the test fills.

#include <json/json.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "buffers/ItemOwnerProject.h"
#include "files/ProjectItem.h"

namespace pm::test {

class FakeItemOwnerProject : public m7100::ItemOwnerProject {
 public:
  struct Replacement {
    ProjectItem item;
    int flag = 0;
  };
  struct StoredItem {
    ProjectItem item;
    bool keep = false;
    int option = 0;
  };

  int ReplaceItem(const ProjectItem& item, int flag) override {
    replacements.push_back({item, flag});
    return replaceResult;
  }
  int StoreMeasuredItem(const ProjectItem& item, bool keep, int option) override {
    stored.push_back({item, keep, option});
    return storeResult;
  }
  // The pointer leads into the map, so it is valid until the test removes that entry or the
  // project is destroyed.
  const ProjectItem* FindItem(std::uint32_t id) const override {
    const auto found = items.find(id);
    return found == items.end() ? nullptr : &found->second;
  }
  void EvaluateLimits(std::uint32_t id, const Json::Value& entry, Json::Value& alarms) override {
    limits[id] = entry;
    alarms = alarmLevels;
  }
  const Json::Value& GetItemLimits(std::uint32_t id) const override {
    // A reference must outlive the call, so an unknown id gets this static null value instead of a
    // temporary.
    static const Json::Value null;
    const auto found = limits.find(id);
    return found == limits.end() ? null : found->second;
  }
  std::vector<std::wstring> GetItemBorderFiles(std::uint32_t id) const override {
    const auto found = borderFiles.find(id);
    return found == borderFiles.end() ? std::vector<std::wstring>{} : found->second;
  }
  // For an unknown id stream keeps its old value. Otherwise the caller gets the test's own stream,
  // which the test must keep alive.
  bool OpenReference(std::uint32_t id, m7100::Stream*& stream) override {
    const auto found = references.find(id);
    if (found == references.end()) return false;
    stream = found->second;
    return true;
  }

  std::vector<Replacement> replacements;
  std::vector<StoredItem> stored;
  int replaceResult = 0;
  int storeResult = 0;
  std::map<std::uint32_t, ProjectItem> items;
  std::map<std::uint32_t, Json::Value> limits;
  Json::Value alarmLevels;
  std::map<std::uint32_t, std::vector<std::wstring>> borderFiles;
  std::map<std::uint32_t, m7100::Stream*> references;  // not owned
};

}  // namespace pm::test
