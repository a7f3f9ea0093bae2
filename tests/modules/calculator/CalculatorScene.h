#pragma once
// The scene of the calculator tests: the dialog scene of the controls (1280 x 1024, soft-key
// bar or function buttons), tools made as windows over the page or run in their calculator
// dialog, taps on keypad keys and entries, typing into the number editor, the message boxes
// shown, and screenshots into the build folder's screens/calculator/.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/DialogScene.h"
#include "controls/dialogs/CMsgDlg.h"
#include "core/text/WideNumber.h"
#include "modules/calculator/CalculatorDialog.h"
#include "modules/calculator/StdCalculatorLayer.h"
#include "platform/base/TextCodec.h"

// Texts in failure messages, as UTF-8.
inline void PrintTo(const CString& text, std::ostream* os) { *os << '"' << pm::WideToUtf8(text.GetString()) << '"'; }

namespace pm::test {

template <class Base>
class CalculatorSceneOf : public Base {
 protected:
  using Step = std::function<void()>;

  // Makes the tool's window over the page area (the size the calculator dialog gives it).
  void Open(CalculatorLayer& layer, int width = 0, int height = 0) {
    CRect page(PageArea);
    if (width <= 0) width = page.Width();
    if (height <= 0) height = page.Height();
    ASSERT_TRUE(layer.Create(nullptr, L"tool", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, width, height),
                             &this->page, 0));
    layer.MoveWindow(0, 0, width, height, TRUE);
    this->ui.RunUntilIdle();
  }

  // Runs the tool in its dialog through the steps; the dialog's result.
  int RunDialog(CalculatorLayer& layer, const std::vector<Step>& steps) {
    for (const Step& step : steps) this->ui.ScriptCall(step);
    CalculatorDialog dialog(&layer);
    dialog_ = &dialog;
    const int result = dialog.DoModal();
    dialog_ = nullptr;
    EXPECT_EQ(this->ui.ScriptLeft(), 0u);
    layer.DestroyWindow();
    return result;
  }
  CalculatorDialog* OpenDialog() const { return dialog_; }

  static CPoint CentreOnScreen(CWnd& wnd, RECT r) {
    CPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    wnd.ClientToScreen(&p);
    return p;
  }
  CPoint KeyPoint(StdCalculatorLayer& layer, const wchar_t* label) {
    KeypadButton* key = layer.FindKey(label);
    EXPECT_NE(key, nullptr) << WideToUtf8(label);
    return key ? CentreOnScreen(layer, key->GetRect()) : CPoint();
  }
  // Press and release over the key, outside a modal loop.
  void TapKey(StdCalculatorLayer& layer, const wchar_t* label) {
    const CPoint p = KeyPoint(layer, label);
    this->ui.PressAt(p);
    this->ui.RunUntilIdle();
    this->ui.ReleaseAt(p);
    this->ui.RunUntilIdle();
  }
  void TapKeys(StdCalculatorLayer& layer, std::initializer_list<const wchar_t*> labels) {
    for (const wchar_t* label : labels) TapKey(layer, label);
  }

  // Types the text into the number editor that the entry opens, then OK; what the entry's
  // press answered. The boxes expected afterwards are recorded and closed with Enter.
  bool TypeInto(smart::Entry& entry, const std::wstring& text, int boxesExpected = 0) {
    ScriptTyping(text);
    RecordBoxes(boxesExpected);
    const bool taken = entry.Execute(&entry);
    EXPECT_EQ(this->ui.ScriptLeft(), 0u) << WideToUtf8(text);
    this->ui.RunUntilIdle();
    return taken;
  }
  void ScriptTyping(const std::wstring& text) {
    for (wchar_t c : text) this->ui.ScriptChar(c);
    this->ui.ScriptKey(VK_RETURN);
  }
  template <class Row>
  bool Type(Row& row, const std::wstring& text, int boxesExpected = 0) {
    return TypeInto(row.Value(), text, boxesExpected);
  }
  // Leaves the editor the entry opens.
  bool CancelEditor(smart::Entry& entry) {
    this->ui.ScriptKey(VK_ESCAPE);
    const bool taken = entry.Execute(&entry);
    EXPECT_EQ(this->ui.ScriptLeft(), 0u);
    return taken;
  }
  // Up to n boxes that come up while the script runs are recorded and closed with Enter.
  void RecordBoxes(int n) {
    for (int i = 0; i < n; ++i) {
      this->ui.ScriptCall([this] {
        auto* box = dynamic_cast<CMsgDlg*>(CWnd::GetFocus());
        EXPECT_NE(box, nullptr) << "no message box";
        if (!box) return;
        boxes.push_back(box->TextLabel().GetStoredText());
        this->ui.PostKey(VK_RETURN);
      });
    }
  }

  static double Number(const CString& text) { return ParseWideNumber(text); }

  void Shot(const std::string& name) {
    this->ui.RunUntilIdle();
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "calculator";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(this->ui.SaveWindowPng(this->main, (dir / (name + ".png")).wstring())) << name;
  }

  std::vector<CString> boxes;

 private:
  CalculatorDialog* dialog_ = nullptr;
};

using CalculatorScene = CalculatorSceneOf<DialogScene>;
using ButtonCalculatorScene = CalculatorSceneOf<ButtonDialogScene>;

}  // namespace pm::test
