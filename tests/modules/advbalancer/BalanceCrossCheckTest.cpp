// The solver's cross-check against a peer balancing program, with an in-process peer made
// of our own windows: a main window by its title, a tabbed N-plane form or a balancing
// form of group frames, and text boxes that answer WM_SETTEXT and WM_GETTEXT.

#include "modules/advbalancer/BalanceCrossCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "controls/draw/WindowHelpers.h"
#include "core/fs/UtilsError.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/Wnd.h"

namespace {

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;
using pm::test::TempDir;

class Box : public CWnd {
 public:
  ~Box() override { DestroyWindow(); }
};

// The peer's windows; boxes are named by their text so that orders can be read back.
class Peer {
 public:
  Peer() {
    EXPECT_TRUE(main_.CreateEx(0, nullptr, BalanceCrossCheck::kPeerTitle, WS_POPUP | WS_VISIBLE,
                               CRect(0, 0, 600, 400), nullptr, 0));
  }
  CWnd* Make(CWnd* parent, const wchar_t* cls, const std::wstring& text, const CRect& r, bool visible = true) {
    auto w = std::make_unique<Box>();
    EXPECT_TRUE(w->Create(cls, text.c_str(), WS_CHILD | (visible ? WS_VISIBLE : 0), r, parent, 0));
    windows_.push_back(std::move(w));
    return windows_.back().get();
  }
  CWnd* Form(const std::wstring& caption) { return Make(&main_, nullptr, caption, CRect(0, 0, 600, 400)); }
  // Text boxes named prefix0, prefix1, ... on one row.
  std::vector<CWnd*> Boxes(CWnd* parent, const std::wstring& prefix, int count, int y = 0) {
    std::vector<CWnd*> boxes;
    for (int i = 0; i < count; ++i)
      boxes.push_back(Make(parent, BalanceCrossCheck::kTextBoxClass, prefix + std::to_wstring(i),
                           CRect(i * 5, y, i * 5 + 4, y + 4)));
    return boxes;
  }

  // The tabbed form for P planes: a first page with the trial runs' boxes (one hidden box
  // among them) and the last page with 80 boxes whose last 2M are the initial run.
  void MakeTabbed(int planes, int points, int lastPageBoxes = 80) {
    CString caption;
    caption.Format(BalanceCrossCheck::kPlaneFormCaption, planes);
    CWnd* form = Form(caption.str());
    CWnd* first = Make(form, BalanceCrossCheck::kTabPageClass, L"trials", CRect(0, 0, 600, 400));
    Make(form, BalanceCrossCheck::kTabPageClass, L"hidden page", CRect(0, 0, 600, 400), false);
    CWnd* last = Make(form, BalanceCrossCheck::kTabPageClass, L"results", CRect(0, 0, 600, 400));
    Boxes(first, L"t", planes * (2 + 2 * points));
    Make(first, BalanceCrossCheck::kTextBoxClass, L"hidden", CRect(0, 50, 4, 54), false);
    Boxes(hiddenPage(form), L"h", 3);
    lastBoxes = Boxes(last, L"r", lastPageBoxes);
  }
  CWnd* hiddenPage(CWnd* form) {
    for (CWnd* w = form->GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
      if (GetWindowTextOf(w) == L"hidden page") return w;
    }
    return nullptr;
  }

  ~Peer() {
    windows_.clear();
    main_.DestroyWindow();
  }

  CWnd main_;
  std::vector<CWnd*> lastBoxes;

 private:
  std::vector<std::unique_ptr<Box>> windows_;
};

std::vector<std::wstring> Texts(const std::vector<HWND>& windows) {
  std::vector<std::wstring> texts;
  for (HWND h : windows) texts.push_back(GetWindowTextOf(CWnd::FromHandle(h)).str());
  return texts;
}

void SetText(HWND h, const std::wstring& text) { CWnd::FromHandle(h)->SetWindowText(text.c_str()); }

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class BalanceCrossCheckTest : public ::testing::Test {
 protected:
  // Fills the peer's result boxes (mass, angle per plane; residual per point) and runs
  // the case with the solver's values.
  void RunCase(BalanceCrossCheck& tool, const std::vector<std::wstring>& peerMasses,
               const std::vector<std::wstring>& peerResiduals, const std::vector<AdvBalancerMass>& masses,
               const std::vector<AdvBalancerVibration>& residuals) {
    for (std::size_t i = 0; i < peerMasses.size() && i < tool.MassWindows().size(); ++i)
      SetText(tool.MassWindows()[i], peerMasses[i]);
    for (std::size_t i = 0; i < peerResiduals.size() && i < tool.ResidualWindows().size(); ++i)
      SetText(tool.ResidualWindows()[i], peerResiduals[i]);
    tool.RunCase(masses, residuals);
  }
  std::string Statistics(const BalanceCrossCheck& tool) { return ReadFileBytes(pm::WideToUtf8(tool.StatisticsPath())); }

  pm::UiHarness ui{600, 400};
  TempDir dir;
};

TEST_F(BalanceCrossCheckTest, TheTabbedFormGivesInputsFromTheLastPageBackwardsAndResultsByPosition) {
  Peer peer;
  peer.MakeTabbed(2, 2);
  BalanceCrossCheck tool(2, 2, dir.wpath());
  // The last page's last 2M boxes backwards, then the first page's visible boxes backwards.
  EXPECT_EQ(Texts(tool.InputWindows()),
            (std::vector<std::wstring>{L"r79", L"r78", L"r77", L"r76", L"t11", L"t10", L"t9", L"t8", L"t7", L"t6",
                                       L"t5", L"t4", L"t3", L"t2", L"t1", L"t0"}));
  // n = 80: masses at n - 33 - 2k and n - 34 - 2k, residuals at n - 65 - 2k.
  EXPECT_EQ(Texts(tool.MassWindows()), (std::vector<std::wstring>{L"r47", L"r46", L"r45", L"r44"}));
  EXPECT_EQ(Texts(tool.ResidualWindows()), (std::vector<std::wstring>{L"r15", L"r13"}));

  // Inputs go into the boxes in that order; after the last box nothing changes.
  for (int i = 0; i < 16; ++i) tool.SendInput(CString(std::to_wstring(i + 1).c_str()));
  tool.SendInput(L"99");
  EXPECT_EQ(Texts(tool.InputWindows()).front(), L"1");
  EXPECT_EQ(Texts(tool.InputWindows()).back(), L"16");
  ASSERT_EQ(tool.Current().inputs.size(), 16u);
  EXPECT_EQ(tool.Current().inputs.back(), "16");
  // The ANSI copy is code page 1252.
  tool.Restart();
  tool.SendInput(L"\u00e912,5\u20ac");
  EXPECT_EQ(tool.Current().inputs.at(0), "\xe9" "12,5\x80");
  EXPECT_EQ(Texts(tool.InputWindows()).front(), L"\u00e912,5\u20ac");
}

TEST_F(BalanceCrossCheckTest, TheBalancingFormSortsItsBoxesAndTypesTrialMassesAfterTheirRun) {
  Peer peer;
  CWnd* form = peer.Form(BalanceCrossCheck::kBalancingFormCaption);
  CWnd* inputs = peer.Make(form, BalanceCrossCheck::kGroupFrameClass, L"inputs", CRect(0, 0, 600, 200));
  CWnd* residuals = peer.Make(form, BalanceCrossCheck::kGroupFrameClass, L"residuals", CRect(0, 200, 300, 400));
  CWnd* masses = peer.Make(form, BalanceCrossCheck::kGroupFrameClass, L"masses", CRect(300, 200, 600, 400));
  // Rows: the initial run; per plane its trial mass and angle, then its run. Made from the
  // last row to the first, right to left, so that only the positions give the order.
  const std::vector<std::vector<std::wstring>> rows = {{L"i0", L"i1", L"i2", L"i3"},
                                                       {L"m1", L"a1", L"p1r0", L"p1r1", L"p1r2", L"p1r3"},
                                                       {L"m2", L"a2", L"p2r0", L"p2r1", L"p2r2", L"p2r3"}};
  for (int row = 2; row >= 0; --row)
    for (int col = static_cast<int>(rows[static_cast<std::size_t>(row)].size()) - 1; col >= 0; --col)
      peer.Make(inputs, BalanceCrossCheck::kTextBoxClass, rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)],
                CRect(col * 40, row * 30, col * 40 + 30, row * 30 + 20));
  peer.Boxes(residuals, L"res", 4);
  peer.Boxes(masses, L"mass", 4);
  peer.Make(masses, BalanceCrossCheck::kTextBoxClass, L"hidden", CRect(0, 50, 4, 54), false);

  BalanceCrossCheck tool(2, 2, dir.wpath());
  EXPECT_EQ(Texts(tool.InputWindows()),
            (std::vector<std::wstring>{L"i0", L"i1", L"i2", L"i3", L"p1r0", L"p1r1", L"p1r2", L"p1r3", L"m1", L"a1",
                                       L"p2r0", L"p2r1", L"p2r2", L"p2r3", L"m2", L"a2"}));
  EXPECT_EQ(Texts(tool.MassWindows()), (std::vector<std::wstring>{L"mass0", L"mass1", L"mass2", L"mass3"}));
  EXPECT_EQ(Texts(tool.ResidualWindows()), (std::vector<std::wstring>{L"res0", L"res2"}));

  // A size the form does not serve, and a case larger than the frame's boxes: no lists.
  BalanceCrossCheck unserved(3, 2, dir.wpath());  // 2 planes x 3 points
  EXPECT_TRUE(unserved.InputWindows().empty());
  BalanceCrossCheck tooLarge(4, 2, dir.wpath());
  EXPECT_TRUE(tooLarge.InputWindows().empty());
  EXPECT_TRUE(tooLarge.MassWindows().empty());
}

TEST_F(BalanceCrossCheckTest, FewerBoxesOrFramesThanThePositionsNeedLeaveTheListsEmptyAndCasesSkipped) {
  {
    Peer peer;
    peer.MakeTabbed(2, 2, 40);  // 40 boxes: the residual positions (n - 65) lie before the first
    BalanceCrossCheck tool(2, 2, dir.wpath());
    EXPECT_TRUE(tool.InputWindows().empty());
    EXPECT_TRUE(tool.MassWindows().empty());
    EXPECT_TRUE(tool.ResidualWindows().empty());
    tool.SendInput(L"1");
    EXPECT_TRUE(tool.Current().inputs.empty());
    tool.RunCase({{1, 0}, {1, 0}}, {{1, 0}, {1, 0}});
    EXPECT_EQ(tool.Tested(), 0);
    EXPECT_FALSE(fs::exists(pm::WideToUtf8(tool.StatisticsPath())));
  }
  {
    Peer peer;
    CWnd* form = peer.Form(BalanceCrossCheck::kBalancingFormCaption);
    peer.Make(form, BalanceCrossCheck::kGroupFrameClass, L"inputs", CRect(0, 0, 600, 200));
    BalanceCrossCheck tool(1, 1, dir.wpath());
    EXPECT_TRUE(tool.InputWindows().empty());
  }
  // No peer at all: harmless.
  BalanceCrossCheck none(2, 2, dir.wpath());
  EXPECT_TRUE(none.InputWindows().empty());
  none.SendInput(L"1");
  none.RunCase({{1, 0}, {1, 0}}, {{1, 0}});
  EXPECT_EQ(none.Tested(), 0);
}

TEST_F(BalanceCrossCheckTest, ErrorsCountersAndTheStatisticsFile) {
  Peer peer;
  peer.MakeTabbed(2, 4);
  BalanceCrossCheck tool(4, 2, dir.wpath());
  ASSERT_EQ(tool.MassWindows().size(), 4u);
  ASSERT_EQ(tool.ResidualWindows().size(), 4u);
  EXPECT_EQ(fs::path(tool.StatisticsPath()).filename(), "peer_4x2.txt");
  EXPECT_EQ(fs::path(tool.StatisticsPath()).parent_path(), fs::path(dir.wpath()) / "peer");

  // Equal masses (the peer writes decimal commas) and equal largest residuals: all errors 0.
  tool.SendInput(L"3,5");
  tool.SendInput(L"-40");
  RunCase(tool, {L"12,5", L"30", L"2", L"-90,5"}, {L"0,5", L"1,25", L"0", L"1"}, {{12.5, 30}, {2, -90.5}},
          {{0.4, 0}, {1.25, 0}, {0.1, 0}, {0.3, 0}});
  ASSERT_EQ(tool.Tested(), 1);
  ASSERT_EQ(tool.WorstCases().size(), 1u);
  const BalanceCrossCheck::Case& equal = tool.WorstCases()[0];
  EXPECT_EQ(equal.peerMasses, (std::vector<double>{12.5, 30, 2, -90.5}));
  EXPECT_EQ(equal.errorPercent1, (std::vector<double>{0, 0}));
  EXPECT_EQ(equal.errorPercent2, (std::vector<double>{0, 0}));
  ASSERT_EQ(equal.peerResiduals.size(), 4u);
  EXPECT_EQ(equal.peerResiduals[0].magnitude, 0.5);
  EXPECT_EQ(equal.peerResiduals[1].magnitude, 1.25);
  EXPECT_EQ(equal.residualError, 0.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tool.Error1Counters()[i], 0);
    EXPECT_EQ(tool.Error2Counters()[i], 0);
  }
  EXPECT_EQ(tool.PositiveResidualCounters()[0], 0);  // exactly 0 is not above 0 ...
  EXPECT_EQ(tool.NegativeResidualCounters()[0], 1);  // ... but at most 0
  EXPECT_EQ(tool.NegativeResidualCounters()[1], 0);
  EXPECT_EQ(Statistics(tool),
            "tested: 1, residual error >0%:    0, residual error >+5%:    0, residual error >+10%:    0, "
            "residual error >+25%:    0\n"
            "tested: 1, residual error <0%:    1, residual error <-5%:    0, residual error <-10%:    0, "
            "residual error <-25%:    0\n"
            "tested: 1, error1 >1%: 0, error1 >5%: 0, error1 >10%: 0\n"
            "tested: 1, error2 >1%: 0, error2 >5%: 0, error2 >10%: 0\n"
            "\n"
            "residual error [%]:   0.00, \n"
            "input: 3,5, -40, \n"
            "outputBrenk:   12.50,  30.00,   2.00, -90.50,   0.40,   1.25,   0.10,   0.30, \n"
            "outputPeer:   12.50,  30.00,   2.00, -90.50,   0.50,   1.25,   0.00,   1.00, \n"
            "errorPercent1:   0.00,   0.00, \n"
            "errorPercent2:   0.00,   0.00, \n");

  // A mass 12 % off in plane 1 (of the largest peer mass 10) and a residual 30 % larger.
  RunCase(tool, {L"10", L"0", L"5", L"90"}, {L"1", L"0,5", L"0,5", L"0,5"}, {{11.2, 0}, {5, 90}},
          {{1.3, 0}, {0.1, 0}, {0.1, 0}, {0.1, 0}});
  const BalanceCrossCheck::Case& worse = tool.WorstCases()[0];
  EXPECT_NEAR(worse.errorPercent1[0], 12.0, 1e-9);
  EXPECT_NEAR(worse.errorPercent2[0], 12.0, 1e-9);
  EXPECT_NEAR(worse.errorPercent1[1], 0.0, 1e-9);
  EXPECT_NEAR(worse.residualError, 30.0, 1e-9);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tool.Error1Counters()[i], 1) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tool.PositiveResidualCounters()[i], 1) << i;
  EXPECT_EQ(tool.WorstCases()[1].residualError, 0.0);
  EXPECT_TRUE(tool.WorstCases()[1] < tool.WorstCases()[0]);
  EXPECT_FALSE(tool.WorstCases()[0] < tool.WorstCases()[1]);

  // A mass of the wrong count is no case.
  tool.RunCase({{1, 0}}, {{1, 0}});
  EXPECT_EQ(tool.Tested(), 2);
}

TEST_F(BalanceCrossCheckTest, TheLastHundredCasesOfGrowingErrorAreKeptNewestFirst) {
  Peer peer;
  peer.MakeTabbed(1, 1);
  BalanceCrossCheck tool(1, 1, dir.wpath());
  for (int k = 1; k <= 101; ++k) {
    tool.SendInput(CString(std::to_wstring(k).c_str()));
    RunCase(tool, {L"1", L"0"}, {L"1"}, {{1, 0}}, {{1.0 + (k + 0.5) / 100.0, 0}});  // error k + 0.5 %
  }
  EXPECT_EQ(tool.Tested(), 101);
  ASSERT_EQ(tool.WorstCases().size(), 100u);
  EXPECT_NEAR(tool.WorstCases().front().residualError, 101.5, 1e-9);
  EXPECT_NEAR(tool.WorstCases().back().residualError, 2.5, 1e-9);
  const std::string text = Statistics(tool);
  EXPECT_EQ(Count(text, "residual error [%]:"), 100u);
  EXPECT_LT(text.find("input: 101, "), text.find("input: 100, "));
  EXPECT_NE(text.find("input: 2, "), std::string::npos);
  EXPECT_EQ(text.find("input: 1, "), std::string::npos);
  EXPECT_EQ(text.find(".tmp"), std::string::npos);
  EXPECT_FALSE(fs::exists(pm::WideToUtf8(tool.StatisticsPath()) + ".tmp"));
  EXPECT_EQ(text.rfind("tested: 101, residual error >0%:  101, residual error >+5%:   97, residual error >+10%:   92, "
                      "residual error >+25%:   77\n",
                      0),
            0u);
}

TEST_F(BalanceCrossCheckTest, UnreadablePeerTextsAndZerosAreWrittenAsTheFormattingGivesThem) {
  struct Case {
    const wchar_t* text;
    double value;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{L"12,5", 12.5}, Case{L"-3.25", -3.25}, Case{L" 7", 7}, Case{L"", nan}, Case{L"abc", nan},
                        Case{L"1e400", nan}, Case{L"-", nan}, Case{L"1,2,3", nan}, Case{L"5 kg", nan}}) {
    const double v = BalanceCrossCheck::ParseValue(c.text);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(v)) << pm::WideToUtf8(c.text);
    } else {
      EXPECT_EQ(v, c.value) << pm::WideToUtf8(c.text);
    }
  }

  Peer peer;
  peer.MakeTabbed(1, 2);
  BalanceCrossCheck tool(2, 1, dir.wpath());
  RunCase(tool, {L"abc", L""}, {L"1e400", L"-"}, {{1, 0}}, {{1, 0}, {1, 0}});
  RunCase(tool, {L"0", L"0"}, {L"0", L"0"}, {{1, 0}}, {{1, 0}, {1, 0}});
  EXPECT_EQ(tool.Tested(), 2);
  const std::string text = Statistics(tool);
  EXPECT_NE(text.find("outputPeer:     nan,    nan,    nan,    nan, "), std::string::npos);
  EXPECT_NE(text.find("errorPercent1:    inf, "), std::string::npos);  // a zero peer mass
  EXPECT_NE(text.find("residual error [%]:    inf, "), std::string::npos);  // a zero peer residual
}

TEST_F(BalanceCrossCheckTest, AStatisticsFolderThatCannotBeMadeRaisesTheDirectoryError) {
  Peer peer;
  peer.MakeTabbed(1, 1);
  pm::test::WriteFileBytes(dir.File("file"), "x");
  BalanceCrossCheck tool(1, 1, dir.WFile(L"file"));
  EXPECT_THROW(RunCase(tool, {L"1", L"0"}, {L"1"}, {{1, 0}}, {{1, 0}}), utils::UtilsError);
  EXPECT_EQ(tool.Tested(), 1);
}

}  // namespace
