/*
 * Validate first maps each id to its place in the list, because IsInTreeOrder looks parents up in
 * that map. When the order is wrong, it groups the children per parent, walks them from the single
 * root and moves the items into a new list. The moves start only after the last check that can
 * fail, and the caller's list and index are changed through references.
 */
#include "projects/ScriptTreeBuilder.h"

#include <vector>

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

bool ScriptTreeBuilder::IsInTreeOrder() const {
  // An item that is its own parent, or whose parent is not in the list, has none here.
  auto parentOf = [this](std::size_t position) {
    const ProjectItem& item = *items_[position];
    if (item.parentId == item.id) return kNone;
    const auto found = positions_.find(item.parentId);
    return found == positions_.end() ? kNone : found->second;
  };
  if (parentOf(0) != kNone) return false;
  for (std::size_t i = 1; i < items_.size(); ++i) {
    const std::uint32_t wanted = items_[i]->parentId;
    // With A, B under A, C under B and D under A, the search for D's parent tries C, then B, then
    // A.
    std::size_t ancestor = i - 1;
    bool found = false;
    // The previous item and its ancestors; a chain longer than the list is a cycle.
    for (std::size_t steps = 0; ancestor != kNone && steps <= items_.size(); ++steps) {
      if (items_[ancestor]->id == wanted) {
        found = true;
        break;
      }
      ancestor = parentOf(ancestor);
    }
    if (!found) return false;
  }
  return true;
}

m7100::Ret ScriptTreeBuilder::Validate() {
  if (items_.empty()) return m7100::NoError;
  positions_.clear();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!positions_.emplace(items_[i]->id, i).second) return m7100::CorruptedData;
  }
  if (IsInTreeOrder()) return m7100::NoError;

  std::map<std::uint32_t, std::vector<std::size_t>> children;
  std::size_t root = kNone;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const ProjectItem& item = *items_[i];
    if (item.parentId != item.id && positions_.count(item.parentId) != 0) {
      // Positions are added in list order, so siblings keep their loaded order.
      children[item.parentId].push_back(i);
    } else if (root == kNone) {
      root = i;
    } else {
      return m7100::ItemExists;
    }
  }
  if (root == kNone) return m7100::ParrentNotFound;

  // Depth first without recursion: a stack of (item, next child) pairs; each item is
  // taken once, so no cycle can keep the walk going.
  std::vector<std::size_t> order;
  std::vector<bool> taken(items_.size(), false);
  std::vector<std::pair<std::size_t, std::size_t>> stack{{root, 0}};
  taken[root] = true;
  order.push_back(root);
  while (!stack.empty()) {
    // Both names refer into the stack's top element; emplace_back below may move it, so they must
    // not be used after that.
    auto& [position, next] = stack.back();
    const auto list = children.find(items_[position]->id);
    if (list == children.end() || next >= list->second.size()) {
      stack.pop_back();
      continue;
    }
    const std::size_t child = list->second[next++];
    if (taken[child]) continue;
    taken[child] = true;
    order.push_back(child);
    stack.emplace_back(child, 0);
  }
  // Items left over hang in a cycle of parents that the root is not part of.
  if (order.size() < items_.size()) return m7100::CorruptedData;

  m7100::ProjectAnalyser::ItemList rebuilt;
  rebuilt.reserve(items_.size());
  for (std::size_t position : order) rebuilt.push_back(std::move(items_[position]));
  items_ = std::move(rebuilt);
  index_.clear();
  for (std::size_t i = 0; i < items_.size(); ++i) index_[static_cast<std::int32_t>(items_[i]->id)] = i;
  return m7100::NoError;
}
