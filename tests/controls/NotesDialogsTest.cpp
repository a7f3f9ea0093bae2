/*
 * Drives the notes list dialog and the note-text dialog through whole modal runs and checks the
 * result code, the texts kept and the questions asked. Keys and calls are queued first, and
 * DoModal() then plays them in order; what a queued call sees while the dialog is open goes into
 * local variables that are checked after it returns. The scene removes the user notices file
 * before and after each test, so a test starts with the factory list unless it writes that file
 * itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "controls/DialogScene.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/notes/MyDialogNotes.h"
#include "controls/notes/MyDialogNotices.h"
#include "core/fs/AppPaths.h"
#include "core/text/TextConversion.h"
#include "platform/base/TextCodec.h"
#include "projects/NotesFile.h"

namespace {

namespace fs = std::filesystem;

using pm::test::WorkLayout;

std::string UserNoticesPath() { return pm::WideToUtf8(WorkLayout().UserNoticesFile); }

Note MakeNote(int day, const char* text) {
  Note n;
  n.time = DateTime{2024, 3, day, 9, 30, 0};
  n.text = text;
  return n;
}

class NotesScene : public pm::test::DialogScene {
 protected:
  explicit NotesScene(int style = 2) : DialogScene(style) {}
  // The folder is made because a test may write the file there, and a file left by an interrupted
  // run is removed, since it would replace the factory list as the first one shown.
  void SetUp() override {
    DialogScene::SetUp();
    fs::create_directories(fs::path(UserNoticesPath()).parent_path());
    fs::remove(UserNoticesPath());
  }
  // The code page is shared by the whole program, so a test that changed it must not pass it on to
  // the next.
  void TearDown() override {
    fs::remove(UserNoticesPath());
    SetCurrentCodePage(1252);
    DialogScene::TearDown();
  }
  void SaveScreen(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "html-progress-notes";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::vector<std::wstring> Rows(MySelectDlg& list) {
    std::vector<std::wstring> rows;
    for (UINT i = 0; i < list.GetCellCount(); ++i) {
      CString text;
      list.GetRowText(i, text);
      rows.push_back(text.str());
    }
    return rows;
  }
  // Whether a question box is open now, and its caption.
  void ScriptQuestionLook(std::vector<std::wstring>& out) {
    // Adds nothing when no box is open, so an empty list proves that no question was asked. The
    // list is held by reference and must outlive DoModal().
    ui.ScriptCall([this, &out] {
      if (auto* box = FindOpen<CMsgDlg>()) out.push_back(box->CaptionLabel().GetStoredText().str());
    });
  }
  void ScriptType(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) ui.ScriptChar(*c);
  }
};

class NotesButtons : public NotesScene {
 protected:
  NotesButtons() : NotesScene(0) {}
};

const FILETIME kNoDate{};

// The first F2 is cancelled with nothing typed and adds no note. The second goes one Down from
// "Machine is not running" to "New bearing", so two notes become three.
TEST_F(NotesScene, RowsShowDateOverTextAndF2AddsOnlyANonEmptyText) {
  const NotesList start{MakeNote(1, "New bearing"), MakeNote(2, "Line one\nline two")};
  MyDialogNotes dialog(L"Notes", L"Pump 3 / motor end", start, FILETIME{});
  std::vector<std::wstring> rowsAtStart;
  ui.ScriptCall([&] {
    rowsAtStart = Rows(dialog.List());
    SaveScreen("notes-list");
  });
  ui.ScriptKey(VK_F2);        // add: the note-text dialog opens in list mode
  ui.ScriptKey(VK_ESCAPE);    // nothing typed: nothing added
  ui.ScriptKey(VK_F2);
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_RETURN);    // "New bearing" from the factory list
  ui.ScriptCall([&] { SaveScreen("notes-text-dialog"); });
  ui.ScriptKey(VK_ESCAPE);    // changed: "Save changes?"
  ui.ScriptKey(VK_F2);        // yes: kept
  ui.ScriptKey(VK_ESCAPE);    // nothing deleted: closes with 1
  EXPECT_EQ(dialog.DoModal(), 1);
  ASSERT_EQ(rowsAtStart.size(), 2u);
  // Only the first line feed separates date and text; the second note has another one inside its
  // own text, which must survive.
  const std::wstring firstDate = rowsAtStart[0].substr(0, rowsAtStart[0].find(L'\n'));
  EXPECT_FALSE(firstDate.empty());
  EXPECT_NE(firstDate.find(L"2024"), std::wstring::npos);
  EXPECT_EQ(rowsAtStart[0].substr(firstDate.size()), L"\nNew bearing");
  EXPECT_EQ(rowsAtStart[1].substr(rowsAtStart[1].find(L'\n')), L"\nLine one\nline two");
  ASSERT_EQ(dialog.GetNotes().size(), 3u);
  EXPECT_EQ(dialog.GetNotes()[2].text, "New bearing");
  EXPECT_EQ(dialog.GetNotes()[2].time.year, 2024);  // the test clock's day, "now"
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// F2 answers yes, F4 no and F3 cancel, which returns to the list. After No the result is 2, yet
// GetNotes() still lacks the deleted note: the dialog does not bring it back, so a caller has to
// go by the result before using the list.
TEST_F(NotesScene, EscAfterADeleteAsksWhetherToSave) {
  struct Case {
    const char* what;
    std::vector<UINT> answers;  // keys given to the question (a later Esc asks again)
    int result;
    std::size_t notesLeft;
  };
  const Case cases[] = {
      {"yes", {VK_F2}, 1, 1},
      {"no", {VK_F4}, 2, 1},
      {"cancel stays, then yes", {VK_F3, VK_ESCAPE, VK_F2}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NotesList start{MakeNote(1, "Dirty machine"), MakeNote(2, "Soft foot")};
    MyDialogNotes dialog(L"Notes", L"Fan", start, kNoDate);
    std::vector<std::wstring> questions;
    ui.ScriptKey(VK_F4);  // delete the first
    ui.ScriptKey(VK_ESCAPE);
    ScriptQuestionLook(questions);
    for (UINT key : c.answers) {
      ui.ScriptKey(key);
      if (key == VK_ESCAPE) ScriptQuestionLook(questions);
    }
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.GetNotes().size(), c.notesLeft);
    EXPECT_EQ(dialog.GetNotes()[0].text, "Soft foot");
    // The third case has three answers but sees two questions: one before the cancel and one after
    // the second Escape.
    EXPECT_EQ(questions, std::vector<std::wstring>(c.answers.size() > 1 ? 2 : 1, L"Save changes?"));
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
}

// Two notes are added and the second is deleted again. Escape then closes with 1 and no question,
// unlike a list that had notes at the start. In the loop, the first Escape only leaves text
// editing, and the next one asks.
TEST_F(NotesScene, AListThatStartedEmptyClosesWithoutAskingAndTheSavedFileReadsBack) {
  pm::test::TempDir dir;
  MyDialogNotes dialog(L"Notes", L"Gearbox", NotesList{}, kNoDate);
  std::vector<std::wstring> questions;
  for (int i = 0; i < 2; ++i) {
    ui.ScriptKey(VK_F2);
    ui.ScriptKey(VK_F3);  // edit the text itself
    ScriptType(i == 0 ? L"Oil leak" : L"Hot");
    ui.ScriptKey(VK_ESCAPE);  // back to the list
    ui.ScriptKey(VK_ESCAPE);  // "Save changes?"
    ui.ScriptKey(VK_F2);      // yes
  }
  ui.ScriptKey(VK_F4);  // delete the second again
  ui.ScriptKey(VK_ESCAPE);
  ScriptQuestionLook(questions);
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_TRUE(questions.empty());
  ASSERT_EQ(dialog.GetNotes().size(), 1u);
  EXPECT_EQ(dialog.GetNotes()[0].text, "Oil leak");

  const std::wstring path = pm::Utf8ToWide(dir.File("notes.json"));
  NotesFileWriter writer;
  ASSERT_TRUE(writer.Write(path, dialog.GetNotes()));
  NotesList back;
  NotesFile reader;
  ASSERT_TRUE(reader.Read(path, back));
  EXPECT_TRUE(NotesListEquals(back, dialog.GetNotes()));
}

// On this strip F7 deletes, where the soft-key bar uses F4, and Escape closes with 2 without a
// question. The note is gone from GetNotes() in both cases, so only the result tells keep from
// drop.
TEST_F(NotesButtons, EnterKeepsAndEscDropsOnTheFunctionButtons) {
  for (const auto& [key, result] : {std::pair<UINT, int>{VK_RETURN, 1}, std::pair<UINT, int>{VK_ESCAPE, 2}}) {
    MyDialogNotes dialog(L"Notes", L"Fan", NotesList{MakeNote(5, "Corrosion")}, kNoDate);
    ui.ScriptKey(VK_F7);  // delete
    ui.ScriptCall([&] { SaveScreen("notes-buttons"); });
    ui.ScriptKey(key);
    EXPECT_EQ(dialog.DoModal(), result);
    EXPECT_TRUE(dialog.GetNotes().empty());
  }
}

TEST_F(NotesScene, WithoutAUserFileTheFactoryListIsShownAndF4DoesNothing) {
  MyDialogNotices notices(L"", L"Edit Note", L"Pump", true);
  std::vector<std::wstring> rows, rowsAfterF4;
  std::wstring title;
  ui.ScriptCall([&] { rows = Rows(notices.List()); });
  // There is no user list to change to, so the rows and title read afterwards must be the same
  // factory ones.
  ui.ScriptKey(VK_F4);
  ui.ScriptCall([&] {
    rowsAfterF4 = Rows(notices.List());
    title = notices.ListTitle().GetStoredText().str();
  });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(notices.DoModal(), 1);
  ASSERT_EQ(rows.size(), 26u);
  EXPECT_EQ(rows.front(), L"Machine is not running");
  EXPECT_EQ(rows.back(), L"Oil/Grease flows from bearing");
  EXPECT_EQ(rowsAfterF4, rows);
  EXPECT_EQ(title, L"Factory notes list");
  EXPECT_FALSE(notices.HasUserList());
}

TEST_F(NotesScene, TheUserListInTheLanguagesCodePageComesFirstAndTogglesWithTheFactoryList) {
  // Byte 0xC8 is Č in 1250 but È in 1252, so it shows which code page was used; 0x9E is ž in both.
  // The literal is split after \xC8 because the e that follows would be read as another hex digit.
  SetCurrentCodePage(1250);
  // "Ložisko" and "Čerpadlo" in code page 1250, and a 1 MB line.
  pm::test::WriteFileBytes(UserNoticesPath(), "Lo\x9Eisko\r\n\xC8" "erpadlo\r\n" + std::string(1 << 20, 'x') + "\r\n");
  MyDialogNotices notices(L"", L"Edit Note", L"Pump", true);
  std::vector<std::wstring> rows;
  std::vector<std::wstring> titles;
  std::size_t factoryRows = 0;
  ui.ScriptCall([&] {
    rows = Rows(notices.List());
    titles.push_back(notices.ListTitle().GetStoredText().str());
    SaveScreen("notices-user-list");
  });
  ui.ScriptKey(VK_F4);
  ui.ScriptCall([&] {
    factoryRows = notices.List().GetCellCount();
    titles.push_back(notices.ListTitle().GetStoredText().str());
  });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(notices.DoModal(), 1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], L"Ložisko");
  EXPECT_EQ(rows[1], L"Čerpadlo");
  EXPECT_EQ(rows[2].size(), std::size_t{1} << 20);
  EXPECT_EQ(factoryRows, 26u);
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"User notes list", L"Factory notes list"}));
}

TEST_F(NotesScene, PredefinedTextsGoOnNewLinesAndF3EditsTheTextWithTheKeyboardShown) {
  MyDialogNotices notices(L"Noise at start  ", L"Edit Note", L"Pump", false);
  // Each flag starts at the opposite of what is expected, so a queued call that never ran would
  // fail the test.
  bool listModeAfterF3 = true, listModeAfterEsc = false;
  CString keyAfterF3, keyBefore;
  bool fieldFocused = false;
  ui.ScriptCall([&] { keyBefore = GetSoftKeyBar().GetKeyText(0); });
  ui.ScriptKey(VK_RETURN);  // "Machine is not running"
  ui.ScriptKey(VK_F3);
  ui.ScriptCall([&] {
    listModeAfterF3 = notices.IsListMode();
    keyAfterF3 = GetSoftKeyBar().GetKeyText(0);
    fieldFocused = CWnd::GetFocus() == &notices.TextField();
    SaveScreen("notices-text-edit");
  });
  // The first Escape only goes from editing back to the list; the second one closes the dialog and
  // asks.
  ui.ScriptKey(VK_ESCAPE);
  ui.ScriptCall([&] { listModeAfterEsc = notices.IsListMode(); });
  ui.ScriptKey(VK_ESCAPE);  // changed: asks
  ui.ScriptKey(VK_F2);      // yes
  EXPECT_EQ(notices.DoModal(), 1);
  // The two blanks at the end of the starting text are dropped before the new line is added.
  EXPECT_EQ(notices.GetText(), L"Noise at start\r\nMachine is not running");
  EXPECT_FALSE(listModeAfterF3);
  EXPECT_TRUE(fieldFocused);
  EXPECT_EQ(keyBefore, L"Select");
  EXPECT_NE(keyAfterF3, keyBefore);  // the letters of text entry
  EXPECT_TRUE(listModeAfterEsc);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// Escape keeps nothing without asking, also when the text started empty (User Notices on a
// first use): Yes keeps the added text, No leaves without it.
TEST_F(NotesScene, EscapeAfterAddingToAnEmptyTextAsksBeforeKeepingIt) {
  // Unlike the notes list, a text that began empty still asks. GetText() returns the added line
  // after No as well, so the caller must look at the result, 1 or 2, to know whether to keep it.
  for (const auto& [answer, result] : {std::pair<UINT, int>{VK_F2, 1}, std::pair<UINT, int>{VK_F4, 2}}) {
    MyDialogNotices notices(L"", L"User Notices Settings", L"Notices", false);
    std::vector<std::wstring> questions;
    ui.ScriptKey(VK_RETURN);  // "Machine is not running"
    ui.ScriptKey(VK_ESCAPE);
    ScriptQuestionLook(questions);
    ui.ScriptKey(answer);
    EXPECT_EQ(notices.DoModal(), result);
    EXPECT_EQ(questions, std::vector<std::wstring>{L"Save changes?"});
    EXPECT_EQ(notices.GetText(), L"Machine is not running") << "Enter adds the text once";
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
}

// Escape closes with 1 and no answer is queued, so trimming the end does not count as a change to
// be asked about.
TEST_F(NotesScene, GetTextDropsTrailingWhiteSpace) {
  for (const wchar_t* text : {L"Soft foot \t\r\n ", L"Soft foot"}) {
    MyDialogNotices notices(text, L"Edit Note", L"", false);
    ui.ScriptKey(VK_ESCAPE);
    EXPECT_EQ(notices.DoModal(), 1);
    EXPECT_EQ(notices.GetText(), L"Soft foot");
  }
}

}  // namespace
