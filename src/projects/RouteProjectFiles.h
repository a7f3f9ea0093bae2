#pragma once
// Operations on a route project folder given as (folder, name) or as its path, without an
// open project object: creating, copying without data, resetting, deleting data and
// files, the summary "info", the root item and the "lock" file.

#include <cstdint>
#include <string>
#include <vector>

#include "core/log/Ret.h"
#include "files/ProjectItem.h"

namespace m7100 {
class Stream;
}

inline constexpr wchar_t kScriptFileName[] = L"script";
inline constexpr wchar_t kScriptexFileName[] = L"scriptex";
inline constexpr wchar_t kInfoFileName[] = L"info";
inline constexpr wchar_t kReferencesFileName[] = L"references";
inline constexpr wchar_t kLockFileName[] = L"lock";
inline constexpr wchar_t kScriptTextFileName[] = L"script.txt";
// The folder in which "script" and "scriptex" are replaced together.
inline constexpr wchar_t kScriptsSetName[] = L"scripts";
inline constexpr std::uint32_t kScriptVersion = 5;

// A project of a copy of the root (its parent id its own id) and copies of the children
// (hung under the root), made whole under a temporary name and then named: no instant
// shows the name without every item. An existing name is refused with 9, or, with
// replace, the project there is replaced whole (ReplaceFolderWhole): a kill leaves the
// old project or the new one.
m7100::Ret CreateRouteProject(const std::wstring& folder, const std::wstring& name, const ProjectItem& root,
                              const std::vector<ProjectItem>& children = {}, bool replace = false);
// A copy beside the project under newName: the kept items with no measured state, and
// its "scriptex"; no data, no "info".
m7100::Ret CopyRouteWithoutData(const std::wstring& folder, const std::wstring& newName, const std::wstring& name);
// Deletes the data and resets every item (the current value kept as previous); the first
// failing code (locked, open, delete, save).
m7100::Ret ClearRouteProjectData(const std::wstring& folder, const std::wstring& name);
// Clears the measured state of every item; the first failing code.
m7100::Ret ResetRouteProjectItems(const std::wstring& folder, const std::wstring& name);
// Deletes every sub-folder but "notices", "borders" and "ref"; false at the first failed
// deletion. Plain files stay.
bool DeleteProjectDataFolders(const std::wstring& folder, const std::wstring& name);
m7100::Ret DeleteProjectFolder(const std::wstring& folder, const std::wstring& name);
// The item's data file, records and images folders (and their parents when empty);
// failures ignored.
void DeleteItemFiles(const std::wstring& projectPath, std::uint32_t id);
bool ProjectHasMeasuredData(const std::wstring& folder, const std::wstring& name);
bool ProjectHasNotices(const std::wstring& folder, const std::wstring& name);
bool ReadRootItem(const std::wstring& projectPath, ProjectItem& item);
bool ReadRootItem(const std::wstring& folder, const std::wstring& name, ProjectItem& item);
// 3 when the first item cannot be read.
std::uint32_t ReadRootItemType(const std::wstring& folder, const std::wstring& name);
// The first item is a root or a machine: a route, not a single measuring place.
bool ProjectStartsAtTop(const std::wstring& folder, const std::wstring& name);
// 0 for 5 and 6, 4 for 3 and 4, 30 for a word that is no version, 3 otherwise.
m7100::Ret CheckScriptVersion(std::uint32_t version);
// A version word that a program may have written: a small positive number. Any other word
// at a file's start is damage, not another version (30 from CheckScriptVersion), and the
// file goes the way of a damaged one.
bool IsVersionWord(std::uint32_t version);
bool ReadScriptHeader(m7100::Stream& stream, std::uint32_t& version, std::uint32_t& reserved);
bool WriteScriptHeader(m7100::Stream& stream);
// "INFO", version 1 and the record stamped with the current local time, written to
// "info.tmp", synced and renamed over "info" (no backup).
bool WriteProjectInfoFile(const std::wstring& projectPath, ProjectInfo& info);
// Removes "info" (the folder synced after it); true when it is gone. A save removes the
// summary before the new tree comes in, so that no instant shows a summary of another tree.
bool DropProjectInfoFile(const std::wstring& projectPath);
// "info" was last written before "script" (false when either is missing).
bool IsProjectInfoOlderThanScript(const std::wstring& projectPath);
bool ReadProjectInfoFile(const std::wstring& projectPath, ProjectInfo& info);
// The record of "info", rebuilt from "script" (and written) when "info" is missing,
// unreadable or older than "script": the summary a save of that tree writes.
void ReadProjectInfo(const std::wstring& folder, const std::wstring& name, ProjectInfo& info);
bool IsProjectLocked(const std::wstring& folder, const std::wstring& name);
// What a row of the project list shows of one project, each file looked at once: a list
// of a thousand projects must not open every "script" twice and stat it three times.
struct ProjectListFacts {
  ProjectInfo info;                          // as ReadProjectInfo (with the summary only)
  std::uint32_t rootType = kNodeMeasurement;  // as ReadRootItemType (with the root type only)
  bool hasNotices = false;                   // as ProjectHasNotices
  bool locked = false;                       // as IsProjectLocked
  FILETIME scriptTime{};                     // as GetFileModifiedFileTime of "script"
};
void ReadProjectListFacts(const std::wstring& folder, const std::wstring& name, bool withSummary, bool withRootType,
                          ProjectListFacts& facts);
// 33 when locked already; 0 or 26.
m7100::Ret LockProject(const std::wstring& folder, const std::wstring& name);
// 24 when "lock" is still there afterwards.
m7100::Ret UnlockProject(const std::wstring& folder, const std::wstring& name);
// The summary flags over measurements' state flags: bit 0 all measured (and one at
// least), bit 2 some measured, bit 1 any second state flag. fullForm gives 5 for all
// measured, as a save writes it (and a rebuild of "info"); the short form, 1, is the
// state of a subtree.
class MeasureStateSummary {
 public:
  void Add(std::uint8_t stateFlags);
  std::uint8_t Flags(bool fullForm) const;

 private:
  bool all_ = true;
  bool any_ = false;
  bool anyBit1_ = false;
};
