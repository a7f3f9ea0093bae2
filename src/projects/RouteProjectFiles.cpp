#include "projects/RouteProjectFiles.h"

#include <vector>

#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/io/StreamFile.h"
#include "core/io/StreamFileBuffered.h"
#include "core/io/StreamMem.h"
#include "core/text/FileTexts.h"
#include "core/values/FileTimes.h"
#include "files/ItemNames.h"
#include "files/ProjectItem.h"
#include "platform/base/WinFile.h"
#include "projects/ProjectAnalyser.h"

namespace {

constexpr std::uint32_t kInfoMagic = 0x4F464E49;  // "INFO"
constexpr std::uint32_t kInfoVersion = 1;

std::wstring ProjectPath(const std::wstring& folder, const std::wstring& name) { return JoinPath(folder, name); }

// Opens "script" and reads its header; false unless the version is one this reader takes.
bool OpenScript(const std::wstring& projectPath, m7100::StreamFileBuffered& stream) {
  std::uint32_t version = 0;
  std::uint32_t reserved = 0;
  return stream.OpenRead(JoinPath(projectPath, kScriptFileName).c_str()) &&
         ReadScriptHeader(stream, version, reserved) && CheckScriptVersion(version) == m7100::NoError;
}

// The attributes of a file of the project folder; false when they cannot be read.
bool ReadAttributes(const std::wstring& projectPath, const wchar_t* file, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return GetFileAttributesExW(JoinPath(projectPath, file).c_str(), GetFileExInfoStandard, &data) != FALSE;
}

bool WrittenBefore(const WIN32_FILE_ATTRIBUTE_DATA& first, const WIN32_FILE_ATTRIBUTE_DATA& second) {
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return ticks(first.ftLastWriteTime) < ticks(second.ftLastWriteTime);
}

// The record of "info", or the one rebuilt from "script" (and written) when "info" is
// stale, missing or unreadable; info stays as it is when neither can be read.
void ReadOrRebuildInfo(const std::wstring& folder, const std::wstring& name, bool infoStale, ProjectInfo& info) {
  const std::wstring path = ProjectPath(folder, name);
  if (!infoStale && ReadProjectInfoFile(path, info)) return;
  m7100::StreamFileBuffered stream;
  if (!OpenScript(path, stream)) return;
  // Rebuilt exactly as a save of this tree would write it: the items a save keeps, the
  // summary of the save.
  m7100::ProjectAnalyser project;
  project.folder = folder;
  project.name = name;
  project.ReadItems(stream);
  info = project.SummaryInfo();
  WriteProjectInfoFile(path, info);
}

// A save that a kill stopped between its renames left the tree only in "script.backup",
// a folder replace the project only under its set-aside name, a save of "script" with
// "scriptex" the new tree still in its set: opening the project puts them in place, so
// that the list reads what opening reads (the flags and root type of the tree, not of an
// empty folder or of the tree the save replaced).
void RecoverStoppedSave(const std::wstring& folder, const std::wstring& name) {
  const std::wstring path = ProjectPath(folder, name);
  const std::wstring script = JoinPath(path, kScriptFileName);
  const bool folderSetAside = !m7100::exists(path) && HasSetAsideFolder(path);
  const bool scriptInPlace = m7100::exists(script) || !m7100::exists(script + kSafeSaveBackupSuffix);
  if (!folderSetAside && scriptInPlace && !m7100::exists(JoinPath(path, kScriptsSetName))) return;
  m7100::ProjectAnalyser project;
  project.Open(folder, name, true);
  project.Close();
}

// Most projects have no notes: their missing folder answers before "script" is opened
// for the root's id.
bool NoticesFolderExists(const std::wstring& projectPath) { return m7100::exists(MakeNoticesFolderPath(projectPath)); }

bool RootNoticesExist(const std::wstring& projectPath, const ProjectItem& root) {
  return m7100::exists(MakeItemNoticesFilePath(projectPath, root.id));
}

// The first failing code of a sequence of steps.
m7100::Ret FirstFailure(m7100::Ret first, m7100::Ret next) { return first != m7100::NoError ? first : next; }

// Saves what changed and closes; the first failing code.
m7100::Ret SaveAndClose(m7100::ProjectAnalyser& project, m7100::Ret result) {
  result = FirstFailure(result, project.SaveChanges());
  project.Close();
  return result;
}

}  // namespace

void MeasureStateSummary::Add(std::uint8_t stateFlags) {
  all_ = all_ && (stateFlags & 1) != 0;
  any_ = any_ || (stateFlags & 1) != 0;
  anyBit1_ = anyBit1_ || (stateFlags & 2) != 0;
}

std::uint8_t MeasureStateSummary::Flags(bool fullForm) const {
  std::uint8_t flags = 0;
  if (fullForm) {
    flags = static_cast<std::uint8_t>((all_ && any_ ? 1 : 0) + (any_ ? 4 : 0));
  } else {
    flags = any_ ? (all_ ? 1 : 4) : 0;
  }
  return static_cast<std::uint8_t>(flags + (anyBit1_ ? 2 : 0));
}

bool IsVersionWord(std::uint32_t version) { return version >= 1 && version <= 0xFFFF; }

m7100::Ret CheckScriptVersion(std::uint32_t version) {
  if (version == 5 || version == 6) return m7100::NoError;
  if (!IsVersionWord(version)) return m7100::CorruptedData;
  if (version == 3 || version == 4) return m7100::BadVersionConvertable;
  return m7100::BadVersion;
}

bool ReadScriptHeader(m7100::Stream& stream, std::uint32_t& version, std::uint32_t& reserved) {
  return stream.ReadU32(version) && stream.ReadU32(reserved);
}

bool WriteScriptHeader(m7100::Stream& stream) { return stream.WriteU32(kScriptVersion) && stream.WriteU32(0); }

m7100::Ret CreateRouteProject(const std::wstring& folder, const std::wstring& name, const ProjectItem& root,
                              const std::vector<ProjectItem>& children, bool replace) {
  if (!IsValidFileName(name)) return m7100::InvalidName;
  m7100::ProjectAnalyser project;
  ProjectItem copy = root;
  copy.parentId = copy.id;
  project.InitWithRoot(nullptr);
  project.AppendItem(copy);
  for (const ProjectItem& child : children) project.AddItemCopy(&child, root.id);
  return (replace ? ReplaceFolderWhole : MakeFolderWhole)(ProjectPath(folder, name), [&](const std::wstring&) {
    return project.SaveAs(folder, name + kTempCopySuffix);
  });
}

m7100::Ret CopyRouteWithoutData(const std::wstring& folder, const std::wstring& newName, const std::wstring& name) {
  if (!IsValidFileName(newName)) return m7100::InvalidName;
  m7100::ProjectAnalyser source;
  const m7100::Ret opened = source.Open(folder, name, true);
  if (opened != m7100::NoError) return opened;
  // The copy takes its name only whole, limits included: a kill or a full disc leaves no
  // folder under the name that fails to open or a retry would meet.
  return MakeFolderWhole(ProjectPath(folder, newName), [&source](const std::wstring& target) {
    // Buffered: the items go to the disc in a few writes, not field by field.
    m7100::StreamFileBuffered stream;
    if (!stream.Create(JoinPath(target, kScriptFileName).c_str()) || !WriteScriptHeader(stream)) {
      return static_cast<m7100::Ret>(stream.ErrorOr(m7100::Write));
    }
    for (const auto& item : source.GetItemList()) {
      const bool measurement = item->node.nodeType == kNodeMeasurement;
      if (measurement && item->node.measurement.valid == 0) continue;
      ProjectItem copy = *item;
      if (measurement) copy.node.measurement.ClearMeasuredState();
      if (!copy.Write(stream)) return static_cast<m7100::Ret>(stream.ErrorOr(m7100::Write));
    }
    if (!stream.Flush()) return static_cast<m7100::Ret>(stream.ErrorOr(m7100::Write));
    stream.Close();
    // A route without limits has no "scriptex"; one that has them must not lose them.
    const std::wstring limits = JoinPath(source.GetPath(), kScriptexFileName);
    if (m7100::exists(limits) &&
        !m7100::copy_file(nullptr, limits, JoinPath(target, kScriptexFileName), false)) {
      return RetFromLastError(m7100::Write);
    }
    return m7100::NoError;
  });
}

m7100::Ret ClearRouteProjectData(const std::wstring& folder, const std::wstring& name) {
  m7100::ProjectAnalyser project;
  const m7100::Ret opened = project.Open(folder, name, false);
  if (opened != m7100::NoError) return opened;
  m7100::Ret result = m7100::NoError;
  if (DeleteProjectDataFolders(folder, name)) {
    m7100::ProjectAnalyser::ClearOptions options;
    options.resetState = true;
    options.resetValue = true;
    options.dropKept = true;
    project.ClearRange(0, project.GetItemCount(), options);
  } else {
    result = m7100::Write;
  }
  return SaveAndClose(project, result);
}

m7100::Ret ResetRouteProjectItems(const std::wstring& folder, const std::wstring& name) {
  m7100::ProjectAnalyser project;
  const m7100::Ret opened = project.Open(folder, name, false);
  if (opened != m7100::NoError) return opened;
  project.ResetAllItems();
  return SaveAndClose(project, m7100::NoError);
}

bool DeleteProjectDataFolders(const std::wstring& folder, const std::wstring& name) {
  m7100::DirIterator entries(ProjectPath(folder, name));
  std::vector<std::wstring> doomed;
  while (entries.Next()) {
    if (!entries.IsDir() || entries.IsLink()) continue;
    const std::wstring& entry = entries.GetName();
    if (entry == L"notices" || entry == L"borders" || entry == L"ref") continue;
    doomed.push_back(entries.GetPath());
  }
  for (const std::wstring& path : doomed) {
    if (DeleteDir(path) != m7100::NoError) return false;
  }
  return true;
}

m7100::Ret DeleteProjectFolder(const std::wstring& folder, const std::wstring& name) {
  return DeleteDir(ProjectPath(folder, name));
}

void DeleteItemFiles(const std::wstring& projectPath, std::uint32_t id) {
  m7100::delete_file(nullptr, MakeItemDataFilePath(projectPath, id));
  DeleteEmptyDir(MakeDataFolderPath(projectPath));
  m7100::delete_dir(nullptr, MakeItemRecordsPath(projectPath, id));
  DeleteEmptyDir(MakeRecordsFolderPathIn(projectPath));
  m7100::delete_dir(nullptr, MakeItemImagesPath(projectPath, id));
  DeleteEmptyDir(MakeImagesFolderPath(projectPath));
}

bool ProjectHasMeasuredData(const std::wstring& folder, const std::wstring& name) {
  m7100::DirIterator entries(ProjectPath(folder, name));
  while (entries.Next()) {
    if (!entries.IsDir()) continue;
    const std::wstring& entry = entries.GetName();
    if (entry == L"data" || entry == L"records" || entry == L"images" || IsTimeStampName(entry.c_str())) return true;
  }
  return false;
}

bool ProjectHasNotices(const std::wstring& folder, const std::wstring& name) {
  const std::wstring path = ProjectPath(folder, name);
  ProjectItem root;
  return NoticesFolderExists(path) && ReadRootItem(path, root) && RootNoticesExist(path, root);
}

bool ReadRootItem(const std::wstring& projectPath, ProjectItem& item) {
  m7100::StreamFileBuffered stream;
  return OpenScript(projectPath, stream) && item.Read(stream);
}

bool ReadRootItem(const std::wstring& folder, const std::wstring& name, ProjectItem& item) {
  return ReadRootItem(ProjectPath(folder, name), item);
}

std::uint32_t ReadRootItemType(const std::wstring& folder, const std::wstring& name) {
  ProjectItem root;
  return ReadRootItem(folder, name, root) ? root.node.nodeType : static_cast<std::uint32_t>(kNodeMeasurement);
}

bool ProjectStartsAtTop(const std::wstring& folder, const std::wstring& name) {
  ProjectItem root;
  return ReadRootItem(folder, name, root) && root.node.nodeType < kNodeMeasPlace;
}

bool WriteProjectInfoFile(const std::wstring& projectPath, ProjectInfo& info) {
  unsigned char bytes[8 + ProjectInfo::kChunkSize];
  m7100::StreamMem stream;
  stream.Attach(bytes, sizeof(bytes));
  if (!stream.WriteU32(kInfoMagic) || !stream.WriteU32(kInfoVersion) || !info.Write(stream) ||
      stream.Tell() != static_cast<std::int64_t>(sizeof(bytes))) {
    return false;
  }
  // Replaced whole by one rename; no backup is kept of a summary that "script" rebuilds.
  SafeSaveOptions options;
  options.keepBackup = true;
  return SafeSaveFileWith(JoinPath(projectPath, kInfoFileName), bytes, sizeof(bytes), options) ==
         SafeSaveResult::Saved;
}

bool DropProjectInfoFile(const std::wstring& projectPath) {
  const std::wstring path = JoinPath(projectPath, kInfoFileName);
  if (!m7100::exists(path)) return true;
  return m7100::delete_file(nullptr, path) && m7100::sync_parent(nullptr, path);
}

bool IsProjectInfoOlderThanScript(const std::wstring& projectPath) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  WIN32_FILE_ATTRIBUTE_DATA script;
  return ReadAttributes(projectPath, kInfoFileName, info) && ReadAttributes(projectPath, kScriptFileName, script) &&
         WrittenBefore(info, script);
}

bool ReadProjectInfoFile(const std::wstring& projectPath, ProjectInfo& info) {
  m7100::StreamFileBuffered stream;
  std::uint32_t magic = 0;
  std::uint32_t version = 0;
  ProjectInfo read;
  if (!stream.OpenRead(JoinPath(projectPath, kInfoFileName).c_str()) || !stream.ReadU32(magic) ||
      !stream.ReadU32(version) || magic != kInfoMagic || version != kInfoVersion || !read.Read(stream)) {
    return false;
  }
  info = read;
  return true;
}

void ReadProjectInfo(const std::wstring& folder, const std::wstring& name, ProjectInfo& info) {
  info = ProjectInfo();
  RecoverStoppedSave(folder, name);
  const std::wstring path = ProjectPath(folder, name);
  if (!m7100::is_dir(path)) return;
  // A summary older than the tree belongs to an earlier tree (a save that ended between
  // the two files, or an older program that wrote "info" in place).
  ReadOrRebuildInfo(folder, name, IsProjectInfoOlderThanScript(path), info);
}

bool IsProjectLocked(const std::wstring& folder, const std::wstring& name) {
  return m7100::exists(JoinPath(ProjectPath(folder, name), kLockFileName));
}

void ReadProjectListFacts(const std::wstring& folder, const std::wstring& name, bool withSummary, bool withRootType,
                          ProjectListFacts& facts) {
  facts = ProjectListFacts();
  RecoverStoppedSave(folder, name);
  const std::wstring path = ProjectPath(folder, name);
  WIN32_FILE_ATTRIBUTE_DATA script;
  const bool hasScript = ReadAttributes(path, kScriptFileName, script);
  facts.scriptTime = GetModifiedFileTimeOf(hasScript ? &script : nullptr);
  if (withSummary) {
    // A folder that is no folder has neither file: nothing is read, nothing written.
    WIN32_FILE_ATTRIBUTE_DATA info;
    const bool stale = hasScript && ReadAttributes(path, kInfoFileName, info) && WrittenBefore(info, script);
    ReadOrRebuildInfo(folder, name, stale, facts.info);
  }
  const bool notices = NoticesFolderExists(path);
  ProjectItem root;
  const bool rootRead = (withRootType || notices) && ReadRootItem(path, root);
  if (withRootType && rootRead) facts.rootType = root.node.nodeType;
  facts.hasNotices = notices && rootRead && RootNoticesExist(path, root);
  facts.locked = m7100::exists(JoinPath(path, kLockFileName));
}

m7100::Ret LockProject(const std::wstring& folder, const std::wstring& name) {
  if (IsProjectLocked(folder, name)) return m7100::ProjectLocked;
  m7100::StreamFile stream;
  stream.Create(JoinPath(ProjectPath(folder, name), kLockFileName).c_str());
  return static_cast<m7100::Ret>(stream.GetError());
}

m7100::Ret UnlockProject(const std::wstring& folder, const std::wstring& name) {
  const std::wstring lock = JoinPath(ProjectPath(folder, name), kLockFileName);
  if (m7100::exists(lock)) DeleteFileProgress(lock);
  return m7100::exists(lock) ? m7100::Write : m7100::NoError;
}
