#include <gtest/gtest.h>

#include <json/json.h>

#include <cmath>

#include "WavAnimationScene.h"
#include "common/JsonText.h"
#include "core/MainLogCapture.h"
#include "core/fs/UtilsError.h"
#include "core/log/Ret.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "shell/MainWindowScene.h"
#include "zepview/AnimationWnd.h"

namespace pm::test {
namespace {

class WavAnimationPage : public WavAnimationScene {};

// Pixels that differ between two captures of the same window.
int DifferentPixels(const Surface& a, const Surface& b) {
  int n = 0;
  for (int y = 0; y < std::min(a.Height(), b.Height()); ++y)
    for (int x = 0; x < std::min(a.Width(), b.Width()); ++x) n += a.PixelAt(x, y) != b.PixelAt(x, y) ? 1 : 0;
  return n;
}

TEST_F(WavAnimationPage, AProjectIsSetUpMeasuredAnimatedSavedAndReopened) {
  MainLogCapture startLog;
  Enter();
  EXPECT_TRUE(ListRows().empty());
  Shot("list");
  NewFrameProject("dialog-with-preview");
  // The name entry proposes "01"; the settings dialog opens at once.
  EXPECT_GE(seen.size(), 2u) << (seen.empty() ? std::string() : seen[0]);
  EXPECT_EQ(seen[0], "entry 01");
  if (seen.size() > 1) {
    EXPECT_EQ(seen[1], "dialog");
  }
  ASSERT_NE(Window(), nullptr) << [&] { std::string all; for (auto& l : startLog.Lines()) all += l + "\n"; return all; }();
  ASSERT_GE(dialogRows.size(), 5u);
  EXPECT_EQ(dialogRows[0], "Model=Frame");
  EXPECT_EQ(dialogRows[1].rfind("Channel for direction 1=", 0), 0u) << dialogRows[1];
  // Four time waveforms, one per direction, on the default channels.
  ASSERT_EQ(Buffers().size(), 4u);
  for (m7100::DataBuffer* buffer : Buffers()) EXPECT_NE(dynamic_cast<m7100::DataBufferTime*>(buffer), nullptr);
  EXPECT_EQ(Channels(), (std::vector<int>{0, 1, 2, 3}));

  MainLogCapture log;
  MeasureToTheEnd();
  EXPECT_TRUE(HasLine(log.Lines(), "Meas stopped")) << [&] { std::string all; for (auto& l : log.Lines()) all += l + "\n"; return all; }();
  for (m7100::DataBuffer* buffer : Buffers()) EXPECT_TRUE(buffer->HasData());
  Page().UpdateSoftKeys();
  ui.RunUntilIdle();
  Shot("graph-view");

  // Cursor coupling: a cursor moved to 100 sets the time and every linked cursor, once.
  WavAnimationWnd& window = *Window();
  std::vector<CGraph*> graphs;
  window.GetGraphWindow()->CollectMarkedGraphs(graphs);
  ASSERT_EQ(graphs.size(), 4u) << window.GetGraphWindow()->GetGraphList().size();
  int calls = 0;
  window.GetAnimationWindow()->SetTimeListener([&](double t) {
    ++calls;
    window.OnAnimationTimeChanged(t);
  });
  graphs[0]->SetCursorIndex(100);
  EXPECT_EQ(calls, 1);
  EXPECT_DOUBLE_EQ(window.GetAnimationWindow()->GetTime(), 100 * graphs[0]->GetBuffer()->GetAbscissaStep());
  for (CGraph* graph : graphs) EXPECT_EQ(*graph->GetCursorIndexRef(), 100);
  window.GetAnimationWindow()->SetTimeListener([&](double t) { window.OnAnimationTimeChanged(t); });

  // View: the animation; Start Animation moves the direction on AC 1. The switch puts the
  // page's key layer back to the first: a layer's keys belong to the view left.
  Page().SelectViewMode(1);
  EXPECT_TRUE(Page().OpenToolsMenu());
  ui.RunUntilIdle();
  EXPECT_EQ(window.GetViewMode(), 0);
  EXPECT_EQ(Page().GetViewMode(), 0);
  ASSERT_TRUE(window.GetAnimationWindow()->IsWindowVisible());
  EXPECT_FALSE(window.GetGraphWindow()->IsWindowVisible());
  EXPECT_TRUE(window.OnGraphKey2());
  EXPECT_TRUE(window.GetAnimationWindow()->IsAnimating());
  ui.AdvanceClock(100);
  const Surface first = ui.Capture(*window.GetAnimationWindow());
  ui.AdvanceClock(350);
  const Surface second = ui.Capture(*window.GetAnimationWindow());
  EXPECT_GT(DifferentPixels(first, second), 0);
  Page().UpdateSoftKeys();
  Page().UpdateHeader();
  ui.RunUntilIdle();
  Shot("animation-view");
  const auto& waveforms = window.GetAnimation().GetWaveforms();
  ASSERT_EQ(waveforms.size(), 4u);
  EXPECT_GT(window.GetAnimation().GetAmplitude(1), 0.0);

  // The stop key stops the animation first; then (no reference view) lets the page close.
  EXPECT_TRUE(window.OnStopKey());
  EXPECT_FALSE(window.GetAnimationWindow()->IsAnimating());

  // Save Data.
  EXPECT_TRUE(Core().ActualSetModified());
  window.OnModuleMenuCommand(WavAnimationWnd::kSaveData);
  EXPECT_FALSE(Core().ActualSetModified());

  // Closed and reopened: OK without a change keeps the measurements.
  Page().ReturnToProjectList();
  ui.RunUntilIdle();
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"01"}));
  seen.clear();
  ReadOpen();
  ui.ScriptKey(VK_LEFT);
  OpenFromList(L"01");
  EXPECT_EQ(seen, (std::vector<std::string>{"dialog"}));
  ASSERT_EQ(Buffers().size(), 4u);
  EXPECT_TRUE(Core().ActualPointHasData(true));
  const Json::Value document = Core().GetProjectExtension("wav animation");
  EXPECT_EQ(document["model name"].asString(), "Frame");
  EXPECT_EQ(document["model"]["dirs"].size(), 4u);
  EXPECT_EQ(document["dirs to buffers"].size(), 4u);

  // View Trend shows the stored waveforms; the stop key leaves it, then lets the page close.
  WavAnimationWnd& reopened = *Window();
  reopened.OnModuleMenuCommand(WavAnimationWnd::kViewTrend);
  EXPECT_TRUE(reopened.IsReferenceView());
  ASSERT_NE(Core().GetReferenceSetItems(), nullptr);
  EXPECT_EQ(Core().GetReferenceSetItems()->size(), 4u);
  for (const auto& [direction, buffer] : reopened.GetAnimation().GetWaveforms()) {
    EXPECT_NE(buffer, nullptr) << direction;
  }
  Page().UpdateSoftKeys();
  ui.RunUntilIdle();
  Shot("trend-view");
  EXPECT_TRUE(reopened.OnStopKey());
  EXPECT_FALSE(reopened.IsReferenceView());
  EXPECT_FALSE(reopened.OnStopKey());
}

std::vector<std::string> MenuOf(WavAnimationWnd& window) {
  MyListBox menu;
  window.FillModuleMenu(menu);
  std::vector<std::string> rows;
  for (UINT i = 0; i < menu.GetCellCount(); ++i) {
    CString text;
    menu.GetRowText(i, text);
    rows.push_back(Narrow(text) + "=" + std::to_string(menu.GetItemId(i)) +
                   (menu.GetCell(i)->canTakeFocus ? "" : " off"));
  }
  return rows;
}

WavAnimationWnd::Choice ChoiceOf(WavAnimationWnd& window, const MeasurementSetup& setup) {
  WavAnimationWnd::Choice choice;
  choice.setup = setup;
  choice.modelName = window.GetAnimation().GetName();
  choice.model = window.GetAnimation().GetModel();
  for (const auto& [direction, buffer] : window.GetAnimation().GetWaveforms())
    choice.channels[direction] = *buffer->GetMeasDef().GetChannelPtrConst();
  choice.parameters = window.GetAnimation().GetParameters();
  return choice;
}

MeasurementSetup SetupOf(m7100::DataBuffer& buffer) {
  MeasurementSetup setup;
  setup.definition = buffer.GetItem().node.measurement.definition;
  setup.evalSettings = buffer.GetItem().node.measurement.evalSettings;
  return setup;
}

TEST_F(WavAnimationPage, SettingsReplaceTheMeasurementsOnlyWhenTheBindingChangesAndTheUserAgrees) {
  Enter();
  NewFrameProject();
  WavAnimationWnd& window = *Window();
  // Nothing measured: the menu's data rows are off.
  EXPECT_EQ(MenuOf(window), (std::vector<std::string>{"Settings=51", "Save Data=29 off", "Clear Data=30 off",
                                                      "View Trend=27 off"}));
  ASSERT_EQ(Buffers().size(), 4u);
  const std::vector<std::uint32_t> ids = [&] {
    std::vector<std::uint32_t> out;
    for (m7100::DataBuffer* b : Buffers()) out.push_back(b->GetItem().id);
    return out;
  }();
  const MeasurementSetup setup = SetupOf(*Buffers()[0]);

  // The two animation parameters only: measurements kept, no question.
  WavAnimationWnd::Choice choice = ChoiceOf(window, setup);
  choice.parameters = {120.0, -40.0};
  EXPECT_TRUE(window.ApplySettings(choice, setup));
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(Buffers()[i]->GetItem().id, ids[i]);
  EXPECT_DOUBLE_EQ(window.GetAnimation().GetParameters().vibrationScale, 120.0);
  EXPECT_DOUBLE_EQ(Core().GetProjectExtension("wav animation")["parameters"]["playback speed"].asDouble(), -40.0);

  // A direction without a channel: nothing is deleted, and the user is told.
  MeasureToTheEnd();
  EXPECT_EQ(MenuOf(window)[1], "Save Data=29");
  window.OnModuleMenuCommand(WavAnimationWnd::kSaveData);
  ASSERT_TRUE(Core().ActualPointHasData(true));
  EXPECT_EQ(MenuOf(window), (std::vector<std::string>{"Settings=51", "Save Data=29 off", "Clear Data=30",
                                                      "View Trend=27"}));
  choice = ChoiceOf(window, setup);
  choice.channels.erase(3);
  seen.clear();
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  EXPECT_FALSE(window.ApplySettings(choice, setup));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("box ", 0), 0u) << seen[0];
  EXPECT_EQ(Buffers().size(), 4u);
  EXPECT_TRUE(Buffers()[0]->HasData());

  // A channel changed on measured data asks; No keeps measurements and document.
  const Json::Value stored = Core().GetProjectExtension("wav animation");
  choice = ChoiceOf(window, setup);
  choice.channels[1] = 3;
  choice.channels[4] = 0;
  seen.clear();
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_FALSE(window.ApplySettings(choice, setup));
  EXPECT_EQ(seen, (std::vector<std::string>{"box Settings|Parameters was changed. All measurements will be deleted."}));
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(Buffers()[i]->GetItem().id, ids[i]);
  EXPECT_TRUE(Buffers()[0]->HasData());
  EXPECT_EQ(Core().GetProjectExtension("wav animation"), stored);

  // Yes: one new measurement per direction on the chosen channels.
  seen.clear();
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(window.ApplySettings(choice, setup));
  EXPECT_EQ(Channels(), (std::vector<int>{3, 1, 2, 0}));
  EXPECT_FALSE(Buffers()[0]->HasData());
  EXPECT_TRUE(window.GetAnimation().MatchesChannelMap(choice.channels));
  // Times that are no number move no cursor (and are never divided by).
  std::vector<CGraph*> graphs;
  window.GetGraphWindow()->CollectMarkedGraphs(graphs);
  ASSERT_EQ(graphs.size(), 4u);
  std::vector<int> before;
  for (CGraph* graph : graphs) before.push_back(*graph->GetCursorIndexRef());
  for (double t : {std::nan(""), HUGE_VAL, -HUGE_VAL}) window.OnAnimationTimeChanged(t);
  for (std::size_t i = 0; i < graphs.size(); ++i) EXPECT_EQ(*graphs[i]->GetCursorIndexRef(), before[i]);

  // A model without directions leaves no measurement, and nothing to start.
  choice = ChoiceOf(window, setup);
  choice.modelName = L"Empty";
  choice.model = MeshModel();
  choice.channels.clear();
  ui.ScriptKey(VK_RETURN);  // Yes: the stored waveforms go
  EXPECT_TRUE(window.ApplySettings(choice, setup));
  EXPECT_TRUE(Buffers().empty());
  EXPECT_FALSE(window.CanStartMeasurement());
  EXPECT_EQ(Core().GetProjectExtension("wav animation")["dirs to buffers"].size(), 0u);
}

TEST_F(WavAnimationPage, ProjectsAreNamedRenamedAndCopiedWithTheirBinding) {
  Enter();
  NewFrameProject();
  Page().ReturnToProjectList();
  ui.RunUntilIdle();
  seen.clear();
  NewFrameProject();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "entry 02");
  Page().ReturnToProjectList();
  ui.RunUntilIdle();
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"01", "02"}));

  // Renaming onto an existing project fails with code 9 and leaves both folders.
  try {
    Page().RenameProject(L"01", L"02");
    ADD_FAILURE() << "the rename was taken";
  } catch (const utils::UtilsError& error) {
    EXPECT_EQ(Narrow(error.GetText()), Narrow(GetRetText(9)));
  }
  EXPECT_TRUE(std::filesystem::is_directory(Projects() / "01"));
  EXPECT_TRUE(std::filesystem::is_directory(Projects() / "02"));
  Page().RenameProject(L"02", L"03");
  EXPECT_FALSE(std::filesystem::exists(Projects() / "02"));
  EXPECT_TRUE(std::filesystem::is_directory(Projects() / "03"));

  // A copy without data keeps the model and the binding; its directions play nothing.
  Page().CopyProjectWithoutData(L"01", L"04");
  ReadOpen();
  ui.ScriptKey(VK_LEFT);
  OpenFromList(L"04");
  WavAnimationWnd& window = *Window();
  EXPECT_EQ(window.GetAnimation().GetName(), L"Frame");
  EXPECT_EQ(window.GetAnimation().GetBufferIds().size(), 4u);
  EXPECT_EQ(Buffers().size(), 4u);
  EXPECT_FALSE(Core().ActualPointHasData(true));
  double t = 0.25;
  for (const auto& [direction, id] : window.GetAnimation().GetBufferIds()) {
    EXPECT_EQ(window.GetAnimation().GetValueAt(static_cast<int>(direction), t), 0.0) << id;
  }
}

// A damaged animation document (a member of the wrong type) is told once, kept aside in the
// project's extension, and the project opens without it: both views exist and the menu's
// view commands work on them.
TEST_F(WavAnimationPage, ADamagedDocumentIsToldKeptAsideAndTheProjectOpensEmpty) {
  Enter();
  NewFrameProject();
  Page().ReturnToProjectList();
  ui.RunUntilIdle();
  const std::filesystem::path scriptex = Projects() / "01" / "scriptex";
  ASSERT_TRUE(std::filesystem::exists(scriptex));
  Json::Value extension = ParseJson(ReadFileBytes(scriptex.string()));
  ASSERT_TRUE(extension["wav animation"]["dirs to buffers"].isArray());
  extension["wav animation"]["dirs to buffers"][0]["dir id"] = 1e30;
  const Json::Value damaged = extension["wav animation"];
  {
    std::ofstream out(scriptex, std::ios::binary | std::ios::trunc);
    out << CompactJson(extension);
  }

  seen.clear();
  ReadOpen();
  ui.ScriptCall([this] { Shot("damaged-document-told"); });
  ui.ScriptKey(VK_ESCAPE);
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);
  OpenFromList(L"01");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].rfind("box ", 0), 0u) << seen[0];
  EXPECT_NE(seen[0].find("damaged"), std::string::npos) << seen[0];
  EXPECT_EQ(seen[1], "dialog");
  WavAnimationWnd& window = *Window();
  ASSERT_NE(window.GetGraphWindow(), nullptr);
  ASSERT_NE(window.GetAnimationWindow(), nullptr);
  EXPECT_TRUE(window.GetAnimation().GetWaveforms().empty());
  EXPECT_TRUE(window.GetAnimation().GetBufferIds().empty());
  EXPECT_TRUE(Core().GetProjectExtension("wav animation").isNull());
  EXPECT_EQ(CompactJson(Core().GetProjectExtension("wav animation.damaged")), CompactJson(damaged));
  window.OnModuleMenuCommand(WavAnimationWnd::kViewTrend);
  window.OnModuleMenuCommand(WavAnimationWnd::kViewActual);
  EXPECT_FALSE(window.IsReferenceView());
  EXPECT_TRUE(Page().OpenToolsMenu());
  ui.RunUntilIdle();
  Shot("damaged-document");
}

}  // namespace
}  // namespace pm::test
