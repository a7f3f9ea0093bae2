#pragma once
// The ZEP page: measures one block per direction of a 3-D machine model and keeps the blocks
// in a ZEP project. A project opens into its model view (the model with its points and
// directions, the measured ones marked, the deflection shape animated from the stored
// blocks) and a graph window with the block of the selected direction; the two share the
// work area in four layouts. The user selects a direction, measures it live, checks the
// graph and stores it, optionally turned by 180 degrees.
//
// The code is split by concern: ScreenModulZEP.cpp (projects, views, layouts, settings,
// header, failures), ScreenModulZEPMeas.cpp (measuring, storing, stored blocks) and
// ScreenModulZEPKeys.cpp (soft keys, function buttons, model navigation).

#include <memory>
#include <string>
#include <vector>

#include "core/fs/UtilsError.h"
#include "modules/zep/ZepProjectManager.h"
#include "shell/ScreenModulProject.h"
#include "zep/Binder.h"
#include "zep/Project.h"

class CGraph;
class CGraphWnd;
class CWndFramed;
namespace zep {
class ZepWindow;
}

// The three texts of the exception being handled: the result text for the user, the
// message and the detail line for the log.
struct ExceptionTexts {
  CString result;
  CString message;
  CString detail;
};
// Call only inside a catch block.
ExceptionTexts DescribeCurrentException();

// The header's first stored entry of a direction: "%d: A = %s %s, P = %s°, f = %s %s";
// a value that is not finite shows the no-value text.
CString FormatZepEntry(std::uint32_t direction, double amplitude, const CString& unit, double phaseRadians,
                       double frequency);

class ScreenModulZEP : public ScreenModulProject {
 public:
  static constexpr int kLayoutCount = 4;
  static constexpr int kArrowModeCount = 5;

  explicit ScreenModulZEP(const CString& startProject = CString());
  ~ScreenModulZEP() override;

  // ---- Page operations ----
  CString GetTitle() override { return GetProjectName(); }
  bool IsMeasuring() override { return GetEngine() != nullptr; }
  int GetScreenType() override { return 2; }
  bool HasProject() override { return modelFrame_ != nullptr; }
  void SetupSoftKeys() override;
  void SetupButtons() override;
  LayerWndRecPreview* GetPreview() override;
  void UpdateHeader() override;
  bool OpenModuleMenu() override;
  bool OpenToolsMenu() override;
  bool OnStartKey() override;
  bool OnStopKey() override;
  bool OnGraphKey1() override;
  bool OnGraphKey2() override;
  bool OnGraphKey3() override;
  bool OnGraphKey4() override;
  bool OnArrowKey(int vk) override;
  void OnLayout1() override;
  void OnLayout3() override;
  void ResizeGraph() override;
  void ResizeGraph2() override;
  void StopMeasurement() override;
  void OnMeasStopped() override;
  void PrepareInstrument() override;
  void Close(bool force) override;

  // ---- Project hooks ----
  bool ProjectNeedsExport() override { return project_.IsDataChanged(); }
  void OnEnterProjects() override {}
  bool OpenProjectFiles(const CString& name) override;
  void OnProjectOpened() override;
  void CloseProjectFiles(bool force) override;

  // ---- Views and layouts ----
  void SetLayout(int layout);
  int GetLayout() const { return layout_; }
  int GetArrowMode() const { return arrowMode_; }
  bool IsModelViewActive() const;
  bool IsGraphActive() const;
  void EditSettings();
  void SelectCurrentPoint(int id);
  void StartAnimation();
  void StopAnimation();
  bool IsAnimating() const;

  // ---- Measuring and storing ----
  void StartMeasurement();
  void ShowPointRecord(int id);
  void ResetPointView();
  void SaveRecord();
  void Toggle180();
  bool HasUnsavedData() const;
  bool IsPhaseShiftOn() const { return phaseShift_; }
  // The result text and the log line of the exception being handled, with its message box.
  void ShowError();

  zep::ZepWindow* GetModelView() const { return modelView_.get(); }
  CWndFramed* GetModelFrame() const { return modelFrame_.get(); }
  CGraphWnd* GetGraphWindow() const { return graphWnd_.get(); }
  zep::Binder* GetBinder() const { return binder_.get(); }
  zep::Project& GetProject() { return project_; }
  ZepProjectManager& GetManager() { return manager_; }

 protected:
  void OnTimer(UINT_PTR id) override;
  // The sensor check against the stored channel blocks: false when the start is refused.
  bool CheckSensors();

 private:
  // ---- Views (ScreenModulZEP.cpp)
  void CreateModelView();
  void CreateBinder();
  void CreateGraphWindow();
  void DropGraphWindow();
  void CloseZepViews();
  void StoreViewState();
  void StoreWindowSettings();
  void RestoreViewFlags();
  void UpdateMeasuredIds();
  void UpdateReferenceDirection();
  bool IsReferenceSelected() const;
  // Tells, and is false, when the model has no direction of the selected number: nothing is
  // measured or stored for it.
  bool CheckSelectedDirection();
  CGraph* BinderGraph() const;
  std::uint32_t MeasType() const;
  CString EntryText();
  CString NoteText();
  // The graph window writes its page ("Graph 1 / 1") into pane 0 whenever it lays out, also
  // while hidden: in the model-only layout the header holds no such text.
  void ClearHiddenGraphPage();
  // The steps of one start after the sensor check (ScreenModulZEPMeas.cpp).
  bool RunEngine();
  void ReleaseEngine();

  // ---- Keys (ScreenModulZEPKeys.cpp)
  void SetModuleKeys();
  void SetModelSoftKeys();
  void SetModelButtons();
  void NextArrowMode();
  void ToggleAnimation();
  void EnterDirection();
  void SelectPreviousName();
  void SelectNextName();
  void SelectNextDirection();
  void SelectPreviousDirection();
  void ZoomIn();
  void ZoomOut();
  void Pan1();
  void Pan2();
  void Pan3();
  void Pan4();
  void Turn1();
  void Turn2();
  void Turn3();
  void Turn4();
  void ToggleBlink();
  void ToggleHide();

  ZepProjectManager manager_;
  int layout_ = 0;
  int arrowMode_ = 0;
  std::unique_ptr<CWndFramed> modelFrame_;
  std::unique_ptr<zep::ZepWindow> modelView_;
  bool animationWasRunning_ = false;
  bool windowSettings_ = false;
  bool phaseShift_ = false;
  zep::Project project_;
  // Why the project's model file could not be read, told once the project is open.
  utils::UtilsError modelFailure_;
  std::unique_ptr<zep::Binder> binder_;
  std::unique_ptr<CGraphWnd> graphWnd_;

 public:
  FtionVoid<ScreenModulZEP> ftStore{this, &ScreenModulZEP::SaveRecord, false};
  FtionVoid<ScreenModulZEP> ft180{this, &ScreenModulZEP::Toggle180, false};
  FtionVoid<ScreenModulZEP> ftPreviousName{this, &ScreenModulZEP::SelectPreviousName, true};
  FtionVoid<ScreenModulZEP> ftNextName{this, &ScreenModulZEP::SelectNextName, true};
  FtionVoid<ScreenModulZEP> ftNextDirection{this, &ScreenModulZEP::SelectNextDirection, true};
  FtionVoid<ScreenModulZEP> ftPreviousDirection{this, &ScreenModulZEP::SelectPreviousDirection, true};
  FtionVoid<ScreenModulZEP> ftZoomIn{this, &ScreenModulZEP::ZoomIn, true};
  FtionVoid<ScreenModulZEP> ftZoomOut{this, &ScreenModulZEP::ZoomOut, true};
  FtionVoid<ScreenModulZEP> ftPan1{this, &ScreenModulZEP::Pan1, true};
  FtionVoid<ScreenModulZEP> ftPan2{this, &ScreenModulZEP::Pan2, true};
  FtionVoid<ScreenModulZEP> ftPan3{this, &ScreenModulZEP::Pan3, true};
  FtionVoid<ScreenModulZEP> ftPan4{this, &ScreenModulZEP::Pan4, true};
  FtionVoid<ScreenModulZEP> ftTurn1{this, &ScreenModulZEP::Turn1, true};
  FtionVoid<ScreenModulZEP> ftTurn2{this, &ScreenModulZEP::Turn2, true};
  FtionVoid<ScreenModulZEP> ftTurn3{this, &ScreenModulZEP::Turn3, true};
  FtionVoid<ScreenModulZEP> ftTurn4{this, &ScreenModulZEP::Turn4, true};
  FtionVoid<ScreenModulZEP> ftBlink{this, &ScreenModulZEP::ToggleBlink, false};
  FtionVoid<ScreenModulZEP> ftHide{this, &ScreenModulZEP::ToggleHide, false};
};
