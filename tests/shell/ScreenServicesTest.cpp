// The page services on disc: profiles, the signal source, the basic-measurement list file,
// the notes of an item, numbered names and the update list.

#include <filesystem>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "analysis/MeasTemplateList.h"
#include "controls/dialogs/CMsgDlg.h"
#include "common/FileFaults.h"
#include "common/SeenBoxes.h"
#include "controls/dialogs/MessageBoxes.h"
#include "platform/base/FaultHooks.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/notes/MyDialogNotes.h"
#include "controls/notes/MyDialogNotices.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "shell/DiscHousekeeping.h"
#include "core/fs/UtilsError.h"
#include "settings/texts/TextsMenus.h"
#include "controls/images/WindowCapture.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "core/values/FrameChecksum.h"
#include "platform/base/TextCodec.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "projects/ProjectRecorder.h"
#include "shell/ScreenScene.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Rows(MyListBox* list) {
  std::vector<std::string> rows;
  if (list == nullptr) return rows;
  for (UINT i = 0; i < list->GetCellCount(); ++i) {
    CString text;
    list->GetRowText(i, text);
    rows.push_back(Narrow(text) + "=" + std::to_string(list->GetItemId(i)));
  }
  return rows;
}

class ServicePage : public SoftKeyPage {
 protected:
  void Type(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) ui.ScriptChar(*c);
  }
  // Records whether a window with the text is shown when the script gets there.
  void Look(const wchar_t* text, std::vector<std::string>& seen) {
    ui.ScriptCall([this, text, &seen] {
      if (FindChildWindow(&main, text) != nullptr) seen.push_back(Narrow(text));
    });
  }
};

TEST_F(ServicePage, ProfilesAreCreatedRefusedListedAndDeleted) {
  OpenPage();
  std::vector<std::string> seen;
  // A new profile, then the same name again and a name with a folder part.
  Type(L"Pump A");
  ui.ScriptKey(VK_RETURN);
  Look(L"Settings saved", seen);
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(page.CreateProfile(), L"Pump A");
  EXPECT_TRUE(fs::exists(profiles_ / "Pump A.cfg"));
  Type(L"Pump A");
  ui.ScriptKey(VK_RETURN);
  Look(L"Profile already exists", seen);
  ui.ScriptKey(VK_RETURN);
  Type(L"a/b");
  ui.ScriptKey(VK_RETURN);
  Look(L"Wrong name", seen);
  ui.ScriptKey(VK_RETURN);
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(page.CreateProfile(), L"");
  EXPECT_EQ(seen, (std::vector<std::string>{"Settings saved", "Profile already exists", "Wrong name"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_FALSE(fs::exists(profiles_ / "a"));

  // The list: a name with dots loses only its ".cfg"; no current profile selects "Factory".
  Write(profiles_ / "a.b.cfg", "x");
  Write(profiles_ / "a.cfg", "y");
  page.passMenus = true;
  CString empty;
  page.OnSettingsMenu(0, 7, empty);
  ASSERT_NE(page.GetSecondList(), nullptr);
  EXPECT_EQ(Rows(page.GetSecondList()),
            (std::vector<std::string>{"Save settings as new profile=2", "Factory=3", "Pump A=4", "a.b=4", "a=4"}));
  EXPECT_EQ(page.GetSecondList()->GetCurItemId(), 3u);
  page.UpdateSoftKeys();
  page.UpdateHeader();
  ui.RunUntilIdle();
  Screenshot("profile-list");
  // The title stands centred in the header, as a menu's does, not at the foot of its left end.
  EXPECT_TRUE(page.StatusBarNew().IsWindowVisible());
  EXPECT_EQ(Narrow(page.StatusBarNew().GetTitle()), "Select profile");
  EXPECT_FALSE(GetSoftKeyBar().IsKeyIndexEnabled(2)) << "delete only on stored profiles";
  page.GetSecondList()->SelectCell(3, false);
  page.UpdateSoftKeys();
  EXPECT_TRUE(GetSoftKeyBar().IsKeyIndexEnabled(2));
  ui.ScriptKey(VK_F2);  // yes, delete
  EXPECT_TRUE(page.DeleteListEntry());
  EXPECT_FALSE(fs::exists(profiles_ / "a.b.cfg"));
  EXPECT_TRUE(fs::exists(profiles_ / "a.cfg"));
  EXPECT_EQ(Rows(page.GetSecondList()).size(), 4u);
}

// A profile whose file the disc refuses to delete stays in the list and in use, and the box
// names it with the reason.
TEST_F(ServicePage, AProfileTheDiscRefusesToDeleteStaysAndIsTold) {
  OpenPage();
  fs::create_directories(profiles_);
  ASSERT_TRUE(GetSettingsStore().SaveProfile(L"Fan"));
  GetSettingsStore().SetProfileName(L"Fan");
  const utils::ShowSink previous =
      utils::SetShowSink([](const CString& heading, const CString& body) { ShowMessage(heading, body); });
  page.passMenus = true;
  CString empty;
  page.OnSettingsMenu(0, 7, empty);
  ASSERT_NE(page.GetSecondList(), nullptr);
  ASSERT_TRUE(page.GetSecondList()->SelectByTextAndId(L"Fan", 4));
  const std::vector<std::string> before = Rows(page.GetSecondList());
  std::vector<SeenBox> boxes;
  ui.ScriptKey(VK_F2);  // yes, delete
  ScriptBoxes(ui, boxes);
  pm::FaultScope faults;
  FailFileStep(FileStep::Delete, FileFault::PermissionDenied);
  EXPECT_TRUE(page.DeleteListEntry());
  ResetFaults();
  utils::SetShowSink(previous);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Not deleted: Fan.cfg");
  EXPECT_NE(boxes[0].text.find(L"Permission denied"), std::wstring::npos) << pm::WideToUtf8(boxes[0].All());
  EXPECT_TRUE(fs::exists(profiles_ / "Fan.cfg"));
  EXPECT_EQ(GetSettingsStore().GetProfileName(), L"Fan");
  EXPECT_EQ(Rows(page.GetSecondList()), before);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ServicePage, ACurrentProfileGetsItsSaveRowAndIsSelected) {
  OpenPage();
  fs::create_directories(profiles_);
  ASSERT_TRUE(GetSettingsStore().SaveProfile(L"Fan"));
  GetSettingsStore().SetProfileName(L"Fan");
  page.passMenus = true;
  CString empty;
  page.OnSettingsMenu(0, 7, empty);
  const std::vector<std::string> rows = Rows(page.GetSecondList());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "Save settings to Fan=1");
  EXPECT_EQ(page.GetSecondList()->GetCurText(), L"Fan");
}

TEST_F(ServicePage, AnUnmakeableProfilesFolderIsTold) {
  OpenPage();
  Write(profiles_, "a file in the folder's place");
  std::vector<std::string> seen;
  Look(L"Profile directory could not be created", seen);
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(page.CreateProfile(), L"");
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(ReadFileBytes(profiles_.string()), "a file in the folder's place");
}

TEST_F(ServicePage, SignalSourceListOffersLiveAndTheFoldersAndSavesTheChoice) {
  const AppPaths& paths = AppPaths::Get();
  Write(fs::path(paths.GetDemoPath()) / "KT9demo.txt", "demo");
  Write(fs::path(paths.GetGeneratorPath()) / "sine.gen", "gen");
  Write(fs::path(paths.GetWavPath()) / "pump.wav", "wav");
  OpenPage();
  page.passMenus = true;
  CMyStatusBar& bar = page.StatusBar();
  const bool barShown = bar.IsWindowVisible();
  CString empty;
  page.OnSettingsMenu(0, 11, empty);
  ASSERT_NE(page.GetSecondList(), nullptr);
  EXPECT_EQ(Narrow(bar.GetPane(bar.GetLastPaneIndex()).mainText), "Select signal source");
  EXPECT_TRUE(bar.IsWindowVisible());
  const std::vector<std::string> rows = Rows(page.GetSecondList());
  EXPECT_EQ(rows, (std::vector<std::string>{"Live=0", "KT9demo.txt=2", "sine.gen=3", "pump.wav=4"}));
  EXPECT_EQ(page.GetSecondList()->GetCurItemId(), 0u) << "the live source is current";
  page.GetSecondList()->SelectCell(1, false);
  page.SendMessage(0x8006, 1, 5);
  EXPECT_EQ(page.GetSecondList(), nullptr);
  // The list's title goes with it: this page writes no header, so the bar is as it was.
  EXPECT_EQ(Narrow(bar.GetPane(bar.GetLastPaneIndex()).mainText), "");
  EXPECT_EQ(bar.IsWindowVisible(), barShown);
  EXPECT_EQ(page.sourceChanged, 1);
  EXPECT_EQ(GetInstrument().GetSourceKind(), kSourceDemo);
  EXPECT_EQ(GetSettingsStore().GetInt(L"SIGNAL SOURCE 0", L"type", -1), 2);
  EXPECT_EQ(GetSettingsStore().GetString(L"SIGNAL SOURCE 0", L"name", L""), L"KT9demo.txt");
  // Esc closes the list without a choice.
  page.OnSettingsMenu(0, 11, empty);
  page.SendMessage(0x8006, 2, 5);
  EXPECT_EQ(page.GetSecondList(), nullptr);
  EXPECT_EQ(Narrow(bar.GetPane(bar.GetLastPaneIndex()).mainText), "");
  EXPECT_EQ(bar.IsWindowVisible(), barShown);
  EXPECT_EQ(page.sourceChanged, 1);
}

TEST_F(ServicePage, SoundCardAsksEveryBoardAndACancelKeepsTheFirstAndSavesNothing) {
  OpenPage();
  page.ReplaceList(5);
  page.GetSecondList()->AddOption(L"Sound card", kSourceSoundCard);
  page.GetSecondList()->SelectCell(0, false);
  const std::string before = SettingsBytes();
  std::vector<std::string> seen;
  Look(L"Sound Card 1 ID", seen);
  Type(L"3");
  ui.ScriptKey(VK_RETURN);
  Look(L"Sound Card 2 ID", seen);
  ui.ScriptKey(VK_ESCAPE);
  page.SendMessage(0x8006, 1, 5);
  EXPECT_EQ(seen, (std::vector<std::string>{"Sound Card 1 ID", "Sound Card 2 ID"}));
  EXPECT_EQ(GetInstrument().boards[0].sourceParam, 3);
  EXPECT_EQ(GetInstrument().boards[1].sourceParam, -1);
  EXPECT_EQ(GetInstrument().GetSourceKind(), kSourceHardware);
  EXPECT_NE(page.GetSecondList(), nullptr) << "the list stays open";
  EXPECT_EQ(SettingsBytes(), before);
  EXPECT_EQ(page.sourceChanged, 0);
}

TEST_F(ServicePage, ADamagedListFileLoadsItsBackupAndKeepsTheDamagedCopy) {
  OpenPage();
  const fs::path file = fs::path(work_.path()) / "meas_templates";
  MeasTemplateList good;
  good.ResetToDefaults();
  ASSERT_TRUE(good.SaveFile(file.wstring()));
  fs::copy_file(file, fs::path(file.string() + ".backup"));
  Write(file, "damaged bytes");
  std::vector<std::string> seen;
  Look(L"Loading backup", seen);
  ui.ScriptKey(VK_RETURN);
  MeasTemplateList list;
  LoadListFile(list, file.wstring().c_str(), L"Basic measurements", true, false);
  EXPECT_TRUE(list == good);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(ReadFileBytes(file.string() + ".damaged"), "damaged bytes");

  // File and backup damaged: an error is shown and both stay on disc.
  Write(file, "damaged again");
  Write(fs::path(file.string() + ".backup"), "backup damaged");
  fs::remove(file.string() + ".damaged");
  std::vector<std::string> shown;
  const utils::ShowSink previous = utils::SetShowSink(
      [&](const CString& heading, const CString& body) { shown.push_back(Narrow(heading) + "|" + Narrow(body)); });
  MeasTemplateList other;
  LoadListFile(other, file.wstring().c_str(), L"Basic measurements", true, false);
  utils::SetShowSink(previous);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Error while loading\nBasic measurements|Error loading " + file.string());
  EXPECT_EQ(ReadFileBytes(file.string() + ".damaged"), "damaged again");
  EXPECT_EQ(ReadFileBytes(file.string() + ".backup"), "backup damaged");

  // A save goes through the safe save and reads back.
  SaveListFile(good, file.wstring().c_str(), L"Basic measurements", true);
  MeasTemplateList back;
  LoadListFile(back, file.wstring().c_str(), L"Basic measurements", true, false);
  EXPECT_TRUE(back == good);
}

TEST_F(ServicePage, FolderNotesAreWrittenAndRemovedWithTheirLastNote) {
  OpenPage();
  const fs::path folder = fs::path(work_.path()) / "Route" / "Pump";
  fs::create_directories(folder);
  const fs::path file = folder / "notices" / "Notices_00017.txt";
  ui.ScriptKey(VK_F2);
  ui.ScriptKey(VK_F3);
  Type(L"Oil leak");
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_ESCAPE);  // "Save changes?"
  ui.ScriptKey(VK_F2);      // yes
  ui.ScriptKey(VK_ESCAPE);
  bool changed = false;
  EXPECT_TRUE(page.EditFolderNotes(folder.wstring().c_str(), 17, L"Pump", changed, L"motor end", FILETIME{}));
  EXPECT_TRUE(changed);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_NE(ReadFileBytes(file.string()).find("Oil leak"), std::string::npos);

  // Unchanged: nothing written.
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_TRUE(page.EditFolderNotes(folder.wstring().c_str(), 17, L"Pump", changed, L"motor end", FILETIME{}));
  EXPECT_FALSE(changed);

  // The last note removed: the file goes.
  ui.ScriptKey(VK_F4);
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_F2);  // save the change
  EXPECT_TRUE(page.EditFolderNotes(folder.wstring().c_str(), 17, L"Pump", changed, L"motor end", FILETIME{}));
  EXPECT_TRUE(changed);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A note whose folder cannot be made (a file stands where the "notices" folder belongs): the box
// says that the note was not saved, where and why, and nothing takes the file's place.
TEST_F(ServicePage, ANoteWhoseFolderCannotBeMadeIsToldAsNotSavedWithTheReason) {
  OpenPage();
  const fs::path folder = fs::path(work_.path()) / "Route" / "Fan";
  const std::string notices = (folder / "notices").string();
  struct Case {
    const char* what;
    bool fileInTheWay;
    std::string reason;
  };
  const Case cases[] = {{"a file in the way", true, notices + " is a file where a folder belongs"},
                        {"a read-only folder", false, "Permission denied"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (c.fileInTheWay) Write(folder / "notices", "a file in the way");
    pm::FaultScope faults;
    if (!c.fileInTheWay) pm::FailCall("CreateDirectoryW", 1, ERROR_ACCESS_DENIED, 5);
    ui.ScriptKey(VK_F2);
    ui.ScriptKey(VK_F3);
    Type(L"Oil leak");
    ui.ScriptKey(VK_ESCAPE);
    ui.ScriptKey(VK_ESCAPE);  // "Save changes?"
    ui.ScriptKey(VK_F2);      // yes
    ui.ScriptKey(VK_ESCAPE);  // the notes close: the note is saved now
    std::vector<std::string> boxes;
    ui.ScriptCall([this, &boxes] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
          boxes.push_back(Narrow(box->CaptionLabel().GetStoredText()) + "|" +
                          Narrow(box->TextLabel().GetStoredText()));
          const fs::path dir = fs::path(PM_SCREENS_DIR) / "shell";
          fs::create_directories(dir);
          EXPECT_TRUE(ui.SaveWindowPng(main, (dir / "note-not-saved.png").wstring()));
        }
      }
    });
    ui.ScriptKey(VK_RETURN);
    bool changed = true;
    EXPECT_FALSE(page.EditFolderNotes(folder.wstring().c_str(), 5, L"Fan", changed, L"", FILETIME{}));
    EXPECT_FALSE(changed);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Notices could not be saved|" + notices + "\n" + c.reason}));
    if (c.fileInTheWay) EXPECT_EQ(ReadFileBytes(notices), "a file in the way");
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
}

// An item's notes open under the title "Notices" with the item named beneath, and the editor
// of a note ("Edit Note") names the item too.
TEST_F(ServicePage, TheNotesAndTheirEditorNameTheItem) {
  OpenPage();
  const fs::path folder = fs::path(work_.path()) / "Route" / "Pump";
  fs::create_directories(folder);
  std::vector<std::string> seen;
  // Which of the texts the open dialog of the kind shows, as "<dialog>: <text>".
  const auto look = [&](const char* name, auto* kind, std::vector<const wchar_t*> texts) {
    ui.ScriptCall([&seen, this, name, kind, texts] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (dynamic_cast<decltype(kind)>(w) == nullptr) continue;
        for (const wchar_t* text : texts) {
          if (FindChildWindow(w, text) != nullptr) seen.push_back(std::string(name) + ": " + Narrow(text));
        }
      }
    });
  };
  look("notes", static_cast<MyDialogNotes*>(nullptr), {L"Notices", L"Route01/Pump"});
  ui.ScriptKey(VK_F2);  // a new note: its editor
  look("editor", static_cast<MyDialogNotices*>(nullptr), {L"Edit Note", L"Route01/Pump"});
  ui.ScriptKey(VK_ESCAPE);  // an empty note adds nothing
  ui.ScriptKey(VK_ESCAPE);
  bool changed = true;
  EXPECT_TRUE(page.EditFolderNotes(folder.wstring().c_str(), 17, L"Route01/Pump", changed, L"", FILETIME{}));
  EXPECT_FALSE(changed);
  EXPECT_EQ(seen, (std::vector<std::string>{"notes: Notices", "notes: Route01/Pump", "editor: Edit Note",
                                            "editor: Route01/Pump"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

TEST_F(ServicePage, ADamagedNotesFileIsToldAndKept) {
  OpenPage();
  const fs::path folder = fs::path(work_.path()) / "Item";
  const fs::path file = folder / "notices" / "Notices_00003.txt";
  Write(file, "{ not json");
  std::vector<std::string> seen;
  Look(L"Notices could not be opened", seen);
  ui.ScriptKey(VK_ESCAPE);  // cancel
  bool changed = true;
  EXPECT_FALSE(page.EditFolderNotes(folder.wstring().c_str(), 3, L"Item", changed, L"", FILETIME{}));
  EXPECT_FALSE(changed);
  EXPECT_EQ(seen.size(), 1u);
  const bool kept = fs::exists(file) ? ReadFileBytes(file.string()) == "{ not json"
                                     : ReadFileBytes(file.string() + ".damaged") == "{ not json";
  EXPECT_TRUE(kept);
}

// Notes of a damaged file may be looked at, but a change is not saved over the file (nor does removing the notes
// delete it): the notes that could not be read are still in it.
TEST_F(ServicePage, NotesOfADamagedFileAreNotSavedOverIt) {
  OpenPage();
  const fs::path folder = fs::path(work_.path()) / "Item";
  const fs::path file = folder / "notices" / "Notices_00004.txt";
  const std::string damaged = R"({"notes": [7, {"time": "2016-01-02-03-04-05", "text": "whole"}]})";
  Write(file, damaged);
  std::vector<std::string> seen;
  Look(L"Notices could not be opened", seen);
  ui.ScriptKey(VK_RETURN);  // open anyway
  ui.ScriptKey(VK_F4);      // remove the note that was read
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_F2);  // save the change
  Look(L"Notices could not be saved", seen);
  ui.ScriptKey(VK_RETURN);
  bool changed = true;
  EXPECT_FALSE(page.EditFolderNotes(folder.wstring().c_str(), 4, L"Item", changed, L"", FILETIME{}));
  EXPECT_FALSE(changed);
  EXPECT_EQ(seen, (std::vector<std::string>{"Notices could not be opened", "Notices could not be saved"}));
  EXPECT_EQ(ReadFileBytes(file.string()), damaged);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ServicePage, NoticesTextIsWrittenInUtf16AndAnEmptyPathIsTold) {
  OpenPage();
  const fs::path file = fs::path(work_.path()) / "user_notices.txt";
  // Escape leaves without saving unless the question is answered Yes.
  ui.ScriptKey(VK_RETURN);  // the first row of the factory list into the text
  ui.ScriptKey(VK_ESCAPE);  // "Save changes?"
  ui.ScriptKey(VK_F4);      // no
  EXPECT_TRUE(page.ShowNotices(file.wstring().c_str(), L"User Notices Settings"));
  EXPECT_FALSE(fs::exists(file));
  ui.ScriptKey(VK_RETURN);
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_F2);  // yes
  EXPECT_TRUE(page.ShowNotices(file.wstring().c_str(), L"User Notices Settings"));
  ASSERT_TRUE(fs::exists(file));
  const std::string bytes = ReadFileBytes(file.string());
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(bytes.substr(2, 2), std::string("M\0", 2));
  std::vector<std::string> seen;
  Look(L"Notices could not be opened", seen);
  ui.ScriptKey(VK_RETURN);
  EXPECT_FALSE(page.ShowNotices(L"", L"x"));
  EXPECT_EQ(seen.size(), 1u);
}

// The notices text is saved safely: what a kill can leave (the text only in its ".backup",
// or an empty file from a write cut short before) opens with the last saved text, and
// emptying the text leaves no backup that would bring it back.
TEST_F(ServicePage, TheNoticesTextOpensFromWhatAnInterruptedSaveLeft) {
  OpenPage();
  const fs::path file = fs::path(work_.path()) / "user_notices.txt";
  const fs::path backup = fs::path(work_.path()) / "user_notices.txt.backup";
  const std::string saved = std::string("\xFF\xFE", 2) + std::string("k\0e\0p\0t\0", 8);
  const auto shown = [&] {
    std::string text = "no dialog";
    ui.ScriptCall([&] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (auto* dialog = dynamic_cast<MyDialogNotices*>(w)) text = Narrow(dialog->GetText().GetString());
    });
    ui.ScriptKey(VK_ESCAPE);
    EXPECT_TRUE(page.ShowNotices(file.wstring().c_str(), L"User Notices Settings"));
    return text;
  };
  for (const char* left : {"no file", "an empty file"}) {
    SCOPED_TRACE(left);
    fs::remove(file);
    if (std::string(left) == "an empty file") Write(file, "");
    Write(backup, saved);
    EXPECT_EQ(shown(), "kept");
    EXPECT_EQ(ReadFileBytes(file.string()), saved);
  }
  // Emptied: neither the file nor a backup stays.
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* dialog = dynamic_cast<MyDialogNotices*>(w)) dialog->TextField().SetTextIfChanged(L"");
  });
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptKey(VK_F2);  // save the change
  EXPECT_TRUE(page.ShowNotices(file.wstring().c_str(), L"User Notices Settings"));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ServicePage, TheRemoteScriptRunsOnlyAfterYesInTheVolumesRoot) {
  OpenPage();
  const fs::path root = GetFlashDiscPath();
  ASSERT_FALSE(root.empty());
  const fs::path marker = root / "ran.txt";
  fs::remove(marker);
  Write(root / "remote.bat", "pwd > ran.txt\n");
  std::vector<std::string> seen;
  Look(L"Execute \"remote.bat\"?", seen);
  ui.ScriptKey(VK_F3);  // no
  RunRemoteScript();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_FALSE(fs::exists(marker));
  ui.ScriptKey(VK_F2);  // yes
  RunRemoteScript();
  for (int i = 0; i < 200 && (!fs::exists(marker) || fs::file_size(marker) == 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(marker));
  EXPECT_EQ(fs::path(ReadFileBytes(marker.string()).substr(0, ReadFileBytes(marker.string()).find('\n'))),
            fs::canonical(root));
  fs::remove(root / "remote.bat");
  fs::remove(marker);
}

TEST(NumberedName, TakesTheFirstFreeNumber) {
  TempDir dir;
  Write(fs::path(dir.path()) / "Export01", "");
  fs::create_directories(fs::path(dir.path()) / "Export02");
  EXPECT_EQ(MakeNumberedName(dir.wpath().c_str(), L"Export"), L"Export03");
  EXPECT_EQ(MakeNumberedName(dir.wpath().c_str(), L"Other"), L"Other01");
  for (int i = 1; i <= 99; ++i) {
    CString name;
    name.Format(L"N%02d", i);
    Write(fs::path(dir.path()) / name.GetString(), "");
  }
  EXPECT_EQ(MakeNumberedName(dir.wpath().c_str(), L"N"), L"N100");
}

TEST_F(ServicePage, UpdateListListsPackagesAndAChoiceLeavesAPendingCommand) {
  OpenPage();
  const fs::path updates = fs::path(work_.path()) / "update";
  Write(updates / "b.up3", "b");
  Write(updates / "a.up3", "a");
  Write(updates / "notes.txt", "n");
  GetInstrumentGlobals().updatePath = updates.wstring().c_str();
  std::vector<CString> names;
  ListUpdateFiles(names);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], L"a.up3");
  page.OpenFileList();
  ASSERT_NE(page.GetListWindow(), nullptr);
  EXPECT_EQ(Rows(page.GetListWindow()), (std::vector<std::string>{"a.up3=0", "b.up3=0"}));

  // The batch file is missing beside the program and in "old": nothing is pending.
  const AppPaths& paths = AppPaths::Get();
  const fs::path batch = fs::path(paths.ProgramDir) / "u72.bat";
  const fs::path old = fs::path(paths.ProgramDir).parent_path() / "old" / "u72.bat";
  fs::remove(batch);
  fs::remove_all(old.parent_path());
  PendingUpdateCommand.clear();
  ui.ScriptKey(VK_RETURN);  // the copy failure is shown
  CString text = L"a.up3";
  page.passMenus = true;
  page.OnUpdateCommand(1, 1, 0, 0, text);
  EXPECT_TRUE(PendingUpdateCommand.empty());
  EXPECT_EQ(page.GetListWindow(), nullptr);

  // Restored from "old", copied to the root, and the package is pending.
  Write(old, "echo update");
  page.OnUpdateCommand(1, 1, 0, 0, text);
  EXPECT_EQ(ReadFileBytes(batch.string()), "echo update");
  EXPECT_EQ(ReadFileBytes((fs::path(paths.RootDir) / "u72.bat").string()), "echo update");
  ASSERT_EQ(PendingUpdateCommand.size(), 4u);
  EXPECT_EQ(PendingUpdateCommand[2], (updates / "a.up3").wstring());
  ui.RunUntilIdle();
  EXPECT_EQ(main.Count(0x800A), 1);
  // An empty batch file beside the program is restored from "old" as a missing one is.
  Write(batch, "");
  Write(old, "echo newer");
  page.OnUpdateCommand(1, 1, 0, 0, text);
  EXPECT_EQ(ReadFileBytes(batch.string()), "echo newer");
  EXPECT_EQ(ReadFileBytes((fs::path(paths.RootDir) / "u72.bat").string()), "echo newer");
  EXPECT_EQ(PendingUpdateCommand.size(), 4u);
  // A package name that is not a plain name gives no pending command.
  CString bad = L"../x.up3";
  page.OnUpdateCommand(1, 1, 0, 0, bad);
  EXPECT_TRUE(PendingUpdateCommand.empty());
  // An empty batch file with no usable one in "old" is refused with a box: nothing reaches the
  // root and the program is not asked to close for an update that would do nothing.
  const fs::path rootBatch = fs::path(paths.RootDir) / "u72.bat";
  ui.RunUntilIdle();  // the leave asked for by the choice above
  const int leaves = main.Count(0x800A);
  for (bool emptyInOld : {false, true}) {
    SCOPED_TRACE(emptyInOld ? "empty in old" : "none in old");
    fs::remove(rootBatch);
    fs::remove_all(old.parent_path());
    if (emptyInOld) Write(old, "");
    Write(batch, "");
    std::vector<std::string> seen;
    Look(L"File u72.bat could not be copied.", seen);
    Look(L"No Data", seen);
    ui.ScriptCall([&] { Screenshot(emptyInOld ? "update-empty-batch-old-empty" : "update-empty-batch"); });
    ui.ScriptKey(VK_RETURN);
    page.OnUpdateCommand(1, 1, 0, 0, text);
    ui.RunUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"File u72.bat could not be copied.", "No Data"}));
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    EXPECT_TRUE(PendingUpdateCommand.empty());
    EXPECT_FALSE(fs::exists(rootBatch));
    EXPECT_EQ(main.Count(0x800A), leaves);
  }
  fs::remove(batch);
  fs::remove(fs::path(paths.RootDir) / "u72.bat");
  fs::remove_all(old.parent_path());
  PendingUpdateCommand.clear();
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

// The page's picture lands on the data volume under the name the user confirms, taken between
// the page's two screenshot hooks, by the direct capture and by the deferred window capture.
TEST_F(ServicePage, AScreenshotOfThePageIsSavedOnTheDataVolume) {
  OpenPage();
  const fs::path images = fs::path(WorkLayout().FlashDiscDir) / "images";
  CRect client;
  page.GetClientRect(&client);
  for (bool windowImage : {false, true}) {
    fs::remove_all(images);
    page.windowImage = windowImage;
    page.calls.clear();
    ui.ScriptKey(VK_RETURN);  // the proposed name
    page.SaveScreenshot();
    ui.RunUntilIdle();
    // The deferred capture is taken by the main window when its message arrives.
    EXPECT_EQ(main.Count(WM_CLIPBOARDUPDATE), windowImage ? 1 : 0);
    EXPECT_FALSE(IsWindowCapturePending());
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0) << windowImage;
    std::vector<fs::path> files;
    if (fs::is_directory(images)) {
      for (const auto& entry : fs::directory_iterator(images)) files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u) << windowImage;
    EXPECT_EQ(files[0].extension(), ".png");
    EXPECT_EQ(files[0].filename().string().rfind("IMG", 0), 0u) << files[0];
    pm::Surface saved;
    ASSERT_EQ(pm::LoadImageFile(files[0].wstring(), saved), pm::ImageError::None);
    EXPECT_EQ(saved.Width(), client.Width()) << windowImage;
    EXPECT_EQ(saved.Height(), client.Height()) << windowImage;
    const std::vector<std::string> hooks{"beforeShot", "afterShot"};
    std::vector<std::string> seen;
    for (const std::string& call : page.calls) {
      if (call == "beforeShot" || call == "afterShot") seen.push_back(call);
    }
    // The window capture runs later, on its own: the page gets only the first hook.
    EXPECT_EQ(seen, windowImage ? std::vector<std::string>{"beforeShot"} : hooks);
  }
}

// A fault of another kind while the name is asked for ends the screenshot quietly: nothing is
// written, nothing escapes to the page's caller, and the page gets its second hook back.
TEST_F(ServicePage, AnUnexpectedFaultWhileSavingAScreenshotEndsQuietly) {
  OpenPage();
  const fs::path images = fs::path(WorkLayout().FlashDiscDir) / "images";
  fs::remove_all(images);
  page.windowImage = false;
  page.calls.clear();
  ui.ScriptCall([] { throw std::runtime_error("encoder gone"); });
  EXPECT_NO_THROW(page.SaveScreenshot());
  ui.RunUntilIdle();
  EXPECT_TRUE(!fs::exists(images) || fs::is_empty(images));
  EXPECT_EQ(page.calls, (std::vector<std::string>{"beforeShot", "afterShot"}));
  // The page still takes the next screenshot.
  page.calls.clear();
  ui.ScriptKey(VK_RETURN);
  page.SaveScreenshot();
  ui.RunUntilIdle();
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  ASSERT_TRUE(fs::is_directory(images));
  EXPECT_FALSE(fs::is_empty(images));
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

// A record of silent blocks of one AC channel, written by the recorder's own writer.
void WriteSilentRecord(const std::wstring& folder, const std::wstring& name, int blocks) {
  ASSERT_EQ(CreateRecorderProject(folder, name), m7100::NoError);
  m7100::ProjectRecorder project;
  ASSERT_EQ(project.Open(folder, name), m7100::NoError);
  RecordingSetup setup;
  setup.channels.sampleRate = 65536;
  setup.channels.acOn[0] = 1;
  setup.acSensors[0].sensitivity = 1.0f;
  ASSERT_EQ(project.StartRecording(setup, FILETIME{}, 60), m7100::NoError);
  for (int b = 0; b < blocks; ++b) {
    std::vector<BYTE> frame(static_cast<std::size_t>(setup.BlockBytes()), 0);
    BYTE* head = frame.data() + setup.GroupsBytes();
    head[0] = 'K';
    head[1] = 'T';
    head[2] = '9';
    head[3] = static_cast<BYTE>(b);
    head[15] = XorChecksum(head, 15);
    ASSERT_TRUE(project.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size())));
  }
  project.Finish(RecorderTail());
}

// In the signal-source list the properties key opens the chosen record's properties with the
// record as the recorder wrote it; on another row, or for a record that does not open,
// nothing is shown.
TEST_F(ServicePage, PropertiesOfTheChosenRecordOpenWithTheRecord) {
  const AppPaths& paths = AppPaths::Get();
  fs::remove_all(paths.RecorderDir);
  fs::create_directories(paths.RecorderDir);
  WriteSilentRecord(paths.RecorderDir, L"Pump run", 3);
  WriteSilentRecord(paths.RecorderDir, L"Gone run", 1);
  std::vector<std::string> shown;
  std::int64_t blocks = 0;
  GetSettingsDialogs().recordProperties = [&](m7100::ProjectRecorder& project) {
    shown.push_back(Narrow(project.name));
    blocks = project.BlockCount();
  };
  OpenPage();
  page.passMenus = true;
  CString empty;
  page.OnSettingsMenu(0, 11, empty);
  MySelectDlg* list = page.GetSecondList();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->options.properties);
  // A record removed after the list was made does not open.
  fs::remove_all(fs::path(paths.RecorderDir) / "Gone run");
  for (const wchar_t* row : {L"Live", L"Gone run", L"Pump run"}) {
    bool found = false;
    for (UINT i = 0; i < list->GetCellCount() && !found; ++i) {
      CString text;
      list->GetRowText(i, text);
      if (text == row) {
        list->SelectCell(i, false);
        found = true;
      }
    }
    ASSERT_TRUE(found) << pm::WideToUtf8(row);
    EXPECT_TRUE(page.ShowRecordProperties()) << pm::WideToUtf8(row);
  }
  EXPECT_EQ(shown, std::vector<std::string>{"Pump run"});
  EXPECT_EQ(blocks, 3) << "the record as written, opened for the dialog";
  EXPECT_NE(page.GetSecondList(), nullptr) << "the list stays open";
  fs::remove_all(paths.RecorderDir);
}

}  // namespace
}  // namespace pm::test
