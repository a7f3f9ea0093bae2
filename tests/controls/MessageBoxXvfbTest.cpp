// Message boxes of style 2 on a real X server (a virtual one that xvfb-run starts around this
// program): the keys xdotool presses on the desktop window answer them, F3 a Yes/No box
// with No (4) and Return a second one with Yes (8).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "common/RunProgram.h"
#include "common/SdlPump.h"
#include "controls/KeyStyleFixture.h"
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

void Drain(pm::SdlDisplay& display, int ms) { pm::test::Pump(display, ms); }

TEST(MessageBoxXvfb, KeysPressedOnTheDesktopAnswerTheBoxes) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  pm::test::KeyStyleScope style{2, 1280, 1024, pm::test::ProgramSkinFolder()};
  const MainLayout& layout = GetMainLayout();
  pm::test::SolidWnd main{RGB(40, 40, 40)};
  pm::test::SolidWnd page{RGB(236, 233, 216)};
  ASSERT_TRUE(main.MakeTop(CRect(0, 0, layout.width, layout.height)));
  ASSERT_TRUE(page.MakeChild(&main, PageArea));
  pm::SdlDisplay display;
  ASSERT_TRUE(display.Open(main, L"Panel Mirror message box test"));
  pm::Display* previous = pm::SetThreadDisplay(&display);
  pm::SetMainWindow(&main);
  pm::test::MakeKeys(2, main);
  Drain(display, 300);

  XdotoolBox first(display, "F3");
  EXPECT_EQ(MyDialog::DoModal(first), CMsgDlg::kNo);
  Drain(display, 500);
  XdotoolBox second(display, "Return");
  EXPECT_EQ(MyDialog::DoModal(second), CMsgDlg::kYes);

  pm::test::UndoKeys();
  pm::SetMainWindow(nullptr);
  pm::SetThreadDisplay(previous);
}

}  // namespace
