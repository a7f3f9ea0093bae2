#pragma once
// A route project: a tree of project items (root, machines, measuring places,
// measurements) kept in one flat list in tree order, stored in a project folder as
// "script" (the items), "info" (a summary), "scriptex" (the route extension: alarm limits,
// alarm levels, border files), "references" and the per-item data folders. The analyser
// keeps its own projects in the same form, starting at a measuring place.
//
// Tree order: the first item is the top; every item is followed directly by its whole
// subtree, children in sibling order. An item's depth follows from its node type, so the
// subtree of an item ends at the first following item whose node type is not greater.
// Ids are unique; an index from id to list position answers lookups and is kept exact by
// every edit, but a lookup still tests each hit against the list.
//
// Saving goes through the document safe save ("script.tmp", the old file kept as
// "script.backup"); opening recovers a damaged "script" from its backup and keeps the
// damaged file as "script.damaged". The object has no lock: the "lock" file is the only
// guard between holders of a project.

#include <json/json.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "buffers/ItemOwnerProject.h"
#include "core/log/Ret.h"
#include "files/Project.h"
#include "files/ProjectItem.h"
#include "files/ReferenceStore.h"

namespace m7100 {

class ProjectAnalyser : public Project, public ItemOwnerProject {
 public:
  using ItemList = std::vector<std::unique_ptr<ProjectItem>>;
  using IdIndex = std::map<std::int32_t, std::size_t>;

  // Walks a part of the list from a start position; the current item is the list entry
  // at the current index.
  class Enumerator {
   public:
    Enumerator(const ItemList& items, std::size_t start);
    virtual ~Enumerator() = default;
    virtual bool IsValid() const = 0;
    virtual void Next() = 0;
    ProjectItem* Current() const;
    std::size_t Index() const { return index_; }

   protected:
    bool Inside() const { return index_ < items_.size(); }
    const ProjectItem& At() const { return *items_[index_]; }

    const ItemList& items_;
    std::size_t index_;
    const ProjectItem* start_;  // null when the start lies outside the list
  };
  // The start item and its subtree.
  class EnumeratorItems : public Enumerator {
   public:
    EnumeratorItems(const ItemList& items, std::size_t start) : Enumerator(items, start) {}
    bool IsValid() const override;
    void Next() override;
    // Runs to the end and gives the position after the subtree.
    std::size_t EndIndex();
  };
  // The direct children of the start item.
  class EnumeratorChildren : public Enumerator {
   public:
    EnumeratorChildren(const ItemList& items, std::size_t start);
    bool IsValid() const override;
    void Next() override;
  };
  // The later siblings of the start item.
  class EnumeratorSiblings : public Enumerator {
   public:
    EnumeratorSiblings(const ItemList& items, std::size_t start);
    bool IsValid() const override;
    void Next() override;
  };

  // What ClearRange does to each item of its range.
  struct ClearOptions {
    bool resetState = false;
    bool resetValue = false;
    bool deleteReference = false;
    bool dropBordersEntry = false;
    bool dropLimitsEntry = false;
    bool deleteNotices = false;
    bool remove = false;
    bool dropKept = false;
    bool dropPrevious = false;
  };

  ProjectAnalyser() = default;
  ~ProjectAnalyser() override;
  ProjectAnalyser(const ProjectAnalyser&) = delete;
  ProjectAnalyser& operator=(const ProjectAnalyser&) = delete;

  // ---- The folder

  // 33 when locked (unless ignored), 12 for a name that is not a plain name; the codes
  // of reading "script" (3, 4 untouched; 26 for a "script" that exists but cannot be
  // opened, nothing moved); a damaged "script" is kept as "script.damaged" and its backup
  // opened. A "script" cut inside an item opens with the items before the cut, and one
  // holding items that cannot be read opens without them: it is copied to
  // "script.damaged", logged, WasScriptCut tells it, and the next Save keeps
  // "script.backup" as it is. A failed open leaves no items and no change flags (folder
  // and name stay).
  Ret Open(const std::wstring& folder, const std::wstring& name, bool ignoreLock);
  void Close();
  // 18 without folder or name; 24 when the new "script" cannot be written, 1 when it
  // cannot be renamed into place (the last good tree stays in "script" or its backup,
  // and the change flags stay set). "info" follows; the extension is not written.
  Ret Save();
  // The extension through the safe save; 0 or 24.
  Ret SaveScriptex();
  // "script" and the extension replaced together (a kill leaves both old or both new,
  // as the next Open finds them), for an extension whose entries refer to the items;
  // "info" follows. 18 without folder or name, else 0 or the file layer's code with the
  // old files in place and the change flags set.
  Ret SaveWithScriptex();
  // What changed: the tree and the extension together when both did, else the one that
  // did; 0 when nothing changed, else the first failing code.
  Ret SaveChanges();
  Ret SaveAs(const std::wstring& folder, const std::wstring& name);
  // Saves under a new folder and name with every item reset and no data; 9 when the
  // project folder exists already. The copy is made under "<name>.tmp" with the
  // unfinished-folder marker and renamed when it is whole and on the disc; a "<name>.tmp"
  // left by an earlier attempt is removed first.
  Ret SaveCopyAs(const std::wstring& folder, const std::wstring& name);
  Ret InitWithRoot(const ProjectItem* root);
  Ret InitEmpty();
  // A measuring place and its measurements taken as a new tree (any other list gives an
  // empty one).
  Ret AssignItems(const std::vector<const ProjectItem*>& items);
  // "script.txt": one line per item (CR LF); skipped silently when it cannot be made.
  void DumpScriptText();
  bool ItemHasData(std::uint32_t id, bool withRecords) const;
  bool OpenReference(std::uint32_t id, Stream*& stream) override;
  // Appends items up to a stream error (2 at a clean end), dropping measurements that are
  // not kept; no tree check.
  Ret ReadItems(Stream& stream);
  // The items a save writes; 0 or the stream's code.
  Ret WriteItems(Stream& stream);
  // The bytes of "script": the header and every kept item.
  Ret ScriptBytes(std::vector<unsigned char>& bytes);
  // The "info" record a save writes for the items it writes (the time is stamped when
  // the record is written).
  ProjectInfo SummaryInfo() const;
  // A new tree of a root named after the project, one measurement per readable data file
  // and one record measurement (type 25) per item folder of "records" holding a recording
  // that opens, saved; then the items are dropped again.
  Ret RebuildFromDataFiles();

  bool IsOpen() const { return open_; }
  bool IsItemsChanged() const { return (state & kItemsChanged) != 0; }
  bool IsItemContentsChanged() const { return (state & kContentsChanged) != 0; }
  // Either change flag: the tree needs a save.
  bool IsModified() const { return IsItemsChanged() || IsItemContentsChanged(); }
  // The last Open found "script" cut inside an item or holding an item it cannot read:
  // not all of it was opened (see Open).
  bool WasScriptCut() const { return scriptCut_; }
  // After Open: where a damaged "script" was set aside (empty when it was not), the code it
  // failed with, and whether its backup was loaded in its place.
  const std::wstring& GetScriptSetAside() const { return scriptSetAside_; }
  Ret GetScriptDamage() const { return scriptDamage_; }
  bool WasScriptFromBackup() const { return scriptFromBackup_; }

  // ---- Lookups and queries (ids are 32-bit; -1 means "end")

  // The position of the item with the id through the index (tested against the list),
  // else by a linear search; the list size when no item has it.
  static std::size_t FindItemIndex(std::uint32_t id, const ItemList& items, const IdIndex& index);
  std::size_t IndexOf(std::uint32_t id) const { return FindItemIndex(id, items_, index_); }
  const ProjectItem* FindItem(std::uint32_t id) const override;
  ProjectItem* FindItem(std::uint32_t id);
  bool HasItem(std::uint32_t id) const { return IndexOf(id) < items_.size(); }
  ProjectItem* GetItemAt(std::size_t index) const;
  std::size_t GetItemCount() const { return items_.size(); }
  const ItemList& GetItemList() const { return items_; }
  std::vector<ProjectItem*> GetItems() const;
  ProjectItem* GetRoot() const;
  // 3 for an empty list.
  std::uint32_t GetRootType() const;
  ProjectItem* FindChildOf(std::uint32_t parentId, std::uint32_t id) const;
  // Null for the first item of the list.
  ProjectItem* FindParent(std::uint32_t id) const;
  ProjectItem* FindMachineOf(std::uint32_t id) const;
  std::vector<ProjectItem*> GetChildren(std::uint32_t id) const;
  std::vector<ProjectItem*> CollectSubtree(std::uint32_t id) const;
  static std::vector<ProjectItem*> CollectFrom(Enumerator& enumerator);
  std::size_t SubtreeEndIndex(std::size_t index) const;
  // A direct child whose 50-byte name equals the text byte for byte.
  bool HasChildNamed(std::uint32_t parentId, const char* name) const;
  // Largest id plus one (unsigned), 1 for an empty list.
  std::uint32_t NextFreeId() const;
  ProjectItem* NextValidSibling(std::uint32_t parentId, std::uint32_t id) const;
  // Every item but a measurement that is not valid and has no data.
  bool IsItemKept(const ProjectItem& item) const;
  bool SubtreeHasData(std::uint32_t id, bool withRecords) const;
  // Over the measurements of the subtree: 0 none measured, 1 all, 4 some; plus 2 when
  // any has the second state flag.
  std::uint8_t SubtreeMeasureState(std::uint32_t id) const;
  bool RootHasLinks() const;
  bool Equals(const ProjectAnalyser& other) const;

  // ---- The extension ("scriptex")

  const Json::Value& GetScriptexMember(const char* key) const;
  void SetScriptexMember(const char* key, const Json::Value& value);
  bool IsScriptexModified() const { return extensionChanged_; }
  std::wstring GetScriptPath() const;
  std::wstring GetScriptexPath() const;
  // "limits"/"alarms"; null when missing.
  const Json::Value& GetAlarmLevels() const;
  void SetAlarmLevels(const Json::Value& levels);
  bool HasAlarmLevels() const;
  // Null for an id that names no item, and for an item without limits.
  const Json::Value& GetItemLimits(std::uint32_t id) const override;
  // Stores the item's limit setup and adds every alarm level it refers to that the
  // project lacks, taken from levels (the levels the setup was edited with).
  void SetItemLimits(std::uint32_t id, const Json::Value& limits, const Json::Value& levels);
  void EvaluateLimits(std::uint32_t id, const Json::Value& entry, Json::Value& alarms) override;
  // Full paths in the "borders" folder; names that are not plain file names are dropped
  // and logged.
  std::vector<std::wstring> GetItemBorderFiles(std::uint32_t id) const override;

  // ---- Editing

  void AppendItem(const ProjectItem& item);
  void AddItemCopy(const ProjectItem* item, std::uint32_t parentId);
  void InsertItemAt(const ProjectItem& item, std::size_t position);
  void InsertItemsAt(const std::vector<ProjectItem>& items, std::size_t position);
  // The new size; the size unchanged for a position outside the list.
  std::size_t RemoveItemAt(std::size_t position);
  // A new item under the parent, behind the subtree of afterId when that is a child of
  // the parent, else as its last child. An empty name gives the default name.
  Ret InsertItem(ProjectItem*& out, std::uint32_t parentId, std::uint32_t afterId, const char* name,
                 bool checkName, std::uint32_t codePage = 0);
  // A new default item under the parent at a list position: the position must lie inside
  // the parent's subtree on a boundary between its children (the parent's end included).
  // 16 unknown parent, 17 a measurement as parent, 9 a child with the name, 31 a bad
  // position.
  Ret InsertItem(ProjectItem*& out, std::uint32_t parentId, std::size_t position, const char* name);
  // Duplicates a branch right behind it, with new consecutive ids and its limits; 10 with
  // nothing changed for a measurement that is not valid (nothing of it would be copied).
  Ret CopySubtree(ProjectItem*& out, std::uint32_t parentId, std::uint32_t sourceId, const char* newName,
                  std::uint32_t codePage = 0);
  // Two siblings change places, each with its subtree.
  Ret SwapItems(std::uint32_t parentId, std::uint32_t id1, std::uint32_t id2);
  // Two list entries change places (no subtrees, no checks).
  void SwapItemsAt(std::size_t position1, std::size_t position2);
  void Clear();
  void Reset() { Clear(); }

  void StoreItemAt(const ProjectItem& item, std::size_t position, bool structural);
  int ReplaceItem(const ProjectItem& item, int structural) override;
  Ret RenameItem(std::uint32_t parentId, std::uint32_t id, const char* name, bool check);
  // The item reset for a new measurement replaces the stored one; its files go.
  int StoreMeasuredItem(const ProjectItem& item, bool dropKept, int dropPrevious) override;

  Ret ResetAllItems();
  Ret ResetSubtree(std::uint32_t parentId, std::uint32_t id);
  Ret ResetSubtreeData(std::uint32_t parentId, std::uint32_t id, bool dropKept);
  // 24 when the data folders cannot be deleted (nothing else done).
  Ret ClearAllData(bool dropKept, bool dropPrevious);
  Ret DeleteSubtreeAll(std::uint32_t parentId, std::uint32_t id);
  // An item with data stays, marked not valid, so that its data stay reachable.
  Ret DeleteSubtree(std::uint32_t parentId, std::uint32_t id);
  Ret DeleteSubtreeEx(std::uint32_t parentId, std::uint32_t id, ProjectItem*& kept);
  Ret ClearSubtree(std::uint32_t parentId, std::uint32_t id, const ClearOptions& options);
  void ClearRange(std::size_t from, std::size_t to, const ClearOptions& options);

 private:
  // One record measurement per "records" sub-folder named "..._<id>", from its first
  // recording (by name) that opens.
  void AppendRecordMeasurements(std::uint32_t parentId);
  static constexpr std::uint32_t kItemsChanged = 0x1;       // byte 0 of the state word
  static constexpr std::uint32_t kContentsChanged = 0x100;  // byte 1

  void SetItemsChanged() { state |= kItemsChanged; }
  void ClearChangeFlags() { state &= ~(kItemsChanged | kContentsChanged); }
  void ResetState();
  // Reads "script" at the path into the list: 0 or the failing code (header codes, 3, 4,
  // the tree check's codes). Sets cut when the file ended inside an item or an item had
  // to be left out.
  Ret ReadScript(const std::wstring& path, bool& cut);
  Ret LoadScriptex();
  void ReindexFrom(std::size_t position);
  void LinkAt(std::size_t position);
  // A new default item of the next node type under the parent at the position.
  ProjectItem* InsertNewChildAt(const ProjectItem& parent, std::size_t position, const char* text,
                                std::uint32_t codePage);
  void RenumberCopies(ItemList& copies, std::size_t position, std::uint32_t& counter);
  void InsertOwned(ItemList inserted, std::size_t position);
  // The position of the item when its parent is the given one: 31 / 16 as result.
  Ret CheckChild(std::uint32_t parentId, std::uint32_t id, std::size_t& position) const;
  // Removes the member of the extension object key for the id.
  void DropExtensionEntry(const char* key, std::uint32_t id);

  ItemList items_;
  IdIndex index_;
  Json::Value extension_{Json::objectValue};
  ReferenceStore references_;
  bool open_ = false;
  bool extensionChanged_ = false;
  bool scriptCut_ = false;
  std::wstring scriptSetAside_;
  Ret scriptDamage_ = NoError;
  bool scriptFromBackup_ = false;
  // The next Save replaces "script" without making it the backup: the backup holds the
  // last whole tree and the current "script" was cut.
  bool keepBackup_ = false;
};

// Prepares a measurement for a new measurement: kept (and previous) values dropped as
// asked or the current value kept as previous, state flags cleared, no current value.
void ResetItemMeasurement(ProjectItem& item, bool dropKept, bool dropPrevious);

// The list is not empty and begins with a root or a machine (a whole route, not the
// analyser's own project that starts at a measuring place).
bool ItemListStartsAtTop(const ProjectAnalyser::ItemList& items);

}  // namespace m7100
