// The keypad link against a fake keypad on the test clock: the lamp values of a command and
// their timing, the confirmation, the queue of waiting commands, restarts after the keypad's
// error state, the time-out, the give-up after repeated errors and refused commands.

#include "controls/keys/UsbManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boards/BoardProcessValues.h"
#include "controls/FakeKeypad.h"
#include "core/MainLogCapture.h"
#include "platform/ui/UiHarness.h"

namespace {

using pm::test::FakeKeypad;

// The main window's part of the link: timer 6 on the link's message, keypad keys F13-F19 to
// the link.
class LinkWindow : public CWnd {
 public:
  explicit LinkWindow(UsbManager& link) : link_(link) {
    CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0);
    SetMessageHandler(UsbManager::kTimerMessage, [this](WPARAM wParam, LPARAM) {
      timerMessages.push_back(static_cast<int>(wParam));
      if (wParam == 0) {
        SetTimer(6, UsbManager::kTickMs);
      } else {
        KillTimer(6);
      }
      return LRESULT(0);
    });
  }
  ~LinkWindow() override { DestroyWindow(); }

  std::vector<int> timerMessages;

 protected:
  void OnTimer(UINT_PTR id) override {
    if (id == 6) link_.Tick();
  }
  void OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/) override {
    if (key >= VK_F13 && key <= VK_F19) link_.Confirm(static_cast<int>(key - VK_F13) + 1);
  }

 private:
  UsbManager& link_;
};

class KeypadLink : public ::testing::Test {
 protected:
  void SetUp() override {
    MainLog.SetDefaultLevel(0);
    pm::SetMainWindow(&main);
  }
  void TearDown() override {
    pm::SetMainWindow(nullptr);
    KeypadBusy::SetBusy(false);
  }
  int Count(const std::string& line) const {
    const auto lines = log.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // Index of the first line equal to the text, -1 when none.
  int Find(const std::string& line) const {
    const auto lines = log.Lines();
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
  }

  pm::test::MainLogCapture log;
  pm::UiHarness ui{640, 480};
  UsbManager link;
  LinkWindow main{link};
  FakeKeypad keypad;
};

TEST_F(KeypadLink, ACommandGoesOutAsSixLampValuesAndEndsWithTheConfirmation) {
  link.Register(2, 5);
  EXPECT_TRUE(link.IsBusy());
  EXPECT_TRUE(KeypadBusy::IsBusy());
  ui.AdvanceClock(400);
  ASSERT_EQ(keypad.Numbers(), (std::vector<int>{7, 7, 2, 2, 5, 5}));
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(keypad.Values()[k].atMs, 50 * (k + 1)) << k;
  EXPECT_EQ(keypad.Answers(), (std::vector<int>{2}));
  EXPECT_EQ(Count("USB Manager: registering cmd 2, 5"), 1);
  EXPECT_EQ(Count("USB Manager: starting cmd 2, 5"), 1);
  EXPECT_EQ(Count("USB Manager: confirm 2"), 1);
  EXPECT_EQ(Count("USB Manager: unexpected confirm"), 0);
  // Every value is sent twice, so the lamps are as they were at the start of each pair.
  EXPECT_EQ(Count("USB Manager: VK_NUMLOCK error") + Count("USB Manager: VK_CAPITAL error") +
                Count("USB Manager: VK_SCROLL error"),
            0);
  EXPECT_FALSE(link.IsBusy());
  EXPECT_FALSE(KeypadBusy::IsBusy());
  EXPECT_EQ(main.timerMessages, (std::vector<int>{0, 1}));
}

// Commands registered while (3, 2) is being sent, then what the confirmation starts.
TEST_F(KeypadLink, CommandsWhileOneRunsWaitInTheirSlots) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> more;
    std::vector<std::string> lines;  // logged, in this order
    std::vector<int> slots;          // arguments in slots 1..6 right after registering
    std::vector<int> frames;         // lamp values of everything sent
  } cases[] = {
      {"the same command again",
       {{3, 2}},
       {"USB Manager: cmd removed for redundancy"},
       {0, 0, 0, 0, 0, 0},
       {7, 7, 3, 3, 2, 2}},
      {"two others",
       {{4, 1}, {3, 1}},
       {"USB Manager: cmd delayed", "USB Manager: from stack", "USB Manager: starting cmd 3, 1",
        "USB Manager: from stack", "USB Manager: starting cmd 4, 1"},
       {0, 0, 1, 1, 0, 0},
       {7, 7, 3, 3, 2, 2, 7, 7, 3, 3, 1, 1, 7, 7, 4, 4, 1, 1}},
      {"one slot per index",
       {{3, 1}, {3, 3}},
       {"USB Manager: cmd delayed", "USB Manager: starting cmd 3, 3"},
       {0, 0, 3, 0, 0, 0},
       {7, 7, 3, 3, 2, 2, 7, 7, 3, 3, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pm::test::MainLogCapture caseLog;
    UsbManager caseLink;
    LinkWindow caseMain{caseLink};
    pm::SetMainWindow(&caseMain);
    FakeKeypad caseKeypad;
    caseLink.Register(3, 2);
    ui.AdvanceClock(100);
    for (const auto& [index, argument] : c.more) caseLink.Register(index, argument);
    std::vector<int> slots;
    for (int s = 1; s <= 6; ++s) slots.push_back(caseLink.GetQueuedArgument(s));
    EXPECT_EQ(slots, c.slots);
    EXPECT_EQ(caseLink.IsBusy(), true);
    ui.AdvanceClock(1200);
    EXPECT_EQ(caseKeypad.Numbers(), c.frames);
    const auto lines = caseLog.Lines();
    auto at = lines.begin();
    for (const std::string& line : c.lines) {
      at = std::find(at, lines.end(), line);
      EXPECT_NE(at, lines.end()) << line;
    }
    EXPECT_FALSE(caseLink.IsBusy());
    EXPECT_FALSE(KeypadBusy::IsBusy());
  }
  pm::SetMainWindow(&main);
}

TEST_F(KeypadLink, ErrorStateHalfWayThroughAPairCompletesThePairThenStartsAgain) {
  bool answered = false;
  keypad.SetRule([&](const std::vector<int>& frame) {
    if (frame.size() == 3 && !answered) {
      answered = true;
      return 7;
    }
    return FakeKeypad::ConfirmFrames(frame);
  });
  link.Register(2, 5);
  ui.AdvanceClock(700);
  // Position 3's value once more, then the whole command from position 0.
  EXPECT_EQ(keypad.Numbers(), (std::vector<int>{7, 7, 2, 2, 7, 7, 2, 2, 5, 5}));
  EXPECT_EQ(keypad.Values()[4].atMs, 250u);
  EXPECT_EQ(Count("USB Manager: error state"), 1);
  EXPECT_EQ(Count("USB Manager: restarting cmd 2, 5"), 1);
  EXPECT_EQ(Count("USB Manager: starting cmd 2, 5"), 2);
  EXPECT_EQ(Count("USB Manager: VK_NUMLOCK error") + Count("USB Manager: VK_CAPITAL error") +
                Count("USB Manager: VK_SCROLL error"),
            0);
  EXPECT_FALSE(link.IsBusy());
}

TEST_F(KeypadLink, AWrongCodeRestartsAndAnEarlyRightOneIsOnlyLogged) {
  int frames = 0;
  keypad.SetRule([&](const std::vector<int>& frame) {
    if (frame.size() == 2 && frames == 0) return 3;  // the right code before the sixth value
    if (frame.size() != 6) return 0;
    return ++frames == 1 ? 4 : frame[2];             // a wrong code, then the right one
  });
  link.Register(3, 1);
  ui.AdvanceClock(800);
  EXPECT_EQ(Count("USB Manager: unexpected confirm"), 1);
  EXPECT_EQ(Count("USB Manager: confirm error (4 received, 3 expected)"), 1);
  EXPECT_EQ(Count("USB Manager: restarting cmd 3, 1"), 1);
  EXPECT_EQ(keypad.Numbers(), (std::vector<int>{7, 7, 3, 3, 1, 1, 7, 7, 3, 3, 1, 1}));
  EXPECT_FALSE(link.IsBusy());
}

TEST_F(KeypadLink, WithoutAnAnswerTheTwentiethTickEndsTheCommandAndTheQueueGoesOn) {
  keypad.SetRule([](const std::vector<int>&) { return 0; });
  link.Register(3, 2);
  ui.AdvanceClock(10);
  link.Register(4, 1);
  ui.AdvanceClock(940);
  EXPECT_EQ(Count("USB Manager: timeout while sending 3, 2"), 0);
  ui.AdvanceClock(50);
  EXPECT_EQ(Count("USB Manager: timeout while sending 3, 2"), 1);
  EXPECT_GE(Find("USB Manager: starting cmd 4, 1"), Find("USB Manager: timeout while sending 3, 2"));
  EXPECT_TRUE(link.IsBusy());
  ui.AdvanceClock(1000);
  EXPECT_EQ(Count("USB Manager: timeout while sending 4, 1"), 1);
  EXPECT_FALSE(link.IsBusy());
  EXPECT_EQ(main.timerMessages.back(), 1);
}

// A keypad stuck in its error state would keep every board connection waiting.
TEST_F(KeypadLink, AKeypadInErrorForEverHasTheCommandDroppedAfterFiveRestarts) {
  keypad.SetRule([](const std::vector<int>& frame) { return frame.size() == 6 ? 7 : 0; });
  link.Register(3, 2);
  link.Register(4, 1);
  ui.AdvanceClock(4000);
  EXPECT_EQ(Count("USB Manager: restarting cmd 3, 2"), 5);
  EXPECT_EQ(Count("USB Manager: cmd 3, 2 dropped"), 1);
  // The queue went on: (4, 1) met the same keypad.
  EXPECT_EQ(Count("USB Manager: starting cmd 4, 1"), 6);
  EXPECT_EQ(Count("USB Manager: cmd 4, 1 dropped"), 1);
  EXPECT_FALSE(link.IsBusy());
  EXPECT_FALSE(KeypadBusy::IsBusy());
  EXPECT_EQ(main.timerMessages.back(), 1);
  // Nothing more goes out once it is dropped.
  const std::size_t sent = keypad.Values().size();
  ui.AdvanceClock(500);
  EXPECT_EQ(keypad.Values().size(), sent);
}

TEST_F(KeypadLink, CommandsOutsideOneToSixAreRefused) {
  const struct {
    int index, argument;
    const char* line;
  } cases[] = {{0, 1, "USB Manager: triplet1 error"}, {3, 7, "USB Manager: triplet2 error"},
               {7, 1, "USB Manager: triplet1 error"}, {2, 0, "USB Manager: triplet2 error"},
               {-1, 3, "USB Manager: triplet1 error"}};
  for (const auto& c : cases) {
    link.Register(c.index, c.argument);
    EXPECT_GE(Find(c.line), 0) << c.index << "," << c.argument;
    EXPECT_FALSE(link.IsBusy());
  }
  // A bad command while another runs is not queued either.
  link.Register(3, 2);
  link.Register(3, 9);
  EXPECT_EQ(link.GetQueuedArgument(3), 0);
  ui.AdvanceClock(500);
  EXPECT_EQ(keypad.Numbers(), (std::vector<int>{7, 7, 3, 3, 2, 2}));
  EXPECT_FALSE(link.IsBusy());
}

TEST_F(KeypadLink, KeyboardOptionAndConfirmationOfTheRunningIndexOnly) {
  keypad.SetRule([](const std::vector<int>&) { return 0; });
  link.SendKeyboardOption(false);
  ui.AdvanceClock(300);
  EXPECT_EQ(keypad.Numbers(), (std::vector<int>{7, 7, 3, 3, 4, 4}));
  link.ConfirmIfCurrent(4);  // another index: nothing
  EXPECT_TRUE(link.IsBusy());
  link.ConfirmIfCurrent(3);
  EXPECT_FALSE(link.IsBusy());
  link.Confirm(3);  // not busy: ignored
  EXPECT_EQ(Count("USB Manager: confirm 3"), 1);
  link.SendKeyboardOption(true);
  ui.AdvanceClock(300);
  EXPECT_EQ(keypad.Numbers().size(), 12u);
  EXPECT_EQ(keypad.Numbers()[10], 3);
}

}  // namespace
