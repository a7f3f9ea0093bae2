// The help dialog on a real X server (a virtual one that xvfb-run starts around this program):
// the program's own help page is shown in the desktop window; xdotool's Tab and Return load
// the second page (its title arrives), F4 goes back (the first page's address), Escape ends
// the dialog with 0.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/RunProgram.h"
#include "controls/DesktopScene.h"
#include "controls/html/HtmlDlg.h"
#include "platform/ui/SdlDisplay.h"

namespace {

using pm::test::RunProgram;

// One step of the flow: the xdotool keys to press (none: only wait) and what shows that they
// arrived.
struct Step {
  std::function<std::vector<std::string>()> keys;
  std::function<bool()> arrived;
};

// The dialog plays its steps once it runs: each step's keys again after 1.2 s while its result
// has not shown; ends with -99 after 60 ticks without getting through.
class ScriptedHelp : public HtmlDlg {
 public:
  ScriptedHelp(pm::SdlDisplay& display, std::vector<Step> steps) : display_(display), steps_(std::move(steps)) {}

  bool OnInitDialog() override {
    const bool focus = HtmlDlg::OnInitDialog();
    SetTimer(kStepTimer, 300);
    return focus;
  }

 protected:
  void OnTimer(UINT_PTR id) override {
    if (id != kStepTimer) {
      HtmlDlg::OnTimer(id);
      return;
    }
    if (++ticks_ > 60) {
      EndIfModal(-99);
      return;
    }
    if (next_ > 0 && !steps_[next_ - 1].arrived()) {
      if (ticks_ - sentAt_ >= 4) Send(next_ - 1);
      return;
    }
    if (next_ < steps_.size()) Send(next_++);
  }

 private:
  void Send(std::size_t i) {
    sentAt_ = ticks_;
    const std::vector<std::string> keys = steps_[i].keys();
    if (keys.empty()) return;
    std::vector<std::string> command{"xdotool", "windowfocus", std::to_string(display_.NativeWindowId()), "key"};
    command.insert(command.end(), keys.begin(), keys.end());
    RunProgram(command);
  }
  static constexpr UINT_PTR kStepTimer = 9;
  pm::SdlDisplay& display_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int ticks_ = 0;
  int sentAt_ = 0;
};

TEST(HtmlDlgXvfb, TabReturnF4AndEscapeOnTheDesktopBrowseTheHelp) {
  pm::test::DesktopScene<> scene;
  ASSERT_TRUE(scene.Open(L"Panel Mirror help test"));
  pm::SdlDisplay& display = scene.display;

  const std::wstring helpPage =
      (std::filesystem::path(PM_TEST_DATA_DIR) / ".." / ".." / ".." / "data" / "help2" / "ENG" / "help.htm")
          .lexically_normal()
          .wstring();
  const CString helpUrl((L"file://" + helpPage).c_str());
  ScriptedHelp* dlg = nullptr;
  std::vector<CString> titles;
  std::vector<Step> steps = {
      {[] { return std::vector<std::string>{}; }, [&] { return dlg->Browser().GetLocationURL() == helpUrl; }},
      // Tab marks the first link; a Return lost on the way is sent alone.
      {[&] {
         return dlg->Browser().GetFocusedLink() == 0 ? std::vector<std::string>{"Return"}
                                                     : std::vector<std::string>{"Tab", "Return"};
       },
       [&] { return dlg->Browser().GetLocationName() == CString(L"Keys and pages"); }},
      {[] { return std::vector<std::string>{"F4"}; }, [&] { return dlg->Browser().GetLocationURL() == helpUrl; }},
      {[] { return std::vector<std::string>{"Escape"}; }, [] { return false; }},
  };
  ScriptedHelp help(display, std::move(steps));
  dlg = &help;
  help.SetAddress(CString(helpPage.c_str()));
  EXPECT_EQ(MyDialog::DoModal(help), 0);
  EXPECT_EQ(help.Browser().GetLocationURL(), helpUrl);
  EXPECT_EQ(help.Browser().GetLocationName(), CString(L"Help"));
}

}  // namespace
