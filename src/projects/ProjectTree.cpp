// The route project's tree: lookups by id, enumerators and queries over the list in
// tree order.

#include <algorithm>
#include <cstring>

#include "core/fs/Paths.h"
#include "projects/ProjectAnalyser.h"
#include "projects/RouteProjectFiles.h"

namespace m7100 {

namespace {

// Marks "no item": FindItemIndex answers it with the end index at once, without searching the
// list.
constexpr std::uint32_t kEndId = 0xFFFFFFFFu;

bool IsMeasurement(const ProjectItem& item) { return item.node.nodeType == kNodeMeasurement; }

}  // namespace

// ---- Enumerators

ProjectAnalyser::Enumerator::Enumerator(const ItemList& items, std::size_t start)
    : items_(items), index_(start), start_(start < items.size() ? items[start].get() : nullptr) {}

ProjectItem* ProjectAnalyser::Enumerator::Current() const { return Inside() ? items_[index_].get() : nullptr; }

// A subtree is not stored as such: it is the start item plus the run of items behind it with a
// greater nodeType. The first item of an equal or smaller type ends it. With types 2, 3, 4, 3, 2
// and a start at the first 2, four items are valid and the second 2 stops the walk. This holds
// only while the list stays in tree order.
bool ProjectAnalyser::EnumeratorItems::IsValid() const {
  return start_ != nullptr && Inside() && (&At() == start_ || At().node.nodeType > start_->node.nodeType);
}

void ProjectAnalyser::EnumeratorItems::Next() { ++index_; }

// Moves this enumerator to its end, so it cannot be used for a walk afterwards. An invalid start
// gives back the start index unchanged.
std::size_t ProjectAnalyser::EnumeratorItems::EndIndex() {
  while (IsValid()) Next();
  return index_;
}

ProjectAnalyser::EnumeratorChildren::EnumeratorChildren(const ItemList& items, std::size_t start)
    : Enumerator(items, start) {
  // In tree order the first child stands directly behind its parent. If the next item has another
  // parent, there are no children and IsValid fails at once.
  ++index_;
}

bool ProjectAnalyser::EnumeratorChildren::IsValid() const {
  return start_ != nullptr && Inside() && At().parentId == start_->id;
}

void ProjectAnalyser::EnumeratorChildren::Next() {
  ++index_;
  // Passes over the descendants of the child just left. With children 11 and 14 of item 10, and 12
  // and 13 below 11, the step from 11 passes 12 and 13 and stops at 14. An item no deeper than the
  // start ends the search, so the rest of the list is not scanned.
  while (start_ != nullptr && Inside() && At().node.nodeType > start_->node.nodeType && At().parentId != start_->id) {
    ++index_;
  }
}

ProjectAnalyser::EnumeratorSiblings::EnumeratorSiblings(const ItemList& items, std::size_t start)
    : Enumerator(items, start) {
  // The start item itself is not delivered: the walk begins with the sibling behind it, and
  // earlier siblings are not visited.
  Next();
}

bool ProjectAnalyser::EnumeratorSiblings::IsValid() const {
  return start_ != nullptr && Inside() && At().parentId == start_->parentId;
}

void ProjectAnalyser::EnumeratorSiblings::Next() {
  ++index_;
  // Equal types must be passed too, as an item of the start's type may hang under another parent.
  // A smaller type ends the search.
  while (start_ != nullptr && Inside() && At().node.nodeType >= start_->node.nodeType &&
         At().parentId != start_->parentId) {
    ++index_;
  }
}

// ---- Lookups

std::size_t ProjectAnalyser::FindItemIndex(std::uint32_t id, const ItemList& items, const IdIndex& index) {
  if (id == kEndId) return items.size();
  const auto hit = index.find(static_cast<std::int32_t>(id));
  // The index is only a hint: its entry counts when the item at that position still carries the
  // id. A stale or missing entry costs a scan of the list but gives no wrong item.
  if (hit != index.end() && hit->second < items.size() && items[hit->second]->id == id) return hit->second;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]->id == id) return i;
  }
  // The end index means "not found". GetItemAt turns it into null and an enumerator started there
  // is invalid from the beginning, so callers can pass it on unchecked.
  return items.size();
}

const ProjectItem* ProjectAnalyser::FindItem(std::uint32_t id) const { return GetItemAt(IndexOf(id)); }

ProjectItem* ProjectAnalyser::FindItem(std::uint32_t id) { return GetItemAt(IndexOf(id)); }

ProjectItem* ProjectAnalyser::GetItemAt(std::size_t index) const {
  return index < items_.size() ? items_[index].get() : nullptr;
}

// The raw pointers do not keep the items alive; they are good only as long as the list holds those
// items.
std::vector<ProjectItem*> ProjectAnalyser::GetItems() const {
  std::vector<ProjectItem*> list;
  list.reserve(items_.size());
  for (const auto& item : items_) list.push_back(item.get());
  return list;
}

ProjectItem* ProjectAnalyser::GetRoot() const { return GetItemAt(0); }

std::uint32_t ProjectAnalyser::GetRootType() const {
  return items_.empty() ? static_cast<std::uint32_t>(kNodeMeasurement) : items_[0]->node.nodeType;
}

// Accepts a direct child only: a deeper descendant of parentId gives null, as does an unknown id.
ProjectItem* ProjectAnalyser::FindChildOf(std::uint32_t parentId, std::uint32_t id) const {
  ProjectItem* item = GetItemAt(IndexOf(id));
  return item != nullptr && item->parentId == parentId ? item : nullptr;
}

ProjectItem* ProjectAnalyser::FindParent(std::uint32_t id) const {
  const std::size_t position = IndexOf(id);
  // The first item must be stopped here: CreateRouteProject gives the root its own id as parentId,
  // so the lookup would return the root as its own parent.
  if (position == 0 || position >= items_.size()) return nullptr;
  return GetItemAt(IndexOf(items_[position]->parentId));
}

ProjectItem* ProjectAnalyser::FindMachineOf(std::uint32_t id) const {
  std::size_t position = IndexOf(id);
  // Each step goes to another item; more steps than items would be a cycle.
  for (std::size_t steps = 0; position < items_.size() && steps <= items_.size(); ++steps) {
    const ProjectItem& item = *items_[position];
    // Tested before the check for the first item, so that a machine that is itself the root, or
    // the item asked for, is found.
    if (item.node.nodeType == kNodeMachine) return items_[position].get();
    if (position == 0) return nullptr;
    position = IndexOf(item.parentId);
  }
  return nullptr;
}

// Uses the enumerator up; it stands at its end afterwards.
std::vector<ProjectItem*> ProjectAnalyser::CollectFrom(Enumerator& enumerator) {
  std::vector<ProjectItem*> list;
  for (; enumerator.IsValid(); enumerator.Next()) list.push_back(enumerator.Current());
  return list;
}

std::vector<ProjectItem*> ProjectAnalyser::GetChildren(std::uint32_t id) const {
  EnumeratorChildren children(items_, IndexOf(id));
  return CollectFrom(children);
}

std::vector<ProjectItem*> ProjectAnalyser::CollectSubtree(std::uint32_t id) const {
  EnumeratorItems subtree(items_, IndexOf(id));
  return CollectFrom(subtree);
}

std::size_t ProjectAnalyser::SubtreeEndIndex(std::size_t index) const {
  return EnumeratorItems(items_, index).EndIndex();
}

bool ProjectAnalyser::HasChildNamed(std::uint32_t parentId, const char* text) const {
  if (text == nullptr) return false;
  const std::size_t length = std::strlen(text);
  for (EnumeratorChildren child(items_, IndexOf(parentId)); child.IsValid(); child.Next()) {
    const ProjectItem& item = *child.Current();
    // The length is bounded because a name that fills all kNameSize bytes may have no terminating
    // zero. The comparison is by bytes, so case matters.
    const std::size_t stored = strnlen(item.name, ProjectItem::kNameSize);
    if (stored == length && std::memcmp(item.name, text, length) == 0) return true;
  }
  return false;
}

std::uint32_t ProjectAnalyser::NextFreeId() const {
  if (items_.empty()) return 1;
  std::uint32_t largest = 0;
  for (const auto& item : items_) largest = std::max(largest, item->id);
  // Gaps are not filled: ids 1, 2 and 7 give 8, not 3.
  return largest + 1;
}

ProjectItem* ProjectAnalyser::NextValidSibling(std::uint32_t parentId, std::uint32_t id) const {
  const std::size_t position = IndexOf(id);
  if (position >= items_.size() || items_[position]->parentId != parentId) return nullptr;
  for (EnumeratorSiblings sibling(items_, position); sibling.IsValid(); sibling.Next()) {
    const ProjectItem& item = *sibling.Current();
    // Only measurements can be passed over as not valid; an item of another type is taken as it
    // is.
    if (!IsMeasurement(item) || item.node.measurement.valid != 0) return sibling.Current();
  }
  return nullptr;
}

// A measurement no longer valid is still kept while it has data, so that its files do not lose
// their item.
bool ProjectAnalyser::IsItemKept(const ProjectItem& item) const {
  return !IsMeasurement(item) || item.node.measurement.valid != 0 || ItemHasData(item.id, true);
}

bool ProjectAnalyser::SubtreeHasData(std::uint32_t id, bool withRecords) const {
  for (EnumeratorItems item(items_, IndexOf(id)); item.IsValid(); item.Next()) {
    if (IsMeasurement(*item.Current()) && ItemHasData(item.Current()->id, withRecords)) return true;
  }
  return false;
}

// Bit 0 of the measurements is condensed to 1 when all have it and to 4 when only some do; bit 1
// in any of them adds 2. State flags 1, 0 and 3 give 4 + 2 = 6. Measurements that are not valid
// count as well.
std::uint8_t ProjectAnalyser::SubtreeMeasureState(std::uint32_t id) const {
  MeasureStateSummary summary;
  for (EnumeratorItems item(items_, IndexOf(id)); item.IsValid(); item.Next()) {
    if (IsMeasurement(*item.Current())) summary.Add(item.Current()->node.measurement.stateFlags);
  }
  return summary.Flags(false);
}

bool ItemListStartsAtTop(const ProjectAnalyser::ItemList& items) {
  return !items.empty() && items[0]->node.nodeType <= kNodeMachine;
}

bool ProjectAnalyser::RootHasLinks() const {
  return !items_.empty() && (items_[0]->reserved1 != 0 || items_[0]->onlineId != 0);
}

// Compares position by position, so the same items in another order are unequal. Of the files only
// their presence counts, not their content: data per measurement, then the two marker files.
bool ProjectAnalyser::Equals(const ProjectAnalyser& other) const {
  if (items_.size() != other.items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const ProjectItem& a = *items_[i];
    const ProjectItem& b = *other.items_[i];
    if (a != b) return false;
    if (IsMeasurement(a) && ItemHasData(a.id, true) != other.ItemHasData(b.id, true)) return false;
  }
  for (const wchar_t* marker : {L"script.kt9", L"error.kt9"}) {
    if (FileExists(JoinPath(GetPath(), marker)) != FileExists(JoinPath(other.GetPath(), marker))) return false;
  }
  return true;
}

}  // namespace m7100
