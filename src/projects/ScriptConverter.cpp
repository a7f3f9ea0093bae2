#include "projects/ScriptConverter.h"

#include <array>
#include <memory>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferOld.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/Paths.h"
#include "core/io/StreamFileBuffered.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "files/DataFileRecord.h"
#include "files/ItemNames.h"
#include "files/ProjectItem.h"
#include "projects/OldRouteItem.h"
#include "projects/OldUnit.h"
#include "projects/ProjectAnalyser.h"

namespace m7100 {

namespace {

constexpr std::uint32_t kNewScriptVersion = 5;
constexpr std::uint32_t kFirstOldVersion = 3;
constexpr wchar_t kScriptName[] = L"script";
constexpr wchar_t kDataName[] = L"data";
constexpr wchar_t kOldDataPattern[] = L"Data_%05d.bin";

// Within the largest counts the instrument measures (samples, lines, values): more comes
// from a damaged script, whose buffers must not be allocated.
bool WithinInstrumentCounts(const MeasDef& def) {
  constexpr std::int32_t kMostSamples = kLimitSampleCounts[std::size(kLimitSampleCounts) - 1];
  constexpr std::int32_t kMostLines = kLimitLineCounts[std::size(kLimitLineCounts) - 1];
  const std::int32_t* samples = def.GetSampleCountPtrConst();
  const std::int32_t* lines = def.GetLinesPtrConst();
  if (samples != nullptr && (*samples < 0 || *samples > kMostSamples)) return false;
  if (lines != nullptr && (*lines < 0 || *lines > kMostLines)) return false;
  const int values = def.GetValueCount();
  return values >= 0 && values <= kMostSamples;
}

// Sensors of the converted records: sensitivity 1 in the definition's unit, on the two
// positions the old records implied.
void MakeDescriptors(const MeasDef& def, std::vector<AcSensor>& ac, std::vector<DcSensor>& dc) {
  const Unit unit = def.GetUnitOrDefault();
  const float positions[2] = {-90.0f, 180.0f};
  const bool isDc = def.type == kMeasDc || def.type == kMeasCenterLine;
  for (float position : positions) {
    if (isDc) {
      DcSensor sensor;
      sensor.sensitivity = 1.0f;
      sensor.offset = 0.0f;
      sensor.unit = unit;
      sensor.position = position;
      dc.push_back(sensor);
    } else {
      AcSensor sensor;
      sensor.sensitivity = 1.0f;
      sensor.unit = unit;
      sensor.position = position;
      ac.push_back(sensor);
    }
  }
}

bool ReadOldHeader(Stream& stream, std::array<unsigned char, kOldRecordHeaderSize>& bytes) {
  return stream.Read(bytes.data(), kOldRecordHeaderSize);
}

}  // namespace

ScriptConverter::ScriptConverter(const std::wstring& folder, const std::wstring& name, ILongProcessListener* listener)
    : LongProcess(listener), folder_(folder), name_(name) {}

bool ScriptConverter::IsCancelled() const { return listener_ && listener_->cancel.load(); }

void ScriptConverter::Advance(std::uint64_t amount) {
  if (listener_) listener_->Advance(amount);
}

int ScriptConverter::Abandon(const std::wstring& temporary, int code) {
  if (DeleteDir(temporary) != NoError) MainLog.WriteLog(0, L"Route conversion: cannot delete %s", temporary);
  return code;
}

int ScriptConverter::Run() {
  const std::wstring source = JoinPath(folder_, name_);
  // Named as unfinished from its first call: a kill before its marker is made leaves a
  // folder that the next repair listing removes, never one that lists as a project.
  const std::wstring unique = MakeUniquePath(folder_, InsertBeforeExtension(name_, L"_tmp"));
  const std::wstring temporary = unique.empty() ? unique : unique + kTempCopySuffix;
  if (temporary.empty() || CreateDirTree(temporary) != NoError) return DirNotCreated;
  // Until the marker goes, the folder is an unfinished conversion, under any name.
  if (CreateFileIn(temporary, kErrorMarkerName) != NoError) return Abandon(temporary, DirNotCreated);
  if (listener_) {
    std::uint64_t total = 0;
    GetDirSize(total, source);
    listener_->Init(total);
    listener_->OnProgress();
  }

  if (ConvertFolderItems(source, temporary) == FolderResult::ScriptUnreadable) {
    MainLog.WriteLog(0, L"Route conversion: the script of %s cannot be converted", source);
    return Abandon(temporary, Conversion);
  }
  std::vector<WIN32_FIND_DATAW> entries;
  ListFolder(entries, source, L"*");
  for (const WIN32_FIND_DATAW& entry : entries) {
    if (IsCancelled()) break;
    const std::wstring entryName = entry.cFileName;
    if (!IsDirAttribute(entry) || entryName == kDataName) continue;
    const std::wstring subTarget = JoinPath(temporary, entryName);
    if (CreateDirTree(subTarget) != NoError) continue;
    ConvertFolder(JoinPath(source, entryName), subTarget);
  }
  if (IsCancelled()) return Abandon(temporary, NoError);

  // Old items may name one id twice or be their own parents: a route that the open
  // refuses must not take the old one's place.
  {
    ProjectAnalyser converted;
    const Ret opened = converted.Open(folder_, GetNamePart(temporary), true);
    converted.Close();
    if (opened != NoError) {
      MainLog.WriteLog(0, L"Route conversion: the converted %s does not open (%d); the old route is kept", source,
                       static_cast<int>(opened));
      return Abandon(temporary, Conversion);
    }
  }

  const std::wstring backup = MakeBackupPath(source);
  if (backup.empty()) {
    MainLog.WriteLog(0, L"Route conversion: no backup name for %s", source);
    return Abandon(temporary, Conversion);
  }
  // The old route leaves the name under a set-aside name that says it is kept, and the
  // converted one takes the name still marked unfinished: a kill up to its unmarking
  // leaves the old one where the next repair listing (or open) puts it back, the marked
  // one going; a kill after it leaves the converted one, whole, under the name, and the
  // repair listing gives the old one its backup name, as the last step here does. No
  // whole converted copy is ever left beside the old route, and the old one is never lost.
  const std::wstring setAside = source + kKeptAsideSuffix;
  if (HasSetAsideFolder(source)) RecoverFolderCopy(source);
  if (SetFolderAside(source, kKeptAsideSuffix) != NoError) {
    MainLog.WriteLog(0, L"Route conversion: cannot set %s aside", source);
    RecoverFolderCopy(source);
    return Abandon(temporary, Conversion);
  }
  if (!move_file(&error_, temporary, source) || !sync_parent(nullptr, source)) {
    MainLog.WriteLog(0, L"Route conversion: cannot put the converted %s in place", source);
    // Without the new project under the name, the old one goes back there.
    if (PutSetAsideFolder(setAside, source) != NoError)
      MainLog.WriteLog(0, L"Route conversion: the old project stays as %s", setAside);
    else
      Abandon(temporary, Conversion);
    return Conversion;
  }
  // The converted tree goes to the disc before the marker declares it complete.
  if (DeleteErrorMarker(source) != NoError && FileExistsIn(source, kErrorMarkerName)) {
    MainLog.WriteLog(0, L"Route conversion: the converted %s cannot be declared complete", source);
    RecoverFolderCopy(source);
    return Conversion;
  }
  if (PutSetAsideFolder(setAside, backup) != NoError)
    MainLog.WriteLog(0, L"Route conversion: cannot keep the old %s as %s", source, backup);
  return NoError;
}

bool ScriptConverter::ConvertFolder(const std::wstring& source, const std::wstring& target) {
  return ConvertFolderItems(source, target) == FolderResult::Converted;
}

ScriptConverter::FolderResult ScriptConverter::ConvertFolderItems(const std::wstring& source,
                                                                  const std::wstring& target) {
  const std::wstring oldData = JoinPath(source, kDataName), newData = JoinPath(target, kDataName);
  const bool hasData = is_dir(oldData);
  if (hasData && !EnsureDir(newData)) return FolderResult::ScriptUnreadable;

  StreamFileBuffered oldScript;
  std::uint32_t version = 0, second = 0;
  if (!oldScript.OpenRead(JoinPath(source, kScriptName).c_str()) || !oldScript.ReadU32(version) ||
      !oldScript.ReadU32(second) || version < kFirstOldVersion)
    return FolderResult::ScriptUnreadable;
  StreamFileBuffered newScript;
  if (!newScript.Create(JoinPath(target, kScriptName).c_str()) || !newScript.WriteU32(kNewScriptVersion) ||
      !newScript.WriteU32(0))
    return FolderResult::ScriptUnreadable;
  itemProgress_ = version == kFirstOldVersion && second <= 1 ? 274 : kOldItemSize;
  Advance(8);

  bool allConverted = true;
  std::array<unsigned char, kOldItemSize> oldItem{};
  for (bool first = true; !IsCancelled() && oldScript.Read(oldItem.data(), kOldItemSize); first = false) {
    const std::uint32_t oldType = OldItemNodeType(oldItem.data());
    // One root only: a second one is dropped.
    if (!first && oldType == kNodeRoot) {
      Advance(itemProgress_);
      continue;
    }
    ProjectItem item;
    const bool converted = ConvertOldItem(oldItem.data(), item);
    if (!converted) {
      MainLog.WriteLog(0, L"Route conversion: item %u of %s (old type %u) not converted", OldItemId(oldItem.data()),
                       source, oldType);
      allConverted = false;
    }
    if (!item.Write(newScript)) {
      MainLog.WriteLog(0, L"Route conversion: item %u of %s cannot be written", item.id, source);
      allConverted = false;
      continue;
    }
    if (converted && oldType == kNodeMeasurement && item.node.nodeType == kNodeMeasurement && hasData) {
      if (!ConvertItemData(OldItemId(oldItem.data()), item, oldData, newData)) {
        MainLog.WriteLog(0, L"Route conversion: the data of item %u of %s not converted (wholly)", item.id, source);
        allConverted = false;
      }
    }
    Advance(itemProgress_);
  }
  // A part of an item at the end is a script cut short.
  if (oldScript.GetError() != Eof && oldScript.GetError() != NoError) allConverted = false;
  oldScript.Close();
  newScript.Close();
  if (newScript.GetError() != NoError) return FolderResult::ScriptUnreadable;
  return allConverted ? FolderResult::Converted : FolderResult::ItemsFailed;
}

bool ScriptConverter::ConvertItemData(std::uint32_t oldItemId, const ProjectItem& item,
                                      const std::wstring& oldDataFolder, const std::wstring& newDataFolder) {
  StreamFileBuffered oldFile;
  if (!oldFile.OpenRead(MakeNumberedPath(oldDataFolder, kOldDataPattern, oldItemId).c_str())) return true;
  StreamFileBuffered newFile;
  if (!newFile.Create(MakeDataFilePath(newDataFolder, item.id).c_str())) return false;
  const bool converted = item.node.measurement.definition.type == kMeasSpeed
                             ? ConvertRecordFile(oldFile, newFile, item)
                             : ConvertRecords(oldFile, newFile, item);
  newFile.Close();
  return converted && newFile.GetError() == NoError;
}

bool ScriptConverter::ConvertRecordFile(Stream& oldFile, Stream& newFile, const ProjectItem& item) {
  MeasDef def = item.node.measurement.definition;
  const Unit* target = def.GetUnit();
  std::vector<AcSensor> ac;
  std::vector<DcSensor> dc;
  std::array<unsigned char, kOldRecordHeaderSize> oldHeader{};
  for (bool first = true; ReadOldHeader(oldFile, oldHeader); first = false) {
    MeasHeader header = CopyOldRecordHeader(oldHeader.data());
    // The file is the converted item's, whatever item the old record named.
    header.itemId = item.id;
    double speed = OldDoubleAt(oldHeader.data() + 41);
    if (target) {
      const Unit from(OldU32At(oldHeader.data() + 49), OldU32At(oldHeader.data() + 53));
      double factor = 1.0, offset = 0.0;
      if (GetLinearUnitConversion(from, *target, factor, offset)) speed = factor * speed + offset;
    }
    header.valueCount = 1;
    header.payloadSize = 8;
    const std::uint32_t written =
        first ? AppendDataRecord(newFile, header, def, ac, dc) : AppendHeaderOnlyRecord(newFile, header);
    if (written == 0 || !newFile.WriteDouble(speed)) return false;
  }
  return oldFile.GetError() == Eof;
}

bool ScriptConverter::ConvertRecords(Stream& oldFile, Stream& newFile, const ProjectItem& item) {
  MeasDef def = item.node.measurement.definition;
  if (!WithinInstrumentCounts(def)) {
    MainLog.WriteLog(0, L"Route conversion: item %u declares %d values, outside the instrument's limits: damaged",
                     item.id, def.GetValueCount());
    return false;
  }
  std::unique_ptr<DataBuffer> buffer = CreateDataBufferForItem(&item, nullptr);
  if (!buffer) return false;
  std::unique_ptr<DataBufferOld> old = DataBufferOld::Create(def.type, def.innerType);
  if (!old) return false;
  std::vector<AcSensor> ac;
  std::vector<DcSensor> dc;
  MakeDescriptors(def, ac, dc);
  for (std::size_t i = 0; i < ac.size(); ++i) buffer->SetAcChannelDescriptor(static_cast<int>(i), ac[i]);
  for (std::size_t i = 0; i < dc.size(); ++i) buffer->SetDcChannelDescriptor(static_cast<int>(i), dc[i]);

  const int values = def.GetValueCount();
  if (values < 0 || !buffer->Allocate(values)) return false;
  const std::uint64_t payloadSize = buffer->GetDataSize(static_cast<std::uint32_t>(values));
  if (payloadSize > 0xFFFFFFFFu) return false;
  old->Allocate(static_cast<std::uint32_t>(values));

  std::array<unsigned char, kOldRecordHeaderSize> oldHeader{};
  for (bool first = true; !IsCancelled() && ReadOldHeader(oldFile, oldHeader); first = false) {
    MeasHeader header = CopyOldRecordHeader(oldHeader.data());
    header.itemId = item.id;
    header.valueCount = static_cast<std::uint32_t>(values);
    header.payloadSize = static_cast<std::uint32_t>(payloadSize);
    const std::uint32_t oldPayload = buffer->GetOldDataSize(*old);
    // A record cut short at the end of the old file is left out.
    if (!old->ExportData(oldFile)) return oldFile.GetError() == Eof;
    if (!buffer->ImportFromOld(*old)) return false;
    const std::uint32_t written =
        first ? AppendDataRecord(newFile, header, def, ac, dc) : AppendHeaderOnlyRecord(newFile, header);
    if (written == 0 || buffer->WriteData(newFile) != payloadSize) return false;
    Advance(kOldRecordHeaderSize + oldPayload);
  }
  return IsCancelled() || oldFile.GetError() == Eof;
}

}  // namespace m7100
