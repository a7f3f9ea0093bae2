/*
 * Runs message boxes, blocking boxes, the brightness dialog and the picture dialog against
 * scripted input and checks their answers, layout and closing. A test first queues keys, calls and
 * clock advances on ui, then starts the box with MyDialog::DoModal, which works through the queue
 * while the box is open, so the queue must be complete beforehand and must contain whatever ends
 * the box. State that matters while a box is up is captured inside queued calls and compared after
 * DoModal has returned. A ScriptLeft() of 0 then proves that the box did not end before the queue
 * was used up. The same boxes run in two scenes, one answering through the soft key bar and one
 * through the button panel, and the keys differ between them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "controls/DialogScene.h"
#include "controls/ThemeFonts.h"
#include "controls/dialogs/BlockingWnd.h"
#include "controls/dialogs/BlockingWndWithCountDown.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/DlgImage.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialogBrightness.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "platform/base/TextCodec.h"
#include "platform/base/Volumes.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"

namespace {

// Gives the soft key scene a suite name of its own; the tests reach ui, main and page through the
// base class.
class SoftKeyBox : public pm::test::DialogScene {};
class ButtonBox : public pm::test::ButtonDialogScene {};

// One run of a box: the keys to press in order and the number DoModal must give back.
struct KeyCase {
  std::vector<UINT> keys;  // the last one answers; the others must be ignored
  int result;
};

// Runs a box of the answers for each case; the keys before the last must leave it open.
void RunCases(pm::UiHarness& ui, int answers, const std::vector<KeyCase>& cases,
              const CString* extraB = nullptr) {
  // Each case gets a new box, so no state is carried from one answer to the next.
  for (const KeyCase& c : cases) {
    CMsgDlg box(L"Question", answers, 0, L"Text");
    if (extraB) box.SetExtraLabelB(extraB);
    for (UINT key : c.keys) ui.ScriptKey(key);
    EXPECT_EQ(MyDialog::DoModal(box), c.result) << "answers " << answers << " key " << c.keys.back();
    // If one of the ignored keys had closed the box, the keys behind it would still be queued
    // here, even where the answer happened to be the same.
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
}

TEST_F(SoftKeyBox, AnswersByKey) {
  // With a single answer the ways out by Escape and Home give that answer too, 0x20 for OK, and
  // not a cancel code.
  RunCases(ui, CMsgDlg::kOk,
           {{{VK_F2}, 0x20}, {{VK_RETURN}, 0x20}, {{VK_ESCAPE}, 0x20}, {{VK_HOME}, 0x20}, {{VK_F5, VK_F3, 'Y', VK_F2}, 0x20}});
  RunCases(ui, 0, {{{VK_F5, VK_ESCAPE}, 0x20}});  // no answers: OK
  // With two answers Return goes with the first (Yes, 8) while Escape and Home go with the refusal
  // (No, 4). F4 has no answer here, so the box waits for the F3 behind it.
  RunCases(ui, CMsgDlg::kYes | CMsgDlg::kNo,
           {{{VK_F2}, 8}, {{VK_RETURN}, 8}, {{VK_F3}, 4}, {{VK_ESCAPE}, 4}, {{VK_HOME}, 4}, {{VK_F4, VK_F3}, 4}});
  // Three answers fill F2, F3 and F4 in turn: 8, 1 and 0x80000. The extra answer has no fixed
  // wording, which is why its label is passed along.
  RunCases(ui, CMsgDlg::kYes | CMsgDlg::kCancel | CMsgDlg::kExtraB,
           {{{VK_F2}, 8}, {{VK_F3}, 1}, {{VK_F4}, 0x80000}}, &g_TextsButtons.No);
  // OK and Continue both claim F2, and Continue gets it: the answer is 0x10 and not 0x20, for
  // Escape as well.
  RunCases(ui, CMsgDlg::kOk | CMsgDlg::kContinue, {{{VK_F2}, 0x10}, {{VK_ESCAPE}, 0x10}});
}

TEST_F(SoftKeyBox, LaterAnswerWinsTheKeyAndItsLabelAndTheKeypadPasses) {
  CMsgDlg box(L"Save", CMsgDlg::kOk | CMsgDlg::kContinue, 0, L"");
  CString key0;
  bool enterEnabled = false, homeEnabled = false;
  // F13 is no answer: it has to reach the main window and leave the box open, so that the call
  // queued next still finds the box's keys on the bar.
  ui.ScriptKey(VK_F13);
  ui.ScriptCall([&] {
    key0 = GetSoftKeyBar().GetKeyText(0);
    enterEnabled = GetSoftKeyBar().IsKeyIndexEnabled(15);
    homeEnabled = GetSoftKeyBar().IsKeyIndexEnabled(18);
  });
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(MyDialog::DoModal(box), 0x10);
  EXPECT_EQ(key0, L"Continue");
  EXPECT_TRUE(enterEnabled);
  EXPECT_TRUE(homeEnabled);
  // The one F13 was counted by the main window, and the page under the box saw no key at all.
  EXPECT_EQ(main.keypadKeys, 1);
  EXPECT_EQ(page.keys, 0);

  // The free functions.
  ui.ScriptKey(VK_F4);
  // F4 is the extra answer of a three-way question, the same 0x80000 that RunCases expects for it.
  EXPECT_EQ(ShowQuestionMessage(L"Overwrite?", L"route.kt9"), 0x80000);
  ui.ScriptKey(VK_F3);
  EXPECT_EQ(ShowYesNoMessage(L"Stop?", L""), 4);
  CWnd* caption = nullptr;
  // The caption can only be looked up while the box is open, so the search is queued ahead of the
  // answering key. Afterwards the pointer is just compared with null, never followed.
  ui.ScriptCall([&] { caption = FindChildWindow(&main, L"Delete Pump?"); });
  ui.ScriptKey(VK_F2);
  EXPECT_TRUE(AskConfirm(L"Pump"));
  EXPECT_NE(caption, nullptr);
  // Escape counts as No here, so a deletion is not confirmed by leaving the box.
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_FALSE(AskConfirm(L"Pump"));
  CWnd* invalid = nullptr;
  ui.ScriptCall([&] { invalid = FindChildWindow(&main, L"Speed: invalid value"); });
  ui.ScriptKey(VK_RETURN);
  ShowInvalidValue(L"Speed", L"-5");
  EXPECT_NE(invalid, nullptr);
  // One check covers the whole row of calls: each function took exactly the entries queued for it,
  // otherwise some would be left over.
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// The log names a box by what it shows first, on one line and not at full length: a box
// whose caption is its whole message is still one short line.
TEST(MessageBoxLog, ABoxIsNamedByItsFirstWordsOnOneLine) {
  // The caption comes first, the text stands in when the caption is empty, and with neither the
  // name is the bare word Box. A line break becomes one space, also when it is the pair \r\n. The
  // 55 characters of the disc message stay whole, while the last sentence is cut after 60
  // characters and gets three dots.
  const struct {
    const wchar_t* caption;
    const wchar_t* text;
    const char* logged;
  } cases[] = {
      {L"Error", L"The file cannot be read.", "Box \"Error\""},
      {L"", L"Trial weight is not defined", "Box \"Trial weight is not defined\""},
      {L"89% of disc is full.\nLonger measurements not available.", L"",
       "Box \"89% of disc is full. Longer measurements not available.\""},
      {L"A\r\nB", L"", "Box \"A B\""},
      {L"", L"", "Box"},
      {L"This version of the program initially runs in the new user interface; whenever you would like the old "
       L"one, go to the menu.",
       L"", "Box \"This version of the program initially runs in the new user i...\""},
  };
  for (const auto& c : cases) {
    // The box is never run: its log name comes from what the constructor was given.
    CMsgDlg box(c.caption, CMsgDlg::kOk, 0, c.text);
    EXPECT_EQ(pm::WideToUtf8(box.LogName().GetString()), c.logged);
  }
}

TEST_F(ButtonBox, AnswersByKey) {
  // On the button panel Return is Yes and Escape is No. F2 and Home, which answer in the soft key
  // scene, are ignored here, so the third case ends with its Escape.
  RunCases(ui, CMsgDlg::kYes | CMsgDlg::kNo, {{{VK_RETURN}, 8}, {{VK_ESCAPE}, 4}, {{VK_F2, VK_HOME, VK_ESCAPE}, 4}});
  // Always Continue has the Left key to itself and does not displace OK from Return, unlike
  // Continue on the soft keys.
  RunCases(ui, CMsgDlg::kOk | CMsgDlg::kAlwaysContinue, {{{VK_LEFT}, 0x200}, {{VK_RETURN}, 0x20}});
  RunCases(ui, CMsgDlg::kYes | CMsgDlg::kCancelF4, {{{VK_F2}, 0x200000}});

  CMsgDlg box(L"Continue?", CMsgDlg::kYes | CMsgDlg::kNo, 0, L"");
  const CString* enterText = nullptr;
  MemBitmap* enterPicture = nullptr;
  ui.ScriptCall([&] {
    // Entry 12 is the one Return belongs to. It holds a pointer to the shared text, so the check
    // below compares addresses: the button must refer to the global Yes text and not to a copy
    // with the same letters.
    enterText = GetKeyboardPanel().GetEntry(12, 0).textRef;
    enterPicture = GetKeyboardPanel().GetEntry(12, 0).picture;
  });
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(MyDialog::DoModal(box), 8);
  EXPECT_EQ(enterText, &g_TextsButtons.Yes);
  EXPECT_NE(enterPicture, nullptr);
  // The panel belongs to the box and must be switched off again once the box has ended.
  EXPECT_FALSE(IsKeyboardPanelActive());
}

// A box that tells why a close waits for a measurement stands only while the measurement
// runs: it closes when the measurement ends, a box the end opens takes its place instead of
// lying over it, and once the reason is gone it does not open at all.
TEST_F(SoftKeyBox, ABoxStandingOnAReasonClosesWithItAndGivesWayToALaterBox) {
  bool measuring = true;
  // Taken before any box runs; the comparison at the end of the test shows that the script never
  // ran dry while a box was waiting.
  const int exhausted = ui.ScriptExhaustedCount();
  {
    CMsgDlg box(L"Measuring", CMsgDlg::kOk, 0, L"Stop the measurement first.");
    // The condition is captured by reference, so changing measuring in a queued call is what the
    // box sees at its next poll.
    box.SetStandsWhile([&] { return measuring; });
    bool shownMeanwhile = false;
    // A second passes with the reason still true, and the box must survive the polls in it.
    ui.ScriptAdvance(1000);
    ui.ScriptCall([&] {
      shownMeanwhile = box.IsModal() && box.IsWindowVisible();
      measuring = false;
    });
    // One poll period after the reason went away is enough to close the box. No key is queued, so
    // the answer is kCancel although OK is its only button.
    ui.ScriptAdvance(MyDialog::kReasonPollMs);
    EXPECT_EQ(MyDialog::DoModal(box), MyDialog::kCancel);
    EXPECT_TRUE(shownMeanwhile);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
  {
    // Here the reason stays true to the end, so it is the second box that closes the first, not
    // the poll.
    measuring = true;
    pm::test::MainLogCapture log;
    CMsgDlg standing(L"Measuring", CMsgDlg::kOk, 0, L"Stop the measurement first.");
    standing.SetStandsWhile([&] { return measuring; });
    bool standingShownUnder = true;
    int endAnswer = 0;
    // This call runs inside the loop of the standing box and opens another box there. The nested
    // loop takes the next two entries: the look at the standing box, which must be hidden by then,
    // and the Return that answers the nested one.
    ui.ScriptCall([&] {
      CMsgDlg end(L"", CMsgDlg::kOk, 0, L"End of Record");
      endAnswer = MyDialog::DoModal(end);
    });
    ui.ScriptCall([&] { standingShownUnder = standing.IsWindowVisible() != FALSE; });
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(MyDialog::DoModal(standing), MyDialog::kCancel) << "ended by the box that came after it";
    EXPECT_EQ(endAnswer, CMsgDlg::kOk);
    EXPECT_FALSE(standingShownUnder);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    // The log tells the boxes as the user saw them: one at a time.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Box \"Measuring\" opened", "Box \"Measuring\" closed",
                                                      "Box \"End of Record\" opened", "Box \"End of Record\" closed"}));
    // A box opened afterwards is an ordinary one again.
    ui.ScriptKey(VK_RETURN);
    ShowMessage(L"Error", L"Later");
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
  // The reason is gone before the call, so nothing is queued for it: a box that opened all the
  // same would find the script empty and raise the exhausted count.
  measuring = false;
  ShowMessageWhile(L"Measuring", L"Stop the measurement first.", [&] { return measuring; });
  EXPECT_EQ(ui.ScriptExhaustedCount(), exhausted) << "no box waited for a key";
}

TEST_F(SoftKeyBox, LayoutInThePageArea) {
  const CRect area(PageArea);
  // Measured in the theme's font rather than written as a number, so the height checks below
  // follow the font in use.
  const int captionHeight = GetTextSizeInFont(&GetTheme().Font(1), L"Caption").cy;
  struct Case {
    CString text;
    int top;
  };
  // A top of 0 asks for a box centred vertically in the page area; 200 is taken as the position
  // itself.
  const Case cases[] = {{L"", 0}, {L"Route 3, point 12", 0}, {L"", 200}};
  CString longText;
  for (int i = 0; i < 50; ++i) longText += L"vibration ";
  ASSERT_GE(longText.GetLength(), 500);
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // 500 characters plus another 100 give 600, so this is the one case that meets the length test
  // of more than 500 below.
  all.push_back({longText + longText.Left(100), 0});
  for (const Case& c : all) {
    CMsgDlg box(L"Caption", CMsgDlg::kOk, c.top, c.text);
    CRect rect, textRect;
    ui.ScriptCall([&] {
      rect = GetWindowRectOf(&box);
      textRect = GetWindowRectOf(&box.TextLabel());
    });
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(MyDialog::DoModal(box), 0x20);
    EXPECT_LE(rect.Width(), area.Width());
    // Halving whole numbers may lose a half on each side, hence the tolerance of one pixel.
    EXPECT_LE(std::abs((rect.left + rect.right) / 2 - (area.left + area.right) / 2), 1) << c.text.GetLength();
    if (c.top != 0) {
      EXPECT_EQ(rect.top, c.top);
    }
    if (c.text.IsEmpty()) {
      // Without a text the box shrinks to its caption and a fixed 19 pixels, wherever it is
      // placed.
      EXPECT_EQ(rect.Height(), captionHeight + 19);
    }
    if (c.text.GetLength() > 500) {
      EXPECT_LE(textRect.Width(), area.Width() - 40 + 3);
      EXPECT_GT(textRect.Height(), 3 * captionHeight / 2);  // wrapped into several lines
      EXPECT_GT(rect.Width(), area.Width() / 2);  // filled to near the limit, not one word per line
    }
    if (c.top == 0) {
      EXPECT_LE(std::abs((rect.top + rect.bottom) / 2 - (area.top + area.bottom) / 2), 1);
    }
  }
}

// Up, Down, F2 and a letter must neither change the level nor close the dialog; each of the three
// closing keys ends it with 0. The label is read before, between and after the keys.
TEST_F(SoftKeyBox, BrightnessShowsTheInertLevelAndEndsWithZero) {
  for (UINT end : {VK_RETURN, VK_ESCAPE, VK_HOME}) {
    MyDialogBrightness dialog;
    std::vector<CString> shown;
    ui.ScriptCall([&] { shown.push_back(dialog.ValueLabel().GetStoredText()); });
    ui.ScriptKey(VK_UP);
    ui.ScriptCall([&] { shown.push_back(dialog.ValueLabel().GetStoredText()); });
    ui.ScriptKey(VK_DOWN);
    ui.ScriptKey(VK_F2);
    ui.ScriptKey('X');
    ui.ScriptCall([&] { shown.push_back(dialog.ValueLabel().GetStoredText()); });
    ui.ScriptKey(end);
    EXPECT_EQ(MyDialog::DoModal(dialog), 0) << end;
    EXPECT_EQ(shown, (std::vector<CString>{L"100%", L"100%", L"100%"}));
  }
  MyDialogBrightness shot;
  ui.ScriptCall([&] { Screenshot("brightness-soft-keys"); });
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(MyDialog::DoModal(shot), 0);
}

// Fake mount tables in which the instrument's volume can appear.
class MountTable {
 public:
  // Rebuilds both tables from nothing and puts them into force, so it can be called again while a
  // box is polling the volumes.
  void Use(bool withDisc) {
    // The old scope has to go first. The assignment at the end would otherwise construct the new
    // scope while the old one was still alive.
    scope_.reset();
    const std::string byLabel = dir_.File("by-label");
    // Creating a symlink throws if its name already exists, so a second call needs an empty
    // directory.
    std::filesystem::remove_all(byLabel);
    std::filesystem::create_directory(byLabel);
    std::string table = "21 30 0:20 / /proc rw,relatime - proc proc rw\n31 1 8:1 / /media/data rw - vfat /dev/pmfake1 rw\n";
    // The link may dangle: the label leads to a device name, and that name leads to the mount
    // point in the table. No such device has to exist.
    std::filesystem::create_symlink("/dev/pmfake1", byLabel + "/DATA");
    if (withDisc) {
      table += "32 1 8:2 / /media/kt9 rw - vfat /dev/pmfake2 rw\n";
      std::filesystem::create_symlink("/dev/pmfake2", byLabel + "/KT9_DISC");
    }
    // The unnamed stream closes at the end of this statement, so the table is completely written
    // before the scope below is made.
    std::ofstream(dir_.File("mountinfo")) << table;
    scope_ = std::make_unique<pm::VolumeTablesScope>(pm::VolumeTables{dir_.File("mountinfo"), byLabel});
  }

 private:
  // Declared before scope_ and therefore destroyed after it: the tables stay on disk as long as
  // they are in force.
  pm::test::TempDir dir_;
  std::unique_ptr<pm::VolumeTablesScope> scope_;
};

TEST_F(SoftKeyBox, BlockingBoxEndsAtTheFirstTickAfterTheVolumeCameBack) {
  MountTable mounts;
  mounts.Use(false);
  // With true the box offers Cancel beside OK, which makes its answers 0x20 + 1 = 0x21.
  BlockingWnd box(L"USB connection", true);
  bool okEnabled = false, cancelEnabled = false;
  CString text;
  ui.ScriptCall([&] {
    okEnabled = GetSoftKeyBar().IsKeyIndexEnabled(0);
    cancelEnabled = GetSoftKeyBar().IsKeyIndexEnabled(1);
    text = box.TextLabel().GetStoredText();
  });
  ui.ScriptAdvance(1000);  // a tick without the volume
  // The volume appears right after the tick at 1000 ms. At 1999 ms the box must still be open, and
  // the tick at 2000 ms ends it with OK.
  ui.ScriptCall([&] { mounts.Use(true); });
  ui.ScriptAdvance(999);   // the volume is there, but no tick yet
  ui.ScriptCall([&] { EXPECT_TRUE(box.IsModal()); });
  ui.ScriptAdvance(1);
  EXPECT_EQ(MyDialog::DoModal(box), 0x20);
  EXPECT_EQ(box.GetAnswers(), 0x21);
  EXPECT_TRUE(okEnabled);
  EXPECT_TRUE(cancelEnabled);
  EXPECT_NE(text.Find(L"Safely Remove Hardware"), -1);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

TEST_F(SoftKeyBox, CountDownBoxShowsTheTimeLeftAndEndsAtZero) {
  // Milliseconds left at each reading. 1500 and 1000 both show as 00:01, since part seconds are
  // dropped, and 0 ends the box.
  std::vector<int> left{1500, 1000, 0};
  std::size_t next = 0;
  // next counts the readings even past the end of the list, where the last value repeats. It must
  // stop at 3: one by the first look and one for each of the two half seconds.
  BlockingWndWithCountDown box(L"Power off", [&] { return left[std::min(next++, left.size() - 1)]; });
  std::vector<CString> texts;
  auto look = [&] { texts.push_back(box.TextLabel().GetStoredText()); };
  ui.ScriptCall(look);
  ui.ScriptAdvance(500);
  ui.ScriptCall(look);
  ui.ScriptAdvance(500);
  EXPECT_EQ(MyDialog::DoModal(box), 0x20);
  EXPECT_EQ(texts, (std::vector<CString>{L"00:01", L"00:01"}));
  EXPECT_EQ(next, 3u);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  // A countdown without a source of time is refused when it is constructed, not when it first
  // ticks.
  EXPECT_THROW(BlockingWndWithCountDown(L"x", nullptr), std::invalid_argument);
}

TEST_F(SoftKeyBox, PictureDialogLayoutAndTooSmallWindows) {
  CFont& f2 = GetTheme().Font(1);
  // The theme's font is replaced by one exactly 20 pixels high, because the rectangles below are
  // worked out from that height.
  f2.DeleteObject();
  f2.CreateFont(20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"Liberation Sans");
  ASSERT_EQ(GetFontHeight(&f2), 20);
  DlgImage dialog;
  dialog.SetTitle(L"Balancing result");
  dialog.SetRect(100, 100, 500, 400);
  // Layout must follow the title and the rectangle. It hands back a device context, through which
  // the picture is drawn before the dialog is shown.
  HDC dc = dialog.Layout();
  ASSERT_NE(dc, nullptr);
  // The window is 400 by 300 with margins of 5. The title takes 5 to 25, the picture starts 5
  // lower at 30 and ends at 295, which leaves 390 by 265.
  EXPECT_EQ(dialog.Picture().GetSize(), CSize(390, 265));
  EXPECT_EQ(dialog.PictureRect(), CRect(5, 30, 395, 295));
  EXPECT_EQ(dialog.TitleRect(), CRect(5, 5, 395, 25));
  CDC* picture = CDC::FromHandle(dc);
  picture->FillSolidRect(0, 0, 390, 265, RGB(255, 255, 255));
  CPen pen(PS_SOLID, 3, RGB(0, 0, 200));
  picture->SelectObject(&pen);
  picture->Ellipse(95, 30, 295, 230);
  CRect shown;
  ui.ScriptCall([&] {
    shown = GetWindowRectOf(&dialog);
    Screenshot("picture-dialog");
  });
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(MyDialog::DoModal(dialog), 1);
  EXPECT_EQ(shown, CRect(100, 100, 500, 400));

  // Too narrow (8 less two margins of 5), too low (30 less the 35 taken by title and margins) and
  // empty. Layout must answer null and create no picture.
  for (CRect tiny : {CRect(0, 0, 8, 300), CRect(0, 0, 400, 30), CRect(0, 0, 0, 0)}) {
    DlgImage small;
    small.SetTitle(L"Balancing result");
    small.SetRect(tiny.left, tiny.top, tiny.right, tiny.bottom);
    EXPECT_EQ(small.Layout(), nullptr);
    EXPECT_TRUE(small.Picture().IsEmpty());
  }
}

// One picture of each box kind in the mode of the scene.
template <class Scene>
void BoxScreenshots(Scene& scene, pm::UiHarness& ui, const std::string& mode) {
  // A null text marks the blocking box, which supplies its own text; the other kinds are plain
  // message boxes built from the row.
  struct Kind {
    const char* name;
    const wchar_t* caption;
    int answers;
    const wchar_t* text;
  };
  const Kind kinds[] = {
      {"ok", L"Measurement saved", CMsgDlg::kOk, L"The record was written to KT9_DISC/Route 3."},
      {"yes-no", L"Delete Pump?", CMsgDlg::kYes | CMsgDlg::kNo, L""},
      {"question", L"Overwrite the record?", CMsgDlg::kYes | CMsgDlg::kCancel | CMsgDlg::kExtraB,
       L"A record of this point exists.\nYes overwrites it, No keeps both."},
      {"blocking", L"USB connection", CMsgDlg::kOk | CMsgDlg::kCancel, nullptr},
  };
  for (const Kind& k : kinds) {
    std::unique_ptr<CMsgDlg> box;
    if (k.text) {
      box = std::make_unique<CMsgDlg>(k.caption, k.answers, 0, k.text);
      box->SetExtraLabelB(&g_TextsButtons.No);
    } else {
      box = std::make_unique<BlockingWnd>(k.caption, true);
    }
    ui.ScriptCall([&] { scene.Shot("box-" + std::string(k.name) + "-" + mode); });
    // Escape closes each kind in either scene. The answer is not looked at, since the picture has
    // been taken by then.
    ui.ScriptKey(VK_ESCAPE);
    MyDialog::DoModal(*box);
  }
}

// Shot makes the scene's Screenshot callable from the free template above.
class SoftKeyShots : public pm::test::DialogScene {
 public:
  void Shot(const std::string& name) { Screenshot(name); }
};
class ButtonShots : public pm::test::ButtonDialogScene {
 public:
  void Shot(const std::string& name) { Screenshot(name); }
};

TEST_F(SoftKeyShots, EveryBoxKind) { BoxScreenshots(*this, ui, "soft-keys"); }
TEST_F(ButtonShots, EveryBoxKind) { BoxScreenshots(*this, ui, "buttons"); }

}  // namespace

namespace {

TEST_F(SoftKeyBox, OverLongEmptyAndPagelessBoxesStayUsable) {
  const CRect area(PageArea);
  CString longCaption;
  for (int i = 0; i < 40; ++i) longCaption += L"Bearing ";
  // The words before can be wrapped, but this one has no place to break, so the box must limit its
  // width by other means than wrapping at spaces.
  longCaption += CString(L'W', 200);  // one word wider than the page
  struct Case {
    CString caption;
    CString text;
  };
  // The two extremes: caption and text that are both too wide for the page, and a box with nothing
  // to show. Both must still be answered by Escape.
  for (const Case& c : {Case{longCaption, CString(L'M', 300)}, Case{L"", L""}}) {
    CMsgDlg box(c.caption, CMsgDlg::kOk, 0, c.text);
    CRect rect, captionRect;
    ui.ScriptCall([&] {
      rect = GetWindowRectOf(&box);
      captionRect = GetWindowRectOf(&box.CaptionLabel());
    });
    ui.ScriptKey(VK_ESCAPE);
    EXPECT_EQ(MyDialog::DoModal(box), 0x20);
    EXPECT_LE(rect.Width(), area.Width());
    EXPECT_GE(rect.left, area.left);
    EXPECT_LE(captionRect.right, rect.Width());
  }

  const RECT saved = PageArea;
  // With an empty page area there is no place to lay the box out in, yet its keys must go on
  // working: F3 still answers No.
  PageArea = RECT{};
  CMsgDlg nowhere(L"No page", CMsgDlg::kYes | CMsgDlg::kNo, 0, L"text");
  ui.ScriptKey(VK_F3);
  EXPECT_EQ(MyDialog::DoModal(nowhere), 4);
  // PageArea is global, so it has to be put back for the tests that run afterwards.
  PageArea = saved;
}

}  // namespace

namespace {

TEST_F(ButtonBox, BrightnessOnTheFunctionButtons) {
  MyDialogBrightness dialog;
  const CString* enterText = nullptr;
  bool upEnabled = false, downEnabled = false;
  ui.ScriptCall([&] {
    // Entry 12 is Return, 14 is Up and 13 is Down. Both arrows are offered as enabled although Up
    // leaves the level at 100%.
    enterText = GetKeyboardPanel().GetEntry(12, 0).textRef;
    upEnabled = GetKeyboardPanel().GetEntry(14, 0).enabled == 1;
    downEnabled = GetKeyboardPanel().GetEntry(13, 0).enabled == 1;
    Screenshot("brightness-buttons");
  });
  ui.ScriptKey(VK_UP);
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(MyDialog::DoModal(dialog), 0);
  EXPECT_EQ(enterText, &g_TextsButtons.Ok);
  EXPECT_TRUE(upEnabled);
  EXPECT_TRUE(downEnabled);
  EXPECT_EQ(dialog.ValueLabel().GetStoredText(), L"100%");
}

}  // namespace
