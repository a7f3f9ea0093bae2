// The main window's further operations: the automatic power-off with its count-down, the
// shutdown paths with their block, the battery and read-progress notices and the imports of
// templates, the desktop background and the on-line measurement script. Nothing in the program starts the power-off timers;
// each path works when something calls it.

#include "boards/OnlineScriptReader.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/system/SystemHelpers.h"
#include "core/fs/FileOps.h"
#include "core/fs/PathText.h"
#include "core/text/FileTexts.h"
#include "files/ProjectItem.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinFileCopy.h"
#include "projects/ProjectAnalyser.h"
#include "projects/RouteProjectFiles.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"
#include "shell/CKT9Dlg.h"
#include "shell/DiscImports.h"
#include "shell/FlashDiscTransfers.h"
#include "shell/ShellState.h"
#include "texts/ValueFormatters.h"

namespace {

void Log(const wchar_t* text) { MainLog.WriteLog(Logger::kDefaultLevel, text); }

// Logs and shows the last system error of a failed step.
void LogOperationError(const CString& text) {
  const DWORD code = GetLastError();
  const CString system = GetSystemErrorText(code);
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s %d %s", text, static_cast<int>(code), system);
  ShowMessage(text, system);
}

}  // namespace

void CKT9Dlg::StartAutoPowerOff(int seconds, UINT delayMs) {
  countDown_ = seconds;
  countDownActive_ = true;
  SetTimer(kAutoPowerOffTimer, delayMs);
}

void CKT9Dlg::OnCountDownStep() {
  --countDown_;
  if (countDown_ > 0) {
    if (shutdownNotice_) shutdownNotice_->SetSecondLine(FormatSeconds(countDown_));
    return;
  }
  Log(L"Timer shutdown 2 elapsed");
  KillTimer(kCountDownTimer);
  shutdownNotice_.reset();
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(kAutoShutdownMessage);
}

bool CKT9Dlg::KillShutdownTimer() {
  Log(L"Timer Shutdown killed");
  KillTimer(kAutoPowerOffTimer);
  KillTimer(kCountDownTimer);
  countDownActive_ = false;
  if (!shutdownNotice_) return false;
  shutdownNotice_.reset();
  return true;
}

void CKT9Dlg::TryShutdown(bool reboot) {
  Log(L"System shutdown");
  if (ShutdownBlocked) {
    Log(L"Shutdown blocked");
    return;
  }
  SystemShutdown(reboot);
}

void CKT9Dlg::TryShutdown2() {
  shutdownStarted_ = true;
  TryShutdown(false);
}

void CKT9Dlg::OnBatteryLow(WPARAM wParam) {
  if (wParam != 1) return;
  auto notice = std::make_unique<CNotifyWnd>(g_TextsMessages.BatteryLow, false, false);
  batteryNotice_ = std::move(notice);
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(kAutoShutdownMessage);
}

void CKT9Dlg::OnReadProgress(WPARAM wParam) {
  if (!progressNotice_) progressNotice_ = std::make_unique<CNotifyWnd>(g_TextsDeviceMsg.ReadingFromInput, true, true);
  progressNotice_->SetPercent(100 - static_cast<int>(wParam));
}

void CKT9Dlg::ImportBalancingTemplates(const std::wstring& folder) {
  const std::wstring& target = AppPaths::Get().TemplatesDir;
  ImportFilesFromDisc(folder, L"bal1_templ.rtf", target, true);
  ImportFilesFromDisc(folder, L"bal2_templ.rtf", target, true);
}

void CKT9Dlg::ImportDesktopBackground(const std::wstring& folder) {
  const std::wstring source = JoinPath(folder, L"bg.jpg");
  if (!IsFile(source)) return;
  Log(L"Importing bg");
  // The desktop's picture places of the instrument, under the work folder here.
  const std::wstring& work = AppPaths::Get().WorkRoot;
  const std::wstring targets[] = {JoinPath(work, L"KT9/KT9-desktop.jpg"),
                                  JoinPath(work, L"Windows/System32/oobe/info/backgrounds/backgroundDefault.jpg")};
  const wchar_t* errors[] = {L"Copy bg1 error", L"Copy bg2 error"};
  for (int i = 0; i < 2; ++i) {
    CreateDirTree(GetParentDir(targets[i]));
    if (!CopyFileW(source.c_str(), targets[i].c_str(), FALSE)) {
      LogOperationError(errors[i]);
      return;
    }
  }
  if (!DeleteFileW(source.c_str())) {
    LogOperationError(L"Delete bg error");
    return;
  }
  Log(L"Bg imported");
  ShowMessage(L"Bg imported", CString());
}

void CKT9Dlg::ImportOnlineScripts() {
  OnlineScriptReader reader;
  if (reader.load(nullptr, false)) {
    bool imported = false;
    const AppPaths& paths = AppPaths::Get();
    ImportOnlineProject(reader, paths.AnalyserDir, L"KT9analyser", true, imported);
    ImportOnlineProject(reader, paths.RunupDir, L"KT9runup", false, imported);
    if (imported) reader.applyToInstrument();
  }
  GetSettingsStore().MergeFile(CString(AppPaths::Get().GetScriptExCfgPath().c_str()), false);
  reader.clear();
}

void CKT9Dlg::ImportOnlineProject(OnlineScriptReader& reader, const std::wstring& projectsFolder,
                                  const std::wstring& discFolder, bool analyser, bool& imported) {
  CString name;
  name.Format(L"%s_%s", L"Online", reader.getSourceName());
  // The name comes from the on-line system's file: joined to the folder it must name one
  // entry inside it, or the deletion below would reach elsewhere.
  if (!IsPlainName(name.GetString())) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"Online project name refused: %s", name);
    ShowMessage(g_TextsMessages.InvalidName, name);
    return;
  }
  CString caption;
  caption.Format((analyser ? g_TextsMessages.OverwriteInAnalyzer : g_TextsMessages.OverwriteInRunup).GetString(),
                 name);
  if (ShowYesNoMessage(caption, CString()) == CMsgDlg::kNo) return;
  imported = true;
  ProjectItem root;
  const CodedText coded = MakeCodePageText(name);
  root.codePage = coded.codePage;
  root.SetName(coded.text.c_str(), coded.codePage);
  root.id = 0;
  root.node.measPlace.Assign(MeasPlaceSetup());
  std::vector<ProjectItem> measurements;
  for (const OrnatItemEntry& entry : reader.getScript().items) {
    const ProjectItem& item = entry.item;
    if (item.node.nodeType != kNodeMeasurement || item.node.measurement.valid == 0 || item.id == root.id) continue;
    measurements.push_back(item);
  }
  // An earlier import is replaced whole: a kill at any point leaves it or the new one.
  const m7100::Ret code = CreateRouteProject(projectsFolder, name.GetString(), root, measurements, true);
  if (code != m7100::NoError) {
    // The earlier import stays; the user answered Yes and reads why nothing replaced it.
    const DWORD reason = ::GetLastError();
    const CString path(JoinPath(projectsFolder, name.GetString()).c_str());
    MainLog.WriteLog(Logger::kDefaultLevel, L"Online project %s not written (%d)", path, static_cast<int>(code));
    std::vector<CString> lines = FailureLines(path, code, reason);
    const CString caption = lines[1];
    lines.erase(lines.begin() + 1);
    ShowMessageLines(caption, lines);
    return;
  }
  CreateFlashDiscFolders(discFolder, name.GetString());
}
