#pragma once
// A stand-in for the instrument's keypad controller in the keypad-link tests. It reads the
// lock-key lamps through the stand-in's lamp listener: the lamps toggled by one injection
// make one value (the bits that changed), complete once the message that injected them has
// been handled. Values are grouped into command frames (7, 7, index, index, argument,
// argument); after each value the answer rule may answer with a code, which goes to the main
// window as the key F13 + code - 1, as the real controller sends it.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"

namespace pm::test {

class FakeKeypad : public CWnd {
 public:
  struct Value {
    int value;
    std::uint64_t atMs;  // steady clock
  };
  // The frame so far (its values in order) -> the code to answer, 0 for none.
  using AnswerRule = std::function<int(const std::vector<int>& frame)>;

  // Answers every complete frame with its index.
  static int ConfirmFrames(const std::vector<int>& frame) { return frame.size() == 6 ? frame[2] : 0; }

  explicit FakeKeypad(AnswerRule rule = ConfirmFrames) : rule_(std::move(rule)) {
    lamps_ = Lamps(GetKeyState(VK_NUMLOCK) & 1, GetKeyState(VK_CAPITAL) & 1, GetKeyState(VK_SCROLL) & 1);
    CreateEx(0, nullptr, L"", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
    SetMessageHandler(kGroupDone, [this](WPARAM, LPARAM) {
      FinishValue();
      return LRESULT(0);
    });
    pm::SetLockLampListener([this](bool num, bool caps, bool scroll) { OnLamps(num, caps, scroll); });
  }
  ~FakeKeypad() override {
    pm::SetLockLampListener(nullptr);
    DestroyWindow();
  }

  void SetRule(AnswerRule rule) { rule_ = std::move(rule); }
  const std::vector<Value>& Values() const { return values_; }
  std::vector<int> Numbers() const {
    std::vector<int> out;
    for (const Value& v : values_) out.push_back(v.value);
    return out;
  }
  const std::vector<int>& Answers() const { return answers_; }

 private:
  static constexpr UINT kGroupDone = WM_APP + 0x3F0;

  static int Lamps(bool num, bool caps, bool scroll) { return (num ? 1 : 0) | (caps ? 2 : 0) | (scroll ? 4 : 0); }

  void OnLamps(bool num, bool caps, bool scroll) {
    const int now = Lamps(num, caps, scroll);
    if (!open_) {
      open_ = true;
      groupStart_ = lamps_;
      PostMessage(kGroupDone);
    }
    lamps_ = now;
  }

  void FinishValue() {
    if (!open_) return;
    open_ = false;
    const int value = lamps_ ^ groupStart_;
    values_.push_back({value, pm::SteadyMs()});
    // 7 never stands for an index or an argument: two of them open a frame.
    if (value == 7 && !(frame_.size() == 1 && frame_[0] == 7)) frame_.clear();
    frame_.push_back(value);
    const int code = rule_ ? rule_(frame_) : 0;
    if (code == 0) return;
    answers_.push_back(code);
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_KEYDOWN, VK_F13 + static_cast<UINT>(code) - 1, 0);
  }

  AnswerRule rule_;
  int lamps_ = 0;
  int groupStart_ = 0;
  bool open_ = false;
  std::vector<Value> values_;
  std::vector<int> frame_;
  std::vector<int> answers_;
};

}  // namespace pm::test
