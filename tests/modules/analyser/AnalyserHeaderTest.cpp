// The analyser page's header in the three interface styles: the item list names the current
// node's path once at every level of a route and of an analyser project with levels, a menu
// shows no time of a list that is gone, and the measuring status line stands at the right end
// of a status bar as wide as the page.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "AnalyserPageScene.h"
#include "controls/widgets/CMyStatusBar.h"
#include "platform/ui/FullRepaint.h"
#include "platform/ui/Surface.h"

namespace {

using pm::test::Narrow;

struct Style {
  int style;
  int width;
  int height;
};

void PrintTo(const Style& s, std::ostream* out) { *out << "style " << s.style << " at " << s.width << " x " << s.height; }

std::string StyleName(const ::testing::TestParamInfo<Style>& info) {
  return "Style" + std::to_string(info.param.style);
}

const auto kStyles = ::testing::Values(Style{0, 800, 600}, Style{1, 1140, 800}, Style{2, 1225, 864});

class AnalyserHeader : public pm::test::AnalyserPageScene, public ::testing::WithParamInterface<Style> {
 protected:
  AnalyserHeader() : AnalyserPageScene(GetParam().style, GetParam().width, GetParam().height) {}

  void SetUp() override {
    AnalyserPageScene::SetUp();
    // An analyser project of two levels: Plant / Line1 / Set01.
    WriteProject(AppPaths::Get().AnalyserDir, L"Plant",
                 {pm::test::Item(1, 0, kNodeRoot, "Plant"), pm::test::Item(2, 1, kNodeMachine, "Line1"),
                  pm::test::Item(3, 2, kNodeMeasPlace, "Set01"), pm::test::RmsOfAc0(4, 3)});
  }

  std::string Prefix() const { return "header-" + std::to_string(GetParam().style) + "-"; }

  // Every text the header shows now, bar by bar and pane by pane (hidden bars show nothing).
  static std::vector<std::string> Shown(CMyStatusBar& bar) {
    std::vector<std::string> texts;
    if (!bar.IsWindowVisible()) return texts;
    if (!bar.GetTitle().IsEmpty()) texts.push_back(Narrow(bar.GetTitle()));
    for (int i = 0; i < bar.GetPaneCount(); ++i) {
      const StatusPane& pane = bar.GetPane(i);
      for (const CString* text : {&pane.mainText, &pane.centredText, &pane.rightText}) {
        if (!text->IsEmpty()) texts.push_back(Narrow(*text));
      }
    }
    return texts;
  }
  std::vector<std::string> HeaderTexts() {
    std::vector<std::string> texts = Shown(Page().StatusBar());
    for (const std::string& text : Shown(Page().StatusBarNew())) texts.push_back(text);
    return texts;
  }
  static int Occurrences(const std::vector<std::string>& texts, const std::string& word) {
    int count = 0;
    for (const std::string& text : texts) {
      for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    }
    return count;
  }
  // What the display shows equals a full repaint of the windows.
  static void ExpectScreenAsRepainted() {
    const CRect differing = pm::ScreenDifferenceFromFullRepaint();
    EXPECT_TRUE(differing.IsRectEmpty()) << "the screen differs from a full repaint in (" << differing.left << ","
                                         << differing.top << ")-(" << differing.right << "," << differing.bottom
                                         << ")";
  }
  // A key as the main window hands it to the page (the page then refreshes keys and header).
  void Key(UINT vk) {
    Page().OnKey(vk, 0);
    ui.RunUntilIdle();
  }
};

// One step of a walk through a project's levels and the header it leads to.
struct Level {
  const char* name;
  const wchar_t* row;  // chosen with Enter; null: Escape
  const char* path;    // the first line
  const char* second;  // the list title or the view's text on the second line
};

TEST_P(AnalyserHeader, TheItemListNamesThePathOnceAtEveryLevel) {
  struct Walk {
    int module;
    const char* project;
    std::vector<Level> levels;
  };
  const Walk walks[] = {
      {2,
       "Route01",
       {{"route-machines", L"Route01", "Route01", "Machine List"},
        {"route-points", L"Pump", "Route01/Pump", "Point List"},
        {"route-machines-again", nullptr, "Route01", "Machine List"}}},
      {1,
       "Plant",
       {{"levels-l1", L"Plant", "Plant", "L1 List"},
        {"levels-sets", L"Line1", "Plant/Line1", "Set List"},
        {"levels-set-view", L"Set01", "Plant/Line1/Set01", "Actual"},
        {"levels-sets-again", nullptr, "Plant/Line1", "Set List"},
        {"levels-l1-again", nullptr, "Plant", "L1 List"}}},
  };
  for (const Walk& walk : walks) {
    analyser_.reset();
    Enter(walk.module);
    for (const Level& level : walk.levels) {
      SCOPED_TRACE(level.name);
      if (level.row != nullptr) {
        Choose(level.row);
      } else {
        Key(VK_ESCAPE);
      }
      Shot(Prefix() + level.name);
      CMyStatusBar& bar = Page().StatusBar();
      ASSERT_TRUE(bar.IsWindowVisible());
      ASSERT_EQ(bar.GetPaneCount(), 2);
      EXPECT_EQ(Narrow(bar.GetPane(0).mainText), level.path);
      EXPECT_EQ(Narrow(bar.GetPane(1).mainText), level.second);
      // The second bar lies over the classic one: shown here, it would hide the path.
      EXPECT_FALSE(Page().StatusBarNew().IsWindowVisible());
      // The project's name, and with it the path, stands once in everything the header shows.
      const std::vector<std::string> texts = HeaderTexts();
      EXPECT_EQ(Occurrences(texts, walk.project), 1) << ::testing::PrintToString(texts);
    }
  }
}

// The second bar of the new style shows the file time of the project list's current row. A
// menu opened later over the item list or the set view shows its title there without a time
// of the list that is gone; over the project list itself the time comes back once the menu
// closes. Each closed menu leaves the screen as a full repaint (the route preview beside the
// item list included).
// Only the new style shows the second bar.
class AnalyserHeaderNewStyle : public AnalyserHeader {};

TEST_P(AnalyserHeaderNewStyle, AMenuShowsNoTimeOfAListThatIsGone) {
  Enter(1);
  CMyStatusBar& second = Page().StatusBarNew();
  const int last = second.GetLastPaneIndex();
  ASSERT_TRUE(second.IsWindowVisible());
  const CString listTime = second.GetPane(last).mainText;
  ASSERT_FALSE(listTime.IsEmpty()) << "the project list's time";
  Key(VK_F8);  // the "Set" soft key
  ASSERT_NE(Page().GetMenuList(), nullptr);
  EXPECT_TRUE(second.GetPane(last).mainText.IsEmpty()) << "under the project list's menu";
  Key(VK_ESCAPE);
  ASSERT_EQ(Page().GetMenuList(), nullptr);
  EXPECT_EQ(second.GetPane(last).mainText, listTime);

  Choose(L"Plant");
  Choose(L"Line1");
  for (const char* view : {"item-list", "set-view"}) {
    SCOPED_TRACE(view);
    if (std::string(view) == "set-view") Choose(L"Set01");
    Key(VK_F8);
    ASSERT_NE(Page().GetMenuList(), nullptr);
    Shot(Prefix() + "menu-over-" + view);
    EXPECT_TRUE(second.IsWindowVisible());
    EXPECT_EQ(Narrow(second.GetTitle()), "Set");
    for (int pane = 0; pane < second.GetPaneCount(); ++pane) {
      const StatusPane& p = second.GetPane(pane);
      EXPECT_TRUE(p.mainText.IsEmpty() && p.centredText.IsEmpty() && p.rightText.IsEmpty())
          << pane << ": " << Narrow(p.mainText);
    }
    Key(VK_ESCAPE);
    ASSERT_EQ(Page().GetMenuList(), nullptr);
    ExpectScreenAsRepainted();
  }
}

// While measuring, the status line ("Measuring;RT") is the right text of the last pane: the
// bar spans the page, its panes span the bar, and the drawn line ends at the bar's right end.
TEST_P(AnalyserHeader, TheMeasuringStatusLineStandsAtTheRightEndOfTheBar) {
  Enter(1);
  Choose(L"Set01");
  for (wchar_t c : std::wstring(L"12.5")) ui.ScriptChar(c);
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(Page().HandleKey(VK_RETURN, 0));
  ASSERT_TRUE(Page().IsMeasuring());
  ui.AdvanceClock(ScreenModul::kPollMs);
  Shot(Prefix() + "measuring");

  CMyStatusBar& bar = Page().StatusBar();
  ASSERT_TRUE(bar.IsWindowVisible());
  const StatusPane& line = bar.GetPane(bar.GetLastPaneIndex());
  EXPECT_EQ(Narrow(line.rightText).rfind("Measuring;", 0), 0u) << Narrow(line.rightText);
  CRect barRect;
  bar.GetWindowRect(&barRect);
  CRect page;
  Page().GetWindowRect(&page);
  EXPECT_EQ(barRect.left, page.left);
  EXPECT_EQ(barRect.right, page.right);
  for (int pane = 0; pane < bar.GetPaneCount(); ++pane) {
    RECT rect{};
    bar.GetPaneRect(pane, rect);
    EXPECT_LE(rect.left, 3) << pane;
    EXPECT_GE(rect.right, barRect.Width() - 6) << pane;
  }

  // In the picture: the pane's row is background at both ends of the bar, and the text's
  // last drawn column lies in the right tenth of the bar.
  const pm::Surface shot = ui.Capture(main);
  CRect mainRect;
  main.GetWindowRect(&mainRect);
  const int left = barRect.left - mainRect.left;
  const int right = barRect.right - mainRect.left;
  const int top = barRect.top - mainRect.top + line.rect.top;
  const int bottom = barRect.top - mainRect.top + line.rect.bottom;
  const COLORREF background = shot.ColorAt(right - 1, (top + bottom) / 2);
  int lastDrawn = -1;
  for (int y = top; y < bottom; ++y) {
    EXPECT_EQ(shot.ColorAt(left, y), background) << y;
    for (int x = left + barRect.Width() / 2; x < right; ++x) {
      if (shot.ColorAt(x, y) != background) lastDrawn = std::max(lastDrawn, x);
    }
  }
  EXPECT_GE(lastDrawn, right - barRect.Width() / 10);
  EXPECT_LT(lastDrawn, right - 1);
  RunToEnd();
}

INSTANTIATE_TEST_SUITE_P(Styles, AnalyserHeader, kStyles, StyleName);
INSTANTIATE_TEST_SUITE_P(Styles, AnalyserHeaderNewStyle, ::testing::Values(Style{2, 1225, 864}), StyleName);

}  // namespace

