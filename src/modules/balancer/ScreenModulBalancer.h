#pragma once
// The balancer page (module 4): the list of one- and two-plane balancing jobs in the
// balancer folder (new, copy, rename, delete, clear, export), one open job in the
// balancing core shown in the measurement window, its runs measured on the engine or
// typed, the trial-weight guidance, the three settings dialogs, the report and the two
// summary pictures.
//
// States follow from the members: the job list (no job open); a job open with the
// measurement window in its measurement view (mode 0) or result view (mode 1); measuring
// while the engine exists. User-interface thread only; the engine writes into the core's
// buffers on its threads and is stopped and closed before the core closes them.

#include "controls/entry/TypedNumbers.h"
#include <memory>
#include <string>
#include <vector>

#include "balancing/BalancerCore.h"
#include "shell/ScreenModul.h"

class BalancerMeasWnd;
class BalReport;

class ScreenModulBalancer : public ScreenModul {
 public:
  static constexpr int kProjectList = 2;
  // Posted to itself: opens the job a list row named once the list's notice has returned.
  static constexpr UINT kOpenJobMessage = 0x8030;
  static constexpr int kMaxNameLength = 49;
  // Module menu ids: the job list, the open job, the result view's per-plane commands.
  enum MenuId {
    kNew = 1, kCopy = 5, kRename = 6, kDelete = 7, kClearData = 8, kExport = 11,
    kReport = 35, kVectors = 36, kTotalMass = 37,
    kSplitAngles = 40, kComponents = 42, kDefaultAngle = 44, kDefaultComponents = 46
  };
  enum ToolsId { kBasicSettings = 11, kUnitsSettings = 12, kRotorSettings = 13 };

  explicit ScreenModulBalancer(const CString& startName = CString());
  ~ScreenModulBalancer() override;

  // ---- Overrides of the page base ----
  void OnEnter() override;
  void Activate() override;
  void Close(bool keepHardware) override;
  CString GetTitle() override;
  bool IsMeasuring() override { return GetEngine() != nullptr; }
  bool HasProject() override { return IsJobOpen(); }
  void SetupSoftKeys() override;
  void SetupButtons() override;
  void UpdateHeader() override;
  void FillModuleMenu(MyListBox* menu) override;
  void OnModuleMenu(int row, int id, CString& text) override;
  void FillToolsMenu(MyListBox* menu) override;
  void OnToolsMenu(int row, int id, CString& text) override;
  bool Exit() override;
  bool OnStartKey() override;
  bool OnStopKey() override;
  bool OnGraphKey1() override;
  bool OnGraphKey2() override;
  // Shows the record preview when hidden, hides it when shown.
  bool OnGraphKey3() override;
  bool OnGraphKey4() override;
  bool OnArrowKey(int vk) override;
  void OnUpdateCommand(int notice, int listKind, int id, int row, CString& text) override;
  void ResizeGraph() override;
  void OnLayout3() override { ResizeGraph(); }
  // The measurement window beside the record preview's strip.
  void ResizeGraph2() override;
  void PrepareInstrument() override;
  void StopMeasurement() override;
  void OnMeasStopped() override;

  // ---- Jobs ----
  void OpenProjectList();
  bool OpenProject(const CString& name);
  void AfterProjectOpened();
  void CloseProject();
  void BackToProjectList();
  void NewProject();
  void CopyProject();
  void RenameProject();
  void DeleteProjects();
  void ClearProjects();
  void ExportProjects();
  void CopyProjectToDisc(const std::wstring& name);

  // ---- Settings, report, pictures ----
  void ShowBasicSettings();
  void ShowRotorSettings();
  void ShowUnitsSettings();
  void ApplySettings(const BalancerSettings& settings, const BalancerChannelEntry* channels);
  void WriteReport();
  void ShowTotalMass();
  void ShowBalancingVectors();

  // ---- Runs ----
  void StartMeasurement();
  bool PrepareRunChange(bool vectors);
  void CheckRun(bool errorsOnly);
  // The lines of the set bits (see the table in the .cpp); true only for no bits.
  bool AppendRunMessages(std::uint8_t bits, int plane, std::vector<CString>& lines, bool warning) const;
  void ShowTrialWeightInstructions();
  void RefreshRun();
  void EnterTrialWeight();
  void EnterDynamicFactors();
  void EnterVectors();
  void EnterComponents(int plane);
  void EnterSplitAngles(int plane);
  bool IsTrialRun() const;

  // ---- State for the tests ----
  BalancerCore& GetCore() { return core_; }
  BalancerMeasWnd* GetMeasWnd() const { return measWnd_.get(); }
  bool IsJobOpen() const;
  bool IsInstructionPending() const { return instructionPending_; }
  bool HasProjects() const;
  bool CanCopyOrRename() const;
  std::vector<std::wstring> GetCheckedProjects(int& first) const;
  bool AnyCheckedProjectHasData() const;

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  MySelectDlg* ProjectList() const;
  void RefreshAndSelect(const CString& name);
  void RefreshAndSelectIndex(int index, bool clamped);
  void CreateMeasWnd();
  void DeleteEngineNow();
  bool AddRunBuffers(MeasEngine& engine);
  bool RunMeasurementStart();
  void SetCommonSoftKeys();
  void SetRunSoftKeys();
  void RunSettingsDialog(int which);

  // Home in a settings dialog leaves the page from the next message loop, which may close
  // and destroy the page while one of its commands still waits on a dialog or drains the
  // queue. Commands hold a token across such steps and stop when it has expired.
  using Token = std::weak_ptr<ScreenModulBalancer*>;
  Token Hold() const { return alive_; }
  static bool Gone(const Token& token) { return token.expired(); }
  // The page stands and still shows its job's measurement window.
  static bool Shows(const Token& token) {
    const auto page = token.lock();
    return page != nullptr && (*page)->measWnd_ != nullptr;
  }
  void OpenListedJob();

  BalancerCore core_;
  std::unique_ptr<BalancerMeasWnd> measWnd_;
  bool instructionPending_ = false;
  CString startName_;
  CString listedJob_;
  std::shared_ptr<ScreenModulBalancer*> alive_;
};

// ---- Job folder helpers (shared with the tests)

// A file of the balancer folder that is a job: not a companion of a safe save or a
// conversion (".backup", ".tmp", ".damaged", ".bck") nor an ".err" file.
bool IsBalancerJobFileName(const std::wstring& name);
// A name a job can have: a file name (IsValidFileName) that the job list shows as a job.
// A rename to any other name would take the job out of the list.
bool IsBalancerJobName(const std::wstring& name);
// The jobs of the folder, sorted; sub-folders and companions are left where they are.
std::vector<CString> ListBalancerJobs(const std::wstring& folder);
// Removes the job's companions from the folder (the job itself is gone already).
void DeleteBalancerCompanions(const std::wstring& folder, const std::wstring& name);
// A typed split angle, in degrees either way round.
inline constexpr NumberLimits kSplitAngleLimits{-360.0, 360.0, false};
// A typed component: one of the plane's count of fixed positions, counted from 1.
NumberLimits ComponentLimits(int count);
