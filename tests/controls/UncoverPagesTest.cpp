// What a popup uncovers on a page is painted again by what lies beneath it in the same frame,
// in the classic and the new interface style: after every step (a message box, a menu list and
// a second list opened, moved, shrunk and closed over a page whose graph has a child) the
// screen equals a full repaint of the window tree.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/ListScene.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/lists/MyListBox.h"
#include "platform/ui/FullRepaint.h"

namespace {

using pm::test::SolidWnd;

class UncoverOnAPage : public pm::test::ListScene, public ::testing::WithParamInterface<int> {
 protected:
  UncoverOnAPage() : ListScene(GetParam()) {}

  void SetUp() override {
    ListScene::SetUp();
    CRect client;
    owner.GetClientRect(&client);
    ASSERT_TRUE(graph.MakeChild(&owner, CRect(10, 10, client.Width() * 2 / 3, client.Height() - 80)));
    ASSERT_TRUE(peak.MakeChild(&graph, CRect(40, 30, 90, 200)));
    ASSERT_TRUE(table.MakeChild(&owner, CRect(client.Width() * 2 / 3 + 10, 10, client.Width() - 10, 200)));
    ui.RunUntilIdle();
  }
  void TearDown() override {
    list.reset();
    second.reset();
    ListScene::TearDown();
  }

  void ExpectScreenAsRepainted(const std::string& step) {
    const CRect differing = pm::ScreenDifferenceFromFullRepaint();
    EXPECT_TRUE(differing.IsRectEmpty()) << "style " << GetParam() << ", " << step << ": the screen differs from a full repaint in ("
                                         << differing.left << "," << differing.top << ")-(" << differing.right << ","
                                         << differing.bottom << ")";
  }
  void Step(const std::string& what, const std::function<void()>& act) {
    act();
    ui.RunUntilIdle();
    ExpectScreenAsRepainted(what);
  }
  std::unique_ptr<MyListBox> OpenList(int left, int top, int right, int bottom, UINT id, int rows) {
    auto made = std::make_unique<MyListBox>();
    made->CreateIn(left, right, top, bottom, left, right, top, bottom, &owner, nullptr, id, 0);
    for (int i = 0; i < rows; ++i) made->AddCommandItem(CString(L"Row ") + CString(std::to_wstring(i).c_str()), i + 1);
    made->UpdateScroll(false);
    made->ShowWindow(SW_SHOW);
    return made;
  }

  SolidWnd graph{RGB(0, 0, 0)};
  SolidWnd peak{RGB(0, 200, 0)};
  SolidWnd table{RGB(230, 230, 250)};
  std::unique_ptr<MyListBox> list;
  std::unique_ptr<MyListBox> second;
};

TEST_P(UncoverOnAPage, MessageBoxesAndListsLeaveNothingBehind) {
  // A message box, checked while it is open and after it closed.
  CMsgDlg box(L"Save data?", CMsgDlg::kYes | CMsgDlg::kNo, 0, L"A question over the graph");
  ui.ScriptCall([&] { ExpectScreenAsRepainted("a message box open"); });
  ui.ScriptKey(VK_RETURN);
  MyDialog::DoModal(box);
  ui.RunUntilIdle();
  ExpectScreenAsRepainted("the message box closed");

  Step("a menu list opens over the graph", [&] { list = OpenList(20, 20, 400, 500, 31, 12); });
  Step("a second list opens beside it", [&] { second = OpenList(300, 100, 700, 400, 32, 6); });
  Step("the menu list moves", [&] { list->MoveWindow(120, 60, 300, 300); });
  Step("the menu list shrinks", [&] { list->MoveWindow(120, 60, 150, 90); });
  Step("the second list closes", [&] { second->DestroyWindow(); });
  Step("the menu list hides", [&] { list->ShowWindow(SW_HIDE); });
  Step("the menu list shows", [&] { list->ShowWindow(SW_SHOW); });
  Step("the menu list closes", [&] { list->DestroyWindow(); });
}

INSTANTIATE_TEST_SUITE_P(Styles, UncoverOnAPage, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "style" + std::to_string(info.param); });

}  // namespace
