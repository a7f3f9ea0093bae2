/*
 * Builds the window tree for the list tests: a main window of the layout's size, the owner as its
 * child over the page area, then the keys. Teardown starts with the keys and ends with the main
 * window. Screenshots and notices let the UI go idle first, so posted messages have arrived.
 */
#include "controls/ListScene.h"

#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "platform/ui/Dc.h"

namespace pm::test {

void PlainCell::Draw(CDC& dc, const RECT& r, bool isCurrent) { dc.FillSolidRect(&r, isCurrent ? kCurrentFill : kFill); }

void ListScene::SetUp() {
  const MainLayout& layout = GetMainLayout();
  ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, layout.width, layout.height),
                            nullptr, 0));
  pm::SetMainWindow(&main);
  ASSERT_TRUE(owner.Create(nullptr, L"owner", WS_CHILD | WS_VISIBLE, CRect(PageArea), &main, 5));
  // The handlers go in before the keys are made and messages run, so early notices are recorded
  // too.
  owner.Listen();
  MakeKeys(style_, main);
  ui.RunUntilIdle();
}

void ListScene::TearDown() {
  UndoKeys();
  owner.DestroyWindow();
  main.DestroyWindow();
  pm::SetMainWindow(nullptr);
}

void ListScene::Screenshot(const std::string& name) {
  ui.RunUntilIdle();
  const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "lists-menus";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
}

std::vector<Notice> ListScene::TakeNotices() {
  ui.RunUntilIdle();
  std::vector<Notice> out;
  out.swap(owner.notices);
  return out;
}

}  // namespace pm::test
