#pragma once
// The waveform animation page (module 20, opened without a launcher tile): a project page
// over route projects of one measuring place, held open by the page's analyser core and
// shown in a WavAnimationWnd. A new project starts without measurements and without an
// animation document; the window's settings dialog, which opens at once, makes both.

#include <memory>
#include <string>

#include "analyser/AnalyzerCore.h"
#include "shell/ScreenModulProject2.h"

class ScreenModulWavAnimation : public ScreenModulProject2 {
 public:
  static constexpr int kModuleNumber = 20;

  ScreenModulWavAnimation();
  ~ScreenModulWavAnimation() override;

  bool UsesRecordPreview() override { return false; }
  std::wstring GetProjectFolderName() override { return L"KT9wavanimation"; }
  CString GetDefaultProjectName() override;
  CString GetProjectKindText() override { return CString(); }
  void CreateProject(const CString& name) override;
  void CopyProjectWithoutData(const CString& source, const CString& target) override;
  void RenameProject(const CString& oldName, const CString& newName) override;
  void ClearProjectData(const CString& name) override;
  std::unique_ptr<Project2Wnd> CreateProjectWindow(const CString& name) override;
  void CloseProject(bool force) override;
  bool HasMeasuredData(const CString& name) override;

  AnalyzerCore& GetCore() { return core_; }

 private:
  AnalyzerCore core_;
};
