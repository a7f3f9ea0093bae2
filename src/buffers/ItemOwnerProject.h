#pragma once
// What a data buffer needs of the project that owns its item: handing back the changed
// item, storing a measured item, the item's limits, border files and reference. The
// route project implements it; buffers without a project hold none.

#include <cstdint>
#include <string>
#include <vector>

class ProjectItem;

namespace Json {
class Value;
}

namespace m7100 {

class Stream;

class ItemOwnerProject {
 public:
  virtual ~ItemOwnerProject() = default;

  // Replaces the project's item of the same id: 0, or 31 for an unknown id, 32 for
  // another node type, 16 for another parent, 5 when the item has stored data and the
  // new definition is not compatible. The flag is passed on to the replacement (1 from
  // a changed definition or name, 0 otherwise).
  virtual int ReplaceItem(const ProjectItem& item, int flag) = 0;
  // Resets the item's measured part (keeping the stored value when keep is set),
  // replaces the stored item and deletes its old data files; 0 on success.
  virtual int StoreMeasuredItem(const ProjectItem& item, bool keep, int option) = 0;
  // The project's item of that id; null when none.
  virtual const ProjectItem* FindItem(std::uint32_t id) const = 0;
  // Takes the limits entry of the item into the project and fills the alarm levels.
  virtual void EvaluateLimits(std::uint32_t id, const Json::Value& entry, Json::Value& alarms) = 0;
  // The item's limits; a null value when it has none.
  virtual const Json::Value& GetItemLimits(std::uint32_t id) const = 0;
  // The full paths of the item's border files.
  virtual std::vector<std::wstring> GetItemBorderFiles(std::uint32_t id) const = 0;
  // True, with stream pointing at the block, when the project's "references" file holds
  // a reference of the item. The stream stays the project's.
  virtual bool OpenReference(std::uint32_t id, Stream*& stream) = 0;
};

}  // namespace m7100
