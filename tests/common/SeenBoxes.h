#pragma once
// The boxes a command shows under the page harness: a script step records the box that has
// the focus (its caption and text) and closes it with Enter, as a user reads and confirms it.

#include <cwctype>
#include <string>
#include <vector>

#include "controls/dialogs/CMsgDlg.h"
#include "platform/ui/UiHarness.h"

namespace pm::test {

struct SeenBox {
  std::wstring caption;
  std::wstring text;
  std::wstring All() const { return caption + L"\n" + text; }
};

// Scripts `count` boxes: each is recorded when its loop waits, then closed with Enter. A
// step left in the script means a box that never came; a second box the script did not
// expect ends with kScriptExhausted.
inline void ScriptBoxes(UiHarness& ui, std::vector<SeenBox>& boxes, int count = 1) {
  for (int i = 0; i < count; ++i) {
    ui.ScriptCall([&ui, &boxes] {
      if (auto* box = dynamic_cast<CMsgDlg*>(CWnd::GetFocus()))
        boxes.push_back({box->CaptionLabel().GetStoredText().str(), box->TextLabel().GetStoredText().str()});
      ui.PostKey(VK_RETURN);
    });
  }
}

// Whether a text tells of a success: "saved" other than as "not saved".
inline bool SaysSaved(const std::wstring& text) {
  std::wstring lower;
  for (wchar_t c : text) lower.push_back(static_cast<wchar_t>(std::towlower(c)));
  for (std::size_t at = lower.find(L"saved"); at != std::wstring::npos; at = lower.find(L"saved", at + 1)) {
    if (at < 4 || lower.compare(at - 4, 4, L"not ") != 0) return true;
  }
  return false;
}

}  // namespace pm::test
