#pragma once
// The base of the module pages that work on named projects kept as folders by a
// ProjectManager: the page starts in the project list (main list 2), opens one project and,
// on closing it, hands it over to the data volume (prepared for a later export, exported at
// once, or after asking). The list's module menu copies, renames, deletes, clears and exports
// projects. The subclass supplies the manager and what opening and closing its files means.

#include <functional>
#include <string>
#include <vector>

#include "shell/ScreenModul.h"

class ProjectManager;

class ScreenModulProject : public ScreenModul {
 public:
  static constexpr int kProjectList = 2;
  // Typed project names: their length and the characters that cannot be typed.
  static constexpr int kMaxNameLength = 49;
  static const wchar_t kNameExcluded[];
  // Module menu rows.
  enum MenuId { kCopy = 5, kRename = 6, kDelete = 7, kClearData = 8, kExportAll = 11, kExportData = 12, kExport = 13 };

  ScreenModulProject();
  ~ScreenModulProject() override;

  // The project the module opener hands over; opened on entry instead of the list.
  void SetStartProject(const CString& name) { startProject_ = name; }
  const CString& GetProjectName() const { return projectName_; }

  // ---- Operations the subclass provides ----
  // The closed project must be handed to the data volume.
  virtual bool ProjectNeedsExport() = 0;
  virtual void OnEnterProjects() {}
  virtual bool OpenProjectFiles(const CString& name) = 0;
  virtual void OnProjectOpened() = 0;
  virtual void CloseProjectFiles(bool force) = 0;

  // ---- Overrides of the page base ----
  void Activate() override;
  void Close(bool force) override;
  void FillModuleMenu(MyListBox* menu) override;
  bool Exit() override;
  void OnModuleMenu(int row, int id, CString& text) override;
  // The actions of the main list (Enter, back, OK).
  void OnUpdateCommand(int notice, int listKind, int id, int row, CString& text) override;

  bool OpenProject(const CString& name);
  void CloseProject(bool force);
  void CloseToProjectList();
  void FillProjectList();
  void CopyProject();
  void RenameProject();
  void DeleteProjects();
  void ClearProjects();
  void AskExportOnClose(const CString& name);

 protected:
  void SetProjectManager(ProjectManager* manager) { manager_ = manager; }
  ProjectManager* GetProjectManager() const { return manager_; }

 private:
  // The project list when it is the open list, else null.
  MySelectDlg* ProjectList() const;
  // The chosen rows (checked, else the current) and the first chosen index.
  std::vector<std::wstring> ChosenProjects(int& first) const;
  // Asks for a name until the action accepts it (code 0) or the dialog is cancelled.
  template <class Action>
  bool AskName(const CString& proposal, Action action);
  void RebuildAndSelectIndex(int index);
  void RebuildAndSelectName(const CString& name);

  ProjectManager* manager_ = nullptr;  // not owned
  CString projectName_;
  CString startProject_;
};

// Empties the text; 0. A callback shared with other pages.
int ClearTextCallback(CString& text);
// The question before a destructive command on projects: "%s %s?" of the verb and the name
// for one ("Delete Route01?"), the format with the count for more ("Delete (3 items)?"),
// Yes and No; true for Yes.
bool ConfirmForProjects(const CString& verb, const CString& countFormat, const std::vector<std::wstring>& names);

// A typed project name a folder can carry: not empty, at most kMaxNameLength characters,
// no control character and none of kNameExcluded (a keyboard beside the entry keys can
// still type them, the dot among them).
bool IsTypedProjectName(const CString& name);

// The answer of a name action that asks the name again without a message (it told its own failure).
inline constexpr int kAskNameAgain = -1;
// The proposed name of a copy: the source with the copy suffix and the first free number,
// the end of the source cut so that the proposal is at most maxLength characters.
CString MakeCopyProposal(const std::wstring& folder, const std::wstring& source, int maxLength);
// A typed name longer than maxLength is refused in a box that says the limit ("At most 49
// characters") and answers kAskNameAgain; otherwise 0.
int CheckTypedNameLength(const CString& name, int maxLength);
// Asks a name until the action takes it (code 0) or the entry is cancelled; any other code
// shows its text and the entry comes again with the typed text. False when cancelled. The
// characters of kNameExcluded cannot be typed into the entry.
bool AskNameUntilTaken(const CString& prompt, const CString& proposal, int maxLength,
                       const std::function<int(const CString&)>& action);
