// The calibration settings list: its rows, typed values taken as typed or refused with their
// limits, and the CSV path chosen in the file dialog, with the question whether old data go.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "dialogs/SettingsScene.h"
#include "modules/calibration/CalibDialog.h"
#include "platform/ui/FileDialog.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// These tests run the calibration list and its file dialog with scripted input and then check what
// was stored. A test hands a KpConfig to CalibDialog through SetConfig, passes Run a list of steps
// that type, press keys or look at the open windows, and reads the outcome back with GetConfig.
// Steps are closures that run later, while the dialog is up, so the locals they capture by
// reference must outlive the Run call. The second fixture drives CFileDialog directly: its script
// is queued first and played once DoModal starts.
class CalibDialogTest : public SettingsScene {
 protected:
  CalibDialogTest() : SettingsScene("calibration") {}
  // The file dialog is a window of its own: its picture is taken apart from the main window.
  Step ShotFocusParent(const std::string& name) {
    // The name is captured by copy, so the step does not depend on how long the caller's string
    // lives. A failed ASSERT inside leaves only this closure, not the test.
    return [this, name] {
      ui.RunUntilIdle();
      CWnd* focus = CWnd::GetFocus();
      ASSERT_NE(focus, nullptr);
      // The focus sits in a control of the file dialog, so the control's parent is the window to
      // save.
      CWnd* box = focus->GetParent();
      ASSERT_NE(box, nullptr);
      const fs::path dir = fs::path(PM_SCREENS_DIR) / "calibration";
      fs::create_directories(dir);
      EXPECT_TRUE(ui.SaveWindowPng(*box, (dir / (name + ".png")).wstring()));
    };
  }
  static std::string Read(const fs::path& path) {
    // Binary mode keeps line ends as they are on disc. A file that cannot be opened also gives "",
    // so a caller that must tell missing from empty has to check for existence as well.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(CalibDialogTest, RowsInTheirOrderWithTheirValues) {
  KpConfig config;
  // 10.9 tells truncating from rounding: the row must read 10, where rounding would give 11.
  config.device.filters.hp = 10.9;
  // The configuration counts channels from 0 and the list from 1 with two digits, so 1 is expected
  // as "02".
  config.device.input.channel = 1;
  config.output.csvPath = L"/data/cal.csv";
  CalibDialog dialog;
  dialog.SetConfig(config);
  std::vector<UINT> ids;
  std::vector<SettingsScene::Row> rows;
  // The rows are copied while the list is open; Escape then closes it.
  Run(dialog, {[&] { rows = Rows(dialog); }, Shot("calibration-settings"), Key(VK_ESCAPE)});
  for (const auto& row : rows) ids.push_back(row.id);
  // Ids do not follow the places on screen: 11 and 12 stand before 10 and 9. The checks below
  // index by place, so rows[8] is the row with id 11.
  EXPECT_EQ(ids, (std::vector<UINT>{1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 10, 9, 13, 14, 15, 16, 17, 18, 19}));
  // Stops the test here if rows are missing, because the checks below index up to rows[18].
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_EQ(rows[0].value, L"amplitude");
  EXPECT_EQ(rows[1].value, L"1.000");
  EXPECT_EQ(rows[4].value, L"02");
  EXPECT_EQ(rows[5].label, L"Sampling Frequency[Hz]");
  EXPECT_EQ(rows[5].value, L"32768");
  EXPECT_EQ(rows[14].value, L"10");  // the corner truncated
  EXPECT_EQ(rows[18].value, L"/data/cal.csv");
}

TEST_F(CalibDialogTest, TypedValuesAreTakenAsTyped) {
  CalibDialog dialog;
  dialog.SetConfig(KpConfig());
  // Each Open and Type pair edits one row, and the closing VK_LEFT leaves the list with its values
  // accepted, which Run reports as true.
  const bool saved = Run(dialog, {Open(dialog, CalibDialog::kMeasCountRow), Type(L"500"),
                                  Open(dialog, CalibDialog::kSettlingLengthRow), Type(L"1024"),
                                  Open(dialog, CalibDialog::kLowPassRow), Type(L"250.5"),
                                  Open(dialog, CalibDialog::kSensitivityRow), Type(L"9.81"),
                                  Open(dialog, CalibDialog::kMeasUnitRow), Type(L"m/s2"), Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  EXPECT_EQ(dialog.GetConfig().device.proc.measCnt, 500u);
  EXPECT_EQ(dialog.GetConfig().device.proc.settlingLen, 1024);
  EXPECT_DOUBLE_EQ(dialog.GetConfig().device.filters.lp, 250.5);
  EXPECT_DOUBLE_EQ(dialog.GetConfig().device.sensor.sensitivity, 9.81);
  EXPECT_EQ(dialog.GetConfig().meas.unit, CString(L"m/s2"));
}

// Text that holds no number, negative values, a sensitivity of 0 (it would divide every
// value) and counts beyond what the engine takes (a start would only fail with "error
// config") are refused at entry with the limit they broke; the stored value stays. The
// largest count the engine takes is stored.
TEST_F(CalibDialogTest, NonNumbersAndValuesBeyondTheirLimitsAreRefusedAtEntry) {
  struct Case {
    UINT row;
    const wchar_t* typed;
    const wchar_t* told;  // after "<row>: "; empty: taken
  };
  // The limits are tried from both sides: 4194304 is taken and 4194305 refused, 10000 taken and
  // 10001 refused. "10mV" must not be read as 10, nor "2.5" as a count of 2. 99999999999 does not
  // fit 32 bits and must still be answered with the upper limit.
  const Case cases[] = {{CalibDialog::kSensitivityRow, L"abc", L"invalid value"},
                        {CalibDialog::kSensitivityRow, L"0", L"must be greater than 0"},
                        {CalibDialog::kSensitivityRow, L"-2", L"must be greater than 0"},
                        {CalibDialog::kSensitivityRow, L"10mV", L"invalid value"},
                        {CalibDialog::kMeasLengthRow, L"99999999999", L"must be less or equal to 4194304"},
                        {CalibDialog::kMeasLengthRow, L"4194305", L"must be less or equal to 4194304"},
                        {CalibDialog::kMeasLengthRow, L"4194304", L""},
                        {CalibDialog::kSettlingLengthRow, L"x1", L"invalid value"},
                        {CalibDialog::kSettlingLengthRow, L"-1024", L"must be greater or equal to 0"},
                        {CalibDialog::kMeasCountRow, L"10001", L"must be less or equal to 10000"},
                        {CalibDialog::kMeasCountRow, L"-500", L"must be greater or equal to 1"},
                        {CalibDialog::kMeasCountRow, L"2.5", L"invalid value"},
                        {CalibDialog::kMeasCountRow, L"10000", L""},
                        {CalibDialog::kLowPassRow, L"fast", L"invalid value"},
                        {CalibDialog::kLowPassRow, L"-250.5", L"must be greater or equal to 0"}};
  // Each case gets a new dialog with default values, so a value taken in one case cannot hide a
  // failure in the next.
  for (const Case& c : cases) {
    const KpConfig defaults;
    CalibDialog dialog;
    dialog.SetConfig(defaults);
    // The expected message needs the row's label before Run is called, so the rows are built here.
    Build(dialog);
    const bool refused = *c.told != L'\0';
    bool seen = false;
    std::vector<Step> steps = {Open(dialog, c.row), Type(c.typed)};
    // The box names the row as the list shows it.
    const CString message = CString(LabelOf(dialog, c.row).c_str()) + L": " + c.told;
    // Added only for refused input, since its Return is meant to close the message box; with no
    // box up, the key would go to whatever has the focus.
    if (refused) steps.push_back([&] {
      seen = FindChildWindow(&main, message) != nullptr;
      // Shot returns a step, and the second pair of parentheses runs it at once, while the box is
      // still up.
      if (c.row == CalibDialog::kSensitivityRow && std::wstring(c.typed) == L"0") Shot("sensitivity-refused")();
      ui.PostKey(VK_RETURN);
    });
    steps.push_back(Key(VK_LEFT));
    // A refused entry does not spoil the list: it can still be accepted, with the former value in
    // that row.
    EXPECT_TRUE(Run(dialog, steps));
    const KpConfig& got = dialog.GetConfig();
    const std::wstring typed = c.typed;
    EXPECT_EQ(seen, refused) << typed;
    // No case has an accepted value for sensitivity, settling length or low pass, so these three
    // must equal the defaults every time. Only the measuring length and count depend on the case.
    EXPECT_EQ(got.device.sensor.sensitivity, defaults.device.sensor.sensitivity) << typed;
    EXPECT_EQ(got.device.proc.settlingLen, defaults.device.proc.settlingLen) << typed;
    EXPECT_EQ(got.device.filters.lp, defaults.device.filters.lp) << typed;
    if (c.row == CalibDialog::kMeasLengthRow) {
      EXPECT_EQ(got.device.proc.measLen, refused ? defaults.device.proc.measLen : 4194304u) << typed;
    }
    if (c.row == CalibDialog::kMeasCountRow) {
      EXPECT_EQ(got.device.proc.measCnt, refused ? defaults.device.proc.measCnt : 10000u) << typed;
    }
  }
}

TEST_F(CalibDialogTest, AChosenCsvWithDataIsKeptOnNoAndEmptiedOnYes) {
  TempDir dir;
  const fs::path csv = fs::path(dir.path()) / "results.csv";
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    // Written anew for both answers. The temporary stream closes at the end of the statement, so
    // the data are on disc before the dialog looks at the file.
    std::ofstream(csv) << "1;2;3\n";
    KpConfig config;
    // The folder "gone" is never created, so the file dialog has to open although the stored path
    // leads nowhere.
    config.output.csvPath = (fs::path(dir.path()) / "gone" / "old.csv").wstring().c_str();  // a removed folder
    CalibDialog dialog;
    dialog.SetConfig(config);
    bool asked = false;
    std::wstring startFolder;
    const bool saved =
        Run(dialog, {Open(dialog, CalibDialog::kCsvPathRow), ShotFocusParent("calibration-csv-choice"),
                     Type(CString(csv.wstring().c_str())),
                     Answer(L"Delete old data?", yes ? VK_RETURN : VK_ESCAPE, &asked), Key(VK_LEFT)});
    EXPECT_TRUE(saved);
    EXPECT_TRUE(asked);
    // The answer decides only about the old contents; the chosen path is stored either way.
    EXPECT_EQ(dialog.GetConfig().output.csvPath, CString(csv.wstring().c_str()));
    EXPECT_EQ(Read(csv), yes ? "" : "1;2;3\n");
    // Needed beside the content check, because Read gives "" for a deleted file too: yes must
    // empty the file, not remove it.
    EXPECT_TRUE(fs::exists(csv));
  }
}

TEST_F(CalibDialogTest, AnEmptyCsvIsTakenWithoutAQuestion) {
  TempDir dir;
  const fs::path csv = fs::path(dir.path()) / "empty.csv";
  // Opening and closing the stream leaves a file of zero bytes.
  std::ofstream(csv).close();
  CalibDialog dialog;
  dialog.SetConfig(KpConfig());
  // Starts as true, so the test also fails if the step that looks for the question never runs.
  bool asked = true;
  Run(dialog, {Open(dialog, CalibDialog::kCsvPathRow), Type(CString(csv.wstring().c_str())),
               [&] { asked = FindChildWindow(&main, L"Delete old data?") != nullptr; }, Key(VK_LEFT)});
  EXPECT_FALSE(asked);
  EXPECT_EQ(dialog.GetConfig().output.csvPath, CString(csv.wstring().c_str()));
}

// The results file may be a new one, only its folder must exist; the list opens in the data
// folder, where the page writes a bare name.
TEST_F(CalibDialogTest, ANewCsvFileCanBeNamedAndTheListOpensInTheDataFolder) {
  const fs::path data(WorkLayout().DataDir);
  fs::create_directories(data);
  // A file left by an earlier run would make the last check fail; removing one that is not there
  // is no error.
  fs::remove(data / "new-results.csv");
  CalibDialog dialog;
  dialog.SetConfig(KpConfig());
  std::wstring folder;
  CString refusal;
  // Set by the first closure and used again by the second, which works because the refused name
  // leaves the dialog open. It must not be used after Run.
  CFileDialog* files = nullptr;
  const bool saved = Run(dialog, {Open(dialog, CalibDialog::kCsvPathRow),
                                  [&] {
                                    files = dynamic_cast<CFileDialog*>(CWnd::GetFocus()->GetParent());
                                    ASSERT_NE(files, nullptr);
                                    // Read before any name is typed, so it is the folder the
                                    // dialog opened in.
                                    folder = files->GetFolder();
                                    files->NameLine().SetWindowText(L"nowhere/x.csv");
                                    ui.PostKey(VK_RETURN);
                                  },
                                  [&] {
                                    // The refusal is fetched before the next name is entered.
                                    // "new-results" has neither folder nor extension, so the
                                    // stored path shows that both were added.
                                    refusal = files->GetRefusal();
                                    files->NameLine().SetWindowText(L"new-results");
                                    ui.PostKey(VK_RETURN);
                                  },
                                  Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  EXPECT_EQ(fs::path(folder), data.lexically_normal());
  EXPECT_EQ(refusal, CString(L"The path does not exist."));
  EXPECT_EQ(dialog.GetConfig().output.csvPath, CString((data / "new-results.csv").lexically_normal().wstring().c_str()));
  EXPECT_FALSE(fs::exists(data / "new-results.csv"));  // made by the first export, not by choosing it
}

// The file-open dialog itself: listing, filters, the default extension and its refusals.
class FileDialogTest : public SettingsScene {
 protected:
  FileDialogTest() : SettingsScene("calibration") {}
};

TEST_F(FileDialogTest, ListsFoldersFirstThenMatchingFilesAndRefusesMissingOnes) {
  TempDir dir;
  const fs::path root(dir.path());
  // Folders and files are created out of alphabetical order, so the expected listing cannot come
  // from the order of creation.
  fs::create_directories(root / "b-folder");
  fs::create_directories(root / "a-folder");
  std::ofstream(root / "z.csv") << "x";
  std::ofstream(root / "m.txt") << "x";
  std::ofstream(root / "a.csv") << "x";
  // none.csv does not exist; its path only makes the dialog start in root.
  CFileDialog files(TRUE, L".csv", (root / "none.csv").wstring().c_str(), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                    CalibDialog::kCsvFilter, &main);
  ASSERT_EQ(files.GetFilters().size(), 2u);
  EXPECT_EQ(files.GetFilters()[0].text, CString(L"csv files (*.csv)"));
  EXPECT_EQ(files.GetFilters()[1].patterns, (std::vector<std::wstring>{L"*.*"}));
  std::vector<std::wstring> first;
  std::vector<std::wstring> all;
  CString refusalMissing;
  CString refusalPath;
  // DoModal returns only when the dialog closes, so everything to be done inside it is queued
  // beforehand and plays in this order.
  ui.ScriptCall([&] {
    for (const auto& e : files.GetEntries()) first.push_back(e.name);
  });
  // Tab switches from the csv filter to "*.*", which is why m.txt appears only in the second
  // listing.
  ui.ScriptKey(VK_TAB);
  ui.ScriptCall([&] {
    for (const auto& e : files.GetEntries()) all.push_back(e.name);
  });
  for (wchar_t c : std::wstring(L"missing")) ui.ScriptChar(c);
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([&] {
    refusalMissing = files.GetRefusal();
    files.NameLine().SetWindowText(L"nowhere/x.csv");
  });
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([&] {
    refusalPath = files.GetRefusal();
    files.NameLine().SetWindowText(L"z");  // the default extension is added
  });
  ui.ScriptKey(VK_RETURN);
  // The first two Returns are refused and leave the dialog open; the third, for "z", finds z.csv
  // and ends it with IDOK.
  EXPECT_EQ(files.DoModal(), IDOK);
  EXPECT_EQ(first, (std::vector<std::wstring>{L"..", L"a-folder", L"b-folder", L"a.csv", L"z.csv"}));
  EXPECT_EQ(all, (std::vector<std::wstring>{L"..", L"a-folder", L"b-folder", L"a.csv", L"m.txt", L"z.csv"}));
  EXPECT_EQ(refusalMissing, CString(L"The file does not exist."));
  EXPECT_EQ(refusalPath, CString(L"The path does not exist."));
  EXPECT_EQ(files.GetPathName(), CString((root / "z.csv").wstring().c_str()));
}

TEST_F(FileDialogTest, EnterOpensFoldersAndDotDotGoesUp) {
  TempDir dir;
  const fs::path root(dir.path());
  fs::create_directories(root / "sub");
  std::ofstream(root / "sub" / "inner.csv") << "x";
  CFileDialog files(TRUE, L".csv", (root / "x.csv").wstring().c_str(), OFN_FILEMUSTEXIST, CalibDialog::kCsvFilter,
                    &main);
  std::wstring inside;
  std::wstring back;
  // The list starts on "..", so one step down reaches the only folder.
  ui.ScriptKey(VK_DOWN);    // "sub"
  ui.ScriptKey(VK_RETURN);  // into it
  ui.ScriptCall([&] { inside = files.GetFolder(); });
  ui.ScriptKey(VK_RETURN);  // ".." is current: up again
  ui.ScriptCall([&] { back = files.GetFolder(); });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(files.DoModal(), IDCANCEL);
  EXPECT_EQ(fs::path(inside), (root / "sub").lexically_normal());
  EXPECT_EQ(fs::path(back), root.lexically_normal());
  // After a cancel the path is empty, even though the constructor was given a file name.
  EXPECT_EQ(files.GetPathName(), CString());
}

}  // namespace
}  // namespace pm::test
