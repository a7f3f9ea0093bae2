/*
 * Manages the balancer's jobs as project folders: the methods turn a project name into a folder
 * with GetJobDataPath, load or build a job, change it and save it. Most work on a local
 * AdvBalancerData, while the job being shown lives in job_, which CreateProjectWindow fills and
 * CloseProject detaches from its path. Failures are passed to utils::ThrowIfError, except in
 * HasMeasuredData, which answers false.
 */
#include "modules/advbalancer/ScreenModulAdvBalancer.h"

#include "boards/Instrument.h"
#include "controls/dialogs/CMsgDlg.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "files/BalancerSettings.h"
#include "files/Project.h"
#include "modules/advbalancer/AdvBalancerWnd.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"

namespace {

// Loads the job of a project folder; a failure becomes the page's error.
void LoadJob(AdvBalancerData& job, const std::wstring& folder) { utils::ThrowIfError(job.Load(folder)); }

// Writes a new job into a project folder that must not exist yet: saving would write over
// the job, and its runs, of the project of that name.
void SaveNewJob(AdvBalancerData& job, const std::wstring& folder) {
  if (FileExists(folder)) utils::ThrowIfError(m7100::ItemExists);
  utils::ThrowIfError(job.SaveAs(folder));
}

}  // namespace

ScreenModulAdvBalancer::~ScreenModulAdvBalancer() = default;

CString ScreenModulAdvBalancer::GetDefaultProjectName() { return g_TextsModuls.Balancer; }

CString ScreenModulAdvBalancer::GetProjectKindText() { return g_TextsModuls.Balancer; }

std::wstring ScreenModulAdvBalancer::GetJobDataPath(const CString& name) const {
  return JoinPath3(AppPaths::Get().DataDir, kFolderName, name.str());
}

void ScreenModulAdvBalancer::CreateProject(const CString& name) {
  AdvBalancerSettings settings;
  BalancerSettings global;
  GetInstrumentGlobals().GetBalancerSettings(global);
  // A new job starts with the units of the instrument's global balancer settings; its other
  // settings keep their defaults.
  settings.CopyUnits(global);
  AdvBalancerData job;
  job.InitFromSettings(settings);
  SaveNewJob(job, GetJobDataPath(name));
}

void ScreenModulAdvBalancer::CopyProjectWithoutData(const CString& source, const CString& target) {
  AdvBalancerData original;
  LoadJob(original, GetJobDataPath(source));
  AdvBalancerData copy;
  // Only the settings are carried over, so the copy has no runs and the source is not written.
  copy.InitFromSettings(original.GetSettings());
  SaveNewJob(copy, GetJobDataPath(target));
}

void ScreenModulAdvBalancer::RenameProject(const CString& oldName, const CString& newName) {
  // The new name goes before the old one here, the reverse of this method's own parameters.
  utils::ThrowIfError(RenameProjectFolder(GetModuleFolder(), newName.str(), oldName.str()));
}

void ScreenModulAdvBalancer::ClearProjectData(const CString& name) {
  AdvBalancerData job;
  LoadJob(job, GetJobDataPath(name));
  job.ClearRuns();
  utils::ThrowIfError(job.Save());
}

std::unique_ptr<Project2Wnd> ScreenModulAdvBalancer::CreateProjectWindow(const CString& name) {
  // Loaded before the window is made, so a job that cannot be read gives an error and no window.
  LoadJob(job_, GetJobDataPath(name));
  return std::make_unique<AdvBalancerWnd>(this, name, job_);
}

void ScreenModulAdvBalancer::CloseProject(bool) { job_.ClearPath(); }

bool ScreenModulAdvBalancer::HasMeasuredData(const CString& name) {
  try {
    // A local job, so that asking about one project leaves the open job_ untouched.
    AdvBalancerData job;
    return job.Load(GetJobDataPath(name)) == m7100::NoError && job.HasItems();
  } catch (...) {
    return false;
  }
}

void ScreenModulAdvBalancer::OnEnter() {
  const TachoSensor* tacho = GetInstrument().GetTachoSensor(0);
  // No message without a tacho or with exactly one pulse per rotation.
  if (tacho == nullptr || tacho->pulsesPerRotation == 1.0) return;
  CMsgDlg box(g_TextsMessages.TachoPulsesPerRotationTachoNotAvailable, CMsgDlg::kOk | CMsgDlg::kCancel, 0, CString());
  // The answer is not used: Cancel does not keep the user from the page.
  box.DoModal();
}
