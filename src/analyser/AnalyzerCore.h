#pragma once
// The project model behind the analyser pages and the batch measurement: one open route
// or analyser project, the current node of its tree, the actual set that the next
// measurement fills, a reference set of stored data (of the point itself or of a stored
// run) and the continuous saving of every record into the project or into stored runs.
// A value member of its owner; everything runs on the user-interface thread. It never
// draws: the question "Save data?" goes through a replaceable sink.

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

class AnalyzerSet;
class ProjectItem;
class MeasurementSetup;
class MeasPlaceSetup;
struct MeasEvalSettings;

namespace m7100 {
class DataBuffer;
class ProjectAnalyser;
}  // namespace m7100

class AnalyzerCore {
 public:
  using MessageList = std::vector<CString>;
  using BufferList = std::vector<std::unique_ptr<m7100::DataBuffer>>;
  // Shows a question (caption, button bits of the message box) and answers the bit of
  // the pressed button.
  using AskSink = std::function<UINT(const CString& caption, UINT buttons)>;
  static constexpr UINT kYes = 0x08;
  static constexpr UINT kNo = 0x04;
  static constexpr UINT kCancel = 0x01;

  AnalyzerCore();
  ~AnalyzerCore();
  AnalyzerCore(const AnalyzerCore&) = delete;
  AnalyzerCore& operator=(const AnalyzerCore&) = delete;

  // The busy notice "Closing..." while a reference or the project closes: called with
  // true before and false after.
  using BusySink = std::function<void(bool shown)>;

  // The question of AskSaveActualSet; without a sink it is answered No.
  static AskSink SetAskSink(AskSink sink);
  static BusySink SetBusySink(BusySink sink);

  // ---- Project and node

  // messages: why a project is not opened, or, for one that opened, what the user must be
  // told of it (its damaged "script" replaced by the backup).
  bool OpenProjectByPath(const wchar_t* folder, const wchar_t* name, int& code, MessageList& messages);
  bool OpenFromItem(const ProjectItem* item);
  void CloseProject();
  void CloseAll();
  void InitNode();
  void SetNode(ProjectItem* item);
  ProjectItem* EnterItem(std::uint32_t id);
  ProjectItem* LeaveNode();
  bool IsAtRoot() const;
  ProjectItem* FindItem(std::uint32_t id) const;
  ProjectItem* NextItemWithData(std::uint32_t id) const;
  ProjectItem* FindMachine() const;
  void GetChildren(std::vector<ProjectItem*>& out) const;
  void GetChildrenOf(std::vector<ProjectItem*>& out, std::uint32_t id) const;
  std::uint8_t GetMeasureState(std::uint32_t id) const;
  bool SubtreeHasData(std::uint32_t id, bool withSubtree) const;
  bool ActualPointHasData(bool withSubtree) const;
  bool IsProjectChanged() const { return changed_; }
  void MarkProjectChanged() { changed_ = true; }
  ProjectItem* GetNode() const { return node_; }
  m7100::ProjectAnalyser* GetActualTree() const { return treeActual_.get(); }

  // ---- Texts

  CString GetProjectName() const;
  CString GetProjectFolder() const;
  bool SetProjectName(const CString& name);
  CString GetSetName() const;
  CString GetTitle() const;
  CString GetItemPathText() const;

  // ---- Actual set

  bool LoadSetById(std::uint32_t pointId);
  bool LoadMeasurementById(std::uint32_t pointId, std::uint32_t measurementId);
  void CloseActualSet();
  BufferList* GetActualSetItems() const;
  ProjectItem* GetSetPointItem() const;
  void GetActualBuffers(std::vector<m7100::DataBuffer*>& out) const;
  m7100::DataBuffer* AddActualMeasurement(MeasurementSetup& setup, std::uint32_t afterId, const CString& name,
                                          const MeasEvalSettings* eval);
  m7100::DataBuffer* ChangeMeasurement(const MeasurementSetup& setup, std::uint32_t id, bool rename);
  void RemoveMeasurement(std::uint32_t id);
  void RemoveAllMeasurements();
  void SwapMeasurements(std::uint32_t a, std::uint32_t b);
  void ValidateActualSet(bool markModified);
  void MarkModifiedAtTime(const FILETIME& time);
  void ResetActualBuffers();
  bool ActualSetModified() const;
  bool ActualSetHasValues() const;
  bool AllMeasured() const;
  bool ActualSetHasData() const;
  bool GetUsedChannels(std::uint8_t ac[4], std::uint8_t dc[4], std::uint8_t acPair[4], std::uint8_t dcPair[4]) const;
  bool GetSetRecordTime(FILETIME& time, bool modifiedOnly) const;
  bool SetNameExists(const CString& name) const;
  void GetSetUniqueName(CString& out, const CString& base) const;
  bool SaveActualSet();
  bool AskSaveActualSet(bool withCancel);
  void UpdatePointSetup(const MeasPlaceSetup& setup);
  bool IsContinuousMode() const;
  // The actual set holds one measurement of its place (opened from the place's list), not
  // the whole place; false without an actual set.
  bool IsSingleMeasurementSet() const;

  // ---- Reference

  bool OpenReferenceFromTree();
  bool OpenReferenceFromFile(const wchar_t* name);
  void CloseReference();
  bool LoadReferenceData();
  // The reference buffers close their data files, which an open reference holds: a file
  // replaced meanwhile is read again by LoadReferenceData.
  void ReleaseReferenceData();
  BufferList* GetReferenceSetItems() const;
  void GetReferenceTimeRange(FILETIME& first, FILETIME& last) const;
  // Every reference buffer selects its last record not later than the time; out (in/out)
  // becomes the latest of those records' times when that is later than its value, so
  // that the graph window steps back to a time some buffer holds.
  void SelectReferenceRecordsAt(const FILETIME& time, FILETIME& out);
  // Every reference buffer selects its first record not earlier than the time; out becomes
  // the earliest of those records' times when that is earlier than its value.
  void SelectReferenceRecordsFrom(const FILETIME& time, FILETIME& out);
  bool IsShownRun(const CString& name) const;
  CString GetShownRunName() const;

  // ---- Stored runs

  void RefreshStoredRuns();
  bool HasStoredRuns() const;
  CString GetStoredRunName(std::size_t index) const;
  CString GetLastStoredRunName() const;
  void ClearStoredRuns() { runNames_.clear(); }
  const std::vector<CString>& GetStoredRunNames() const { return runNames_; }
  bool DeleteStoredRun(const CString& name, MessageList& messages);

  // ---- Tree editing (children of the current node)

  // A new measuring place takes board 0's measurement-place setup; a new measurement the
  // given setup when there is one.
  ProjectItem* AddItem(std::uint32_t afterId, const CString& name, const MeasurementSetup* setup,
                       MessageList& messages);
  ProjectItem* CopyItem(std::size_t position, const CString& name, const MeasurementSetup* setup,
                        MessageList& messages);
  // A copy of a child with its subtree behind it: new ids, no desktop-database links,
  // measurements without their measured state, inactive measurements left out; a copied
  // measurement at the top takes the given setup.
  ProjectItem* CopyItemWithSubtree(std::uint32_t id, const CString& name, const MeasurementSetup* setup,
                                   MessageList& messages);
  bool RenameItem(std::uint32_t id, const CString& name, MessageList& messages);
  bool DeleteItem(std::uint32_t id, MessageList& messages);
  bool ClearItemData(std::uint32_t id, MessageList& messages);
  bool ResetItem(std::uint32_t id, MessageList& messages);
  bool ClearAllData(bool markModified);
  void ReplaceMeasurementSetup(std::uint32_t id, const MeasurementSetup& setup);
  bool ChildNameExists(const CString& name) const;
  static bool NameExistsIn(const CString& name, const std::vector<ProjectItem*>& items);
  void MakeUniqueName(CString& out, const CString& base) const;

  // ---- Project extension and limits

  Json::Value GetProjectExtension(const char* key) const;
  void ForwardToTree(const char* key, const Json::Value& value);
  Json::Value GetAlarmLevels() const;
  void GetItemLimits(Json::Value& out, std::uint32_t id) const;
  void StoreLimits(std::uint32_t id, const Json::Value& limits, const Json::Value& levels);

  // ---- Speeds

  double GetEnteredSpeed() const { return speedEntered_; }
  void SetEnteredSpeed(double speed) { speedEntered_ = speed; }
  void SetDetectedSpeed(double speed);
  void ClearDetectedSpeed();
  double GetDetectedSpeed() const { return speedDetected_; }
  bool IsDetectedSpeedValid() const { return speedDetectedValid_; }
  void SetRunupDetectedSpeed(double speed);
  void ClearRunupDetectedSpeed();
  double GetRunupDetectedSpeed() const { return speedRunup_; }
  bool IsRunupDetectedSpeedValid() const { return speedRunupValid_; }
  bool IsRunupSet() const { return runupSet_; }
  BYTE GetSetKind() const { return setKind_; }
  double GetSpeedSetting(bool& fromPoint) const;
  bool IsMultiPoint() const { return multiPoint_; }

  // ---- Continuous saving

  void StartContinuousSaving(bool separateRuns);
  void StopContinuousSaving();
  m7100::ProjectAnalyser* GetRunTree() const { return treeRun_.get(); }

 private:
  // The steps that every change of the actual set begins with.
  void DropActualSet();
  void TakeMachineOf(ProjectItem* item);
  // Saves the tree's item list and extension when changed; a failure is shown with the
  // log texts given and ends the saving.
  void SaveTreeOnClose(m7100::ProjectAnalyser& tree, const wchar_t* scriptLog, const wchar_t* extrasLog);
  bool ReportRet(int code, MessageList& messages) const;
  std::string ToItemCodePage(const CString& name, std::uint32_t codePage) const;
  std::wstring RunFolderName() const;

  ProjectItem* node_ = nullptr;  // not owned
  std::unique_ptr<m7100::ProjectAnalyser> treeActual_;
  std::unique_ptr<AnalyzerSet> setActual_;
  std::unique_ptr<m7100::ProjectAnalyser> treeReference_;
  std::unique_ptr<AnalyzerSet> setReference_;
  std::unique_ptr<m7100::ProjectAnalyser> treeRun_;
  std::vector<CString> runNames_;
  bool multiPoint_ = false;
  bool changed_ = false;
  double speedEntered_ = 0.0;
  double speedRunup_ = 0.0;
  double speedDetected_ = 0.0;
  bool speedRunupValid_ = false;
  bool runupSet_ = false;
  bool speedDetectedValid_ = false;
  BYTE setKind_ = 0;
  bool separateRuns_ = false;
};
