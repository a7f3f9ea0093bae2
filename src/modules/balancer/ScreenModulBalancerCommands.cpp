// The balancer page's module and tools menus: the job commands of the list, the settings
// dialogs and what a change of settings does to the runs, the report and the two
// summary pictures.

#include <cfloat>
#include <functional>
#include <memory>
#include <vector>

#include "balancing/BalReport.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/DialogKeys.h"
#include "controls/dialogs/DlgImage.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/lists/MyListBox.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Ret.h"
#include "dialogs/BalancingDialogs.h"
#include "files/Project.h"
#include "graphs/balancing/BalanceRunsPainter.h"
#include "graphs/balancing/BalancerResult.h"
#include "graphs/balancing/RunVectorsPicture.h"
#include "modules/balancer/BalancerJobRename.h"
#include "modules/balancer/BalancerMeasWnd.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/FlashDiscTransfers.h"
#include "platform/base/WinFile.h"
#include "shell/ScreenModulProject.h"

namespace {

// The same folder name is defined in the page's other source, where Activate imports from it. Both
// have to stay equal, or exported jobs would not be found on import.
constexpr wchar_t kVolumeFolder[] = L"KT9balancer";
constexpr wchar_t kProtocolFolder[] = L"KT9balancer_protocol";

const std::wstring& BalancerDir() { return AppPaths::Get().BalancerDir; }

// Runs the action only for a name that passes every check. A bad length asks again, any other
// unsuitable name gives InvalidName, and otherwise the action's own code is handed back to the
// name dialog.
bool AskJobName(const CString& proposal, const std::function<int(const CString&)>& action) {
  return AskNameUntilTaken(g_TextsMessages.EnterNewName, proposal, ScreenModulBalancer::kMaxNameLength,
                           [&](const CString& name) {
                             if (CheckTypedNameLength(name, ScreenModulBalancer::kMaxNameLength) != m7100::NoError) {
                               return kAskNameAgain;
                             }
                             return IsTypedProjectName(name) && IsBalancerJobName(name.str()) ? action(name)
                                                                                             : m7100::InvalidName;
                           });
}

// "text (Plane k)" with two planes, the text alone with one.
CString PlaneItemText(const CString& text, int plane, int planes) {
  // Planes count from 0 in the code and from 1 on screen, so plane 1 of two is shown with the
  // number 2.
  if (planes < 2) return text;
  CString out;
  out.Format(L"%s (%s %d)", text.GetString(), g_TextsBalancer.Plane.GetString(), plane + 1);
  return out;
}

}  // namespace

// ---- Menus

void ScreenModulBalancer::FillModuleMenu(MyListBox* menu) {
  if (menu == nullptr) return;
  // Three states decide the menu: the job list gets the file commands, an open job gets the report
  // and pictures, and only the result view (mode 1) adds commands for each plane.
  if (ProjectList() != nullptr) {
    const bool rows = HasProjects();
    menu->AddCommandItem(g_TextsMenuProject.New, kNew, true);
    menu->AddCommandItem(g_TextsMenuProject.Copy, kCopy, CanCopyOrRename());
    menu->AddCommandItem(g_TextsMenuProject.Rename, kRename, CanCopyOrRename());
    menu->AddCommandItem(g_TextsMenuProject.Delete, kDelete, rows);
    // Looks into the checked jobs each time the menu is filled and stops at the first one with
    // data.
    menu->AddCommandItem(g_TextsMenuProject.ClearData, kClearData, AnyCheckedProjectHasData());
    if (HasFlashDisc()) menu->AddCommandItem(g_TextsMenuProject.Export, kExport, rows);
    return;
  }
  if (!IsJobOpen()) return;
  menu->AddCommandItem(g_TextsMenuBalancer.BalancingReport, kReport, true);
  menu->AddCommandItem(g_TextsMenuBalancer.BalancingVectors, kVectors, true);
  menu->AddCommandItem(g_TextsMenuBalancer.TotalMass, kTotalMass, true);
  if (measWnd_ == nullptr || measWnd_->GetMode() != 1) return;
  const m7100::ProjectBalancer& job = core_.GetProject();
  const int planes = job.PlaneCount();
  const int run = core_.GetCurrentRun();
  for (int p = 0; p < planes && p < BalancerMeasWnd::kMaxPlanes; ++p) {
    // The argument is a flag for the second plane, not a plane number, hence the comparison.
    if (!job.UsesFixedPositions(p == 1)) {
      // One row serves as a pair of opposites: a run that already has a range offers the way back
      // to the default angle, and one without a range offers the split. The fixed-position branch
      // works the same way.
      const bool range = job.RunRecordHasRange(run, p);
      menu->AddCommandItem(PlaneItemText(range ? g_TextsBalancer.SetDefaultAngle : g_TextsBalancer.SplitCorrectionWeight,
                                         p, planes),
                           static_cast<UINT>((range ? kDefaultAngle : kSplitAngles) + p), true);
    } else {
      const bool differ = job.RunRecordPositionsDiffer(run, p);
      menu->AddCommandItem(
          PlaneItemText(differ ? g_TextsBalancer.SetDefaultComponents : g_TextsBalancer.ChangeComponents, p, planes),
          static_cast<UINT>((differ ? kDefaultComponents : kComponents) + p), true);
    }
  }
}

void ScreenModulBalancer::OnModuleMenu(int /*row*/, int id, CString& /*text*/) {
  switch (id) {
    case kNew: NewProject(); return;
    case kCopy: CopyProject(); return;
    case kRename: RenameProject(); return;
    case kDelete: DeleteProjects(); return;
    case kClearData: ClearProjects(); return;
    case kExport: ExportProjects(); return;
    case kReport: WriteReport(); return;
    case kVectors: ShowBalancingVectors(); return;
    case kTotalMass: ShowTotalMass(); return;
    default: break;
  }
  // The per-plane ids fill 40 to 47, two for each command; the upper bound adds 1 for the second
  // plane of the last command.
  if (!IsJobOpen() || id < kSplitAngles || id > kDefaultComponents + 1) return;
  // Works because each per-plane command has an even id with the odd one after it for the second
  // plane. Id 45 gives (45 - 40) % 2 = 1, so plane 1, and 45 - 1 = 44 is kDefaultAngle. A new
  // command needs an even id too.
  const int plane = (id - kSplitAngles) % 2;
  switch (id - plane) {
    case kSplitAngles: EnterSplitAngles(plane); break;
    case kComponents: EnterComponents(plane); break;
    case kDefaultAngle:
      // DBL_MAX takes the place of both angles here, a value outside the -360 to 360 that can be
      // typed.
      core_.SetRunRange(plane, DBL_MAX, DBL_MAX);
      RefreshRun();
      break;
    case kDefaultComponents:
      // Typed positions start at 1, so 0 cannot be mistaken for a chosen one.
      core_.SetRunPositions(plane, 0, 0);
      RefreshRun();
      break;
    default: break;
  }
}

void ScreenModulBalancer::FillToolsMenu(MyListBox* menu) {
  if (menu == nullptr || !IsJobOpen()) return;
  menu->AddCommandItem(g_TextsMenuBalancerSettings.BasicSettings, kBasicSettings, true);
  menu->AddCommandItem(g_TextsMenuBalancerSettings.UnitsSettings, kUnitsSettings, true);
  menu->AddCommandItem(g_TextsMenuBalancerSettings.RotorSettings, kRotorSettings, true);
}

void ScreenModulBalancer::OnToolsMenu(int /*row*/, int id, CString& /*text*/) {
  switch (id) {
    case kBasicSettings: ShowBasicSettings(); break;
    case kUnitsSettings: ShowUnitsSettings(); break;
    case kRotorSettings: ShowRotorSettings(); break;
    default: break;
  }
}

// ---- Job commands

void ScreenModulBalancer::NewProject() {
  const CString proposal = MakeNumberedName(CString(BalancerDir()), g_TextsModuls.Balancer);
  BalancerSettings settings;
  // A new job starts from the instrument's balancer settings, which ApplySettings updates whenever
  // a job's settings change.
  GetInstrumentGlobals().GetBalancerSettings(settings);
  const Token token = Hold();
  AskJobName(proposal, [&](const CString& name) {
    const int code = CreateBalancerProject(BalancerDir(), name.str(), settings);
    // A failure code goes back to the name dialog before anything is copied or the list is
    // rebuilt.
    if (code != m7100::NoError) return code;
    CopyProjectToDisc(name.str());
    if (!Gone(token)) RefreshAndSelect(name);
    return code;
  });
}

void ScreenModulBalancer::CopyProject() {
  MySelectDlg* list = ProjectList();
  // CanCopyOrRename fails when there is no job list, so it has to be tested before list is used.
  // It also fails with checked rows, as these commands work on the current row.
  if (!CanCopyOrRename() || !list->HasCurrent()) return;
  const CString source = list->GetCurText();
  const CString proposal = MakeCopyProposal(BalancerDir(), source.str(), kMaxNameLength);
  const Token token = Hold();
  AskJobName(proposal, [&](const CString& name) {
    const int code = CreateBalancerProjectFrom(BalancerDir(), name.str(), source.str());
    if (code != m7100::NoError) return code;
    CopyProjectToDisc(name.str());
    if (!Gone(token)) RefreshAndSelect(name);
    return code;
  });
}

void ScreenModulBalancer::RenameProject() {
  MySelectDlg* list = ProjectList();
  if (!CanCopyOrRename() || !list->HasCurrent()) return;
  const CString current = list->GetCurText();
  const Token token = Hold();
  AskJobName(current, [&](const CString& name) {
    // Confirming the old name counts as success and leaves the file untouched, rather than running
    // into the job's own name as already taken.
    if (name == current) return static_cast<int>(m7100::NoError);
    const int code = RenameBalancerJob(BalancerDir(), current.str(), name.str(), BalancerVolumeRename(true));
    if (code == m7100::NoError && !Gone(token)) RefreshAndSelect(name);
    return code;
  });
}

void ScreenModulBalancer::DeleteProjects() {
  int first = -1;
  const std::vector<std::wstring> names = GetCheckedProjects(first);
  // The empty test comes first, so no question appears for an empty selection.
  if (names.empty() || !ConfirmForProjects(g_TextsMessages.Delete, g_TextsMessages.DeleteItems, names)) return;
  const std::wstring sub = kVolumeFolder;
  const Token token = Hold();
  DeleteWithProgress(&sub, BalancerDir(), names);
  // Companions go after their jobs; left behind, they would lie beside a later job given the same
  // name.
  for (const std::wstring& name : names) DeleteBalancerCompanions(BalancerDir(), name);
  // Clamped, because rows have gone: if rows 4 and 5 of 0 to 5 were deleted, index 4 no longer
  // exists, yet a row should still be selected.
  if (!Gone(token)) RefreshAndSelectIndex(first, true);
}

void ScreenModulBalancer::ClearProjects() {
  int first = -1;
  const std::vector<std::wstring> names = GetCheckedProjects(first);
  const Token token = Hold();
  if (names.empty() || !ConfirmForProjects(g_TextsMessages.Clear, g_TextsMessages.ClearItems, names)) return;
  {
    BusyNotifier busy(g_TextsMessages.Clearing, false, false, 0, 100);
    for (const std::wstring& name : names) {
      // Stops at the first job that cannot be cleared. Jobs cleared before it stay cleared, and
      // those after it are not touched.
      const int code = ClearBalancerProjectRuns(BalancerDir(), name);
      if (code != m7100::NoError) {
        // The busy display has to go before the message box opens.
        busy.Close();
        ShowMessage(g_TextsMessages.CannotClearItem, GetRetText(code));
        break;
      }
    }
  }
  // Clearing keeps the files, so the first checked index still fits the list and needs no
  // clamping.
  if (!Gone(token)) RefreshAndSelectIndex(first, false);
}

void ScreenModulBalancer::ExportProjects() {
  int first = -1;
  const std::vector<std::wstring> names = GetCheckedProjects(first);
  if (!HasProjects() || !HasFlashDisc() || names.empty()) return;
  CopyToFlashDisc(kVolumeFolder, BalancerDir(), names);
}

// ---- Settings

void ScreenModulBalancer::ShowBasicSettings() { RunSettingsDialog(kBasicSettings); }
void ScreenModulBalancer::ShowUnitsSettings() { RunSettingsDialog(kUnitsSettings); }
void ScreenModulBalancer::ShowRotorSettings() { RunSettingsDialog(kRotorSettings); }

// Shows one of the three dialogs, applies the result on OK and refreshes the page. After the basic
// settings it also creates a missing measurement window, which is how a new job gets from its
// first dialog to its first run.
void ScreenModulBalancer::RunSettingsDialog(int which) {
  if (!IsJobOpen()) return;
  SetupButtons();
  UpdateHeader();
  if (measWnd_ != nullptr) measWnd_->StopAnimations();
  const Token token = Hold();
  // A reference into the page's own core: it must not be used after the dialog until the token has
  // been checked.
  const m7100::ProjectBalancer& job = core_.GetProject();
  bool ok = false;
  BalancerSettings result;
  std::vector<BalancerChannelEntry> channels;
  if (which == kBasicSettings) {
    BalBasicDialog dialog;
    dialog.SetSettings(job.settings, job.GetChannelTable());
    StatusBarCaption caption(g_TextsMenuBalancerSettings.BasicSettings);
    ok = dialog.DoModal(false);
    result = dialog.GetSettings();
    channels = dialog.GetChannels();
  } else if (which == kRotorSettings) {
    BalRotorDialog dialog;
    dialog.SetSettings(&job, job.settings);
    StatusBarCaption caption(g_TextsMenuBalancerSettings.RotorSettings);
    ok = dialog.DoModal(false);
    result = dialog.GetSettings();
  } else {
    BalUnitsDialog dialog(true);
    dialog.SetSettings(job.settings);
    StatusBarCaption caption(g_TextsMenuBalancerSettings.UnitsSettings);
    ok = dialog.DoModal(false);
    result = dialog.GetSettings();
  }
  // Home leaves the page once the dialog is closed: a new job's chain stops here.
  if (Gone(token) || !IsJobOpen()) return;
  if (ok) {
    // Gives the array one entry for each plane, and at least one, so the pointer passed below
    // covers every plane of the new settings. The other two dialogs have no channels and pass null
    // instead.
    channels.resize(static_cast<std::size_t>(std::max(result.PlaneCount(), 1)));
    ApplySettings(result, which == kBasicSettings ? channels.data() : nullptr);
    if (Gone(token)) return;
  }
  // After OK the window normally exists already, as ApplySettings creates it; the second branch
  // serves a new job whose basic settings were cancelled.
  if (measWnd_ != nullptr) {
    measWnd_->ShowPlanePanels();
  } else if (which == kBasicSettings && IsJobOpen()) {
    core_.Restart();
    CreateMeasWnd();
    if (Gone(token)) return;
  }
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulBalancer::ApplySettings(const BalancerSettings& settings, const BalancerChannelEntry* channels) {
  if (!IsJobOpen()) return;
  m7100::ProjectBalancer& job = core_.GetProject();
  // Compared first, so an unchanged dialog does not write to the settings store.
  if (settings != job.settings) {
    GetInstrumentGlobals().SetBalancerSettings(settings);
    GetSettingsStore().SaveBalancer();
  }
  const Token token = Hold();
  // Two cases follow. Settings that make all runs worthless drop the window and start over; other
  // changes affect at most the runs from the first changed plane on. In both, a question comes
  // before data is lost, and the job is checked again after it.
  if (job.RunCount() > 0 && job.SettingsDiscardRuns(settings)) {
    // Run 0 without data means there is nothing to lose, so no question is asked.
    if (job.RunHasAnyData(0) &&
        (ShowYesNoMessage(g_TextsBalancer.DeleteAll, CString()) != CMsgDlg::kYes || Gone(token) || !IsJobOpen())) {
      return;
    }
    // The null window makes the end of this method restart the core and build a new one.
    measWnd_.reset();
    CloseRecPreview();
    core_.ApplySettings(settings, channels);
  } else {
    // A negative result means that no run is affected, and the tests below then skip both the
    // question and the step back.
    const int changed = job.FirstChangedKeepPlane(settings);
    if (changed >= 0 && changed < job.RunCount() && job.RunHasAnyData(changed)) {
      instructionPending_ = true;
      // Asks only if the run after the changed one holds data: with changed = 1, data in run 1
      // alone raises no question, but data in run 2 does.
      if (job.RunHasAnyData(changed + 1) &&
          (ShowYesNoMessage(g_TextsBalancer.DeleteRunsAfterTrialRunQuestion, CString()) != CMsgDlg::kYes ||
           Gone(token) || !IsJobOpen())) {
        return;
      }
    }
    core_.ApplySettings(settings, channels);
    if (changed >= 0 && changed < core_.GetCurrentRun() && measWnd_ != nullptr) {
      // Walks back to the affected run, for example from run 3 to run 1 in two steps. The PrevRun
      // test ends the loop if the core refuses to go further.
      while (core_.GetCurrentRun() > changed && core_.PrevRun()) {
      }
      // A run that already has a correction opens in the result view, any other in the measurement
      // view.
      measWnd_->SetMode(job.RunHasCorrection(changed) ? 1 : 0);
    }
  }
  core_.UpdateSharedChannelPlane();
  if (measWnd_ != nullptr) {
    measWnd_->UpdatePanels();
    ShowTrialWeightInstructions();
  } else {
    core_.Restart();
    CreateMeasWnd();
  }
}

// ---- Report and pictures

void ScreenModulBalancer::WriteReport() {
  if (!IsJobOpen()) return;
  const Token token = Hold();
  const std::wstring folder = GetReportFolder(kProtocolFolder, AppPaths::Get().BalancerProtocolDir);
  // An empty folder means there is nowhere to write. The page is checked again because choosing
  // the folder may have taken it away.
  if (folder.empty() || Gone(token) || !IsJobOpen()) return;
  BalReport report;
  const m7100::ProjectBalancer& job = core_.GetProject();
  report.SetPictureSource([&job](int plane) { return MakeRunVectorsPicture(job, plane); });
  utils::UtilsError error;
  bool written = false;
  {
    BusyNotifier busy(g_TextsMenuBalancer.BalancingReport, false, true, 0, 100);
    // The callback refers to busy, so the report has to be written inside this block.
    report.SetProgress([&busy](int percent) { busy.SetPercent(percent); });
    written = report.Write(folder, job, &error);
    busy.CloseAndFlush();
  }
  if (Gone(token)) return;
  CString text;
  text.Format(written ? g_TextsBalancerProtocol.Saved.GetString() : g_TextsBalancerProtocol.NotSaved.GetString(),
              g_TextsMenuBalancer.BalancingReport.GetString());
  // One box: the outcome, and under it why a report was not saved.
  ShowMessage(text, written ? CString() : error.Join(L"\n"));
}

namespace {

// The picture dialog over the page less 25 pixels left and right and 15 top and bottom.
template <class Draw>
void ShowPicture(ScreenModul& page, const CString& title, Draw draw) {
  // The dialog is placed in its owner's coordinates; the work area is the page's.
  RECT work = page.GetWorkRect();
  page.MapWindowPoints(DialogKeys::Owner(), &work);
  DlgImage dialog;
  dialog.SetTitle(title);
  // A work area of 800 by 480 at the origin becomes 25, 15, 775, 465, which leaves a dialog of 750
  // by 450.
  dialog.SetRect(work.left + 25, work.top + 15, work.right - 25, work.bottom - 15);
  HDC hdc = dialog.Layout();
  if (hdc != nullptr) {
    CDC* dc = CDC::FromHandle(hdc);
    const CRect& picture = dialog.PictureRect();
    // Painters get a rectangle starting at 0, 0, as they draw into the picture's own device
    // context and not at the dialog's place on the page.
    draw(dc, RECT{0, 0, picture.Width(), picture.Height()});
  }
  // The drawing is finished before the dialog opens, so nothing refers to the job any more if the
  // page goes away while the picture is showing.
  dialog.BeforeShow();
  MyDialog::DoModal(dialog);
}

}  // namespace

void ScreenModulBalancer::ShowTotalMass() {
  if (!IsJobOpen()) return;
  const m7100::ProjectBalancer& job = core_.GetProject();
  ShowPicture(*this, g_TextsMenuBalancer.TotalMass, [&job](CDC* dc, const RECT& rect) {
    dc->FillSolidRect(&rect, RGB(255, 255, 255));
    BalanceResultPainter::Draw(dc, rect, job);
  });
}

void ScreenModulBalancer::ShowBalancingVectors() {
  if (!IsJobOpen()) return;
  const m7100::ProjectBalancer& job = core_.GetProject();
  ShowPicture(*this, g_TextsMenuBalancer.BalancingVectors, [&job](CDC* dc, const RECT& rect) {
    // Kept in a local variable because the painter is built on it and goes on using it until
    // Finish.
    const ComplexSeries series = MakeRunSeries(job);
    BalanceRunsPainter painter(series, job);
    // SaveCdc and Restore belong together around the drawing, so a new drawing step goes between
    // them.
    painter.SaveCdc(dc);
    painter.DrawAll(rect);
    painter.Restore();
    painter.Finish();
  });
}
