// Message boxes of style 2 on a real X server (a virtual one that xvfb-run starts around this
// program): the keys xdotool presses on the desktop window answer them, F3 a Yes/No box
// with No (4) and Return a second one with Yes (8).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "common/RunProgram.h"
#include "controls/DesktopScene.h"
#include "controls/dialogs/CMsgDlg.h"
#include "platform/ui/SdlDisplay.h"

namespace {

using pm::test::RunProgram;

// A Yes/No box that, once it runs, has xdotool press a key on the desktop window (again
// every second until the key arrives; ends with -99 after 20 tries).
class XdotoolBox : public CMsgDlg {
 public:
  XdotoolBox(pm::SdlDisplay& display, const char* key)
      : CMsgDlg(L"Stop the measurement?", kYes | kNo, 0, L"The values measured so far are kept."),
        display_(display), key_(key) {}

  bool OnInitDialog() override {
    const bool focus = CMsgDlg::OnInitDialog();
    SetTimer(kPressTimer, 300);
    return focus;
  }

 protected:
  void OnTimer(UINT_PTR id) override {
    if (id != kPressTimer) {
      CMsgDlg::OnTimer(id);
      return;
    }
    SetTimer(kPressTimer, 1000);
    if (++tries_ > 20) {
      EndIfModal(-99);
      return;
    }
    RunProgram({"xdotool", "windowfocus", std::to_string(display_.NativeWindowId()), "key", key_});
  }

 private:
  static constexpr UINT_PTR kPressTimer = 9;
  pm::SdlDisplay& display_;
  std::string key_;
  int tries_ = 0;
};

TEST(MessageBoxXvfb, KeysPressedOnTheDesktopAnswerTheBoxes) {
  pm::test::DesktopScene<> scene;
  ASSERT_TRUE(scene.Open(L"Panel Mirror message box test"));
  pm::SdlDisplay& display = scene.display;

  XdotoolBox first(display, "F3");
  EXPECT_EQ(MyDialog::DoModal(first), CMsgDlg::kNo);
  pm::test::Pump(display, 500);
  XdotoolBox second(display, "Return");
  EXPECT_EQ(MyDialog::DoModal(second), CMsgDlg::kYes);
}

}  // namespace
