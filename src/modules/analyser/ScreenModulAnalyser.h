#pragma once
// The analyser page behind four launcher modules (analyser, route, run-up, octave): the
// project list of the mode, the item tree of the open project, the actual set of a
// measuring place in the graph window, its measurement on the engine polled every 125 ms,
// and the saving of the results into the project. Frame, menus and the measurement cycle
// live in ScreenModulAnalyser.cpp, ScreenModulAnalyserMenus.cpp and
// ScreenModulAnalyserMeas.cpp.

#include "controls/entry/TypedNumbers.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analyser/AnalyzerCore.h"
#include "core/log/Ret.h"
#include "modules/analyser/AnalyserMode.h"
#include "shell/ScreenModul.h"

class CGraphWnd;
namespace m7100 {
class DataBuffer;
}
class MeasurementSetup;
struct MeasEvalSettings;
class ProjectItem;
class RoutePreviewWnd;
struct AnalyserMenuState;

class ScreenModulAnalyser : public ScreenModul {
 public:
  static constexpr int kProjectList = 2;
  static constexpr int kItemList = 3;
  static constexpr int kTrendList = 4;
  // The disc mark of a project row that may be exported to the data volume.
  static constexpr wchar_t kDiscMark = 0x2717;

  explicit ScreenModulAnalyser(const CString& projectName = CString());
  ~ScreenModulAnalyser() override;

  // ---- Overrides of the page base
  void Activate() override;
  bool CanClose() override;
  void Close(bool force) override;
  CString GetTitle() override;
  bool IsMeasuring() override { return GetEngine() != nullptr; }
  bool HasProject() override;
  void SetupSoftKeys() override;
  void SetupButtons() override;
  void UpdateHeader() override;
  void FillModuleMenu(MyListBox* menu) override;
  void FillToolsMenu(MyListBox* menu) override;
  void OnModuleMenu(int row, int id, CString& text) override;
  void OnToolsMenu(int row, int id, CString& text) override;
  bool Exit() override;
  bool OnStartKey() override;
  bool OnStopKey() override;
  void OnUpdateCommand(int notice, int listKind, int id, int row, CString& text) override;

  // ---- Measurement cycle
  void OnRestart(bool restart) override;
  void StopMeasurement() override;
  void OnMeasStopped() override;
  void PrepareInstrument() override;
  void OnMeasCleanup() override;
  void OnMeasFinished(bool save);
  bool SaveResults();
  void CheckRecordStatusAndSave();
  bool AddSetBuffersToEngine();
  bool CheckSetLoaded();
  // Asks the hand-entered values of the set; all-manual when nothing is left to acquire.
  void EnterManualValues(bool& allManual);
  void EnterMarkedGraphValues(bool& allManual);

  // ---- Projects, tree and views
  bool OpenProject(const CString& name);
  bool CloseProject(bool askExport, int askParameter, bool force);
  void CloseToProjectList();
  void FillProjectList();
  void ShowItemList();
  void ReopenCurrentSet();
  bool OpenPlace(std::uint32_t placeId);
  bool OpenPlaceOf(std::uint32_t placeId, std::uint32_t measurementId);
  bool EnterNode(std::uint32_t id);
  bool LeaveNode();
  void ShowSetGraphs(bool& sensorsRefused);
  bool DropGraphWindow(int askParameter, bool ask);
  void EnterSpeed();

  const AnalyserMode& GetMode() const { return mode_; }
  AnalyzerCore& GetCore() { return core_; }
  CGraphWnd* GetGraphWindow() const { return graphWnd_.get(); }
  RoutePreviewWnd* GetRoutePreview() const { return preview_.get(); }
  // The always-continue answer to the overwrite question holds for the program's run.
  static void ResetAlwaysContinue();

  // ---- Route projects: the project list's commands (ScreenModulAnalyserProjects.cpp)
  using ProjectLockOperation = m7100::Ret (*)(const std::wstring& folder, const std::wstring& name);
  // Runs a command of the project list's module menu; false for an id that is not one of them.
  bool RunProjectCommand(int id);
  void NewProject(std::uint32_t nodeType);
  void CopyProjectWithoutData();
  void RenameProject();
  void DeleteProjects();
  void ClearProjects();
  void ClearProjectChecks();
  void EditProjectNotices();
  void LockProjectCommand();
  void UnlockProjectCommand();
  void RunProjectLockCommand(ProjectLockOperation operation);
  MySelectDlg* ProjectList() const;
  // The checked projects, else the current one; first: the index of the first of them.
  std::vector<std::wstring> ChosenProjects(int& first) const;
  CString SingleProject() const;
  void RebuildProjectList(int index);
  void RebuildProjectList(const CString& name);
  // ---- Measurement cycle: choosing and adding the buffers, start checks, multirecord
  // The marked graphs' buffers go to the engine; false: do not measure.
  bool AddGraphBuffersToEngine();
  // Route mode with filled and empty marked graphs: measure all or only the empty ones.
  void AskMeasureAllOrEmpty();
  // Resets the chosen buffers (not the filled ones when only the empty are measured).
  void ResetChosenBuffers();
  // The "txt" folder is emptied, and given to the engine when the text export is on.
  bool PrepareTxtExport();
  // The sensors of the opened place against the boards, once per place.
  void CheckSetSensors(bool& refused);
  // A buffer with measured or stored values; one that EMPTY leaves out of this measurement.
  bool HoldsData(const m7100::DataBuffer& buffer) const;
  bool IsLeftOut(const m7100::DataBuffer& buffer) const;
  // One buffer to the page's engine (tests take this step over to refuse a buffer).
  virtual bool AddBufferToEngine(m7100::DataBuffer* buffer, std::uint32_t& code, std::vector<CString>& errors,
                                 std::vector<CString>& warnings);

  // ---- Items and measurement setups of a point (ScreenModulAnalyserItems.cpp)
  // The type word and name prompt of a new item of the level (0 to 3); false outside.
  static bool GetNewItemTexts(int level, bool route, CString& typeWord, CString& prompt);
  // Asks a name (suggestion in, typed name out) until no child of the current item has it.
  bool AskNewItemName(const CString& prompt, CString& name);
  // The same for a measurement: no measurement of the actual set or the current point has it.
  bool AskNewMeasName(CString& name);
  bool IsNameUsed(const CString& name) const;
  bool EditMeasurementSetup(MeasurementSetup& setup, BYTE* allChannelsOut);
  using ItemOperation = bool (AnalyzerCore::*)(std::uint32_t id, AnalyzerCore::MessageList& messages);
  void RunOnItems(const std::vector<UINT>& ids, ItemOperation operation, const CString& failure);
  void NewItem();
  void NewAdvancedMeasurement();
  void AddMeasurementWithDialog(MeasurementSetup& setup, bool route, const CString& name,
                                const MeasEvalSettings* eval);
  void AddMeasurement(MeasurementSetup& setup, const CString& name, const MeasEvalSettings* eval);
  void ShowMeasurementInfo();
  void EditMeasurement();
  void CopyItem();
  void CopySelectedMeasurement();
  void RenameItem();
  void DeleteItems();
  void ClearItemsData();
  void ResetItems();
  void EditItemNotices();
  void ClearSetData();
  void EditSetNotices();
  // The item whose notes are the shown set's (the set's point in a project of points, else
  // the project's root) and the time of the set's data (zero without one); null without a
  // set or a project.
  const ProjectItem* SetNotesItem(FILETIME& time) const;
  void EditLimits();
  void InvertSelectedRecords();
  void DeleteStoredRuns();
  // The title, keys and rows of the item list for the current item.
  void SetItemListHeader(MySelectDlg& list);
  void AddItemRows(MySelectDlg& list);
  // The module and tools commands of items and setups; false for another id.
  bool OnItemModuleCommand(int id);
  bool OnItemToolsCommand(int id);
  // The measurement list of a point is shown.
  bool IsPointListShown() const;
  // Made by the desktop database: either link id set.
  static bool IsHwbItem(const ProjectItem& item);
  // The selected graph's measurement, else the current row of a point's measurement list.
  const ProjectItem* SelectedMeasurement() const;
  // The rows the list command works on (checked, else current) and the first of them.
  bool ChosenItems(std::vector<UINT>& ids, int& first) const;
  // Shows the item list again with the row of the id current (or the index, clamped).
  void RebuildItemList(UINT id);
  void RebuildItemListAt(int index);

  // ---- Views: trend, reference, record graphs (ScreenModulAnalyserViews.cpp); keys,
  // buttons, header and layout (ScreenModulAnalyserKeys.cpp); closing to the data volume
  void ShowTrendList();
  void ViewTrend();
  void ShowRecordGraphs();
  void OpenReferenceFile(const CString& runName);
  void OnSoundCardCommand(int notice, int listKind, int id, int row, CString& text) override;
  void OnSecondListAction(int notice, int listKind, int id, int row, CString& text);
  void ViewActualFromList();
  void ClearLastData();
  void ExportSetsToRunup();
  void DeleteSelectedMeasurement();
  // Stored runs in the project's folder, or data at the actual point (with its subtree).
  bool HasSetData(bool withSubtree) const;
  // The process-wide display mode the graphs read: 0 actual values, 1 trend.
  static int GetTrendDisplayMode();
  bool OnGraphKey1() override;
  bool OnGraphKey2() override;
  bool OnGraphKey3() override;
  bool OnGraphKey4() override;
  bool OnListAction() override;
  bool OnArrowKey(int vk) override;
  void OnLayout1() override;
  void ResizeGraph() override;
  void OnLayout3() override;
  void ResizeGraph2() override;
  bool GetCurrentPlaceIds(std::uint32_t& parentId, std::uint32_t& placeId, bool& twoLevel) const;
  void AskExportOnClose(const CString& name);
  void PrepareDiscProject(const CString& name);
  void RefreshDiscMark(const CString& name);
  static CString GetDiscMarkText();
  // Converts an old-format project under the progress dialog and selects it in the list.
  void ConvertOldProject(const CString& name);
  // The history action, bound to the 'H' key in the set view.
  void OnHistory();
  void EnsureGraphWindow();
  FtionVoid<ScreenModulAnalyser> ftHistory{this, &ScreenModulAnalyser::OnHistory, false};

  // ---- Transfers to and from the data volume (ScreenModulAnalyserTransfers.cpp)
  static constexpr int kRecordListToRecords = 8;
  static constexpr int kRecordListToDisc = 9;
  // The records folder of the selected graph's measurement in the open project; empty
  // without a graph window, a selected buffer or a project.
  std::wstring GetRecordsFolder() const;
  void ShowRecordList(int listId);
  // The answer of a record list (8 or 9): the chosen records are exported and the list
  // closed. False for any other list.
  bool OnRecordListAction(int notice, int listKind);
  void ExportCheckedRecords(bool toDisc);
  void ExportRecords(bool toDisc, const std::vector<std::wstring>& records);
  void ExportProjectsToDisc();
  void ExportProjectToDisc(const CString& name);
  void ExportProjectsToAnalyser();
  void ExportProjectsToRunup();
  void ExportTrendsToDisc();
  void ExportOrnatScript();

  // ---- Exports of the shown graphs (ScreenModulAnalyserExports.cpp)
  void ExportCsvCurrent();
  void ExportCsv();
  void ExportUff();
  void ExportWav();
  // The shown set's notes stamped with the shown data's time, for the CSV files.
  std::string CollectExportNotes() const;
  // The graphs show the trend (stored data) rather than the current values.
  bool IsTrendView() const;
  // The full scale of a WAV export, proposed from the buffer's peak; false on Cancel.
  bool AskWavFullScale(const m7100::DataBuffer& buffer, double peak, double& fullScale);
  // The typed WAV full scale, in the measurement's unit, either sign.
  static constexpr NumberLimits kWavFullScaleLimits{-1e9, 1e9, false};
  // The export rows' flags of the menu state (with a graph window).
  void GatherExportState(AnalyserMenuState& state);

  // ---- Measurement templates (ScreenModulAnalyserTemplates.cpp)
  static constexpr int kTemplateList = 7;
  void ShowTemplateList(int index);
  void AddMeasurementFromTemplate(int index);
  void InsertTemplate();
  // Asks the new template's name until it is unused; false when the user cancelled.
  bool AskTemplateName(CString& name);
  void DeleteTemplate();
  bool DeleteListEntry() override;
  bool ShowRecordProperties() override;
  // The answer of the template list: a chosen row adds its measurement. False for another list.
  bool OnTemplateListAnswer(int notice, int listKind, int id);

  // ---- Opening the engine of a start
  // Opens the page's new engine for the open project (tests take this step over to fail it).
  virtual bool OpenEngine();

 protected:
  void OnTimer(UINT_PTR id) override;

 private:
  bool AskSave(int askParameter);
  void ShowModuleKeys();
  void GatherMenuState(AnalyserMenuState& state);
  MySelectDlg* ShownList(int id) const;
  std::uint8_t NodeType() const;
  void RunAtListRow(UINT id);
  // OK on a row: a place opens in graphs without measuring; elsewhere the list descends.
  void OpenAtListRow(UINT id);
  bool AskOverwrite();
  static CString ItemName(const ProjectItem& item);

  AnalyzerCore core_;
  AnalyzerCore::AskSink previousAsk_;
  AnalyzerCore::BusySink previousBusy_;
  AnalyserMode mode_;
  CString startProject_;
  std::unique_ptr<CGraphWnd> graphWnd_;
  std::unique_ptr<RoutePreviewWnd> preview_;
  bool sensorsChecked_ = false;
  bool emptyOnly_ = false;
  // Held weakly by the handlers this page registers with its list windows, which the page
  // base may destroy after this object's members are gone.
  std::shared_ptr<ScreenModulAnalyser*> alive_;
};
