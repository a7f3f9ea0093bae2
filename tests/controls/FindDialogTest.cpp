// Find dialogs: typing selects the first row that begins with the text, the hint while nothing
// does, Enter refused then, Up and Down empty the field, clicks take a row; the bearing finder
// over a small database file and over one that cannot be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TempDir.h"
#include "controls/ListScene.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/lists/DlgFindBear.h"
#include "core/instrument/BearDtbReader.h"
#include "core/instrument/BearingDatabase.h"
#include "platform/ui/Messages.h"

namespace pm::test {
namespace {

// The order matters to the tests: two neighbouring rows share the start "62", and the last row is
// the one reached by wrapping upwards from the first.
const std::vector<CString> kRows = {L"6204", L"6205", L"6305", L"NU206"};

// Fixture for the modal dialogs. DoModal does not return until the dialog closes, so each test
// first queues its keys and callbacks on the ui script and then calls DoModal, which works through
// them. State of the open dialog has to be copied out inside a ScriptCall; a ScriptLeft of 0
// afterwards shows that every queued step ran.
class FindDialogTest : public ListScene {
 protected:
  void SetUp() override {
    ListScene::SetUp();
    for (const CString& row : kRows) source.AddCommandItem(row, 0);
    // The second row is made current, so a dialog that takes over the source's selection can be
    // told from one that just starts at the top.
    source.SelectCell(1, false);  // 6205
  }
  // Queues one character at a time, as a user would type them, so the search runs again after
  // each. An empty text queues nothing.
  void Type(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) ui.ScriptChar(*c);
  }
  CString FieldText(DlgFind& dialog) {
    CString text;
    dialog.GetSearchField().GetWindowText(text);
    return text;
  }
  // The text of the message box that has the focus; empty when none has it.
  static CString BoxCaption() {
    auto* box = dynamic_cast<CMsgDlg*>(CWnd::GetFocus());
    CString text;
    if (box) box->CaptionLabel().GetWindowText(text);
    return text;
  }
  MyListBox source;
};

// Runs every case in a dialog of its own, so the source's row 6205 is the starting point each
// time. That is why "7", which matches nothing, still leaves 6205 current.
TEST_F(FindDialogTest, TypingSelectsTheFirstRowThatBeginsWithTheText) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* current;
    bool hint;
  };
  const std::vector<Case> cases = {
      {L"", L"6205", false},       // the source's current row preselected
      {L"62", L"6204", false},     // the first of two that match
      {L"63", L"6305", false},
      {L"nu", L"NU206", false},    // case ignored
      {L"7", L"6205", true},       // nothing matches: the row stays
      {L"62041", L"6204", true},   // longer than every row: 6204 from "6204" stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed \"" << CString(c.typed).GetString() << '"');
    DlgFindFromSelect dialog(&source);
    CString current;
    bool hint = false;
    UINT rows = 0;
    Type(c.typed);
    // The callback captures locals by reference; they are still alive when it runs, because
    // DoModal is called in the same scope.
    ui.ScriptCall([&] {
      current = dialog.GetResults().GetCurItemText();
      hint = dialog.IsHintShown();
      rows = dialog.GetResults().GetCellCount();
      if (CString(c.typed) == L"7") Screenshot("find-not-found");
      if (CString(c.typed) == L"62") Screenshot("find-from-select");
    });
    ui.ScriptKey(VK_ESCAPE);
    // 2 is the result of leaving with Escape; the tests that accept with Enter expect 1.
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(current, CString(c.current));
    EXPECT_EQ(hint, c.hint);
    EXPECT_EQ(rows, kRows.size());  // rows are never filtered out
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
}

TEST_F(FindDialogTest, EnterOnATextThatMatchesNothingShowsTheMessageAndStays) {
  DlgFindFromSelect dialog(&source);
  CString caption;
  bool stillOpen = false;
  // The starting values of this and the next variable are the opposite of what is expected, so a
  // callback that never runs makes the test fail.
  CString fieldAfterUp = L"unread";
  bool hintAfterUp = true;
  // The script crosses two modal windows. The first Enter is refused and opens the message box,
  // the second goes to that box, and the later Up and Enter reach the find dialog again.
  ui.ScriptChar(L'7');
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([&] { caption = BoxCaption(); });
  ui.ScriptKey(VK_RETURN);  // closes the box
  ui.ScriptCall([&] { stillOpen = dialog.IsModal() && dialog.IsHintShown() && FieldText(dialog) == L"7"; });
  ui.ScriptKey(VK_UP);
  ui.ScriptCall([&] {
    fieldAfterUp = FieldText(dialog);
    hintAfterUp = dialog.IsHintShown();
  });
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(caption, CString(L"Entered item does not exist"));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(fieldAfterUp, CString());
  EXPECT_FALSE(hintAfterUp);
  // The failed search left 6205 current, so Up moved to 6204 and the last Enter took it.
  EXPECT_EQ(dialog.GetResultText(), CString(L"6204"));
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

TEST_F(FindDialogTest, UpAndDownEmptyTheFieldAndMoveInTheList) {
  struct Case {
    const wchar_t* typed;
    UINT key;
    const wchar_t* taken;
  };
  // Typing sets the row from which the key moves. "63" selects 6305, so Down gives NU206 and Up
  // gives 6205; "62" selects the first row, so Up goes round to the last.
  const std::vector<Case> cases = {
      {L"63", VK_DOWN, L"NU206"},
      {L"63", VK_UP, L"6205"},
      {L"62", VK_UP, L"NU206"},  // wraps round from the first row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CString(c.typed).GetString() << " then key " << c.key);
    DlgFindFromSelect dialog(&source);
    CString field = L"unread";
    Type(c.typed);
    ui.ScriptKey(c.key);
    ui.ScriptCall([&] { field = FieldText(dialog); });
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(field, CString());
    EXPECT_EQ(dialog.GetResultText(), CString(c.taken));
  }
}

TEST_F(FindDialogTest, ADoubleClickOnARowTakesIt) {
  DlgFindFromSelect dialog(&source);
  ui.ScriptCall([&] {
    // Sends the four messages Windows produces for a double click, in their order: down, up,
    // double click, up. The point is in the list's client coordinates, 10 pixels in from the row's
    // left edge and halfway down. Row 2 is not the preselected one, so the result must come from
    // the click.
    MyListBox& list = dialog.GetResults();
    const RECT r = list.GetCellRect(2);
    const LPARAM at = MAKELPARAM(r.left + 10, (r.top + r.bottom) / 2);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.GetResultText(), CString(L"6305"));
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

TEST_F(FindDialogTest, AnEmptyOrMissingSourceGivesAnEmptyListAndAnEmptyResult) {
  MyListBox empty;
  // The cast gives both elements one type, without which the braced list could not be deduced.
  for (MyListBox* list : {&empty, static_cast<MyListBox*>(nullptr)}) {
    SCOPED_TRACE(list ? "empty list" : "no list");
    DlgFindFromSelect dialog(list);
    UINT rows = 99;
    bool hint = true;
    ui.ScriptCall([&] {
      rows = dialog.GetResults().GetCellCount();
      hint = dialog.IsHintShown();
    });
    // Enter is accepted here although no row exists, because an empty field is not a failed
    // search; the dialog then returns an empty text.
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(rows, 0u);
    EXPECT_FALSE(hint);
    EXPECT_EQ(dialog.GetResultText(), CString());
  }
}

TEST_F(FindDialogTest, TheDialogTakesHalfThePageBelowItsHeaderAndThreeQuartersOfItsWidth) {
  DlgFindFromSelect dialog(&source);
  CRect window;
  CRect field;
  CRect list;
  // The rectangles are taken while the dialog is open, since its windows exist only during
  // DoModal.
  ui.ScriptCall([&] {
    dialog.GetWindowRect(&window);
    dialog.GetSearchField().GetWindowRect(&field);
    dialog.GetResults().GetWindowRect(&list);
  });
  ui.ScriptKey(VK_ESCAPE);
  dialog.DoModal();
  const CRect page(PageArea);
  EXPECT_EQ(window.Width(), page.Width() * 3 / 4);
  EXPECT_EQ(window.Height(), (page.bottom - GetPageHeaderBottom()) / 2);
  EXPECT_EQ(window.left + window.Width() / 2, page.left + page.Width() / 2);
  // Field and list inside the frame, the list below the field.
  EXPECT_GE(field.left, window.left + 8);
  EXPECT_LE(field.right, window.right - 8);
  EXPECT_GE(list.top, field.bottom);
  EXPECT_LE(list.bottom, window.bottom - 8);
}

// A bearing database file with three entries, and its reader.
class FindBearingTest : public FindDialogTest {
 protected:
  // Writes the database through the production class, so reader and writer are tested against each
  // other.
  void SetUp() override {
    FindDialogTest::SetUp();
    BearingDatabase database;
    for (const wchar_t* name : {L"6204", L"6205-2RS", L"6305"}) {
      BearingEntry entry;
      entry.name = name;
      entry.ballCount = 8;
      // The diameter grows with the entries already present, giving 30, 31 and 32. Each record can
      // thus be recognised by its number as well as its name.
      entry.pitchDiameter = static_cast<double>(database.Entries().size() + 30);
      database.Entries().push_back(entry);
    }
    path = dir.wpath() + L"/Bearings.dtb";
    ASSERT_TRUE(database.Write(path));
  }
  // Builds a bearing with just a kind and a name. It serves as the dialog's starting value and as
  // a marker to see whether an output was overwritten.
  static Bearing Current(const wchar_t* name) {
    Bearing b;
    b.kind = Bearing::kFromList;
    b.entry.name = name;
    return b;
  }
  TempDir dir;
  std::wstring path;
};

TEST_F(FindBearingTest, TheCurrentDesignationIsPreselectedAndTheChosenRecordReturned) {
  BearDtbReader reader(path);
  DlgFindBear dialog(Current(L"6205"), &reader);
  CString preselected;
  CString title;
  ui.ScriptCall([&] {
    preselected = dialog.GetResults().GetCurItemText();
    Screenshot("find-bearing");
  });
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dialog.DoModal(), 1);
  // The stored name is longer than the designation asked for, so the preselection works by prefix,
  // as typing does.
  EXPECT_EQ(preselected, CString(L"6205-2RS"));  // begins with the current designation
  Bearing out = Current(L"unchanged");
  dialog.GetSelectedBearing(&out);
  EXPECT_EQ(out.kind, Bearing::kFromList);
  EXPECT_EQ(out.entry.name, CString(L"6305"));
  // 32 belongs to the third entry, which shows that the whole record was fetched and not just the
  // name.
  EXPECT_EQ(out.entry.pitchDiameter, 32.0);
  EXPECT_EQ(out.entry.ballCount, 8.0);
}

TEST_F(FindBearingTest, ADatabaseThatCannotBeReadShowsItsErrorAndLeavesTheRecord) {
  struct Case {
    const char* name;
    bool reader;
    const wchar_t* caption;
  };
  const std::vector<Case> cases = {
      {"missing file", true, L"Bearing database error (1)"},
      {"no database", false, L"Bearing database error (-1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built in both cases but handed over only in the first; the second passes a null reader and
    // expects a different error number.
    BearDtbReader reader(dir.wpath() + L"/missing.dtb");
    DlgFindBear dialog(Current(L"6205"), c.reader ? &reader : nullptr);
    CString caption;
    UINT rows = 99;
    // The error box comes up before the dialog itself, so the first callback finds the box holding
    // the focus.
    ui.ScriptCall([&] { caption = BoxCaption(); });
    ui.ScriptKey(VK_RETURN);  // closes the box; the dialog opens
    ui.ScriptCall([&] { rows = dialog.GetResults().GetCellCount(); });
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(caption, CString(c.caption));
    EXPECT_EQ(rows, 0u);
    const Bearing before = Current(L"kept");
    Bearing out = before;
    dialog.GetSelectedBearing(&out);
    // Accepting an empty list must leave the caller's record as it was, in all the fields that its
    // comparison covers.
    EXPECT_EQ(out, before);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
}

}  // namespace
}  // namespace pm::test
