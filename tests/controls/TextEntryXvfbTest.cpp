// The text entry dialog on a real X server (a virtual one that xvfb-run starts around this
// program): xdotool clicks keys of the on-screen keyboard and types on the desktop keyboard;
// the dialog ends with OK and the text typed both ways.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/RunProgram.h"
#include "controls/DesktopScene.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/osk/MyOsk.h"
#include "controls/osk/MyOsk2.h"
#include "platform/ui/KeyboardLayout.h"
#include "platform/ui/SdlDisplay.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::RunProgram;

// One step of the flow: an xdotool command and what shows that it arrived.
struct Step {
  std::function<std::vector<std::string>()> command;
  std::function<bool()> arrived;
};

// A dialog that, once it runs, plays its steps: each command again after a second while its
// result has not shown (ends with -99 after 40 ticks without progress).
class ScriptedEntry : public CTextEditDlg {
 public:
  ScriptedEntry(int mode, std::vector<Step> steps)
      : CTextEditDlg(CString(L"Name"), CString(), 32, CString(), mode != 0), steps_(std::move(steps)) {}

  bool OnInitDialog() override {
    const bool focus = CTextEditDlg::OnInitDialog();
    SetTimer(kStepTimer, 300);
    return focus;
  }
  void SetSteps(std::vector<Step> steps) { steps_ = std::move(steps); }
  CString Shown() {
    CString t;
    Edit().GetWindowText(t);
    return t;
  }

 protected:
  void OnTimer(UINT_PTR id) override {
    if (id != kStepTimer) {
      CTextEditDlg::OnTimer(id);
      return;
    }
    if (++ticks_ > 40) {
      EndIfModal(-99);
      return;
    }
    if (next_ > 0 && !steps_[next_ - 1].arrived()) {
      if (ticks_ - sentAt_ >= 4) Send(next_ - 1);  // lost on the way: again
      return;
    }
    if (next_ < steps_.size()) Send(next_++);
  }

 private:
  void Send(std::size_t i) {
    sentAt_ = ticks_;
    RunProgram(steps_[i].command());
  }
  static constexpr UINT_PTR kStepTimer = 9;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int ticks_ = 0;
  int sentAt_ = 0;
};

// The same entry with the PC-layout keyboard below it instead of the touch keyboard.
class PcKeyboardEntry : public ScriptedEntry {
 public:
  using ScriptedEntry::ScriptedEntry;
  bool OnInitDialog() override {
    const bool focus = ScriptedEntry::OnInitDialog();
    pc.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 424, 1200, 824), AfxGetMainWnd(), 0);
    pc.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return focus;
  }
  MyOsk pc;
};

class TextEntryXvfb : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scene.Open(L"Panel Mirror text entry test")); }
  std::string Id() { return scene.WindowId(); }
  // A click in the middle of the shown keyboard's key of that text (empty: the space bar).
  Step Click(const CString& symbols, std::function<bool()> arrived) {
    return {[this, symbols] {
              CPoint at(0, 0);
              if (MyOsk2* osk = GetOnScreenKeyboard()) {
                for (const auto& key : osk->Current()) {
                  auto* s = dynamic_cast<const MyOskSymbolsKey*>(key.get());
                  auto* c = dynamic_cast<const MyOskCodeKey*>(key.get());
                  auto* shift = dynamic_cast<const MyOskShiftKey*>(key.get());
                  const bool wanted = symbols == CString(L"shift") ? shift != nullptr
                                      : symbols.IsEmpty()         ? (c && c->code == VK_SPACE)
                                                                  : (s && s->symbols.Left(1) == symbols);
                  if (!wanted) continue;
                  CRect r(key->GetRect());
                  osk->ClientToScreen(&r);
                  at = r.CenterPoint();
                  break;
                }
              }
              return std::vector<std::string>{"xdotool", "mousemove", "--window", Id(), std::to_string(at.x),
                                              std::to_string(at.y), "click", "1"};
            },
            std::move(arrived)};
  }
  // A click in the middle of a key of the PC-layout keyboard.
  Step ClickPc(MyOsk& pc, WORD code, std::function<bool()> arrived) {
    return {[this, &pc, code] {
              CPoint at(0, 0);
              for (const MyOsk::Key& key : *pc.currentPage) {
                if (key.code != code) continue;
                CRect r(key.rect);
                pc.ClientToScreen(&r);
                at = r.CenterPoint();
                break;
              }
              return std::vector<std::string>{"xdotool", "mousemove", "--window", Id(), std::to_string(at.x),
                                              std::to_string(at.y), "click", "1"};
            },
            std::move(arrived)};
  }
  Step Type(const char* text, std::function<bool()> arrived) {
    return {[this, text] { return std::vector<std::string>{"xdotool", "windowfocus", Id(), "type", text}; },
            std::move(arrived)};
  }
  Step Key(const char* key) {
    return {[this, key] { return std::vector<std::string>{"xdotool", "windowfocus", Id(), "key", key}; },
            [] { return false; }};
  }

  pm::test::DesktopScene<> scene;
};

TEST_F(TextEntryXvfb, KeyboardClicksAndDesktopTypingFillTheDialog) {
  ScriptedEntry* dlg = nullptr;
  auto shows = [&dlg](const wchar_t* text) { return [&dlg, text] { return dlg->Shown() == CString(text); }; };
  std::vector<Step> steps = {
      Click(CString(L"q"), shows(L"q")),
      Click(CString(L"w"), shows(L"qw")),
      Click(CString(L"shift"), [] { return GetOnScreenKeyboard() && GetOnScreenKeyboard()->shiftState == 1; }),
      Click(CString(L"E"), shows(L"qwE")),
      Click(CString(), shows(L"qwE ")),
      Type("7,5", shows(L"qwE 7,5")),
      Key("Return"),
  };
  ScriptedEntry text(0, std::move(steps));
  dlg = &text;
  EXPECT_EQ(MyDialog::DoModal(text), MyDialog::kOk);
  EXPECT_EQ(text.GetText(), CString(L"qwE 7,5"));
  EXPECT_EQ(GetOnScreenKeyboard(), nullptr);

  ScriptedEntry* numberDlg = nullptr;
  std::vector<Step> numberSteps = {
      Type("3,75", [&numberDlg] { return numberDlg->Shown() == CString(L"3,75"); }),
      Key("Return"),
  };
  ScriptedEntry number(1, std::move(numberSteps));
  numberDlg = &number;
  EXPECT_EQ(MyDialog::DoModal(number), MyDialog::kOk);
  EXPECT_EQ(number.GetText(), CString(L"3.75"));  // the decimal comma becomes the point
}

// The PC-layout keyboard types through the keyboard layout of the program (a German one here,
// whatever the desktop's is), and the desktop's own keys still type once.
TEST_F(TextEntryXvfb, PcKeyboardClicksTypeInTheProgramsLayout) {
  ASSERT_TRUE(pm::SetKeyboardLayout("de"));
  InstrumentGlobals& globals = GetInstrumentGlobals();
  const bool touch = globals.enableTouchscreen;
  globals.enableTouchscreen = false;  // no touch keyboard over the PC one
  PcKeyboardEntry* dlg = nullptr;
  auto shows = [&dlg](const wchar_t* text) { return [&dlg, text] { return dlg->Shown() == CString(text); }; };
  std::vector<Step> steps;
  PcKeyboardEntry entry(0, {});
  dlg = &entry;
  steps = {
      ClickPc(entry.pc, VK_OEM_4, shows(L"\u00FC")),
      ClickPc(entry.pc, VK_SHIFT, [] { return MyOsk::IsShiftDown(); }),
      ClickPc(entry.pc, '2', shows(L"\u00FC\"")),
      ClickPc(entry.pc, VK_OEM_3, [] { return true; }),  // the accent waits for its letter
      ClickPc(entry.pc, 'E', shows(L"\u00FC\"\u00EA")),
      Type("x", shows(L"\u00FC\"\u00EAx")),
      Key("Return"),
  };
  entry.SetSteps(std::move(steps));
  EXPECT_EQ(MyDialog::DoModal(entry), MyDialog::kOk);
  EXPECT_EQ(entry.GetText(), CString(L"\u00FC\"\u00EAx"));
  globals.enableTouchscreen = touch;
  pm::SetKeyboardLayout("us");
}

}  // namespace
