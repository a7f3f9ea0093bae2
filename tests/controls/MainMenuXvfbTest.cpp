// The page menu on a real X server (a virtual one that xvfb-run starts around this program):
// Down and Return pressed by xdotool on the desktop window choose the second command.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/RunProgram.h"
#include "controls/DesktopScene.h"
#include "controls/lists/MainMenuDialog.h"
#include "platform/ui/SdlDisplay.h"

namespace {

using pm::test::RunProgram;

// A page menu that, once it runs, has xdotool press Down until the second command is current,
// then Return (again every half second until the key arrives; ends with -99 after 40 tries).
class XdotoolMenu : public MainMenuDialog {
 public:
  XdotoolMenu(pm::SdlDisplay& display, const std::vector<MainMenuEntry>* entries)
      : MainMenuDialog(entries), display_(display) {}

  bool OnInitDialog() override {
    const bool focus = MainMenuDialog::OnInitDialog();
    SetTimer(kPressTimer, 300);
    return focus;
  }

 protected:
  void OnTimer(UINT_PTR id) override {
    if (id != kPressTimer) {
      MainMenuDialog::OnTimer(id);
      return;
    }
    SetTimer(kPressTimer, 500);
    if (++tries_ > 40) {
      EndIfModal(-99);
      return;
    }
    const char* key = GetBox().GetCurItemId() == 1 ? "Down" : "Return";
    RunProgram({"xdotool", "windowfocus", std::to_string(display_.NativeWindowId()), "key", key});
  }

 private:
  static constexpr UINT_PTR kPressTimer = 9;
  pm::SdlDisplay& display_;
  int tries_ = 0;
};

TEST(MainMenuXvfb, DownAndReturnOnTheDesktopChooseTheSecondCommand) {
  pm::test::DesktopScene<> scene;
  ASSERT_TRUE(scene.Open(L"Panel Mirror page menu test"));
  pm::SdlDisplay& display = scene.display;

  const std::vector<MainMenuEntry> entries{{0, 1, 1}, {1, 1, 1}, {2, 1, 0}, {5, 1, 1}, {11, 1, 1}, {30, 1, 1}};
  XdotoolMenu menu(display, &entries);
  EXPECT_EQ(MyDialog::DoModal(menu), 1);
  EXPECT_EQ(menu.GetBox().GetCurItemId(), 5u);
}

}  // namespace
