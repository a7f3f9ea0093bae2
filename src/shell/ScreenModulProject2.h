#pragma once
// The base of the module pages that keep each job in a project folder of their module
// folder and show an open project in one Project2Wnd. Without an open project the page shows
// the project list with New, Copy, Rename, Delete, Clear Data and Export; with one it hosts
// the module's window, hands it keys, menus and header texts, and measures for it through
// the page's engine. What a module stores and shows is asked through the operations below.
//
// The code is split by concern: ScreenModulProject2.cpp (entry, opening and closing,
// layout), ScreenModulProject2List.cpp (the list and its commands),
// ScreenModulProject2Meas.cpp (the measurement road) and ScreenModulProject2Keys.cpp
// (keys, buttons, menus and header).
//
// User-interface thread only. The engine's threads fill the window's buffers between the
// start and the timer seeing the engine's end; the engine is always stopped and deleted
// before the window whose buffers it measures.

#include <functional>
#include <memory>
#include <string>

#include "shell/ScreenModul.h"

class Project2Wnd;
namespace utils {
class UtilsError;
}

class ScreenModulProject2 : public ScreenModul {
 public:
  static constexpr int kProjectList = 2;
  // Module menu rows of the project list.
  enum MenuId { kNew = 1, kCopy = 5, kRename = 6, kDelete = 7, kClearData = 8, kExport = 11 };

  ScreenModulProject2();
  ~ScreenModulProject2() override;

  // The project the module opener hands over; opened on entry instead of the list.
  void SetStartProject(const CString& name) { startProject_ = name; }

  // ---- Operations the module provides ----
  // True: the window is placed beside the record-preview overlay of a replayed record and
  // the buttons carry Record; false: the window fills the work area and shows its own.
  virtual bool UsesRecordPreview() = 0;
  // The module folder's name under the data folder, also the sub-folder on the volume.
  virtual std::wstring GetProjectFolderName() = 0;
  // Prefix of the proposed name of a new project.
  virtual CString GetDefaultProjectName() = 0;
  // Label of soft key 6 while no project is open.
  virtual CString GetProjectKindText() = 0;
  // The project operations throw utils::UtilsError on failure.
  virtual void CreateProject(const CString& name) = 0;
  virtual void CopyProjectWithoutData(const CString& source, const CString& target) = 0;
  virtual void RenameProject(const CString& oldName, const CString& newName) = 0;
  virtual void ClearProjectData(const CString& name) = 0;
  // Loads the project and creates its window as a child of the page.
  virtual std::unique_ptr<Project2Wnd> CreateProjectWindow(const CString& name) = 0;
  // Releases the module's open project data; the window is already gone.
  virtual void CloseProject(bool force) = 0;
  // Whether the project holds measured data; false on any error, never throws.
  virtual bool HasMeasuredData(const CString& name) = 0;
  // Soft keys 6 to 9.
  virtual void SetupProjectSoftKeys();

  // ---- Overrides of the page bases ----
  void Activate() override;
  void Close(bool force) override;
  CString GetTitle() override;
  bool IsMeasuring() override;
  void SetupSoftKeys() override;
  void SetupButtons() override;
  LayerWndRecPreview* GetPreview() override;
  void UpdateHeader() override;
  void FillModuleMenu(MyListBox* menu) override;
  void FillToolsMenu(MyListBox* menu) override;
  bool OpenModuleMenu() override;
  bool OpenToolsMenu() override;
  bool Exit() override;
  bool OnStartKey() override;
  bool OnStopKey() override;
  bool OnGraphKey1() override;
  bool OnGraphKey2() override;
  bool OnGraphKey3() override;
  bool OnGraphKey4() override;
  bool OnArrowKey(int vk) override;
  void OnModuleMenu(int row, int id, CString& text) override;
  void OnToolsMenu(int row, int id, CString& text) override;
  void OnUpdateCommand(int notice, int listKind, int id, int row, CString& text) override;
  void OnLayout1() override;
  void ResizeGraph() override;
  void OnLayout3() override;
  void ResizeGraph2() override;
  void StopMeasurement() override;
  void OnMeasStopped() override;

  // ---- The page's own operations ----
  void ShowProjectList();
  bool OpenProject(const CString& name);
  void CreateNewProject();
  void CopySelectedProject();
  void RenameSelectedProject();
  void ClearSelectedProject();
  void DeleteCheckedProjects();
  void CopyCheckedToDisc();
  // Ends what a measurement left, closes the views and the window, then CloseProject.
  void CloseProjectWindow(bool force);
  void ReturnToProjectList();
  void PlaceProjectWindow();
  void StartMeasurement();

  std::wstring GetModuleFolder();
  Project2Wnd* GetProjectWindow() const { return projectWnd_.get(); }
  // The project list when it is the open list, else null.
  MySelectDlg* GetProjectList() const;

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  // The steps of a start after the engine was made; false when the start ended.
  bool RunMeasurementStart();
  bool AddWindowBuffers();
  // Stops, closes and deletes the engine, and ends the progress display, when they exist.
  void EndEngine();
  void DestroyProjectWindow();
  // Asks a name until the operation takes it; the list then shows it. failureText is the
  // catalogue text put before an operation's error.
  bool AskProjectName(const CString& proposal, const CString& failureText, const wchar_t* logText,
                      const std::function<void(const CString&)>& operation);
  void ShowListSelecting(const CString& name);
  // HasMeasuredData, false when it throws.
  bool MeasuredDataOf(const std::wstring& name);
  // Runs a project operation: true when it succeeded; else false with its error wrapped in
  // the texts (a user's cancel passed on as it is, showing nothing).
  static bool TryProjectOperation(const CString& text, const wchar_t* logText,
                                  const std::function<void()>& operation, utils::UtilsError& failure);
  // The error in the program's message box: its first text as heading, the others below; a
  // user's cancel (an empty error) shows nothing.
  static void ShowFailure(const utils::UtilsError& failure);

  std::unique_ptr<Project2Wnd> projectWnd_;
  CString startProject_;
};
