// The route project's folder: open with recovery, save, the text dump and the item
// streams.

#include "projects/ProjectAnalyser.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/io/JsonLayer.h"
#include "core/io/StreamFileBuffered.h"
#include "core/io/StreamMem.h"
#include "core/log/Logger.h"
#include "files/DataFileRecord.h"
#include "files/ItemNames.h"
#include "platform/base/CrtFile.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectRecorder.h"
#include "projects/RouteProjectFiles.h"
#include "projects/ScriptTreeBuilder.h"

namespace m7100 {

namespace {

// These codes mean that data ran out or could not be fetched, so the rest of the stream is given
// up too; other codes concern the content of one item.
bool IsStreamError(int code) { return code == Eof || code == Read || code == FileDescriptor; }

// One item of a stream of items: the file size reached before an item is a clean end;
// data ending inside an item is a cut; an item whose chunk holds what this reader cannot
// take (an unknown node type, a damaged count) is skipped to its chunk's end.
enum class ItemRead { Item, Skipped, End, Cut };

// Peeks at the item's length word and goes back, since the item reads that word itself. The length
// tells where the next item starts if this one is refused: an item at 100 with length 40 puts the
// next at 140.
ItemRead ReadOneItem(Stream& stream, std::int64_t size, ProjectItem& item) {
  const std::int64_t start = stream.Tell();
  if (start >= size) return ItemRead::End;
  std::uint32_t length = 0;
  if (!stream.ReadU32(length) || !stream.SeekBegin(start)) return ItemRead::Cut;
  if (item.Read(stream)) return ItemRead::Item;
  const int code = stream.GetError();
  stream.ResetError();
  // The length counts its own word, so less than 4 is damage; a length of 0 would lead back to the
  // same item again and again.
  if (IsStreamError(code) || length < 4 || start + length > size) return ItemRead::Cut;
  // The item goes; the items behind it stay reachable.
  return stream.SeekBegin(start + length) ? ItemRead::Skipped : ItemRead::Cut;
}

}  // namespace

ProjectAnalyser::~ProjectAnalyser() { references_.Close(); }

// Leaves scriptSetAside_, scriptDamage_ and scriptFromBackup_ alone: Open clears them itself, so
// they still tell what happened after a failed Open has closed the project.
void ProjectAnalyser::ResetState() {
  items_.clear();
  index_.clear();
  ClearChangeFlags();
  extensionChanged_ = false;
  open_ = false;
  folder.clear();
  name.clear();
  extension_ = Json::Value(Json::objectValue);
  references_.Close();
  scriptCut_ = false;
  keepBackup_ = false;
}

void ProjectAnalyser::Close() { ResetState(); }

std::wstring ProjectAnalyser::GetScriptPath() const { return JoinPath(GetPath(), kScriptFileName); }
std::wstring ProjectAnalyser::GetScriptexPath() const { return JoinPath(GetPath(), kScriptexFileName); }

// A missing or unreadable extension does not stop the project: the result is NoError in any case
// and extension_ becomes an empty object. The loader may run the function on more than one file,
// so loaded is set only once a file has passed.
Ret ProjectAnalyser::LoadScriptex() {
  const std::wstring path = GetScriptexPath();
  Json::Value loaded;
  const SafeLoadResult result = SafeLoadFile(path, [&loaded](const std::wstring& file) {
    Json::Value value;
    std::string errors;
    const Ret code = JsonLoadFile(file.c_str(), value, errors, true);
    if (code != NoError || !(value.isObject() || value.isNull())) {
      MainLog.WriteLog(0, L"Route extension %s cannot be read (%d) %hs", file, static_cast<int>(code), errors);
      return false;
    }
    loaded = value.isNull() ? Json::Value(Json::objectValue) : value;
    return true;
  });
  extension_ = SafeLoadSucceeded(result) ? loaded : Json::Value(Json::objectValue);
  extensionChanged_ = false;
  return NoError;
}

// Appends to items_ and index_ without clearing them, so a caller that tries a second file empties
// both first. With cut set, the result can still be NoError for the items that were read.
Ret ProjectAnalyser::ReadScript(const std::wstring& path, bool& cut) {
  cut = false;
  StreamFileBuffered file;
  std::uint32_t version = 0;
  std::uint32_t reserved = 0;
  if (!file.OpenRead(path.c_str()) || !ReadScriptHeader(file, version, reserved)) {
    return static_cast<Ret>(file.GetError());
  }
  const Ret versionCode = CheckScriptVersion(version);
  if (versionCode != NoError) return versionCode;
  // The items are parsed from memory: one read of the file instead of a call per field.
  const std::int64_t size = file.Size();
  // The version and reserved words take 8 bytes; a file of just those is a project without items.
  // The upper limit is what the 32-bit length of one read can state.
  if (size < 8 || size - 8 > 0xFFFFFFFFll) return Read;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size - 8));
  if (!bytes.empty() && !file.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
    return static_cast<Ret>(file.GetError());
  }
  file.Close();
  StreamMem stream;
  if (!bytes.empty()) stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  const std::int64_t end = static_cast<std::int64_t>(bytes.size());
  for (;;) {
    auto item = std::make_unique<ProjectItem>();
    const ItemRead read = ReadOneItem(stream, end, *item);
    if (read == ItemRead::End) break;
    if (read == ItemRead::Cut) {
      cut = true;
      break;
    }
    if (read == ItemRead::Skipped) {
      // Not all of the file opens, as with a cut: the caller must not save over it.
      MainLog.WriteLog(0, L"Route project %s: an item that cannot be read is left out", path);
      cut = true;
      continue;
    }
    // Dropping such an item does not set cut, so the script still counts as read in full.
    if (!IsItemKept(*item)) continue;
    items_.push_back(std::move(item));
    LinkAt(items_.size() - 1);
    SetItemsChanged();
  }
  return ScriptTreeBuilder(items_, index_).Validate();
}

// Recovery goes from the outside in: first the folder itself, then the pair of files in it, and
// reading comes last. open_ is set near the very end, so a refused project stays closed.
Ret ProjectAnalyser::Open(const std::wstring& projectFolder, const std::wstring& projectName, bool ignoreLock) {
  ResetState();
  scriptSetAside_.clear();
  scriptDamage_ = NoError;
  scriptFromBackup_ = false;
  if (!IsValidFileName(projectName)) return InvalidName;
  if (!ignoreLock && IsProjectLocked(projectFolder, projectName)) return ProjectLocked;
  folder = projectFolder;
  name = projectName;
  // A replace of the folder that a kill stopped between its renames left the project
  // only under its set-aside name, or under its name one still marked unfinished: the
  // set-aside one comes back under its name.
  if (HasSetAsideFolder(GetPath()) && (!m7100::exists(GetPath()) || FileExistsIn(GetPath(), kErrorMarkerName))) {
    RecoverFolderCopy(GetPath());
  }
  // "script" and the extension saved together: a replace a kill cut short is finished
  // before either is read.
  const Ret finished = FinishFilesTogether(GetPath(), kScriptsSetName);
  if (finished != NoError) {
    MainLog.WriteLog(0, L"Route project %s: an interrupted save cannot be finished: %d (%s)", GetPath(),
                     static_cast<int>(finished), GetRetLogText(finished));
    return finished;
  }
  LoadScriptex();

  const std::wstring script = GetScriptPath();
  bool cut = false;
  Ret result = ReadScript(script, cut);
  // These codes mean a script of another version or with unknown parts rather than a damaged one,
  // so it is neither set aside nor replaced by its backup.
  if (result == BadVersion || result == BadVersionConvertable || result == UnknownLevel ||
      result == UnknownDatacell || result == UnknownSpecWindow) {
    return result;
  }
  // A file that is there but cannot be opened is not damaged: nothing is moved.
  if (result == FileDescriptor && m7100::exists(script)) return result;
  if (result == NoError && cut) {
    const std::wstring damaged = script + kSafeSaveDamagedSuffix;
    copy_file(nullptr, script, damaged, false);
    MainLog.WriteLog(0,
                     L"Route project %s: \"script\" ends inside an item or holds items that cannot be read; %d items "
                     L"opened, the file kept as %s",
                     GetPath(), static_cast<int>(items_.size()), damaged);
    scriptCut_ = true;
    keepBackup_ = true;
  }
  if (result != NoError) {
    // "script" is damaged: set aside as "script.damaged", its backup read instead.
    const Ret first = result;
    // Tells apart below a script without a backup from one whose backup failed as well: the first
    // returns the original code and keeps folder and name, the second closes the project and
    // returns the backup's code.
    bool backupRead = false;
    const bool existed = IsFile(script);
    const SafeLoadResult recovered = SafeLoadFile(script, [&](const std::wstring& file) {
      if (file == script) return false;  // has just failed
      backupRead = true;
      // What the failed script left in the lists goes, as ReadScript appends.
      items_.clear();
      index_.clear();
      bool backupCut = false;
      result = ReadScript(file, backupCut);
      if (result != NoError) return false;
      if (backupCut) MainLog.WriteLog(0, L"Route project %s: the backup ends inside an item", GetPath());
      return true;
    });
    const std::wstring damaged = script + kSafeSaveDamagedSuffix;
    if (existed && IsFile(damaged)) {
      scriptSetAside_ = damaged;
      scriptDamage_ = first;
    }
    scriptFromBackup_ = SafeLoadSucceeded(recovered);
    if (!SafeLoadSucceeded(recovered)) {
      if (!backupRead) {
        // Folder and name stay for the caller; nothing of the refused tree stays for a
        // save to write.
        items_.clear();
        index_.clear();
        ClearChangeFlags();
        return first;
      }
      Close();
      return result;
    }
  }
  // ReadScript marks each item it adds as a change; a project just opened counts as unchanged,
  // also when it came from the backup.
  ClearChangeFlags();
  open_ = true;
  references_.Open(JoinPath(GetPath(), kReferencesFileName).c_str());
  return NoError;
}

// Skips the same items as ScriptBytes does when it adds up the size; both tests have to stay
// alike.
Ret ProjectAnalyser::WriteItems(Stream& stream) {
  for (const auto& item : items_) {
    if (!IsItemKept(*item)) continue;
    if (!item->Write(stream)) return static_cast<Ret>(stream.GetError() != 0 ? stream.GetError() : Write);
  }
  return NoError;
}

// Adds items until the stream ends, so a complete read is reported as Eof, not NoError. Eof also
// stands for a cut that left no stream error, and unlike in ReadScript a skipped item leaves no
// trace in the result.
Ret ProjectAnalyser::ReadItems(Stream& stream) {
  std::int64_t size = stream.Size();
  for (;;) {
    auto item = std::make_unique<ProjectItem>();
    const ItemRead read = ReadOneItem(stream, size, *item);
    if (read == ItemRead::End) return Eof;
    if (read == ItemRead::Cut) return static_cast<Ret>(stream.GetError() != 0 ? stream.GetError() : Eof);
    if (read == ItemRead::Skipped || !IsItemKept(*item)) continue;
    items_.push_back(std::move(item));
    LinkAt(items_.size() - 1);
    SetItemsChanged();
  }
}

// Builds the whole file in memory, so that an error shows before the disc is touched. The sum runs
// in 64 bits, from 8 for the header: items of 300 and 120 bytes give 428.
Ret ProjectAnalyser::ScriptBytes(std::vector<unsigned char>& bytes) {
  std::uint64_t total = 8;
  for (const auto& item : items_) {
    if (IsItemKept(*item)) total += item->NodeDataSize();
  }
  if (total > 0xFFFFFFFFu) return Write;
  bytes.assign(static_cast<std::size_t>(total), 0);
  StreamMem stream;
  stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // The position must land exactly on the computed total; a shorter one would leave zero bytes at
  // the end that the next Open would try to read as an item.
  if (!WriteScriptHeader(stream) || WriteItems(stream) != NoError ||
      stream.Tell() != static_cast<std::int64_t>(total)) {
    MainLog.WriteLog(0, L"Route project %s: the items do not fit their computed size", GetPath());
    return Write;
  }
  return NoError;
}

Ret ProjectAnalyser::Save() {
  if (folder.empty() || name.empty()) return FileNotSpecified;
  std::vector<unsigned char> bytes;
  const Ret built = ScriptBytes(bytes);
  if (built != NoError) return built;
  // The summary leaves before the new tree comes in and follows it: a kill in between
  // leaves no "info", which the next read rebuilds from whichever "script" is there.
  DropProjectInfoFile(GetPath());
  SafeSaveOptions options;
  options.keepBackup = keepBackup_;
  const SafeSaveResult saved = SafeSaveFileWith(GetScriptPath(), bytes.data(), bytes.size(), options);
  if (saved == SafeSaveResult::WriteFailed) return Write;
  if (saved == SafeSaveResult::RenameFailed) return SystError;
  // Reset once a save has succeeded; after a failed one the next try still passes it on.
  keepBackup_ = false;

  ProjectInfo info = SummaryInfo();
  WriteProjectInfoFile(GetPath(), info);
  ClearChangeFlags();
  return NoError;
}

ProjectInfo ProjectAnalyser::SummaryInfo() const {
  MeasureStateSummary summary;
  for (const auto& item : items_) {
    // The same filter as in WriteItems, so the summary describes what the saved script holds.
    if (item->node.nodeType == kNodeMeasurement && IsItemKept(*item)) summary.Add(item->node.measurement.stateFlags);
  }
  ProjectInfo info;
  info.summaryFlags = summary.Flags(true);
  info.rootNodeType = GetRootType();
  return info;
}

Ret ProjectAnalyser::SaveScriptex() {
  const Ret result = JsonSafeSaveFile(GetScriptexPath().c_str(), extension_);
  if (result == NoError) extensionChanged_ = false;
  return result;
}

// Both contents are ready before anything on the disc changes. kScriptsSetName must be the name
// that Open gives to FinishFilesTogether, or an interrupted replacement would not be found and
// finished.
Ret ProjectAnalyser::SaveWithScriptex() {
  if (folder.empty() || name.empty()) return FileNotSpecified;
  std::vector<unsigned char> script;
  const Ret built = ScriptBytes(script);
  if (built != NoError) return built;
  const std::string scriptex = JsonFileText(extension_);
  DropProjectInfoFile(GetPath());
  const Ret saved = ReplaceFilesTogether(GetPath(), kScriptsSetName, [&](const std::wstring& making) {
    const Ret written = WriteFileUnsynced(JoinPath(making, GetNamePart(GetScriptPath())), script.data(), script.size());
    if (written != NoError) return written;
    return WriteFileUnsynced(JoinPath(making, GetNamePart(GetScriptexPath())), scriptex.data(), scriptex.size());
  });
  if (saved != NoError) return saved;
  keepBackup_ = false;
  ProjectInfo info = SummaryInfo();
  WriteProjectInfoFile(GetPath(), info);
  ClearChangeFlags();
  extensionChanged_ = false;
  return NoError;
}

Ret ProjectAnalyser::SaveChanges() {
  // With both changed, separate saves could leave a new script beside an old extension if the
  // program stopped in between.
  if (IsModified() && IsScriptexModified()) return SaveWithScriptex();
  Ret result = IsModified() ? Save() : NoError;
  if (IsScriptexModified()) {
    const Ret saved = SaveScriptex();
    if (result == NoError) result = saved;
  }
  return result;
}

Ret ProjectAnalyser::SaveAs(const std::wstring& newFolder, const std::wstring& newName) {
  if (!IsValidFileName(newName)) return InvalidName;
  open_ = true;
  // Save builds its paths from folder and name, so the object moves to the new place first, and it
  // stays there when the save fails.
  folder = newFolder;
  name = newName;
  keepBackup_ = false;
  return Save();
}

Ret ProjectAnalyser::SaveCopyAs(const std::wstring& newFolder, const std::wstring& newName) {
  if (!IsValidFileName(newName)) return InvalidName;
  open_ = true;
  folder = newFolder;
  name = newName;
  keepBackup_ = false;
  // The copy is made whole under "<name>.tmp", marked as unfinished, and takes its name
  // only when everything in it is on the disc: a kill leaves no folder under the name
  // that would not open (an existing one is refused with 9), and what it left under the
  // other name goes here or with the repair listing of the folder.
  const Ret result = MakeFolderWhole(GetPath(), [this, &newName](const std::wstring&) {
    // GetPath now leads to the temporary folder, so Save and SaveScriptex write there. The final
    // name comes back after MakeFolderWhole, whether it succeeded or not.
    name = newName + kTempCopySuffix;
    (void)ClearAllData(true, true);  // the copy starts without measured data
    Ret saved = Save();
    if (saved == NoError) saved = SaveScriptex();
    return saved;
  });
  name = newName;
  return result;
}

// Close has emptied folder and name, so Save returns FileNotSpecified until they are set, as
// SaveAs does. A null root makes an open project without items.
Ret ProjectAnalyser::InitWithRoot(const ProjectItem* root) {
  Close();
  if (root != nullptr) {
    ProjectItem copy = *root;
    copy.parentId = 0;
    AppendItem(copy);
  }
  open_ = true;
  return NoError;
}

Ret ProjectAnalyser::InitEmpty() {
  Close();
  open_ = true;
  return NoError;
}

// Makes a project of one measuring place and its own measurements; with any other first entry, or
// none, it is open and empty. The list must not point into this object's items, since Close
// destroys them before they are copied.
Ret ProjectAnalyser::AssignItems(const std::vector<const ProjectItem*>& list) {
  Close();
  if (!list.empty() && list[0] != nullptr && list[0]->node.nodeType == kNodeMeasPlace) {
    auto cleared = [](const ProjectItem& item) {
      ProjectItem copy = item;
      copy.reserved1 = 0;
      copy.onlineId = 0;
      copy.reserved2 = 0;
      return copy;
    };
    ProjectItem place = cleared(*list[0]);
    place.id = 0;
    place.parentId = 0;
    AppendItem(place);
    for (std::size_t i = 1; i < list.size(); ++i) {
      if (list[i] == nullptr || list[i]->node.nodeType != kNodeMeasurement || list[i]->parentId != list[0]->id) {
        continue;
      }
      ProjectItem measurement = cleared(*list[i]);
      // The position in the list becomes the id, so entries left out make gaps: with place 7 and
      // measurements under 7, 9 and 7, the ids are 0, 1 and 3.
      measurement.id = static_cast<std::uint32_t>(i);
      measurement.parentId = 0;
      AppendItem(measurement);
    }
  }
  open_ = true;
  return NoError;
}

void ProjectAnalyser::DumpScriptText() {
  if (folder.empty() || name.empty()) return;
  FILE* file = _wfopen(JoinPath(GetPath(), kScriptTextFileName).c_str(), L"w");
  if (file == nullptr) return;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const ProjectItem& item = *items_[i];
    char defaultName[100] = {};
    item.FormatName(defaultName, sizeof(defaultName), true);
    // One byte more than the name field and zeroed, so that a name filling the whole field still
    // ends in a null.
    char itemName[ProjectItem::kNameSize + 1] = {};
    std::memcpy(itemName, item.name, ProjectItem::kNameSize);
    const bool measurement = item.node.nodeType == kNodeMeasurement;
    std::fprintf(file, "%2d", static_cast<int>(i));
    for (std::uint32_t level = 0; level < item.node.nodeType && level < kNodeMeasurement; ++level) {
      std::fputs("     ", file);
    }
    std::fprintf(file, "%s, id: %5d, parent: %5d, valid: %d, flags: %d, %s\n", itemName, static_cast<int>(item.id),
                 static_cast<int>(item.parentId), measurement ? item.node.measurement.valid : 1,
                 SubtreeMeasureState(item.id), defaultName);
  }
  std::fclose(file);
}

bool ProjectAnalyser::ItemHasData(std::uint32_t id, bool withRecords) const {
  if (folder.empty() || name.empty()) return false;
  const std::wstring path = GetPath();
  if (withRecords && is_dir(MakeItemRecordsPath(path, id))) return true;
  if (GetFileSize64(MakeItemDataFilePath(path, id)) > 0) return true;
  return is_dir(MakeItemImagesPath(path, id));
}

bool ProjectAnalyser::OpenReference(std::uint32_t id, Stream*& stream) {
  Stream* block = references_.SeekBlock(id);
  if (block == nullptr) return false;
  stream = block;
  return true;
}

void ProjectAnalyser::AppendRecordMeasurements(std::uint32_t parentId) {
  const std::wstring records = MakeRecordsFolderPathIn(GetPath());
  std::vector<WIN32_FIND_DATAW> folders;
  ListFolderDropBroken(folders, records, L"", L"*");
  for (const WIN32_FIND_DATAW& entry : folders) {
    const wchar_t* underscore = std::wcschr(entry.cFileName, L'_');
    unsigned number = 0;
    // The number is read after the first underscore: "Item_12" gives 12, while a name without one,
    // or without a number behind it, is passed over.
    if (underscore == nullptr || std::swscanf(underscore + 1, L"%u", &number) != 1) continue;
    if (HasItem(number)) continue;
    const std::wstring itemFolder = JoinPath(records, entry.cFileName);
    std::vector<WIN32_FIND_DATAW> recordings;
    ListFolderDropBroken(recordings, itemFolder, L"", L"*");
    SortFindDataByName(recordings);
    for (const WIN32_FIND_DATAW& recording : recordings) {
      ProjectRecorder recorder;
      // The first recording in name order that opens supplies the definition; the break then
      // leaves the others, as a folder makes one measurement.
      if (recorder.Open(itemFolder, recording.cFileName) != NoError) continue;
      ProjectItem measurement;
      measurement.MakeMeasurement();
      measurement.id = number;
      measurement.parentId = parentId;
      MeasDef& definition = measurement.node.measurement.definition;
      definition.SetType(kMeasRecord);
      definition.settings.record.recording = recorder.GetHeader().requestedChannels;
      definition.settings.record.extra = recorder.GetHeader().trigger;
      measurement.SetDefaultName(65001);
      AppendItem(measurement);
      break;
    }
  }
}

// Builds a flat project from what the folder holds: a root named after the project and, right
// under it, the measurements found. The lists are emptied again after the save whether or not it
// succeeded, so the project must be opened to be used.
Ret ProjectAnalyser::RebuildFromDataFiles() {
  if (folder.empty() || name.empty()) return FileNotSpecified;
  items_.clear();
  index_.clear();
  ProjectItem root;
  root.id = 0;
  root.parentId = 0;  // its own id: the root
  const std::string rootName = pm::WideToUtf8(name);
  root.SetName(rootName.c_str(), 65001);
  AppendItem(root);

  std::vector<WIN32_FIND_DATAW> listing;
  ListFolderCleanup(listing, MakeDataFolderPath(GetPath()), L"*");
  for (const WIN32_FIND_DATAW& entry : listing) {
    unsigned number = 0;
    if (std::swscanf(entry.cFileName, L"Data_%u.bin", &number) != 1) continue;
    const std::wstring path = JoinPath(MakeDataFolderPath(GetPath()), entry.cFileName);
    StreamFileBuffered file;
    MeasHeader header;
    MeasDef definition;
    if (!file.OpenRead(path.c_str()) || !ReadRecordHeaderAndDef(file, header, definition)) continue;
    ProjectItem measurement;
    measurement.MakeMeasurement();
    // The id in the file's header goes before the number in its name: "Data_7.bin" with itemId 12
    // becomes 12, and with itemId 0 it becomes 7.
    measurement.id = header.itemId != 0 ? header.itemId : number;
    measurement.parentId = root.id;
    measurement.node.measurement.definition = definition;
    measurement.SetDefaultName(65001);
    if (HasItem(measurement.id)) continue;
    AppendItem(measurement);
  }
  // Runs after the data files because it skips ids already present, so a measurement with a data
  // file keeps that file's definition.
  AppendRecordMeasurements(root.id);
  const Ret result = Save();
  items_.clear();
  index_.clear();
  return result;
}

}  // namespace m7100
