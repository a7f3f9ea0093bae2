// The desktop's close button under a page's settings list, in the real program on a real X
// server driven by xdotool: the refusal says what to do, and once it is answered the list takes
// the keys again (Escape closes it) and the page after it. And the launcher after MENU: the
// first Return opens the tile drawn as focused.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "platform/ui/SdlDisplay.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Program;

class ModalCloseXvfb : public pm::test::ProgramXvfbScene {
 protected:
  // With a settings list open: the desktop's close is refused with the box, OK answers it, and
  // the list, not the page, takes the next Escape, which closes it.
  void RefuseCloseUnderTheList(const std::string& window, const std::string& name) {
    const int opened = CountNewLines("Settings opened");
    const int closed = CountNewLines("Settings closed");
    const int refused = CountNewLines("WM_CLOSE: a modal window is open");
    ASSERT_EQ(opened, closed + 1) << name << ": a settings list is open";
    ASSERT_TRUE(pm::SdlDisplay::RequestClose(std::stoull(window)));
    ASSERT_TRUE(WaitForLines("WM_CLOSE: a modal window is open", refused + 1, 5000)) << name;
    Screenshot(window, "modal-close", name + "-refused");
    EXPECT_EQ(OpenBoxes(), 1) << name;
    Press(window, "Return");
    EXPECT_EQ(OpenBoxes(), 0) << name;
    Screenshot(window, "modal-close", name + "-after-the-refusal");
    Press(window, "Escape");
    EXPECT_TRUE(WaitForLines("Settings closed", closed + 1, 5000)) << name << ": Escape reached the list";
    EXPECT_EQ(CountNewLines("Settings opened"), opened) << name << ": no second list";
    EXPECT_EQ(program_ != nullptr ? program_->Wait(0) : -1, -1) << name << ": the program goes on";
    Screenshot(window, "modal-close", name + "-closed");
  }

  Program* program_ = nullptr;
};

TEST_F(ModalCloseXvfb, ARefusedCloseUnderEachSettingsListLeavesItTheKeys) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  program_ = &program;
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());

  // KOVAN: its settings list opens with the page; after it, Escape leaves the page and the
  // launcher's Return opens it again.
  Keys(window, {"Right", "Right", "Right", "Right", "Right", "Right", "Return"});
  ASSERT_TRUE(WaitForLine("opening kovan", 10000));
  ASSERT_NO_FATAL_FAILURE(RefuseCloseUnderTheList(window, "kovan-settings"));
  Keys(window, {"Escape", "Return"});
  ASSERT_TRUE(WaitForLines("opening kovan", 2, 10000)) << "the page and the launcher took the keys";
  Keys(window, {"Escape", "Escape"});

  // The recorder (three tiles left of KOVAN's): a new record, opened, its settings saved;
  // Record Settings (F10) then.
  Keys(window, {"Left", "Left", "Left", "Return"});
  ASSERT_TRUE(WaitForLine("opening recorder", 10000));
  Keys(window, {"F8", "Return", "Return"});
  ASSERT_TRUE(WaitForPath(fs::path(work_.path()) / "data" / "KT9recorder" / "Recorder01" / "header", 10000));
  Keys(window, {"Return"});
  Keys(window, {"F2"});
  const int recorderLists = CountNewLines("Settings opened");
  Keys(window, {"F10"});
  ASSERT_TRUE(WaitForLines("Settings opened", recorderLists + 1, 5000));
  ASSERT_NO_FATAL_FAILURE(RefuseCloseUnderTheList(window, "record-settings"));
  // The page has its keys: F10 opens the list again, and F2 saves it.
  Keys(window, {"F10"});
  ASSERT_TRUE(WaitForLines("Settings opened", recorderLists + 2, 5000)) << "the page took F10";
  Keys(window, {"F2"});
  EXPECT_TRUE(WaitForLines("Settings closed", recorderLists + 2, 5000));
  Keys(window, {"Escape", "Escape"});

  // The balancer (the tile right of the recorder's): a new job opened shows its basic settings
  // at once.
  Keys(window, {"Right", "Return"});
  ASSERT_TRUE(WaitForLine("opening balancer", 10000));
  Keys(window, {"F8", "Return", "Return"});
  ASSERT_TRUE(WaitForLine("Progress closed", 10000));
  const int balancerLists = CountNewLines("Settings opened");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("Settings opened", balancerLists + 1, 10000));
  ASSERT_NO_FATAL_FAILURE(RefuseCloseUnderTheList(window, "balancer-basic-settings"));
  // The same list from the job's "Balancer Settings" menu (F10), its first row.
  Keys(window, {"F10"});
  Screenshot(window, "modal-close", "balancer-settings-menu");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("Settings opened", balancerLists + 2, 10000));
  ASSERT_NO_FATAL_FAILURE(RefuseCloseUnderTheList(window, "balancer-settings-menu-basic-settings"));
  // Back on the launcher, a close ends the program.
  Keys(window, {"Escape", "Escape"});
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(std::stoull(window)));
  EXPECT_EQ(program.Wait(30000), 0);
  program_ = nullptr;
}

// MENU on the launcher left with Escape: the first Return opens the tile drawn as focused.
TEST_F(ModalCloseXvfb, AfterMenuTheFirstReturnOpensTheFocusedTile) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  Keys(window, {"Right", "Right", "Right"});
  Keys(window, {"F11"});
  Screenshot(window, "modal-close", "launcher-menu");
  Keys(window, {"Escape"});
  Screenshot(window, "modal-close", "launcher-after-menu");
  Keys(window, {"Return"});
  EXPECT_TRUE(WaitForLine("opening recorder", 5000)) << "the first Return opened the focused tile";
  Screenshot(window, "modal-close", "launcher-after-menu-return");
  Keys(window, {"Escape", "Escape"});
}

}  // namespace
