// The advanced balancer window on jobs written by the job file's own writer: the weight to
// mount in the result view and the report, the grid of both views, stepping through runs,
// typed values and refused texts, the solver while the window works and closes, the
// settings' questions, the report's box, the developer key without a peer, and damaged jobs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include "AdvBalancerScene.h"
#include "dialogs/BalancingDialogs.h"
#include "modules/advbalancer/AdvBalancerDlg.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/osk/MyOsk2.h"
#include "core/values/GridLayout.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SpecSettings.h"
#include "platform/base/FaultHooks.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

class AdvBalancerWndTest : public AdvBalancerScene {};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

GridLines Columns() {
  std::vector<float> weights{3.0f};
  for (int i = 0; i < 8; ++i) {
    weights.push_back(0.1f);
    weights.push_back(1.0f);
  }
  return GridLines::MakeWeighted(100, 1, 1, weights);
}

// A job whose run P holds two solutions with three tolerance entries each.
AdvBalancerData SolvedJob(int planes, int points) {
  AdvBalancerSettings s;
  s.planes = static_cast<std::uint32_t>(planes);
  s.points = static_cast<std::uint32_t>(points);
  s.NormalizeSizes();
  AdvBalancerData job;
  job.InitFromSettings(s);
  for (int r = 0; r <= planes; ++r) {
    for (int j = 0; j < points; ++j) job.SetRunValue(r, j, AdvBalancerRunValue{0, 1.0 + r + j, 10.0 * r, 25.0});
    if (r > 0) job.SetTrialWeight(r, 2.0, 0.0);
  }
  std::vector<std::vector<AdvBalancerMass>> masses(2);
  std::vector<std::vector<AdvBalancerVibration>> residuals(2);
  std::vector<AdvBalancerTolerance> tolerances(2);
  for (int q = 0; q < 2; ++q) {
    for (int k = 0; k < planes; ++k) masses[q].push_back(AdvBalancerMass(1.0 + k, 10.0 + q));
    for (int j = 0; j < points; ++j) residuals[q].push_back(AdvBalancerVibration(0.5, 0.0));
    for (float percent : {5.0f, 10.0f, 20.0f}) {
      AdvBalancerToleranceEntry e;
      e.percent = percent;
      e.values.assign(static_cast<std::size_t>(points), percent / 10.0);
      tolerances[q].entries.push_back(e);
    }
  }
  job.StoreRunResults(planes, masses, residuals, tolerances);
  return job;
}

// What is shown is the weight to mount, -x: for the quarter-turn job 3.5355 at +45.0, the
// classic balancer's value for the same runs; the job keeps x at 225.
TEST_F(AdvBalancerWndTest, TheResultViewAndTheReportShowTheWeightToMount) {
  AdvBalancerData job = QuarterTurnJob();
  SaveJob(job, L"Quarter");
  Open(L"Quarter");
  ASSERT_NE(wnd, nullptr);
  WaitSolved();
  const AdvBalancerMass x = page->GetJob().GetMass(1, 0, 0);
  EXPECT_NEAR(x.magnitude, 3.5355, 1e-4);
  EXPECT_NEAR(x.angle, 225.0, 1e-4);
  Key(VK_DOWN);  // the trial run
  // Solved again from its own view: the advice waits for the result view.
  wnd->CalculateRun(1);
  WaitSolved();
  EXPECT_TRUE(boxes.empty());
  ReadBox(VK_RETURN, "advice-one-plane");
  Key(VK_DOWN);  // its result view, with the advice
  ASSERT_TRUE(wnd->IsResultView());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Remove trial weight!"}));
  ASSERT_EQ(wnd->GetMassEntries().size(), 1u);
  EXPECT_EQ(Texts(wnd->GetMassEntries()[0]), (std::vector<std::string>{"3.54"}));
  EXPECT_EQ(Texts(wnd->GetAngleEntries()[0]), (std::vector<std::string>{"+45.0"}));
  Shot("result-one-solution");

  boxes.clear();
  ReadBox(VK_RETURN, "report-box");
  wnd->OnModuleMenuCommand(AdvBalancerWnd::kReportCommand);
  ui.RunUntilIdle();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Balancing Report saved"}));
  const std::string report =
      ReadFile(fs::path(AppPaths::Get().FlashDiscDir) / "KT9balancer_protocol" / "Quarter.txt");
  EXPECT_NE(report.find("Plane 1: 3.54 g, +45.0\xC2\xB0wr"), std::string::npos) << report;
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// A file where the volume's report folder belongs: the report is not saved, and the one box
// says why; nothing goes to another folder instead.
TEST_F(AdvBalancerWndTest, AReportThatCannotBeWrittenSaysSoAndGoesNowhereElse) {
  AdvBalancerData job = QuarterTurnJob();
  SaveJob(job, L"Quarter");
  Open(L"Quarter");
  ASSERT_NE(wnd, nullptr);
  WaitSolved();
  const fs::path blocked = fs::path(AppPaths::Get().FlashDiscDir) / "KT9balancer_protocol";
  std::ofstream(blocked) << "x";  // a file, no folder
  std::string text;
  ui.ScriptCall([&] {
    if (auto* box = FindOpen<CMsgDlg>()) text = Narrow(box->TextLabel().GetStoredText());
  });
  ReadBox(VK_RETURN, "report-not-saved");
  wnd->OnModuleMenuCommand(AdvBalancerWnd::kReportCommand);
  ui.RunUntilIdle();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Balancing Report not saved"}));
  EXPECT_EQ(text, "Directory not created\n" + blocked.string() + "\n" + blocked.string() +
                      " is a file where a folder belongs");
  EXPECT_FALSE(fs::exists(fs::path(AppPaths::Get().BalancerProtocolDir) / "Quarter.txt"));
  EXPECT_EQ(ReadFile(blocked), "x");
  fs::remove(blocked);
  EXPECT_EQ(ui.ScriptLeft(), 0u);

  // A folder the report may not be written into (read-only): the file and the system's reason.
  boxes.clear();
  text.clear();
  {
    pm::FaultScope faults;
    pm::FailCall("CreateFileW", 1, ERROR_ACCESS_DENIED, 5);
    ui.ScriptCall([&] {
      if (auto* box = FindOpen<CMsgDlg>()) text = Narrow(box->TextLabel().GetStoredText());
    });
    ReadBox(VK_RETURN);  // no picture: the fault stops its file too
    wnd->OnModuleMenuCommand(AdvBalancerWnd::kReportCommand);
    ui.RunUntilIdle();
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"Balancing Report not saved"}));
  EXPECT_EQ(text, "Writing error\n" + (blocked / "Quarter.txt").string() + "\nPermission denied");
  EXPECT_EQ(ui.ScriptLeft(), 0u);

  // A folder where the report's file belongs: named as such, not as a bare "Permission denied".
  fs::create_directories(blocked / "Quarter.txt");
  boxes.clear();
  text.clear();
  ui.ScriptCall([&] {
    if (auto* box = FindOpen<CMsgDlg>()) text = Narrow(box->TextLabel().GetStoredText());
  });
  ReadBox(VK_RETURN, "report-folder-in-the-way");
  wnd->OnModuleMenuCommand(AdvBalancerWnd::kReportCommand);
  ui.RunUntilIdle();
  const std::string inTheWay = (blocked / "Quarter.txt").string();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Balancing Report not saved"}));
  EXPECT_EQ(text, "Writing error\n" + inTheWay + "\n" + inTheWay + " is a folder where a file belongs");
  EXPECT_TRUE(fs::is_directory(blocked / "Quarter.txt"));
  fs::remove_all(blocked);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

TEST_F(AdvBalancerWndTest, TheResultGridOfEightPointsAndTwoSolutions) {
  AdvBalancerData job = SolvedJob(2, 8);
  SaveJob(job, L"Eight");
  Open(L"Eight");
  ASSERT_NE(wnd, nullptr);
  wnd->GoToRun(2, true);
  ui.RunUntilIdle();
  ASSERT_TRUE(wnd->IsResultView());
  Shot("result-two-solutions");
  const GridLayout grid(Columns(), GridLines::MakeEven(100, 1, 5, 38));
  ASSERT_EQ(grid.columns.positions.size(), 18u);
  EXPECT_FLOAT_EQ(grid.columns.positions.front(), 1.0f);
  EXPECT_NEAR(grid.columns.positions.back(), 99.0f, 1e-4);
  float lowest = 0;
  float right = 0;
  for (const auto& placed : wnd->GetPlacedDisplays()) {
    lowest = std::max(lowest, placed.bottom);
    right = std::max(right, placed.right);
  }
  EXPECT_FLOAT_EQ(lowest, grid.rows.positions[37]);
  EXPECT_FLOAT_EQ(right, grid.columns.positions[17]);  // the residual title spans the width
  ASSERT_EQ(wnd->GetMassEntries().size(), 2u);
  ASSERT_EQ(wnd->GetResidualEntries().size(), 2u);
  EXPECT_EQ(wnd->GetResidualEntries()[1].size(), 8u);
  ASSERT_EQ(wnd->GetToleranceEntries()[1].size(), 3u);
  // Shown are the weights to mount, -x: 1 at 10 becomes 1 at -170.
  EXPECT_EQ(Texts(wnd->GetAngleEntries()[0]), (std::vector<std::string>{"-170.0", "-170.0"}));
  EXPECT_EQ(Texts(wnd->GetAngleEntries()[1]), (std::vector<std::string>{"-169.0", "-169.0"}));
  EXPECT_EQ(Texts(wnd->GetToleranceEntries()[0][2])[7], "2");
  // The second solution is named as the text report names it.
  std::vector<std::string> labels;
  for (const auto& placed : wnd->GetPlacedDisplays()) labels.push_back(Narrow(placed.display->GetText()));
  for (const char* label : {"Mass L2 [g]", "Mass Linf [g]", "Linf"}) {
    EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
  }
  // Every display sits on its window's rectangle from the grid.
  CRect client;
  wnd->GetClientRect(&client);
  for (const auto& placed : wnd->GetPlacedDisplays()) {
    CRect r;
    placed.display->GetWindowRect(&r);
    wnd->ScreenToClient(&r);
    EXPECT_NEAR(r.left, client.Width() * placed.left / 100.0, 1.0);
    EXPECT_NEAR(r.bottom, client.Height() * placed.bottom / 100.0, 1.0);
  }
}

// As many points as planes: a square system with one solution and nothing left over, so the
// result view has no residual rows and the tolerance rows follow the point header.
TEST_F(AdvBalancerWndTest, AsManyPointsAsPlanesShowNoResidualRows) {
  AdvBalancerSettings s;
  s.planes = 2;
  s.points = 2;
  s.NormalizeSizes();
  AdvBalancerData job;
  job.InitFromSettings(s);
  for (int r = 0; r <= 2; ++r) {
    for (int j = 0; j < 2; ++j) job.SetRunValue(r, j, AdvBalancerRunValue{0, 1.0 + r + j, 10.0 * r, 25.0});
    if (r > 0) job.SetTrialWeight(r, 2.0, 0.0);
  }
  AdvBalancerTolerance tolerance;
  for (float percent : {5.0f, 10.0f, 20.0f}) {
    AdvBalancerToleranceEntry e;
    e.percent = percent;
    e.values.assign(2, percent / 10.0);
    tolerance.entries.push_back(e);
  }
  job.StoreRunResults(2, {{AdvBalancerMass(1.0, 10.0), AdvBalancerMass(2.0, 20.0)}}, {}, {tolerance});
  ASSERT_FALSE(job.IsOverdetermined());
  SaveJob(job, L"Square");
  Open(L"Square");
  ASSERT_NE(wnd, nullptr);
  wnd->GoToRun(2, true);
  ui.RunUntilIdle();
  ASSERT_TRUE(wnd->IsResultView());
  Shot("result-square");
  ASSERT_EQ(wnd->GetMassEntries().size(), 1u);
  EXPECT_EQ(Texts(wnd->GetMassEntries()[0]), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Texts(wnd->GetAngleEntries()[0]), (std::vector<std::string>{"-170.0", "-160.0"}));
  ASSERT_EQ(wnd->GetResidualEntries().size(), 1u);
  EXPECT_TRUE(wnd->GetResidualEntries()[0].empty());
  ASSERT_EQ(wnd->GetToleranceEntries().size(), 1u);
  ASSERT_EQ(wnd->GetToleranceEntries()[0].size(), 3u);
  EXPECT_EQ(Texts(wnd->GetToleranceEntries()[0][0]), (std::vector<std::string>{"0.5", "0.5"}));
  // The first tolerance row starts where the point letters end.
  const auto& placed = wnd->GetPlacedDisplays();
  float headerBottom = 0, firstTolerance = 1e9f;
  for (const auto& p : placed) {
    if (p.display == wnd->GetToleranceEntries()[0][0][0]) firstTolerance = p.top;
  }
  for (const auto& p : placed) {
    if (p.bottom <= firstTolerance) headerBottom = std::max(headerBottom, p.bottom);
  }
  EXPECT_FLOAT_EQ(headerBottom, firstTolerance);
}

TEST_F(AdvBalancerWndTest, NinePointsStartASecondBandAndTheTrialRunHasItsTitle) {
  AdvBalancerData job = SolvedJob(1, 8);
  SaveJob(job, L"Nine");
  Open(L"Nine");
  ASSERT_NE(wnd, nullptr);
  Shot("run-initial");
  // A ninth point exists only in memory: files hold at most eight.
  AdvBalancerData& open = page->GetJob();
  open.GetSettings().points = 9;
  open.GetSettings().NormalizeSizes();
  wnd->Refresh();
  ui.RunUntilIdle();
  Shot("run-nine-points");
  ASSERT_EQ(wnd->GetPointHeaders().size(), 9u);
  GridLayout grid(Columns(), GridLines::MakeEven(100, 1, 5, 19));
  const GridCell i = grid.GetCell(2, 10);
  const auto& placed = wnd->GetPlacedDisplays();
  const auto header = std::find_if(placed.begin(), placed.end(),
                                   [&](const auto& p) { return p.display == wnd->GetPointHeaders()[8]; });
  ASSERT_NE(header, placed.end());
  EXPECT_FLOAT_EQ(header->left, i.left);
  EXPECT_FLOAT_EQ(header->top, i.top);
  // All on channel 0: every point is a group of its own, and the first is marked.
  EXPECT_EQ(Narrow(wnd->GetPointHeaders()[0]->GetText()), "A*");
  EXPECT_EQ(Narrow(wnd->GetPointHeaders()[8]->GetText()), "I");
  ASSERT_NE(wnd->GetSpeedEntry(), nullptr);
  EXPECT_EQ(Narrow(wnd->GetSpeedEntry()->GetText()), "25.0");

  open.GetSettings().points = 8;
  open.GetSettings().NormalizeSizes();
  wnd->GoToRun(1, false);
  ui.RunUntilIdle();
  Shot("run-trial");
  ASSERT_NE(wnd->GetTrialMassEntry(), nullptr);
  EXPECT_EQ(Narrow(wnd->GetTrialMassEntry()->GetText()), "2");
  const auto title = std::find_if(placed.begin(), placed.end(), [](const auto& p) {
    return p.display->GetText() == CString(L"Trial Weight");
  });
  EXPECT_NE(title, placed.end());
  EXPECT_EQ(Narrow(wnd->GetStatusText()), "Trial Run");
}

// Down and Up through runs and views, as the keys go.
TEST_F(AdvBalancerWndTest, DownAndUpStepThroughRunsAndViews) {
  AdvBalancerData job = SolvedJob(1, 2);
  job.SetRunValue(2, 0, AdvBalancerRunValue{0, 1.0, 1.0, 25.0});
  job.SetRunValue(2, 1, AdvBalancerRunValue{0, 1.0, 2.0, 25.0});
  SaveJob(job, L"Steps");
  Open(L"Steps");
  ASSERT_NE(wnd, nullptr);
  WaitSolved();  // run 2 is complete without a result: calculated at once
  EXPECT_TRUE(page->GetJob().HasResult(2));
  struct Step {
    UINT key;
    int run;
    bool results;
  };
  const Step steps[] = {{VK_DOWN, 1, false}, {VK_DOWN, 1, true},  {VK_DOWN, 2, false}, {VK_DOWN, 2, true},
                        {VK_UP, 2, false},   {VK_UP, 1, true},    {VK_UP, 1, false},   {VK_UP, 0, false},
                        {VK_UP, 0, false}};
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    Key(s.key);
    EXPECT_EQ(wnd->GetRun(), s.run);
    EXPECT_EQ(wnd->IsResultView(), s.results);
  }
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

TEST_F(AdvBalancerWndTest, TypedValuesAreStoredAndRefusedTextsAreNoValue) {
  struct Case {
    const wchar_t* text;
    double value;  // NaN: no value
  };
  const double none = std::nan("");
  const Case cases[] = {{L"", none},   {L"abc", none}, {L"nan", none},     {L"inf", none},
                        {L"1e999", none}, {L"2.5", 2.5}, {L"  -7", -7.0}, {L"1e300", 1e300},
                        {L"1-5", none},   {L"2.5g", none}, {L"0x10", none}};
  for (const Case& c : cases) {
    const double read = AdvBalancerWnd::ReadTypedNumber(c.text);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(m7100::IsUndefined(read)) << Narrow(c.text);
    } else {
      EXPECT_EQ(read, c.value) << Narrow(c.text);
    }
  }
  AdvBalancerSettings s;
  s.points = 3;
  s.amplitudeMode = 3;
  s.NormalizeSizes();
  AdvBalancerData job;
  job.InitFromSettings(s);
  SaveJob(job, L"Typed");
  ui.ScriptKey(VK_ESCAPE);  // the settings and the units of a job without runs
  ui.ScriptKey(VK_ESCAPE);
  Open(L"Typed");
  ASSERT_NE(wnd, nullptr);
  ASSERT_EQ(wnd->GetPhaseEntries().size(), 3u);
  wnd->GetSpeedEntry()->SetValue(25.0);
  const double phases[] = {190.0, -540.0, 1e300};
  for (int j = 0; j < 3; ++j) {
    wnd->GetAmplitudeEntries()[static_cast<std::size_t>(j)]->SetValue(j == 2 ? AdvBalancerWnd::ReadTypedNumber(L"nan")
                                                                             : 2.0);
    wnd->GetPhaseEntries()[static_cast<std::size_t>(j)]->SetValue(phases[j]);
  }
  wnd->StoreEnteredRunValues();
  ui.RunUntilIdle();
  WaitSolved();
  const AdvBalancerData& stored = page->GetJob();
  EXPECT_DOUBLE_EQ(stored.GetRunValue(0, 0).phase, -170.0);
  EXPECT_DOUBLE_EQ(stored.GetRunValue(0, 1).phase, 180.0);
  EXPECT_GT(stored.GetRunValue(0, 2).phase, -180.0);
  EXPECT_LE(stored.GetRunValue(0, 2).phase, 180.0);
  EXPECT_TRUE(m7100::IsUndefined(stored.GetRunValue(0, 2).amplitude));
  EXPECT_EQ(Narrow(wnd->GetAmplitudeEntries()[2]->GetText()), "-");
  // Saved at once: the file holds the typed values.
  AdvBalancerData reread;
  ASSERT_EQ(reread.Load((ModuleFolder() / "Typed").wstring()), m7100::NoError);
  EXPECT_DOUBLE_EQ(reread.GetRunValue(0, 1).phase, 180.0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// A typed amplitude is read in the mode its cell shows: the job's own amplitude mode, the
// instrument's only for a job that follows it. Stored as RMS, it reads back as typed.
TEST_F(AdvBalancerWndTest, ATypedAmplitudeIsReadInTheModeItsCellShows) {
  struct Case {
    int jobMode;
    int globalMode;
    double rms;  // of a typed 10
  };
  const double half = 10.0 / std::sqrt(2.0);
  const Case cases[] = {{1, 3, half}, {2, 1, half / 2.0}, {3, 1, 10.0}, {0, 1, half}, {0, 3, 10.0}};
  struct KeepDetector {
    int before = GetSpecSettings().detect;
    ~KeepDetector() { GetSpecSettings().detect = before; }
  } keep;
  AdvBalancerData job = QuarterTurnJob();
  SaveJob(job, L"Modes");
  Open(L"Modes");
  ASSERT_NE(wnd, nullptr);
  WaitSolved();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "job " << c.jobMode << ", instrument " << c.globalMode);
    GetSpecSettings().detect = c.globalMode;
    page->GetJob().GetSettings().amplitudeMode = c.jobMode;
    wnd->GoToRun(0, false);
    ui.RunUntilIdle();
    ASSERT_EQ(wnd->GetAmplitudeEntries().size(), 1u);
    wnd->GetAmplitudeEntries()[0]->SetValue(10.0);
    wnd->StoreEnteredRunValues();
    ui.RunUntilIdle();
    WaitSolved();
    EXPECT_NEAR(page->GetJob().GetRunValue(0, 0).amplitude, c.rms, 1e-12);
    EXPECT_EQ(Narrow(wnd->GetAmplitudeEntries()[0]->GetText()), "10");
  }
}

// The trial weight's mass is refused as the classic page refuses it: a text that is no
// number and a mass outside (0, 1000 kg] each get a box and are asked again; an empty text
// clears the weight.
TEST_F(AdvBalancerWndTest, ATrialMassThatIsNoMassIsRefusedWithAMessage) {
  m7100::ConstraintList grams;
  MakeMassConstraints(grams, &m7100::kUnitGram);
  m7100::ConstraintList ounces;
  MakeMassConstraints(ounces, &m7100::kUnitOunce);
  struct Case {
    const wchar_t* text;
    const m7100::ConstraintList* bounds;
    bool accepted;
  };
  const Case cases[] = {{L"abc", &grams, false},   {L"1e15", &ounces, false}, {L"1000001", &grams, false},
                        {L"0", &grams, false},     {L"-5", &grams, false},    {L"5", &grams, true},
                        {L"35000", &ounces, true}, {L"", &grams, true},       {L"  ", &grams, true},
                        {L"1-5", &grams, false},   {L"5g", &grams, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    bool box = false;
    if (!c.accepted) {
      ui.ScriptCall([&] { box = FindOpen<CMsgDlg>() != nullptr; });
      ui.ScriptKey(VK_RETURN);
    }
    const CString text(c.text);
    EXPECT_EQ(AdvBalancerWnd::AcceptsTyped(text, AdvBalancerWnd::ReadTypedNumber(text), *c.bounds, CString(L"Mass [g]")),
              c.accepted);
    ui.RunUntilIdle();
    EXPECT_EQ(box, !c.accepted);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }

  // The trial run's mass cell: "abc" is told and asked again; leaving keeps the 5 g.
  AdvBalancerData job = QuarterTurnJob();
  SaveJob(job, L"Trial");
  Open(L"Trial");
  ASSERT_NE(wnd, nullptr);
  wnd->GoToRun(1, false);
  WaitSolved();
  ui.RunUntilIdle();
  ASSERT_NE(wnd->GetTrialMassEntry(), nullptr);
  for (wchar_t ch : std::wstring(L"abc")) ui.ScriptChar(ch);
  ui.ScriptKey(VK_RETURN);
  ReadBox(VK_RETURN, "trial-mass-refused");
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_FALSE(wnd->GetTrialMassEntry()->Edit(nullptr));
  ui.RunUntilIdle();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error"}));
  EXPECT_EQ(Narrow(wnd->GetTrialMassEntry()->GetText()), "5");
  EXPECT_DOUBLE_EQ(page->GetJob().GetTrialWeightOfRun(1).magnitude, 5.0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// Every value cell refuses a text that is no number as the trial mass does: a box names the
// cell as its entry is titled, the entry asks again, and leaving it keeps what was there.
TEST_F(AdvBalancerWndTest, EveryValueCellRefusesATextThatIsNoNumber) {
  AdvBalancerData job = QuarterTurnJob();
  SaveJob(job, L"Cells");
  Open(L"Cells");
  ASSERT_NE(wnd, nullptr);
  WaitSolved();
  struct Case {
    const char* cell;
    int run;
    std::function<smart::NumEntry<double>*()> entry;
    const char* named;
  };
  const Case cases[] = {
      {"speed", 0, [&] { return wnd->GetSpeedEntry(); }, "Speed"},
      {"amplitude", 0, [&] { return wnd->GetAmplitudeEntries().at(0); }, "Amplitude"},
      {"phase", 0, [&] { return wnd->GetPhaseEntries().at(0); }, "Phase"},
      {"trial-mass", 1, [&] { return wnd->GetTrialMassEntry(); }, "Trial Weight / Mass [g]: "},
      {"trial-angle", 1, [&] { return wnd->GetTrialAngleEntry(); }, "Trial Weight / Angle "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    wnd->GoToRun(c.run, false);
    ui.RunUntilIdle();
    smart::NumEntry<double>* entry = c.entry();
    ASSERT_NE(entry, nullptr);
    const std::string before = Narrow(entry->GetText());
    std::string told;
    for (wchar_t ch : std::wstring(L"abc")) ui.ScriptChar(ch);
    ui.ScriptKey(VK_RETURN);
    ui.ScriptCall([&] {
      if (auto* box = FindOpen<CMsgDlg>()) told = Narrow(box->TextLabel().GetStoredText());
    });
    ReadBox(VK_RETURN, std::string("refused-") + c.cell);
    ui.ScriptKey(VK_ESCAPE);
    boxes.clear();
    EXPECT_FALSE(entry->Edit(nullptr));
    ui.RunUntilIdle();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Error"}));
    EXPECT_NE(told.find(c.named), std::string::npos) << told;
    EXPECT_EQ(Narrow(entry->GetText()), before);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
  const AdvBalancerData& kept = page->GetJob();
  EXPECT_DOUBLE_EQ(kept.GetRunValue(0, 0).speed, 25.0);
  EXPECT_DOUBLE_EQ(kept.GetRunValue(0, 0).amplitude, 10.0);
  EXPECT_DOUBLE_EQ(kept.GetRunValue(0, 0).phase, 0.0);
  EXPECT_DOUBLE_EQ(kept.GetTrialWeightOfRun(1).angle, 0.0);
}

// A trial run without a trial mass has no weight: its angle shows "-" as its mass does,
// until a mass is typed.
TEST_F(AdvBalancerWndTest, ATrialRunWithoutAMassShowsNoAngle) {
  AdvBalancerSettings s;
  s.amplitudeMode = 3;
  AdvBalancerData job;
  job.InitFromSettings(s);
  job.SetRunValue(0, 0, AdvBalancerRunValue{0, 10.0, 0.0, 25.0});
  SaveJob(job, L"NoMass");
  Open(L"NoMass");
  ASSERT_NE(wnd, nullptr);
  wnd->GoToRun(1, false);
  ui.RunUntilIdle();
  ASSERT_NE(wnd->GetTrialMassEntry(), nullptr);
  ASSERT_NE(wnd->GetTrialAngleEntry(), nullptr);
  EXPECT_EQ(Narrow(wnd->GetTrialMassEntry()->GetText()), "-");
  EXPECT_EQ(Narrow(wnd->GetTrialAngleEntry()->GetText()), "-");
  Shot("trial-run-no-mass");
  wnd->GetTrialMassEntry()->SetValue(5.0);
  wnd->StoreTrialWeight();
  ui.RunUntilIdle();
  EXPECT_EQ(Narrow(wnd->GetTrialMassEntry()->GetText()), "5");
  EXPECT_EQ(Narrow(wnd->GetTrialAngleEntry()->GetText()), "+0.0");
}

// A typed value longer than the cell's text before is shown whole at once: while the next
// entry is open the cells already share the font that fits it.
TEST_F(AdvBalancerWndTest, ATypedValueFitsItsCellWhileTheNextEntryIsOpen) {
  // Eight points in narrow cells, only run 0 measured: nothing later to ask about.
  AdvBalancerSettings s;
  s.points = 8;
  s.amplitudeMode = 3;
  s.NormalizeSizes();
  AdvBalancerData job;
  job.InitFromSettings(s);
  for (int j = 0; j < 8; ++j) job.SetRunValue(0, j, AdvBalancerRunValue{0, 1.0, 0.0, 25.0});
  SaveJob(job, L"Long");
  Open(L"Long");
  ASSERT_NE(wnd, nullptr);
  ASSERT_EQ(wnd->GetAmplitudeEntries().size(), 8u);
  smart::NumEntry<double>* amplitude = wnd->GetAmplitudeEntries()[0];
  std::string shown;
  int textWidth = 0, room = 0;
  for (wchar_t ch : std::wstring(L"2487.096")) ui.ScriptChar(ch);
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([&] {
    // The phase entry of the same point is open now.
    shown = Narrow(amplitude->GetText());
    CClientDC dc(amplitude);
    CFont* old = dc.SelectObject(amplitude->GetStyle().font);
    textWidth = dc.GetTextExtent(amplitude->GetText()).cx;
    dc.SelectObject(old);
    CRect content;
    amplitude->GetContentRect(content);
    room = content.Width();
    Shot("typed-value-next-entry-open");
  });
  ui.ScriptKey(VK_ESCAPE);
  amplitude->ActivateEntry();
  ui.RunUntilIdle();
  EXPECT_EQ(shown, "2487.096");
  EXPECT_GT(textWidth, 0);
  EXPECT_LE(textWidth, room);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// Home in the settings a new job opens on leaves the page: the units do not follow, no
// dialog stays over the launcher, and nothing of the page is used after it is gone.
TEST_F(AdvBalancerWndTest, HomeInTheSettingsOfANewJobLeavesThePage) {
  MainLogCapture log;
  AdvBalancerData job;
  job.InitFromSettings(AdvBalancerSettings{});
  SaveJob(job, L"Fresh");
  bool settingsShown = false;
  bool unitsShown = false;
  ui.ScriptCall([&] { settingsShown = FindOpen<AdvBalancerDlg>() != nullptr; });
  ui.ScriptKey(VK_HOME);
  // What a units dialog would get, were one opened after the page was left.
  ui.ScriptCall([&] { unitsShown = FindOpen<BalUnitsDialog>() != nullptr; });
  ui.ScriptKey(VK_ESCAPE);
  dlg->OpenModule(ScreenModulAdvBalancer::kModuleNumber, CString(L"Fresh"));
  ui.RunUntilIdle();
  EXPECT_TRUE(settingsShown);
  EXPECT_FALSE(unitsShown);
  EXPECT_EQ(ui.ScriptLeft(), 2u) << "no second dialog ran";
  EXPECT_EQ(dlg->GetModulePage(), nullptr);
  ASSERT_NE(dlg->GetLauncher(), nullptr);
  EXPECT_EQ(FindOpen<ModalParamDlg>(), nullptr);
  int opened = 0;
  for (const std::string& line : log.Lines()) opened += line == "Settings opened" ? 1 : 0;
  EXPECT_EQ(opened, 1);
  Shot("home-from-new-job-settings");
}

// The first settings of a new job give it two points on one channel: the shift key between
// the two groups is there as soon as the job shows, without a menu opened and closed first.
TEST_F(AdvBalancerWndTest, TheFirstSettingsOfANewJobOfferTheShiftKeyOfItsGroups) {
  AdvBalancerData job;
  job.InitFromSettings(AdvBalancerSettings{});
  SaveJob(job, L"Grouped");
  ui.ScriptCall([&] {
    auto* settings = FindOpen<AdvBalancerDlg>();
    ASSERT_NE(settings, nullptr);
    settings->CheckValue(CString(L"2"), AdvBalancerDlg::kPointsRow);  // the new point on channel 1 too
  });
  ui.ScriptKey(VK_LEFT);  // Save
  ui.ScriptKey(VK_LEFT);  // Save in the units
  Open(L"Grouped");
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  ASSERT_EQ(page->GetJob().GetPointCount(), 2);
  ASSERT_TRUE(page->GetJob().HasSeveralGroups());
  const SoftKeyBar& bar = GetSoftKeyBar();
  EXPECT_EQ(Narrow(bar.GetKeyText(3)), "Shift\n(*)");
  EXPECT_TRUE(bar.IsKeyIndexEnabled(3));
  Shot("new-job-two-groups");
}

// Soft key 0 is the record key as on the other measuring pages: labelled while the record
// preview is switched on in the appearance, usable only when a record preview exists.
TEST_F(AdvBalancerWndTest, SoftKeyZeroIsTheRecordKey) {
  AdvBalancerData job = QuarterTurnJob();
  SaveJob(job, L"Record");
  Open(L"Record");
  ASSERT_NE(wnd, nullptr);
  const int saved = GetInstrumentGlobals().recPreview;
  for (const int option : {4, 0}) {
    SCOPED_TRACE(option);
    GetInstrumentGlobals().recPreview = option;
    wnd->SetupSoftKeys();
    EXPECT_EQ(Narrow(GetSoftKeyBar().GetKeyText(0)), option != 0 ? "Record" : "");
    EXPECT_FALSE(GetSoftKeyBar().IsKeyIndexEnabled(0));  // no record replayed, no preview
  }
  GetInstrumentGlobals().recPreview = saved;
}

TEST_F(AdvBalancerWndTest, EditingARunWithLaterRunsAsksFirst) {
  AdvBalancerData job = SolvedJob(1, 2);
  SaveJob(job, L"Ask");
  Open(L"Ask");
  ASSERT_NE(wnd, nullptr);
  WaitSolved();
  ReadBox(VK_ESCAPE);  // No
  EXPECT_FALSE(wnd->ConfirmDiscardNextRuns());
  EXPECT_EQ(page->GetJob().GetRunCount(), 2);
  ReadBox();  // Yes
  EXPECT_TRUE(wnd->ConfirmDiscardNextRuns());
  EXPECT_EQ(page->GetJob().GetRunCount(), 1);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Delete next runs?", "Delete next runs?"}));
}

// The cells rebuilt while a cell's dialog runs (a solver ending does so): the dialog's OK then stores
// nothing and touches no removed cell, and the new cell shows the job's value.
TEST_F(AdvBalancerWndTest, ACellRebuiltUnderItsDialogIsLeftAlone) {
  AdvBalancerData job = QuarterTurnJob();
  SaveJob(job, L"Rebuilt");
  Open(L"Rebuilt");
  ASSERT_NE(wnd, nullptr);
  wnd->GoToRun(1, false);
  WaitSolved();
  ui.RunUntilIdle();
  smart::NumEntry<double>* entry = wnd->GetTrialMassEntry();
  ASSERT_NE(entry, nullptr);
  ui.ScriptChar(L'7');
  ui.ScriptCall([this] { wnd->GoToRun(1, false); });
  ui.ScriptKey(VK_RETURN);
  EXPECT_FALSE(entry->Edit(nullptr));
  WaitSolved();
  ui.RunUntilIdle();
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  ASSERT_NE(wnd->GetTrialMassEntry(), nullptr);
  EXPECT_EQ(Narrow(wnd->GetTrialMassEntry()->GetText()), "5");
  EXPECT_DOUBLE_EQ(page->GetJob().GetTrialWeightOfRun(1).magnitude, 5.0);
}

// While the solver works, edits and menus show "Wait" and change nothing; the page closed
// meanwhile stops the solver, and no end message reaches the destroyed window.
TEST_F(AdvBalancerWndTest, WhileSolvingEditsWaitAndClosingStopsTheSolver) {
  // Seven planes and eight points: the refinement and the tolerance estimate take a while.
  AdvBalancerData job = SolvedJob(7, 8);
  job.ClearResults(7);
  SaveJob(job, L"Busy");
  Open(L"Busy");
  ASSERT_NE(wnd, nullptr);
  WaitSolved();
  // Busy from the start until the window has handled the solver's end message, which the
  // loop below does not run yet.
  wnd->CalculateRun(7);
  ASSERT_TRUE(wnd->IsSolving());
  EXPECT_TRUE(wnd->CheckBusy());
  ASSERT_NE(wnd->GetBusyNotice(), nullptr);
  EXPECT_EQ(Narrow(wnd->GetBusyNotice()->GetText()), "Wait");
  EXPECT_FALSE(wnd->ApplySettings(page->GetJob().GetSettings()));
  EXPECT_FALSE(wnd->ConfirmDiscardNextRuns());
  const int runs = page->GetJob().GetRunCount();
  wnd->OnToolsMenuCommand(AdvBalancerWnd::kBasicSettingsCommand);  // nothing opens
  EXPECT_EQ(page->GetJob().GetRunCount(), runs);
  Shot("wait");
  // A posted end ahead of the close is ignored while the solver still runs.
  wnd->PostMessage(AdvBalancerAlgorithm::kSolveEnd);
  ui.RunUntilIdle();
  page->CloseProjectWindow(true);
  ui.RunUntilIdle();
  EXPECT_EQ(page->GetProjectWindow(), nullptr);
}

TEST_F(AdvBalancerWndTest, TheDeveloperKeyWithoutAPeerChangesNothing) {
  MainLogCapture log;
  AdvBalancerData job = QuarterTurnJob();
  SaveJob(job, L"Peerless");
  Open(L"Peerless");
  ASSERT_NE(wnd, nullptr);
  WaitSolved();
  const std::string before = ReadFile(ModuleFolder() / "Peerless" / "script");
  Key('R');
  ui.RunUntilIdle();
  EXPECT_EQ(ReadFile(ModuleFolder() / "Peerless" / "script"), before);
  EXPECT_DOUBLE_EQ(page->GetJob().GetRunValue(0, 0).amplitude, 10.0);
  EXPECT_EQ(wnd->GetCrossCheck(), nullptr);
  EXPECT_TRUE(HasLine(log.Lines(), "AdvBalancerWnd::RunCrossCheck: no peer balancer found, nothing changed"));
}

TEST_F(AdvBalancerWndTest, AUnitThatNeedsTheSpeedIsRefusedWithItsMessage) {
  AdvBalancerSettings s;
  AdvBalancerData job;
  job.InitFromSettings(s);
  job.SetRunValue(0, 0, AdvBalancerRunValue{0, 3.0, 10.0, m7100::UndefinedValue()});
  SaveJob(job, L"NoSpeed");
  ReadBox();  // the run's errors
  Open(L"NoSpeed");
  ASSERT_NE(wnd, nullptr);
  boxes.clear();
  AdvBalancerSettings changed = page->GetJob().GetSettings();
  changed.vibrationUnit = m7100::kUnitMicrometer;
  ReadBox();
  EXPECT_TRUE(wnd->ApplySettings(changed));
  ui.RunUntilIdle();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Amplitude unit could not be changed because speed is not defined."}));
  EXPECT_EQ(page->GetJob().GetSettings().vibrationUnit, m7100::kUnitMmPerS);
  EXPECT_DOUBLE_EQ(page->GetJob().GetRunValue(0, 0).amplitude, 3.0);
}

TEST_F(AdvBalancerWndTest, ADamagedJobIsNotOpened) {
  fs::create_directories(ModuleFolder() / "Broken");
  std::ofstream(ModuleFolder() / "Broken" / "script", std::ios::binary) << "not a job";
  ReadBox(VK_RETURN, "damaged-job");
  Open(L"Broken");
  EXPECT_EQ(wnd, nullptr);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front(), "Error while opening project");
  EXPECT_NE(page->GetProjectList(), nullptr);
}

// The page's project operations on the job file.
TEST_F(AdvBalancerWndTest, ProjectOperationsKeepSettingsAndDropRuns) {
  AdvBalancerData job = SolvedJob(2, 3);
  SaveJob(job, L"Source");
  Open(L"");
  page->CopyProjectWithoutData(L"Source", L"Copy");
  AdvBalancerData copy;
  ASSERT_EQ(copy.Load((ModuleFolder() / "Copy").wstring()), m7100::NoError);
  EXPECT_EQ(copy.GetSettings(), job.GetSettings());
  EXPECT_FALSE(copy.HasItems());
  EXPECT_TRUE(page->HasMeasuredData(L"Source"));
  EXPECT_FALSE(page->HasMeasuredData(L"Copy"));
  EXPECT_FALSE(page->HasMeasuredData(L"Missing"));
  page->ClearProjectData(L"Source");
  AdvBalancerData cleared;
  ASSERT_EQ(cleared.Load((ModuleFolder() / "Source").wstring()), m7100::NoError);
  EXPECT_FALSE(cleared.HasItems());
  EXPECT_EQ(cleared.GetSettings(), job.GetSettings());
  EXPECT_THROW(page->RenameProject(L"Source", L"Copy"), utils::UtilsError);
  EXPECT_TRUE(fs::exists(ModuleFolder() / "Source" / "script"));
  page->RenameProject(L"Source", L"Moved");
  EXPECT_TRUE(fs::exists(ModuleFolder() / "Moved" / "script"));
  page->CreateProject(L"Fresh");
  AdvBalancerData fresh;
  ASSERT_EQ(fresh.Load((ModuleFolder() / "Fresh").wstring()), m7100::NoError);
  EXPECT_EQ(fresh.GetPlaneCount(), 1);
}

// The name of a new job is typed on the key strip's letters: no on-screen keyboard comes over
// the list, though the touch screen is on.
TEST_F(AdvBalancerWndTest, TheNewJobsNameEntryShowsNoOnScreenKeyboard) {
  ASSERT_TRUE(GetInstrumentGlobals().enableTouchscreen);
  Open(L"");
  ASSERT_NE(page->GetProjectList(), nullptr);
  bool entry = false;
  bool keyboard = true;
  ui.ScriptCall([&] {
    entry = FindOpen<CTextEditDlg>() != nullptr;
    keyboard = GetOnScreenKeyboard() != nullptr;
    Shot("new-job-name");
  });
  ui.ScriptKey(VK_ESCAPE);
  page->CreateNewProject();
  ui.RunUntilIdle();
  EXPECT_TRUE(entry);
  EXPECT_FALSE(keyboard);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// New and Copy under the name of a project that exists are refused as the name being taken
// (the list then asks for another name); the project of that name keeps its job and runs.
TEST_F(AdvBalancerWndTest, NewOrCopyUnderATakenNameKeepsThatProjectsRuns) {
  AdvBalancerData job = SolvedJob(2, 3);
  SaveJob(job, L"Taken");
  AdvBalancerData other = QuarterTurnJob();
  SaveJob(other, L"Other");
  Open(L"");
  struct Case {
    const char* name;
    std::function<void()> operation;
  };
  const Case cases[] = {{"new", [&] { page->CreateProject(L"Taken"); }},
                        {"copy of another", [&] { page->CopyProjectWithoutData(L"Other", L"Taken"); }},
                        {"copy onto itself", [&] { page->CopyProjectWithoutData(L"Taken", L"Taken"); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.operation();
      ADD_FAILURE() << "not refused";
    } catch (const utils::UtilsError& e) {
      EXPECT_NE(std::wstring(e.Join(L"\n")).find(GetRetText(m7100::ItemExists).GetString()), std::wstring::npos)
          << pm::test::Narrow(e.Join(L"\n"));
    }
    AdvBalancerData kept;
    ASSERT_EQ(kept.Load((ModuleFolder() / "Taken").wstring()), m7100::NoError);
    EXPECT_TRUE(kept.HasItems());
    EXPECT_EQ(kept.GetSettings(), job.GetSettings());
  }
}

TEST_F(AdvBalancerWndTest, TheTachoWarningOnEntry) {
  for (double pulses : {1.0, 2.0}) {
    GetInstrument().GetTachoSensor(0)->pulsesPerRotation = pulses;
    boxes.clear();
    if (pulses != 1.0) ReadBox();
    Open(L"");  // the module opener enters the page
    EXPECT_EQ(boxes.size(), pulses == 1.0 ? 0u : 1u);
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0], "Tacho pulses per rotation not equal 1.\nTacho trigger is not available.");
    }
  }
  GetInstrument().GetTachoSensor(0)->pulsesPerRotation = 1.0;
}

}  // namespace
// Three planes: after each earlier trial run, shown in its run view, the window asks whether
// that trial weight stays on while the next planes' trial runs are measured (Yes for plane
// 1, No for plane 2); after the last trial run's result it says which weights come off:
// those kept for the next runs and the last plane's, not plane 2's, already removed.
TEST_F(AdvBalancerWndTest, ThreePlanesAskAboutKeepingEachTrialWeightAndSayWhichComeOff) {
  AdvBalancerSettings s;
  s.planes = 3;
  s.points = 3;
  s.amplitudeMode = 3;
  s.NormalizeSizes();
  AdvBalancerData job;
  job.InitFromSettings(s);
  // Each trial weight mostly moves its own point's vector.
  auto fill = [](AdvBalancerData& j, int r) {
    for (int p = 0; p < 3; ++p) {
      const bool own = p == r - 1;
      j.SetRunValue(r, p, AdvBalancerRunValue{0, own ? 20.0 : 10.0 + r, own ? 90.0 : 10.0 * p, 25.0});
    }
    if (r > 0) j.SetTrialWeight(r, 2.0, 0.0);
  };
  fill(job, 0);
  fill(job, 1);
  SaveJob(job, L"Three");
  Open(L"Three");
  ASSERT_NE(wnd, nullptr);
  WaitSolved();
  Key(VK_DOWN);  // the run view of trial run 1
  ASSERT_EQ(wnd->GetRun(), 1);
  ReadBox(VK_RETURN, "advice-keep-question");  // Yes
  wnd->CalculateRun(1);
  WaitSolved();
  ui.RunUntilIdle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "Temporarily keep trial weight in plane 1 also during measurements with trial weight in next planes?");
  EXPECT_TRUE(page->GetJob().IsTrialWeightKeptForNext(0));

  Key(VK_DOWN);
  ASSERT_EQ(wnd->GetRun(), 2);
  fill(page->GetJob(), 2);  // as a measurement of the whole run would
  page->UpdateSoftKeys();
  boxes.clear();
  ReadBox(VK_ESCAPE);  // No
  wnd->CalculateRun(2);
  WaitSolved();
  ui.RunUntilIdle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("plane 2"), std::string::npos) << boxes[0];
  EXPECT_FALSE(page->GetJob().IsTrialWeightKeptForNext(1));

  Key(VK_DOWN);
  ASSERT_EQ(wnd->GetRun(), 3);
  fill(page->GetJob(), 3);
  page->UpdateSoftKeys();
  boxes.clear();
  wnd->CalculateRun(3);
  WaitSolved();
  ui.RunUntilIdle();
  EXPECT_TRUE(boxes.empty());  // the last trial run's advice waits for its result view
  ReadBox(VK_RETURN, "advice-three-planes");
  Key(VK_DOWN);
  ASSERT_TRUE(wnd->IsResultView());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Remove trial weight from plane 1!\nRemove trial weight from plane 3!"}));
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

}  // namespace pm::test
