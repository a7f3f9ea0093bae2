#pragma once
// A ZEP project folder in memory: the module settings and channel descriptors ("zep"),
// the measuring place and the measurement ("script", with "info"), the data file of one
// record per measuring direction ("data/Data_00002.bin") and the machine model ("mesh",
// read by the page). Every operation writes what it changes at once; every failure
// throws zep::Exception.
//
// The three small files are replaced through the safe save (a ".backup" is kept, a file
// that fails to load is set aside as ".damaged" and its backup read). A new record is
// appended to the data file; a direction measured again keeps its place, rewritten in a
// copy of the file that then replaces it, so that a kill leaves the old record or the new
// one, never parts of both. A data file
// that ends inside a record (a store cut off) keeps its complete records; before the
// next store the file is copied to ".damaged" and the torn tail is cut.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/io/StreamFile.h"
#include "files/ProjectItem.h"
#include "zep/Record.h"
#include "zep/ZepSettings.h"

namespace m7100 {
struct WindowSetting;
}

namespace zep {

inline constexpr wchar_t kZepFileName[] = L"zep";
inline constexpr wchar_t kDataFolderName[] = L"data";
inline constexpr wchar_t kMeshFileName[] = L"mesh";
inline constexpr wchar_t kDamagedDataSuffix[] = L".damaged";
// The measurement item's id, and with it the number of every project's data file.
inline constexpr std::uint32_t kMeasItemId = 2;

std::wstring JoinZep(const std::wstring& folder);
std::wstring JoinData(const std::wstring& folder);
std::wstring JoinMesh(const std::wstring& folder);
std::wstring JoinScript(const std::wstring& folder);
std::wstring DataFilePath(const std::wstring& folder, std::uint32_t id);
// A ZEP project holds types 9 (orders), 10 (amplitude and phase) and 11 (frequency response).
bool IsZepMeasType(std::uint32_t type);

class Project {
 public:
  Project();
  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  // ---- Lifecycle
  // Only the folder: nothing is read (clearing reads the files first).
  void SetPath(const std::wstring& folder) {
    path_ = folder;
    filesTaken_ = false;
  }
  void Open(const std::wstring& folder);
  void Reopen() { Open(path_); }
  // The files the last Open found damaged and loaded from their backups, for the page to tell.
  const std::vector<std::wstring>& GetRestoredFiles() const { return restored_; }
  void Create(const std::wstring& folder);
  void Save();
  void Close();
  void CloseData();
  void ClearData();
  void Delete();
  void Reset();
  void ResetItems();
  void ReadZepFile();
  void ReadScript();
  void WriteZepFile();
  void WriteScript();

  // ---- Settings and items
  void SetSettings(const ZepSettings& settings);
  void SetSelectionFlags(std::uint8_t selectUnmeasuredOnly, std::uint8_t blinkUnmeasured);
  void SetCurrentPoint(std::uint32_t direction);
  void ApplySettings(const MeasurementSetup& setup, const ZepSettings& settings);
  void SetMeasurementSetup(const MeasurementSetup& setup);
  void SetEvalSettings(const MeasEvalSettings& settings);
  void SetWindows(const m7100::WindowSetting* first, const m7100::WindowSetting* second);

  // ---- Queries
  const ZepSettings& GetSettings() const { return settings_; }
  const ProjectItem& GetPlaceItem() const { return placeItem_; }
  const ProjectItem& GetMeasItem() const { return measItem_; }
  const std::vector<AcSensor>& GetChannels();
  bool HasDataFolder() const;
  bool MeasDefDiffers(const MeasurementSetup& setup) const;
  bool MeasDefDiffers(const MeasDef& def) const;
  static bool TypeOrCountDiffer(const MeasDef& a, const MeasDef& b);
  static bool CountsEqual(const MeasDef& a, const MeasDef& b);
  bool IsModified() const { return modified_; }
  bool IsDataChanged() const { return dataChanged_; }
  const std::wstring& GetPath() const { return path_; }
  std::wstring GetZepFilePath() const { return JoinZep(path_); }
  std::wstring GetDataPath() const { return JoinData(path_); }
  std::wstring GetMeshPath() const { return JoinMesh(path_); }
  std::wstring GetScriptPath() const { return JoinScript(path_); }
  std::wstring GetRecordFilePath() const { return DataFilePath(path_, measItem_.id); }
  // The last scan found a record that the data file ends inside of.
  bool HasDamagedData() const { return damagedEnd_ >= 0; }

  // ---- The data file
  void ScanData();
  void AddRecord(std::uint32_t direction, IRecord& record, const double* inputAmplitudes,
                 const MeasPlaceSetup& placeSetup);
  void LoadRecord(std::uint32_t direction, IRecord& record);
  bool HasRecordData(std::uint32_t direction);
  std::set<std::uint32_t> GetIdsWithData() const;
  const RecordMap& GetRecordIndex();
  bool ChannelUnitsMatch(const IRecord& record);
  const std::map<std::uint32_t, RecordEntry>& GetRecordTable() const { return records_; }
  void WriteRecordFile(m7100::StreamFile& stream, std::uint32_t direction, IRecord& record, RecordEntry& entry);

 private:
  bool IsDataOpen() { return data_.IsOpen(); }
  void ScanIfClosed();
  // The checks of a record write that change nothing: 30 or 27.
  void CheckRecordWrite(std::uint32_t direction, const MeasHeader& header, int defValueCount, std::uint32_t n,
                        std::uint32_t arrayCount, std::uint32_t channelCount, const RecordEntry* entry) const;
  // Appends a new record, or rewrites a stored one through a copy of the file.
  void StoreRecord(std::uint32_t direction, IRecord& record, RecordEntry& entry);
  void WriteRecordParts(m7100::StreamFile& stream, std::uint32_t direction, IRecord& record, RecordEntry& entry);
  void ReadRecordFile(m7100::StreamFile& stream, std::uint32_t& direction, IRecord& record, RecordEntry& entry);
  void ComputeIndexEntry(std::uint32_t direction, const IRecord& record);
  std::unique_ptr<IRecord> MakeRecordForType() const;
  // Copies a data file with a torn tail to ".damaged" and cuts the tail off.
  void SetAsideDamagedTail();
  void FillCurrentValue(const IRecord& record);
  void SaveZepBytes();
  void SaveScriptBytes();
  std::string ZepFileBytes() const;
  std::string ScriptBytes();
  // "info" from the measurement item's state.
  void WriteSummary();
  // The settings and "script" replaced together (a kill leaves both old or both new, as
  // the next Open finds them), then "info".
  void WriteZepFileAndScript();

  bool modified_ = true;
  bool dataChanged_ = false;
  std::wstring path_;
  m7100::StreamFile data_;
  ZepSettings settings_;
  ProjectItem placeItem_;
  ProjectItem measItem_;
  std::map<std::uint32_t, RecordEntry> records_;
  RecordMap index_;
  std::unique_ptr<IRecord> reference_;
  std::vector<AcSensor> channels_;
  // Where the complete records of a damaged data file end; -1 for an intact file.
  std::int64_t damagedEnd_ = -1;
  // The reference record changed after the components of other directions were computed.
  bool indexStale_ = false;
  // The object holds the folder's settings and items (opened, created or set by it).
  bool filesTaken_ = false;
  std::vector<std::wstring> restored_;
};

}  // namespace zep
