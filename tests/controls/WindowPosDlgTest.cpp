// The window position dialog as a key table in both key modes: arrows move the top left or,
// with shift, the bottom right corner, the factory key restores the layout's rectangle, every
// step is applied and saved, the keypad's keys reach the main window and Enter or Esc end it.

#include "controls/dialogs/WindowPosDlg.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/DialogScene.h"
#include "controls/WidgetScene.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"

namespace {

using pm::test::DialogScene;

std::vector<CRect> g_saved;

void RecordSave(const MainLayout& layout) {
  g_saved.emplace_back(layout.x, layout.y, layout.x + layout.width, layout.y + layout.height);
}

class WindowPosScene : public DialogScene {
 protected:
  explicit WindowPosScene(int style) : DialogScene(style) {}
  void SetUp() override {
    DialogScene::SetUp();
    // Away from the screen's edges, where the layout would keep the window inside.
    MainLayout& layout = GetMainLayout();
    layout.SetWindowRect(20, 30, 20 + layout.width - 40, 30 + layout.height - 60);
    layout.Apply();
    ui.RunUntilIdle();
    g_saved.clear();
    SetSaveWindowLayoutHook(&RecordSave);
  }
  void TearDown() override {
    SetSaveWindowLayoutHook(nullptr);
    DialogScene::TearDown();
  }

  // The whole key table; the factory rectangle starts at factoryLeft.
  void RunKeyTable(int factoryLeft, UINT shiftKey, UINT factoryKey) {
    WindowPosDlg dialog;
    const CRect start = GetWindowRectOf(&main);
    struct Step {
      const char* what;
      UINT key;  // 0: the shift key, 1: the factory key
      CRect rect;
      bool shift;
      std::size_t saves;
    };
    const CRect factory = GetMainLayout().GetKeyBarRect();
    ASSERT_EQ(factory.left, factoryLeft);
    const Step steps[] = {
        {"Left", VK_LEFT, CRect(start.left - 1, start.top, start.right, start.bottom), false, 1},
        {"Up", VK_UP, CRect(start.left - 1, start.top - 1, start.right, start.bottom), false, 2},
        {"Right", VK_RIGHT, CRect(start.left, start.top - 1, start.right, start.bottom), false, 3},
        {"shift", 0, CRect(start.left, start.top - 1, start.right, start.bottom), true, 3},
        {"Down", VK_DOWN, CRect(start.left, start.top - 1, start.right, start.bottom + 1), true, 4},
        {"Left", VK_LEFT, CRect(start.left, start.top - 1, start.right - 1, start.bottom + 1), true, 5},
        {"other keys are swallowed", 'A', CRect(start.left, start.top - 1, start.right - 1, start.bottom + 1), true, 5},
        {"factory", 1, factory, true, 6},
    };
    for (const Step& s : steps) {
      ui.ScriptKey(s.key == 0 ? shiftKey : s.key == 1 ? factoryKey : s.key);
      ui.ScriptCall([&dialog, &s, this] {
        EXPECT_EQ(CRect(dialog.GetRect()), s.rect) << s.what;
        EXPECT_EQ(dialog.GetShift(), s.shift) << s.what;
        EXPECT_EQ(g_saved.size(), s.saves) << s.what;
        if (!g_saved.empty()) {
          EXPECT_EQ(g_saved.back(), CRect(dialog.GetRect())) << s.what;
        }
        // The factory rectangle may reach beyond the screen, where the layout keeps the
        // window inside; every other step lands exactly.
        if (s.key != 1) {
          EXPECT_EQ(GetWindowRectOf(&main), CRect(dialog.GetRect())) << s.what;
        }
        EXPECT_EQ(page.keys, 0) << s.what;
      });
    }
    ui.ScriptCall([&] {
      CString expected;
      expected.Format(L"x = %d (%d)\ny = %d (%d)\nw = %d (%d)\nh = %d (%d)\nshift = 1", factory.left, factory.left,
                      factory.top, factory.top, factory.Width(), factory.Width(), factory.Height(), factory.Height());
      EXPECT_EQ(dialog.GetText(), expected);
      // Across the main window, a quarter page below the page top, half a page high.
      EXPECT_EQ(GetWindowRectOf(&dialog),
                CRect(0, GuiMetrics.pageHeight / 4 + GetPageAreaTop(), GetClientRectOf(&main).Width(),
                      GuiMetrics.pageHeight / 4 + GetPageAreaTop() + GuiMetrics.pageHeight / 2));
      EXPECT_TRUE(ui.SaveWindowPng(main, pm::test::WidgetScreenshotPath("window-position-style" +
                                                                         std::to_string(style_))));
    });
    ui.ScriptKey(VK_F13);
    ui.ScriptKey(VK_F24);
    ui.ScriptCall([this] { EXPECT_EQ(main.keypadKeys, 2); });
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(MyDialog::DoModal(dialog), MyDialog::kOk);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);

    // Esc ends it with 2 and keeps the rectangle reached.
    const CRect before = GetWindowRectOf(&main);
    WindowPosDlg again;
    ui.ScriptKey(VK_DOWN);
    ui.ScriptKey(VK_ESCAPE);
    EXPECT_EQ(MyDialog::DoModal(again), MyDialog::kCancel);
    ASSERT_FALSE(g_saved.empty());
    EXPECT_EQ(g_saved.back(), CRect(before.left, before.top + 1, before.right, before.bottom));
  }
};

class WindowPosSoftKeys : public WindowPosScene {
 protected:
  WindowPosSoftKeys() : WindowPosScene(2) {}
};

class WindowPosButtons : public WindowPosScene {
 protected:
  WindowPosButtons() : WindowPosScene(1) {}
};

// Soft keys: F2 shift, F7 factory; buttons: F10 shift, F3 factory.
TEST_F(WindowPosSoftKeys, KeyTable) { RunKeyTable(66, VK_F2, VK_F7); }

TEST_F(WindowPosButtons, KeyTable) { RunKeyTable(85, VK_F10, VK_F3); }

}  // namespace
