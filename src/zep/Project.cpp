#include "zep/Project.h"

#include <string>
#include <vector>

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/io/StreamFile.h"
#include "core/io/StreamMem.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/WindowSetting.h"
#include "files/ItemNames.h"
#include "platform/base/TextCodec.h"
#include "projects/RouteProjectFiles.h"
#include "settings/CatalogueTextHelpers.h"
#include "zep/ZepException.h"

namespace zep {

namespace {

constexpr std::uint32_t kPlaceItemId = 1;

// Writes the bytes that write() puts into a memory stream of exactly size bytes through
// the safe save.
template <class Write>
std::string BytesOf(std::uint32_t size, Write write) {
  std::string bytes(size, '\0');
  m7100::StreamMem stream;
  if (!stream.Attach(bytes.data(), size)) throw Exception(m7100::Write, __LINE__);
  write(stream);
  if (stream.Tell() != static_cast<std::int64_t>(size)) throw Exception(m7100::StructSizeError, __LINE__);
  return bytes;
}

void SafeSaveBytes(const std::wstring& path, const std::string& bytes) {
  if (!SafeSaveFile(path, bytes)) throw Exception(RetFromLastError(m7100::Write), __LINE__);
}

// The folder in which the settings and "script" are replaced together.
constexpr wchar_t kSettingsSet[] = L"settings";

// What the user is told of a damaged file set aside with no backup to load.
std::string DamagedText(const std::wstring& path, int code, const std::wstring& damaged) {
  return pm::WideToUtf8(DamagedKeptAsText(path, code, damaged).str());
}

// Loads a file through the safe load: read() gets a stream on one candidate and throws
// zep::Exception when it fails. Missing: false (30 where a damaged one was set aside
// before). A file that fails and has no loading backup throws the first failure's code.
//
// A file of a version that this program does not read is not damaged: it gives 3 and is
// left as it is (a newer program may have written it).
template <class Accept, class Read>
bool SafeLoadStream(const std::wstring& path, Accept acceptVersion, Read read, std::vector<std::wstring>& restored) {
  {
    m7100::StreamFile stream;
    std::uint32_t version = 0;
    if (IsFile(path) && stream.OpenRead(path.c_str()) && stream.ReadU32(version) && !acceptVersion(version) &&
        IsVersionWord(version))
      throw Exception(m7100::BadVersion, __LINE__);
  }
  int firstError = 0;
  const bool present = IsFile(path);
  const SafeLoadResult result = SafeLoadFile(path, [&](const std::wstring& candidate) {
    m7100::StreamFile stream;
    try {
      if (!stream.OpenRead(candidate.c_str())) throw Exception(stream.ErrorOr(m7100::FileDescriptor), __LINE__);
      read(stream);
      return true;
    } catch (const Exception& e) {
      MainLog.WriteLog(0, L"ZEP: cannot read %s: %d", candidate, e.GetCode());
      // Another version was refused above, before anything was moved: a version refused
      // here is a word that is no version.
      const int code = e.GetCode() == m7100::BadVersion ? m7100::CorruptedData : e.GetCode();
      if (firstError == 0) firstError = code;
      return false;
    }
  });
  const std::wstring damaged = path + kSafeSaveDamagedSuffix;
  if (result == SafeLoadResult::Missing) {
    // A file an earlier open set aside as damaged, with no backup to stand in, is not a
    // file never written: defaults in its place would drop what it held without a word.
    // The project keeps being refused, as it was the first time, until the user deletes it.
    if (FileExists(damaged)) {
      MainLog.WriteLog(0, L"ZEP: %s was set aside as damaged and has no backup", path);
      throw Exception(m7100::CorruptedData, __LINE__, DamagedText(path, m7100::CorruptedData, damaged));
    }
    return false;
  }
  if (!SafeLoadSucceeded(result)) {
    const int code = firstError != 0 ? firstError : m7100::Read;
    if (present && FileExists(damaged)) throw Exception(code, __LINE__, DamagedText(path, code, damaged));
    throw Exception(code, __LINE__);
  }
  if (result == SafeLoadResult::LoadedFromBackup) restored.push_back(path);
  return true;
}

}  // namespace

std::wstring JoinZep(const std::wstring& folder) { return JoinPath(folder, kZepFileName); }
std::wstring JoinData(const std::wstring& folder) { return JoinPath(folder, kDataFolderName); }
std::wstring JoinMesh(const std::wstring& folder) { return JoinPath(folder, kMeshFileName); }
std::wstring JoinScript(const std::wstring& folder) { return JoinPath(folder, kScriptFileName); }
std::wstring DataFilePath(const std::wstring& folder, std::uint32_t id) { return MakeDataFilePath(JoinData(folder), id); }

bool IsZepMeasType(std::uint32_t type) { return type == kMeasOrda || type == kMeasAps || type == kMeasFrf; }

Project::Project() { ResetItems(); }

Project::~Project() = default;

void Project::ResetItems() {
  placeItem_.MakeMeasPlace();
  placeItem_.id = kPlaceItemId;
  placeItem_.parentId = 0;
  placeItem_.SetDefaultName(0);
  placeItem_.codePage = 0;

  measItem_.MakeMeasurement();
  measItem_.id = kMeasItemId;
  measItem_.parentId = placeItem_.id;
  MeasDef& def = measItem_.node.measurement.definition;
  def.SetType(kMeasFrf);
  def.LoadDefaultSettings(kMeasFrf);
  MeasEvalSettings& eval = measItem_.node.measurement.evalSettings;
  eval.amplitudeMode = 0;
  eval.words1to5[2] = 0;
  eval.words6and7[1] = 1;
  measItem_.SetDefaultName(0);
  measItem_.codePage = 0;
}

// ---- Lifecycle

void Project::Open(const std::wstring& folder) {
  path_ = folder;
  restored_.clear();
  filesTaken_ = true;
  modified_ = false;
  dataChanged_ = false;
  // Settings and "script" saved together: a replace a kill cut short is finished before
  // either is read.
  ZEP_THROW_IF(FinishFilesTogether(path_, kSettingsSet));
  ReadZepFile();
  ReadScript();
  ScanData();
}

void Project::Create(const std::wstring& folder) {
  path_ = folder;
  filesTaken_ = true;
  modified_ = false;
  dataChanged_ = false;
  // A copy takes its source's settings and setup: never the one without the other.
  WriteZepFileAndScript();
}

void Project::Save() {
  modified_ = false;
  dataChanged_ = false;
  if (!FileExists(path_)) ZEP_THROW_IF(CreateDirTree(path_));
  WriteZepFile();
  WriteScript();
}

void Project::Close() {
  CloseData();
  channels_.clear();
}

void Project::CloseData() {
  reference_.reset();
  data_.Close();
  records_.clear();
  index_.Clear();
  indexStale_ = false;
  damagedEnd_ = -1;
}

void Project::ClearData() {
  if (!HasDataFolder()) return;
  // An object that was only given the folder takes the project's files first, so that
  // clearing keeps its settings, items and channels' absence as they are on the disc.
  if (!filesTaken_) {
    ReadZepFile();
    ReadScript();
    filesTaken_ = true;
  }
  modified_ = true;
  dataChanged_ = true;
  CloseData();
  channels_.clear();
  ZEP_THROW_IF(DeleteDir(GetDataPath()));
  measItem_.node.measurement.ClearMeasuredState();
  WriteZepFileAndScript();
}

void Project::Delete() {
  CloseData();
  if (FileExists(path_)) ZEP_THROW_IF(DeleteDir(path_));
  CloseData();
  channels_.clear();
}

void Project::Reset() {
  modified_ = true;
  filesTaken_ = true;
  CloseData();
  ResetItems();
  settings_ = ZepSettings();
}

void Project::ReadZepFile() {
  ZepSettings settings;
  std::vector<AcSensor> channels;
  const bool loaded = SafeLoadStream(
      GetZepFilePath(), [](std::uint32_t version) { return version == kZepFileVersion; },
      [&](m7100::StreamFile& stream) { ReadProjectSettings(stream, settings, channels); }, restored_);
  if (!loaded) {
    settings_ = ZepSettings();
    return;
  }
  settings_ = settings;
  channels_ = std::move(channels);
}

void Project::ReadScript() {
  ProjectItem place;
  ProjectItem meas;
  auto accept = [](std::uint32_t version) { return CheckScriptVersion(version) == 0; };
  const bool loaded = SafeLoadStream(GetScriptPath(), accept, [&](m7100::StreamFile& stream) {
    std::uint32_t version = 0;
    std::uint32_t reserved = 0;
    if (!stream.ReadU32(version) || !stream.ReadU32(reserved)) throw Exception(stream.ErrorOr(m7100::Read), __LINE__);
    if (CheckScriptVersion(version) != 0) throw Exception(m7100::BadVersion, __LINE__);
    if (!place.Read(stream) || !meas.Read(stream)) throw Exception(stream.ErrorOr(m7100::Read), __LINE__);
  }, restored_);
  if (!loaded) {
    ResetItems();
    return;
  }
  placeItem_ = place;
  measItem_ = meas;
}

void Project::WriteZepFile() { SaveZepBytes(); }

void Project::SaveZepBytes() { SafeSaveBytes(GetZepFilePath(), ZepFileBytes()); }

std::string Project::ZepFileBytes() const {
  return BytesOf(ProjectSettingsSize(channels_),
                 [&](m7100::Stream& stream) { WriteProjectSettings(stream, settings_, channels_); });
}

void Project::WriteScript() {
  SaveScriptBytes();
  WriteSummary();
}

void Project::WriteSummary() {
  ProjectInfo info;
  info.summaryFlags = measItem_.node.measurement.stateFlags & 1;
  info.rootNodeType = placeItem_.node.nodeType;
  // The summary is rebuilt from "script" by its readers; a failure here loses nothing.
  WriteProjectInfoFile(path_, info);
}

void Project::SaveScriptBytes() { SafeSaveBytes(GetScriptPath(), ScriptBytes()); }

std::string Project::ScriptBytes() {
  const std::uint32_t size = 8 + placeItem_.NodeDataSize() + measItem_.NodeDataSize();
  return BytesOf(size, [&](m7100::Stream& stream) {
    if (!stream.WriteU32(kScriptVersion) || !stream.WriteU32(0) || !placeItem_.Write(stream) ||
        !measItem_.Write(stream)) {
      throw Exception(stream.ErrorOr(m7100::Write), __LINE__);
    }
  });
}

void Project::WriteZepFileAndScript() {
  const std::string zep = ZepFileBytes();
  const std::string script = ScriptBytes();
  if (!FileExists(path_)) ZEP_THROW_IF(CreateDirTree(path_));
  ZEP_THROW_IF(ReplaceFilesTogether(path_, kSettingsSet, [&](const std::wstring& making) {
    const m7100::Ret written = WriteFileUnsynced(JoinPath(making, kZepFileName), zep.data(), zep.size());
    if (written != m7100::NoError) return written;
    return WriteFileUnsynced(JoinPath(making, kScriptFileName), script.data(), script.size());
  }));
  WriteSummary();
}

// ---- Settings and items

void Project::SetSettings(const ZepSettings& settings) {
  if (settings == settings_) return;
  modified_ = true;
  if (!EqualOrBothNaN(settings.animationFrequency, settings_.animationFrequency)) index_.Clear();
  if (settings.referenceDirection != settings_.referenceDirection) ClearData();
  settings_ = settings;
  WriteZepFile();
}

void Project::SetSelectionFlags(std::uint8_t selectUnmeasuredOnly, std::uint8_t blinkUnmeasured) {
  ZepSettings settings = settings_;
  settings.selectUnmeasuredOnly = selectUnmeasuredOnly;
  settings.blinkUnmeasured = blinkUnmeasured;
  SetSettings(settings);
}

void Project::SetCurrentPoint(std::uint32_t direction) {
  if (direction == settings_.currentPoint) return;
  settings_.currentPoint = direction;
  WriteZepFile();
}

void Project::ApplySettings(const MeasurementSetup& setup, const ZepSettings& settings) {
  MeasurementSetup& own = measItem_.node.measurement;
  const bool settingsChange = !(settings == settings_);
  const bool setupChange = !(setup == own);
  if (!settingsChange && !setupChange) return;
  if (setupChange && !IsZepMeasType(setup.definition.type)) throw Exception(m7100::CompatibilityError, __LINE__);
  modified_ = true;
  if (!EqualOrBothNaN(settings.animationFrequency, settings_.animationFrequency)) index_.Clear();
  // Data that do not fit the new settings go first (the old settings without data are
  // whole); then the settings and the setup are saved together, so that a kill never
  // leaves the new settings with the old setup.
  if (settings.referenceDirection != settings_.referenceDirection || (setupChange && MeasDefDiffers(setup))) {
    ClearData();
  }
  settings_ = settings;
  own = setup;
  WriteZepFileAndScript();
}

void Project::SetMeasurementSetup(const MeasurementSetup& setup) {
  MeasurementSetup& own = measItem_.node.measurement;
  if (setup == own) return;
  modified_ = true;
  if (!IsZepMeasType(setup.definition.type)) throw Exception(m7100::CompatibilityError, __LINE__);
  if (MeasDefDiffers(setup)) ClearData();
  own = setup;
  WriteScript();
}

void Project::SetEvalSettings(const MeasEvalSettings& settings) {
  MeasEvalSettings& own = measItem_.node.measurement.evalSettings;
  if (settings == own) return;
  modified_ = true;
  own = settings;
  WriteScript();
}

void Project::SetWindows(const m7100::WindowSetting* first, const m7100::WindowSetting* second) {
  MeasDef& def = measItem_.node.measurement.definition;
  bool changed = false;
  if (first != nullptr && def.GetWindowPtr() != nullptr && !(*first == *def.GetWindowPtr())) {
    *def.GetWindowPtr() = *first;
    changed = true;
  }
  if (second != nullptr && def.GetSecondWindowPtr() != nullptr && !(*second == *def.GetSecondWindowPtr())) {
    *def.GetSecondWindowPtr() = *second;
    changed = true;
  }
  if (changed) modified_ = true;
  if (changed || modified_) WriteScript();
}

// ---- Queries

const std::vector<AcSensor>& Project::GetChannels() {
  if (!HasDataFolder()) channels_.clear();
  return channels_;
}

bool Project::HasDataFolder() const { return !path_.empty() && FileExists(GetDataPath()); }

bool Project::MeasDefDiffers(const MeasurementSetup& setup) const { return MeasDefDiffers(setup.definition); }

bool Project::MeasDefDiffers(const MeasDef& def) const {
  return !def.SettingsEqual(measItem_.node.measurement.definition);
}

bool Project::TypeOrCountDiffer(const MeasDef& a, const MeasDef& b) {
  return a.type != b.type || a.GetValueCount() != b.GetValueCount();
}

bool Project::CountsEqual(const MeasDef& a, const MeasDef& b) { return a.GetValueCount() == b.GetValueCount(); }

}  // namespace zep
