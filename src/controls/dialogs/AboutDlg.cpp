/*
 * Builds a box of label-value rows from version, disc, battery and calibration data, with a second
 * set of battery level lines over the same area. OnInitDialog runs in a fixed order: the service
 * marker is looked up before the keys are labelled, the rows are created before they are measured,
 * and the width found then sizes the detail lines and the dialog. A timer refreshes the battery
 * value afterwards. PreTranslateMessage turns key presses into the log export, the sub-dialogs or
 * the switch between rows and details; its key codes depend on SoftKeyMode, as the labels set in
 * SetKeys do.
 */
#include "controls/dialogs/AboutDlg.h"

#include <algorithm>
#include <vector>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/KeyboardTest.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/WindowPosDlg.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/widgets/BatteryChecker.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/DiskSpace.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/Version.h"
#include "platform/base/FileFind.h"
#include "platform/base/WinFileCopy.h"
#include "platform/base/WinTime.h"
#include "platform/system/PowerStatus.h"
#include "platform/ui/WndDc.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "texts/CalibrationTexts.h"
#include "texts/DateTexts.h"

namespace {

constexpr int kLabelFont = 4;   // F5
constexpr int kValueFont = 3;   // F4
constexpr int kDetailFont = 8;  // F9
constexpr DWORD kAfterExportMs = 500;
const wchar_t kServiceMarker[] = L"mirebald.flg";
const wchar_t kWindowPosText[] = L"Wnd\nPos";
const wchar_t kLogFolder[] = L"Log";

// Indexes into labels_ and values_. The label list in CreateRows is positional and has to keep
// this order, and kFlashFree (6) and kBattery (7) have to stay equal to kFlashRow and kBatteryRow
// in the class.
enum Row { kVersion, kBuilt, kInstall, kCapacity, kUsedSpace, kFreeSpace, kFlashFree, kBattery, kCalDate, kCalExp };

// The program file's creation time as local date and time; empty when its entry cannot be
// read. (Built is the program's own build date: the file's write time can be that of a copy.)
void ProgramInstallTime(CString& installed) {
  WIN32_FIND_DATAW entry{};
  const HANDLE find = FindFirstFileW(AppPaths::Get().ModulePath.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  // The search handle can go at once, because the entry is already a filled copy.
  FindClose(find);
  FILETIME local{};
  FileTimeToLocalFileTime(&entry.ftCreationTime, &local);
  installed = FormatFileTime(local);
}

}  // namespace

AboutDlg::AboutDlg() = default;

AboutDlg::~AboutDlg() {
  // The child controls go before the dialog window, since destroying a parent window destroys its
  // children with it.
  for (auto& line : details_) line.DestroyWindow();
  for (auto& value : values_) value.DestroyWindow();
  for (auto& label : labels_) label.DestroyWindow();
  DestroyWindow();
}

bool AboutDlg::OnInitDialog() {
  detailsShown_ = false;
  MyDialog::OnInitDialog();
  serviceFlag_ = ExistsOnFlashDisc(kServiceMarker);
  SetKeys();
  CreateRows();
  int width = 0;
  const int height = LayOutRows(width);
  Theme& theme = GetTheme();
  CFont* detailFont = &theme.Font(kDetailFont);
  const int h9 = GetFontHeight(detailFont);
  int critical = 0, shutdown = 0;
  BatteryChecker::ReadBatteryLevels(critical, shutdown);
  CString texts[kDetailLines];
  texts[0].Format(L"Battery critical level: %d%%", critical);
  texts[1].Format(L"Battery shutdown level: %d%%", shutdown);
  // The lines start at the same top margin as the rows, which is why ShowDetails shows one set and
  // hides the other. With a font height of 16 they sit at y 10 and 27.
  for (int i = 0; i < kDetailLines; ++i) {
    details_[static_cast<std::size_t>(i)].CreateAt(texts[i], this, detailFont, textColour_, background_, kMargin,
                                                   kMargin + i * (h9 + 1), width - 2 * kMargin, h9, 0, true);
  }
  ShowDetails();
  // Centred across the page with the top edge a fifth of the way down: on an 800 by 600 page at
  // the origin, a box 300 wide goes to x 250, y 120.
  const CRect page(PageArea);
  SetWindowPos(nullptr, page.left + page.Width() / 2 - width / 2, page.top + page.Height() / 5, width, height,
               SWP_NOZORDER);
  SetTimer(kBatteryTimer, kBatteryMs);
  return true;
}

void AboutDlg::SetKeys() {
  exportLogLabel_ = g_TextsButtons.ExportLog;
  // Without the service marker the label is blank, but the key code is still handled;
  // OpenWindowPosDlg tests the flag itself and does nothing.
  windowPosLabel_ = serviceFlag_ ? CString(kWindowPosText) : CString();
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    for (int key : {15, 10, 18, 4, 5}) bar.SetKey(key, nullptr, true, nullptr, nullptr);
    bar.SetKeyLabel(0, exportLogLabel_, true, nullptr, nullptr);
    bar.SetKeyLabel(3, windowPosLabel_, true, nullptr, nullptr);
    return;
  }
  ButtonPanel& panel = GetKeyboardPanel();
  panel.Reset(1);
  panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Ok, 1, 0);
  panel.SetButtonWithText(0, nullptr, CString(), 1, 0);
  panel.SetButtonWithText(1, nullptr, CString(), 1, 0);
  panel.SetButtonWithText(3, nullptr, windowPosLabel_, 1, 0);
  panel.SetButtonWithText(4, nullptr, exportLogLabel_, 1, 0);
}

void AboutDlg::CreateRows() {
  const TextsAboutDlg& t = g_TextsAboutDlg;
  CString values[kRowCount];
  // The version and build date that `panelmirror --version` prints too.
  values[kVersion] = CString(AppVersionText().c_str());
  values[kBuilt] = CString(AppBuildDate().c_str());
  ProgramInstallTime(values[kInstall]);
  double total = 0, free = 0, used = 0, freePercent = 0, usedPercent = 0;
  // These variables are filled again for the data volume below, so the work folder's figures have
  // to be formatted before the second call.
  GetDiskSpaceGB(AppPaths::Get().WorkRoot, total, free, used, freePercent, usedPercent);
  values[kCapacity].Format(L"%.1fGB", total);
  values[kUsedSpace].Format(L"%.1fGB (%.1f%%)", used, usedPercent);
  values[kFreeSpace].Format(L"%.1fGB (%.1f%%)", free, freePercent);
  const std::wstring root = GetFlashDiscPath();
  if (root.empty()) {
    values[kFlashFree] = L"-";
  } else {
    GetDiskSpaceGB(root, total, free, used, freePercent, usedPercent);
    values[kFlashFree].Format(L"%.1f%%", freePercent);
  }
  values[kCalDate] = GetCalibrationDateText();
  values[kCalExp] = GetCalibrationExpiryText();
  // In the order of Row. A calibration row without a value gets an empty label, which is the sign
  // for LayOutRows to leave the row out.
  const CString labels[kRowCount] = {t.Version,   t.Built, t.Install,   t.Capacity,
                                     t.UsedSpace, t.FreeSpace, ReplaceKT9WithPX6(t.FlashFreeSpace),
                                     t.Battery,   values[kCalDate].IsEmpty() ? CString() : t.CalibrationDate,
                                     values[kCalExp].IsEmpty() ? CString() : t.CalibrationExp};
  Theme& theme = GetTheme();
  // Created without position or size; LayOutRows places them once the widest label is known.
  for (int i = 0; i < kRowCount; ++i) {
    const auto row = static_cast<std::size_t>(i);
    labels_[row].CreateAt(labels[i], this, &theme.Font(kLabelFont), textColour_, background_, 0, 0, 0, 0, 0, true);
    values_[row].CreateAt(values[i], this, &theme.Font(kValueFont), textColour_, background_, 0, 0, 0, 0, 0, true);
  }
  // Has to be set before the first FormatBatteryPercent, which returns without doing anything
  // while the pointer is null. It points into the member array, so it lasts as long as the dialog
  // object.
  batteryValue_ = &values_[kBatteryRow];
  FormatBatteryPercent();
}

// Measures the labels, then stacks the rows that have one. Both columns get the width of the
// widest label; the values are not measured.
int AboutDlg::LayOutRows(int& width) {
  CFont* labelFont = &GetTheme().Font(kLabelFont);
  int widest = 0;
  for (auto& label : labels_) {
    const CString text = label.GetStoredText();
    widest = std::max(widest, static_cast<int>(GetTextSizeInFont(labelFont, text).cx));
  }
  const int gap = GetTextSizeInFont(labelFont, L"   ").cx;
  const int h = GetFontHeight(labelFont);
  int y = kMargin;
  for (int i = 0; i < kRowCount; ++i) {
    MyStaticDisplay& label = labels_[static_cast<std::size_t>(i)];
    MyStaticDisplay& value = values_[static_cast<std::size_t>(i)];
    if (label.GetStoredText().IsEmpty()) {
      // Disabling is more than looks here: ShowDetails recognises a left-out row by its disabled
      // label and would otherwise show it again when switching back. As y does not advance, the
      // next row closes the gap.
      label.EnableWindow(FALSE);
      label.ShowWindow(SW_HIDE);
      value.EnableWindow(FALSE);
      value.ShowWindow(SW_HIDE);
      continue;
    }
    label.MoveWindow(kMargin, y, widest, h, TRUE);
    value.MoveWindow(kMargin + widest + gap, y, widest, h, TRUE);
    y += h + kRowGap;
  }
  // With a widest label of 100 and a gap of 12 the width is 12 + 200 + 20 = 232. Eight visible
  // rows 20 high give a height of 10 + 8 * 22 + 10 = 196.
  width = gap + 2 * widest + 2 * kMargin;
  return y + kMargin;
}

void AboutDlg::FormatBatteryPercent() {
  if (!batteryValue_) return;
  SYSTEM_POWER_STATUS status;
  GetSystemPowerStatus(&status);
  // Windows reports 255 when the charge is unknown, so the cap makes that read 100%.
  const int percent = std::min<int>(status.BatteryLifePercent, 100);
  CString text;
  text.Format(L"%d%%", percent);
  batteryValue_->SetText(text);
}

void AboutDlg::OnTimer(UINT_PTR id) {
  // Other timer ids belong to the base class and are passed on.
  if (id == kBatteryTimer) {
    FormatBatteryPercent();
    return;
  }
  MyDialog::OnTimer(id);
}

void AboutDlg::ShowDetails() {
  for (auto& line : details_) line.ShowWindow(detailsShown_ ? SW_SHOW : SW_HIDE);
  for (int i = 0; i < kRowCount; ++i) {
    MyStaticDisplay& label = labels_[static_cast<std::size_t>(i)];
    // Rows that LayOutRows left out stay hidden in both views.
    if (!label.IsWindowEnabled()) continue;
    label.ShowWindow(detailsShown_ ? SW_HIDE : SW_SHOW);
    values_[static_cast<std::size_t>(i)].ShowWindow(detailsShown_ ? SW_HIDE : SW_SHOW);
  }
}

void AboutDlg::ToggleDetails() {
  detailsShown_ = !detailsShown_;
  ShowDetails();
}

void AboutDlg::OpenWindowPosDlg() {
  if (!serviceFlag_) return;
  WindowPosDlg dialog;
  MyDialog::DoModal(dialog);
}

void AboutDlg::OpenKeyTest() {
  KeyboardTest dialog;
  MyDialog::DoModal(dialog);
}

void AboutDlg::ExportLogs() {
  // An empty path means no volume was found; the export ends here, before anything is deleted or
  // copied.
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) {
    ShowMessage(ReplaceKT9WithPX6(g_TextsMessages.KT9DiscNotFound), L"");
    return;
  }
  BusyNotifier busy(ReplaceKT9WithPX6(g_TextsMessages.SavingToHWb), false, false, 0, 100);
  // The target folder is removed and built anew, so files of an earlier export do not mix with the
  // new ones.
  const std::wstring target = JoinPath(root, kLogFolder);
  (void)DeleteDir(target);
  (void)CreateDirTree(target);
  const std::wstring& logDir = AppPaths::Get().LogDir;
  std::vector<WIN32_FIND_DATAW> listing;
  (void)ListFolderCleanup(listing, logDir, L"*");
  MainLog.WriteLog(0, L"Exporting logs...");
  int failed = 0;
  DWORD reason = ERROR_SUCCESS;
  // A file that fails is counted and logged, and the loop goes on with the rest. The message at
  // the end names the count and the reason of the last failure alone.
  for (const WIN32_FIND_DATAW& entry : listing) {
    const std::wstring source = JoinPath(logDir, entry.cFileName);
    if (CopyFileW(source.c_str(), JoinPath(target, entry.cFileName).c_str(), FALSE)) continue;
    ++failed;
    // Read before the log is written, because WriteLog may make system calls that replace the last
    // error.
    reason = GetLastError();
    MainLog.WriteLog(0, L"Log export: %s not copied (%d)", entry.cFileName, static_cast<int>(reason));
  }
  if (failed == 0) {
    MainLog.WriteLog(0, L"Logs exported");
  } else {
    MainLog.WriteLog(0, L"Logs exported, %d of %d files failed", failed, static_cast<int>(listing.size()));
  }
  Sleep(kAfterExportMs);
  // Closed by hand rather than left to the destructor, so that the main window has its enabled
  // state back before the focus is set and the failure message opens.
  busy.CloseAndFlush();
  // The busy state disabled the main window, which took the focus from the dialog.
  SetFocus();
  if (failed > 0) {
    CString text;
    text.Format(L"Log files not exported: %d of %d\n%s", failed, static_cast<int>(listing.size()),
                GetSystemErrorText(reason));
    ShowMessage(GetRetText(m7100::Write), text);
  }
}

// Handles key presses before they reach the controls; TRUE means the message is used up and not
// dispatched further.
BOOL AboutDlg::PreTranslateMessage(MSG* msg) {
  if (!IsKeyDown(*msg)) return MyDialog::PreTranslateMessage(msg);
  const UINT code = static_cast<UINT>(msg->wParam);
  // Keypad keys skip MyDialog's handling and go straight to the window class.
  if (IsKeypadKey(code)) return CWnd::PreTranslateMessage(msg);
  const bool soft = SoftKeyMode;
  // The same code can mean different things in the two modes: VK_F2 exports the logs with soft
  // keys but opens the window position dialog with the button panel. A changed code has to be
  // checked against both columns.
  if (code == (soft ? VK_F2 : VK_F3)) {
    ExportLogs();
  } else if (code == (soft ? VK_F5 : VK_F2)) {
    OpenWindowPosDlg();
  } else if (code == (soft ? VK_F6 : VK_TAB)) {
    OpenKeyTest();
  } else if (code == (soft ? VK_F7 : VK_F10)) {
    ToggleDetails();
  } else {
    return MyDialog::PreTranslateMessage(msg);
  }
  return TRUE;
}
