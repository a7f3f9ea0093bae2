// Keys typed faster than the page's busy steps (a project opened, a project closed under its
// closing notice, the project list rebuilt): each key waits until the step before it has
// ended and then acts on what that step left, as if the keys had been typed one at a time;
// and the page still answers afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalyserPageScene.h"
#include "analyser/AnalyzerCore.h"

namespace {

using pm::test::Narrow;

class AnalyserQuickKeys : public pm::test::AnalyserPageScene {
 protected:
  // A key as the program's main window hands it on: to the page, whichever of its windows
  // has the focus (a busy notice takes the focus away from the page's lists).
  void Queue(UINT vk) { Page().PostMessage(WM_KEYDOWN, vk, 1); }
  // The keys all queued before the page handles the first one.
  void TypeAhead(const std::vector<UINT>& keys) {
    for (UINT vk : keys) Queue(vk);
    ui.RunUntilIdle();
  }
  // What the page shows: the list and its current row, or the graphs; and the open project.
  std::string State() {
    std::string shown = ListId() != 0 ? "list " + std::to_string(ListId()) + " at " + Current()
                        : Page().GetGraphWindow() != nullptr ? "graphs"
                                                             : "nothing";
    return shown + (Page().HasProject() ? ", open " + Narrow(Page().GetTitle()) : ", closed");
  }
};

TEST_F(AnalyserQuickKeys, KeysTypedAheadOfOpeningAndClosingActOnWhatEachStepLeft) {
  const struct {
    int module;
    std::vector<UINT> keys;
    const char* after;
  } cases[] = {
      // A set opened and closed again: the Escape waits for the opening.
      {1, {VK_RETURN, VK_ESCAPE}, "list 2 at Set01, closed"},
      // The same after the module menu was opened, stepped in and closed.
      {1, {VK_F8, VK_DOWN, VK_ESCAPE, VK_RETURN, VK_ESCAPE}, "list 2 at Set01, closed"},
      // The second Return waits for the closing and the rebuilt list, and opens the set again.
      {1, {VK_RETURN, VK_ESCAPE, VK_RETURN}, "graphs, open Set01"},
      // Into the route and its machine, back out of both.
      {2, {VK_RETURN, VK_RETURN}, "list 3 at P01, open Route01"},
      {2, {VK_RETURN, VK_RETURN, VK_ESCAPE, VK_ESCAPE}, "list 2 at Route01, closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "module " << c.module << ", " << c.keys.size() << " keys, " << c.after);
    Enter(c.module);
    TypeAhead(c.keys);
    EXPECT_EQ(State(), c.after);
    // The page still answers: the project list takes Return, the other views Escape.
    const bool projectList = ListId() == ScreenModulAnalyser::kProjectList;
    TypeAhead({projectList ? static_cast<UINT>(VK_RETURN) : static_cast<UINT>(VK_ESCAPE)});
    EXPECT_NE(State(), c.after);
    analyser_.reset();
    ui.RunUntilIdle();
  }
}

// A key pressed while the closing notice stands is not lost in it: once the close and the list
// it rebuilds are done, it opens the route again.
TEST_F(AnalyserQuickKeys, AKeyPressedDuringTheClosingNoticeRunsAfterTheClose) {
  Enter(2);
  TypeAhead({VK_RETURN});
  ASSERT_EQ(State(), "list 3 at Pump, open Route01");
  const AnalyzerCore::BusySink pageSink = AnalyzerCore::SetBusySink(nullptr);
  ASSERT_TRUE(pageSink);
  int pressed = 0;
  AnalyzerCore::SetBusySink([&](bool shown) {
    pageSink(shown);
    if (shown && pressed++ == 0) Queue(VK_RETURN);
  });
  TypeAhead({VK_ESCAPE});
  AnalyzerCore::SetBusySink(pageSink);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(State(), "list 3 at Pump, open Route01");
}

}  // namespace
