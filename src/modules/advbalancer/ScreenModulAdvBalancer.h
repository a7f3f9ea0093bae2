#pragma once
// The advanced balancer's module page: the jobs of "KT9advbalancer", each a project folder
// holding its job file, and the window that shows the open job.

#include "balancing/AdvBalancerData.h"
#include "shell/ScreenModulProject2.h"

class ScreenModulAdvBalancer : public ScreenModulProject2 {
 public:
  static constexpr int kModuleNumber = 19;
  static constexpr const wchar_t* kFolderName = L"KT9advbalancer";

  ScreenModulAdvBalancer() = default;
  ~ScreenModulAdvBalancer() override;

  bool UsesRecordPreview() override { return true; }
  std::wstring GetProjectFolderName() override { return kFolderName; }
  CString GetDefaultProjectName() override;
  CString GetProjectKindText() override;
  void CreateProject(const CString& name) override;
  void CopyProjectWithoutData(const CString& source, const CString& target) override;
  void RenameProject(const CString& oldName, const CString& newName) override;
  void ClearProjectData(const CString& name) override;
  std::unique_ptr<Project2Wnd> CreateProjectWindow(const CString& name) override;
  void CloseProject(bool force) override;
  bool HasMeasuredData(const CString& name) override;
  // Warns when the tacho of board 0 does not give one pulse per rotation.
  void OnEnter() override;

  // The project folder of a job.
  std::wstring GetJobDataPath(const CString& name) const;
  AdvBalancerData& GetJob() { return job_; }

 private:
  AdvBalancerData job_;
};
