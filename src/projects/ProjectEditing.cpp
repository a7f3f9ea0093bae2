// Editing the route project's tree: adding, copying, moving, replacing, resetting and
// removing items. Every operation checks its ids before it changes anything, keeps the
// list in tree order and the index exact, and sets the change flag the next save needs.

#include <algorithm>
#include <iterator>

#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/io/JsonLayer.h"
#include "core/values/ValueFunctions.h"
#include "files/ItemNames.h"
#include "projects/ProjectAnalyser.h"
#include "projects/RouteProjectFiles.h"

namespace m7100 {

namespace {

// Holds the tree as one flat vector, each parent directly followed by its whole branch, with
// index_ mapping an id to its position. Insertions and copies end in InsertOwned and single
// removals in RemoveItemAt, and both relink every slot from the first one that moved. Edits of an
// existing item are made on a copy and handed to ReplaceItem or StoreItemAt, which compare it with
// the stored one. Resets and deletions fill a ClearOptions and let ClearRange walk a branch or the
// whole list.
bool IsMeasurement(const ProjectItem& item) { return item.node.nodeType == kNodeMeasurement; }

// The id and parentId stay as they are: RenumberCopies still needs them to find the children among
// the copies and the limits entry of the source.
ProjectItem DuplicateOf(const ProjectItem& item) {
  ProjectItem copy = item;
  copy.reserved1 = 0;
  copy.onlineId = 0;
  copy.reserved2 = 0;
  return copy;
}

// A file of the project, then its folder when nothing else is left in it.
void DeleteFileAndEmptyFolder(const std::wstring& file, const std::wstring& folder) {
  // The file goes first, since the folder would otherwise still count it and not be empty.
  delete_file(nullptr, file);
  if (is_dir_empty(folder)) delete_dir(nullptr, folder);
}

}  // namespace

// dropPrevious matters only together with dropKept. With dropKept false the kept and previous
// values stay, and just the state flags and the current value's validity are reset.
void ResetItemMeasurement(ProjectItem& item, bool dropKept, bool dropPrevious) {
  MeasurementSetup& setup = item.node.measurement;
  if (dropKept) {
    setup.DropKeptValue();
    if (dropPrevious) {
      setup.DropPreviousValue();
    } else if (setup.currentValue.HasValidFlags() && IsDefined(setup.currentValue.value)) {
      // A current value that holds no number leaves the last real one as the previous.
      setup.KeepAsPrevious(setup.currentValue);
    }
  }
  setup.stateFlags = 0;
  // Comes last, because the test above needs the flags of the current value to decide whether it
  // becomes the previous one.
  setup.currentValue.MarkInvalid();
}

// ---- Structure

void ProjectAnalyser::LinkAt(std::size_t position) {
  index_[static_cast<std::int32_t>(items_[position]->id)] = position;
}

// Slots before the given position have not moved, so their index entries are still right.
void ProjectAnalyser::ReindexFrom(std::size_t position) {
  for (std::size_t i = position; i < items_.size(); ++i) LinkAt(i);
}

// Appends without looking at the parent, so the caller must supply items in tree order.
void ProjectAnalyser::AppendItem(const ProjectItem& item) {
  items_.push_back(std::make_unique<ProjectItem>(item));
  LinkAt(items_.size() - 1);
  SetItemsChanged();
}

// The copy keeps its id and takes the given parent; a null item is ignored.
void ProjectAnalyser::AddItemCopy(const ProjectItem* item, std::uint32_t parentId) {
  if (item == nullptr) return;
  ProjectItem copy = *item;
  copy.parentId = parentId;
  AppendItem(copy);
}

void ProjectAnalyser::InsertItemAt(const ProjectItem& item, std::size_t position) {
  InsertItemsAt({item}, position);
}

void ProjectAnalyser::InsertItemsAt(const std::vector<ProjectItem>& list, std::size_t position) {
  ItemList inserted;
  inserted.reserve(list.size());
  for (const ProjectItem& item : list) inserted.push_back(std::make_unique<ProjectItem>(item));
  InsertOwned(std::move(inserted), position);
}

void ProjectAnalyser::InsertOwned(ItemList inserted, std::size_t position) {
  // A position past the end means append. Inserting two items at 3 into a list of five puts them
  // at 3 and 4, moves the old 3 and 4 to 5 and 6, and relinks 3 to 6.
  position = std::min(position, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), std::make_move_iterator(inserted.begin()),
                std::make_move_iterator(inserted.end()));
  ReindexFrom(position);
  SetItemsChanged();
}

// Takes out one item and leaves its children, so a caller removing a branch must go from its end
// to its start. Returns the count after the call, which is unchanged for a position out of range.
std::size_t ProjectAnalyser::RemoveItemAt(std::size_t position) {
  if (position >= items_.size()) return items_.size();
  // Read before the erase, which destroys the item.
  const std::int32_t id = static_cast<std::int32_t>(items_[position]->id);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  const auto entry = index_.find(id);
  // The entry is dropped only if it names this slot; if another item with the same id owns it, it
  // stays.
  if (entry != index_.end() && entry->second == position) index_.erase(entry);
  ReindexFrom(position);
  SetItemsChanged();
  return items_.size();
}

Ret ProjectAnalyser::InsertItem(ProjectItem*& out, std::uint32_t parentId, std::uint32_t afterId, const char* text,
                                bool checkName, std::uint32_t codePage) {
  out = nullptr;
  const std::size_t parentPosition = IndexOf(parentId);
  if (parentPosition >= items_.size()) return ParrentNotFound;
  const ProjectItem& parent = *items_[parentPosition];
  // Measurements are leaves: a parent may be a measuring place at the lowest.
  if (parent.node.nodeType > kNodeMeasPlace) return ParrentBadLevel;
  if (checkName && text != nullptr && text[0] != '\0' && HasChildNamed(parentId, text)) return ItemExists;

  const std::size_t afterPosition = IndexOf(afterId);
  // An afterId that is missing or is no child of this parent is no error; the new item then goes
  // behind the parent's last branch.
  const bool behindSibling = afterPosition < items_.size() && items_[afterPosition]->parentId == parentId &&
                             afterPosition != parentPosition;
  // With the parent at 2, children at 3 and 6 and the parent's branch ending at 7, an afterId
  // naming the child at 3 gives position 6, and no usable afterId gives 7.
  const std::size_t position = SubtreeEndIndex(behindSibling ? afterPosition : parentPosition);
  out = InsertNewChildAt(parent, position, text, codePage);
  return NoError;
}

Ret ProjectAnalyser::InsertItem(ProjectItem*& out, std::uint32_t parentId, std::size_t position, const char* text) {
  out = nullptr;
  const std::size_t parentPosition = IndexOf(parentId);
  if (parentPosition >= items_.size()) return ParrentNotFound;
  const ProjectItem& parent = *items_[parentPosition];
  if (parent.node.nodeType > kNodeMeasPlace) return ParrentBadLevel;
  if (text != nullptr && text[0] != '\0' && HasChildNamed(parentId, text)) return ItemExists;
  // Between the parent's children only: a position inside a child's subtree would split it.
  const std::size_t end = SubtreeEndIndex(parentPosition);
  if (position <= parentPosition || position > end) return ItemNotFound;
  // With the parent at 2, children at 3 and 6 and the end at 7, positions 3, 6 and 7 pass, while 4
  // lies inside the first child's branch and is refused. The end itself is not looked up, as it
  // may be past the last item.
  if (position < end && items_[position]->parentId != parent.id) return ItemNotFound;
  out = InsertNewChildAt(parent, position, text, 0);
  return NoError;
}

ProjectItem* ProjectAnalyser::InsertNewChildAt(const ProjectItem& parent, std::size_t position, const char* text,
                                               std::uint32_t codePage) {
  const std::uint32_t parentId = parent.id;
  ProjectItem item;
  // The child is one level below its parent; whatever is neither machine nor measuring place
  // becomes a measurement, valid but without a current value.
  switch (parent.node.nodeType + 1) {
    case kNodeMachine: item.node.nodeType = kNodeMachine; break;
    case kNodeMeasPlace: item.MakeMeasPlace(); break;
    default:
      item.MakeMeasurement();
      item.node.measurement.currentValue.MarkInvalid();
      item.node.measurement.valid = 1;
      item.node.measurement.stateFlags = 0;
      break;
  }
  item.id = NextFreeId();
  item.parentId = parentId;
  item.codePage = codePage;
  if (text == nullptr || text[0] == '\0') {
    item.SetDefaultName(codePage);
  } else {
    item.SetName(text, codePage);
  }
  InsertItemAt(item, position);
  // Both callers pass a position within the list, so InsertOwned did not clamp it. The pointer
  // survives later insertions, because the vector moves only the owning pointers and not the
  // items.
  return items_[position].get();
}

// Numbers a branch depth first, a parent before its children: with the counter at 20, a machine 5
// with children 6 and 7 becomes 20, 21 and 22. The counter is shared by reference, so no number is
// given twice.
void ProjectAnalyser::RenumberCopies(ItemList& copies, std::size_t position, std::uint32_t& counter) {
  if (position >= copies.size()) return;
  const std::uint32_t newId = counter++;
  std::vector<std::size_t> children;
  // Collected before the loop below, which rewrites the parentId that ties the children to this
  // item.
  for (EnumeratorChildren child(copies, position); child.IsValid(); child.Next()) children.push_back(child.Index());
  for (std::size_t child : children) {
    RenumberCopies(copies, child, counter);
    copies[child]->parentId = newId;
  }
  const std::uint32_t oldId = copies[position]->id;
  const Json::Value& entry = JsonMemberByNumber(GetScriptexMember("limits"), static_cast<int>(oldId));
  if (!entry.isNull()) {
    // Copied by value, since the entry can refer into the same limits object that the next line
    // extends.
    const Json::Value copied = entry;
    JsonMemberByNumber(extension_["limits"], static_cast<int>(newId)) = copied;
    extensionChanged_ = true;
  }
  // The old id is replaced last, after the children and the limits entry have been found through
  // it.
  copies[position]->id = newId;
}

Ret ProjectAnalyser::CopySubtree(ProjectItem*& out, std::uint32_t parentId, std::uint32_t sourceId,
                                 const char* newName, std::uint32_t codePage) {
  out = nullptr;
  const std::size_t parentPosition = IndexOf(parentId);
  if (parentPosition >= items_.size()) return ParrentNotFound;
  if (items_[parentPosition]->node.nodeType > kNodeMeasPlace) return ParrentBadLevel;
  if (HasChildNamed(parentId, newName)) return ItemExists;
  const std::size_t source = IndexOf(sourceId);
  if (source >= items_.size()) return ItemNotFound;
  // The copy goes directly behind the source's branch: a source at 3 with its end at 6 gets its
  // copy from 6 on.
  const std::size_t behind = SubtreeEndIndex(source);

  ItemList copies;
  for (std::size_t i = source; i < behind; ++i) {
    const ProjectItem& item = *items_[i];
    // Skipping a measurement orphans nothing, as it has no children.
    if (IsMeasurement(item) && item.node.measurement.valid == 0) continue;
    copies.push_back(std::make_unique<ProjectItem>(DuplicateOf(item)));
    if (IsMeasurement(item)) copies.back()->node.measurement.ClearMeasuredState();
  }
  // A measurement kept only for its data (not valid) leaves nothing to copy: refused
  // before anything changes.
  if (copies.empty()) return InvalidItem;
  // Taken once for the whole branch; the copies are not in the list yet, so asking again for each
  // would not count them.
  std::uint32_t counter = NextFreeId();
  RenumberCopies(copies, 0, counter);
  copies[0]->SetName(newName != nullptr ? newName : "", codePage);
  InsertOwned(std::move(copies), behind);
  out = items_[behind].get();
  return NoError;
}

Ret ProjectAnalyser::SwapItems(std::uint32_t parentId, std::uint32_t id1, std::uint32_t id2) {
  std::size_t first = IndexOf(id1);
  std::size_t second = IndexOf(id2);
  if (first >= items_.size() || second >= items_.size()) return ItemNotFound;
  if (items_[first]->parentId != parentId || items_[second]->parentId != parentId) return ParrentNotFound;
  // Returns before the change flag is set, as nothing moves.
  if (first == second) return NoError;
  if (first > second) std::swap(first, second);
  // Siblings' subtrees do not overlap: [first, firstEnd) ... [second, secondEnd). The
  // two branches change places with what lies between them kept in its order.
  const std::size_t firstEnd = SubtreeEndIndex(first);
  const std::size_t secondEnd = SubtreeEndIndex(second);
  // For a0 a1 m b0 b1 b2 with first 0, second 3 and secondEnd 6, this gives b0 b1 b2 a0 a1 m. The
  // second rotation works on 3 to 6 around 5 and gives b0 b1 b2 m a0 a1.
  std::rotate(items_.begin() + static_cast<std::ptrdiff_t>(first),
              items_.begin() + static_cast<std::ptrdiff_t>(second),
              items_.begin() + static_cast<std::ptrdiff_t>(secondEnd));
  // Now: second branch, first branch, the middle; the middle goes back behind the second.
  const std::size_t secondLength = secondEnd - second;
  const std::size_t firstLength = firstEnd - first;
  std::rotate(items_.begin() + static_cast<std::ptrdiff_t>(first + secondLength),
              items_.begin() + static_cast<std::ptrdiff_t>(first + secondLength + firstLength),
              items_.begin() + static_cast<std::ptrdiff_t>(secondEnd));
  ReindexFrom(first);
  SetItemsChanged();
  return NoError;
}

// Exchanges two slots and not their branches, so keeping the tree order is up to the caller.
void ProjectAnalyser::SwapItemsAt(std::size_t position1, std::size_t position2) {
  if (position1 >= items_.size() || position2 >= items_.size()) return;
  std::swap(items_[position1], items_[position2]);
  LinkAt(position1);
  LinkAt(position2);
  SetItemsChanged();
}

void ProjectAnalyser::Clear() {
  items_.clear();
  index_.clear();
  SetItemsChanged();
}

// ---- Contents

void ProjectAnalyser::StoreItemAt(const ProjectItem& item, std::size_t position, bool structural) {
  if (position >= items_.size()) return;
  ProjectItem& stored = *items_[position];
  // An identical item leaves the change flags alone. This is why callers edit a copy: an item
  // changed in place would compare equal to itself and the change would go unnoticed.
  if (stored == item) return;
  const std::int32_t oldId = static_cast<std::int32_t>(stored.id);
  // Overwrites the object in place, so pointers to the stored item stay valid.
  stored = item;
  stored.changed = false;
  if (static_cast<std::int32_t>(stored.id) != oldId) {
    const auto entry = index_.find(oldId);
    if (entry != index_.end() && entry->second == position) index_.erase(entry);
  }
  LinkAt(position);
  state |= structural ? kItemsChanged : kContentsChanged;
}

// Neither the type nor the parent can be changed here. A measurement that has data accepts only a
// compatible definition, so that the data still fits it.
int ProjectAnalyser::ReplaceItem(const ProjectItem& item, int structural) {
  const std::size_t position = IndexOf(item.id);
  if (position >= items_.size()) return ItemNotFound;
  const ProjectItem& stored = *items_[position];
  if (stored.node.nodeType != item.node.nodeType) return ItemBadLevel;
  if (stored.parentId != item.parentId) return ParrentNotFound;
  if (IsMeasurement(stored) && ItemHasData(stored.id, true) &&
      !MeasDef::IsCompatible(stored.node.measurement.definition, item.node.measurement.definition)) {
    return BadArg;
  }
  StoreItemAt(item, position, structural != 0);
  return NoError;
}

Ret ProjectAnalyser::RenameItem(std::uint32_t parentId, std::uint32_t id, const char* text, bool check) {
  const std::size_t position = IndexOf(id);
  if (position >= items_.size()) return ItemNotFound;
  if (items_[position]->parentId != parentId || !HasItem(parentId)) return ParrentNotFound;
  if (check && HasChildNamed(parentId, text)) return ItemExists;
  ProjectItem copy = *items_[position];
  copy.SetName(text != nullptr ? text : "", copy.codePage);
  // Stored as a structural change, unlike a new measured value.
  return static_cast<Ret>(ReplaceItem(copy, 1));
}

int ProjectAnalyser::StoreMeasuredItem(const ProjectItem& item, bool dropKept, int dropPrevious) {
  ProjectItem copy = item;
  ResetItemMeasurement(copy, dropKept, dropPrevious != 0);
  const int result = ReplaceItem(copy, 0);
  // A refused replacement returns before the files are deleted, so the stored item keeps its data.
  if (result != NoError) return result;
  DeleteItemFiles(GetPath(), item.id);
  return NoError;
}

// ---- Resetting and removing

void ProjectAnalyser::DropExtensionEntry(const char* key, std::uint32_t id) {
  const std::string member = std::to_string(static_cast<int>(id));
  const Json::Value& object = GetScriptexMember(key);
  // Nothing to remove means no change, so the flag is not set.
  if (!object.isObject() || !object.isMember(member)) return;
  extension_[key].removeMember(member);
  extensionChanged_ = true;
}

void ProjectAnalyser::ClearRange(std::size_t from, std::size_t to, const ClearOptions& options) {
  const bool removing = options.remove;
  const std::wstring path = GetPath();
  // Runs backwards, for 3 to 6 as 5, 4, 3: a removal shifts only slots already handled, and
  // children go before their parent. The comparison happens before the decrement, so a start of 0
  // ends the loop without wrapping.
  for (std::size_t position = to; position-- > from;) {
    if (position >= items_.size() || items_[position] == nullptr) break;
    // Copied out, because it is used until the item is removed at the end of the pass.
    const std::uint32_t id = items_[position]->id;
    if (IsMeasurement(*items_[position])) {
      // A state reset alone clears the flags and keeps values and files. When removing, either
      // this block or the next deletes the item's files, whichever reset options are set, and
      // never both.
      if (!options.resetValue && options.resetState) {
        if (!removing) {
          ProjectItem copy = *items_[position];
          copy.node.measurement.stateFlags = 0;
          StoreItemAt(copy, position, false);
        } else {
          DeleteItemFiles(path, id);
        }
      }
      if (options.resetValue || (removing && !options.resetState)) {
        if (!removing) {
          ProjectItem copy = *items_[position];
          ResetItemMeasurement(copy, options.dropKept, options.dropPrevious);
          StoreItemAt(copy, position, false);
        }
        DeleteItemFiles(path, id);
      }
      if (options.deleteReference || removing) {
        DeleteFileAndEmptyFolder(MakeItemRefFilePath(path, id), MakeRefFolderPath(path));
      }
      if (options.dropBordersEntry || removing) DropExtensionEntry("borders", id);
      if (options.dropLimitsEntry || removing) DropExtensionEntry("limits", id);
    }
    // Notices belong to items of every type, so this stands outside the measurement branch.
    // Removing makes the condition true, so each item of a removed range reaches RemoveItemAt.
    if (options.deleteNotices || removing) {
      DeleteFileAndEmptyFolder(MakeItemNoticesFilePath(path, id), MakeNoticesFolderPath(path));
      if (removing) RemoveItemAt(position);
    }
  }
}

// Callers may use the position only after NoError.
Ret ProjectAnalyser::CheckChild(std::uint32_t parentId, std::uint32_t id, std::size_t& position) const {
  position = IndexOf(id);
  if (position >= items_.size()) return ItemNotFound;
  if (items_[position]->parentId != parentId) return ParrentNotFound;
  return NoError;
}

Ret ProjectAnalyser::ClearSubtree(std::uint32_t parentId, std::uint32_t id, const ClearOptions& options) {
  std::size_t position = 0;
  const Ret check = CheckChild(parentId, id, position);
  if (check != NoError) return check;
  ClearRange(position, SubtreeEndIndex(position), options);
  return NoError;
}

Ret ProjectAnalyser::ResetAllItems() {
  ClearOptions options;
  options.resetState = true;
  ClearRange(0, items_.size(), options);
  return NoError;
}

Ret ProjectAnalyser::ResetSubtree(std::uint32_t parentId, std::uint32_t id) {
  ClearOptions options;
  options.resetState = true;
  return ClearSubtree(parentId, id, options);
}

// Unlike ResetSubtree, this also deletes the files of each measurement in the branch.
Ret ProjectAnalyser::ResetSubtreeData(std::uint32_t parentId, std::uint32_t id, bool dropKept) {
  ClearOptions options;
  options.resetState = true;
  options.resetValue = true;
  options.dropKept = dropKept;
  return ClearSubtree(parentId, id, options);
}

Ret ProjectAnalyser::ClearAllData(bool dropKept, bool dropPrevious) {
  // Done first, so that a failure returns with no item changed.
  if (!DeleteProjectDataFolders(folder, name)) return Write;
  ClearOptions options;
  options.resetState = true;
  options.resetValue = true;
  options.dropKept = dropKept;
  options.dropPrevious = dropPrevious;
  ClearRange(0, items_.size(), options);
  return NoError;
}

Ret ProjectAnalyser::DeleteSubtreeAll(std::uint32_t parentId, std::uint32_t id) {
  ClearOptions options;
  options.remove = true;
  return ClearSubtree(parentId, id, options);
}

Ret ProjectAnalyser::DeleteSubtree(std::uint32_t parentId, std::uint32_t id) {
  ProjectItem* kept = nullptr;
  return DeleteSubtreeEx(parentId, id, kept);
}

// A branch without data is removed and kept stays null, even though the result is NoError. A
// single measurement with data stays in the list, marked not valid, and is returned in kept. A
// higher item whose branch has data is refused with ItemBadLevel.
Ret ProjectAnalyser::DeleteSubtreeEx(std::uint32_t parentId, std::uint32_t id, ProjectItem*& kept) {
  kept = nullptr;
  std::size_t position = 0;
  const Ret check = CheckChild(parentId, id, position);
  if (check != NoError) return check;
  if (!ItemHasData(id, false)) return DeleteSubtreeAll(parentId, id);
  if (!IsMeasurement(*items_[position])) return ItemBadLevel;
  ProjectItem copy = *items_[position];
  copy.node.measurement.valid = 0;
  const Ret result = static_cast<Ret>(ReplaceItem(copy, 1));
  if (result == NoError) kept = items_[position].get();
  return result;
}

}  // namespace m7100
