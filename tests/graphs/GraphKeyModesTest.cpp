// The key modes of the graph window and of the one-graph pages: which mode and sub-mode a
// key leads to, the caption of the mode key, the enabled buttons and the two labels; the
// record-preview mode handing the arrows to the strip; the 42 callbacks; the graphs marked
// for measuring.

#include <gtest/gtest.h>

#include <stdexcept>

#include "GraphKeysScene.h"
#include "boards/AudioLevel.h"
#include "controls/layout/AppearanceSetup.h"
#include "graphs/window/GraphKeyModes.h"

namespace pm::test {
namespace {

enum class Key { None, NextMode, NextSubMode, Maximise };

class GraphKeys : public GraphKeysScene {};

struct WindowCase {
  const char* name;
  int graphs;
  const char* abilities;
  int channels;
  bool withData;
  bool preview;
  bool allModes;
  bool recordMode;
  int mode;
  int sub;
  Key key;
  // Expected:
  int newMode;
  int newSub;
  const wchar_t* caption;
  const char* enabled;  // digits of buttons 0, 1, 3, 4, then u d l r
  const wchar_t* label2;
  const wchar_t* label1;
  const wchar_t* page;
};

TEST_F(GraphKeys, TheWindowsKeyModeTable) {
  const WindowCase cases[] = {
      // One zoomable spectrum without depth: Z is neither captioned nor stepped to.
      {"zoom_xy", 1, "zx zy", 1, true, false, false, false, 2, 0, Key::None,
       2, 0, L"Zoom X/\nZoom Y", "04ud", L"Zoom X", L"", L"Graph 1 / 1"},
      {"zoom_sub_y", 1, "zx zy", 1, true, false, false, false, 2, 1, Key::None,
       2, 1, L"Zoom X/\nZoom Y", "04ud", L"Zoom Y", L"", L"Graph 1 / 1"},
      {"sub_key_skips_z", 1, "zx zy", 1, true, false, false, false, 2, 1, Key::NextSubMode,
       2, 0, L"Zoom X/\nZoom Y", "04ud", L"Zoom X", L"", L"Graph 1 / 1"},
      {"depth_axis", 1, "zx zy zz", 1, true, false, false, false, 2, 2, Key::None,
       2, 2, L"Zoom X/\nZoom Y/\nZoom Z", "04ud", L"Zoom Z", L"", L"Graph 1 / 1"},
      // The sub-mode key goes round: from Z back to X, also when Y is skipped.
      {"sub_key_z_to_x", 1, "zx zy zz", 1, true, false, false, false, 2, 2, Key::NextSubMode,
       2, 0, L"Zoom X/\nZoom Y/\nZoom Z", "04ud", L"Zoom X", L"", L"Graph 1 / 1"},
      {"sub_key_z_to_x_without_y", 1, "zx zz", 1, true, false, false, false, 2, 2, Key::NextSubMode,
       2, 0, L"Zoom X/\nZoom Y/\nZoom Z", "04ud", L"Zoom X", L"", L"Graph 1 / 1"},
      // Two graphs at start: graph choice, only down from the first.
      {"two_graphs", 2, "", 1, true, false, false, false, 1, 0, Key::None,
       1, 0, L"Select/\nPosition", "034d", L"Select", L"", L"Graph 1 / 2"},
      {"maximise_zooms", 2, "zx", 1, true, false, false, false, 1, 0, Key::Maximise,
       2, 0, L"Zoom X/\nZoom Y", "0134ud", L"Zoom X", L"", L"Graph 1 / 2 maximalized"},
      {"maximise_cannot_zoom", 2, "", 1, true, false, false, false, 1, 0, Key::Maximise,
       1, 0, L"Select/\nPosition", "034d", L"Select", L"", L"Graph 1 / 2 maximalized"},
      {"maximise_without_data", 2, "zx", 1, false, false, false, false, 1, 0, Key::Maximise,
       1, 0, L"Select/\nPosition", "034d", L"Select", L"", L"Graph 1 / 2 maximalized"},
      // Nothing shown: the preview's mode, or none.
      {"empty_with_preview", 0, "", 1, true, true, false, false, 1, 0, Key::None,
       8, 0, L"", "0", nullptr, nullptr, L"Record"},
      {"empty", 0, "", 1, true, false, false, false, 1, 0, Key::None,
       0, 0, L"", "0", L"", L"", L"No Measurements"},
      // Two channels, only the second window can shift: sub-modes 0 and 2 are skipped.
      {"shift_window_two", 1, "a1", 2, true, false, false, false, 6, 0, Key::None,
       6, 1, L"Shift2", "04ud", L"Shift2", L"", L"Graph 1 / 1"},
      {"shift_sub_cycle", 1, "a1", 2, true, false, false, false, 6, 1, Key::NextSubMode,
       6, 1, L"Shift2", "04ud", L"Shift2", L"", L"Graph 1 / 1"},
      {"shift_both", 1, "a0 a1", 2, true, false, false, false, 6, 1, Key::NextSubMode,
       6, 2, L"Shift1/\nShift2/\nShift1,2", "04ud", L"Shift1,2", L"", L"Graph 1 / 1"},
      {"length_one_channel", 1, "b0", 1, true, false, false, false, 7, 0, Key::None,
       7, 0, L"Length", "04ud", L"Length", L"", L"Graph 1 / 1"},
      {"second_cursor", 1, "cu cl", 1, true, false, false, false, 5, 0, Key::None,
       5, 0, L"Delta X", "04udlr", L"Delta X", L"Cursor", L"Graph 1 / 1"},
      // A graph that can only move its cursor: no mode, the cursor label only.
      {"cursor_only", 1, "cl", 1, true, false, false, false, 1, 0, Key::None,
       0, 0, L"", "04lr", L"", L"Cursor", L"Graph 1 / 1"},
      {"zoom_to_move", 1, "zx px", 1, true, false, false, false, 2, 0, Key::NextMode,
       3, 0, L"Move X/\nMove Y", "014ud", L"Move X", L"", L"Graph 1 / 1"},
      // Before the first data every mode is offered.
      {"all_modes", 1, "", 1, false, false, true, false, 3, 0, Key::None,
       3, 0, L"Move X/\nMove Y", "014", L"", L"", L"Graph 1 / 1"},
      {"record_time", 1, "", 1, true, false, false, true, 4, 0, Key::None,
       4, 0, L"Trend", "04ud", L"Trend", L"", L"Graph 1 / 1"},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordBrowse& browse = GetRecordBrowse();
    browse.recordMode = c.recordMode;
    browse.rangeStart = 10;
    browse.current = 20;
    browse.rangeEnd = 30;
    if (c.preview) OfferPreview();
    MakeWindow(300);
    for (int i = 0; i < c.graphs; ++i) AddAble(c.abilities, c.channels, i == 0, c.withData);
    wnd->SetKeyMode(c.mode);
    wnd->SetSubMode(c.sub);
    wnd->RebuildShownList();
    if (c.allModes) {
      wnd->SetKeyMode(c.mode);
      wnd->SetAllModes(true);
    }
    DirtyPanel();
    switch (c.key) {
      case Key::None: wnd->RefreshMode(); break;
      case Key::NextMode: EXPECT_TRUE(wnd->OnNextMode()); break;
      case Key::NextSubMode: EXPECT_TRUE(wnd->OnNextSubMode()); break;
      case Key::Maximise: EXPECT_FALSE(wnd->ToggleSingleGraph()); break;
    }
    EXPECT_EQ(wnd->GetKeyMode(), c.newMode);
    EXPECT_EQ(wnd->GetSubMode(), c.newSub);
    EXPECT_EQ(Caption(), CString(c.caption));
    EXPECT_EQ(PageText(), CString(c.page));
    if (c.newMode == 8) {
      // The arrows and their labels belong to the strip.
      ASSERT_NE(strip, nullptr);
      EXPECT_GT(strip->keyUpdates, 0);
      EXPECT_TRUE(strip->active);
      EXPECT_EQ(Enabled().substr(0, 1), c.enabled);
      EXPECT_EQ(Enabled().find_first_of("134"), std::string::npos);
    } else {
      EXPECT_EQ(Enabled(), c.enabled);
      EXPECT_EQ(Label2(), CString(c.label2));
      EXPECT_EQ(Label1(), CString(c.label1));
    }
    wnd.reset();
    buffers.clear();
    SetRecordPreviewMaker(nullptr);
    strip = nullptr;
  }
}

struct OneGraphCase {
  const char* name;
  int count;  // 0: no graph
  const char* abilities;
  bool withData;
  bool preview;
  bool windowParams;
  int mode;
  int sub;
  Key key;
  int newMode;
  int newSub;
  const wchar_t* caption;
  const char* enabled;
  const wchar_t* label2;
};

TEST_F(GraphKeys, TheOneGraphKeyModeTable) {
  const OneGraphCase cases[] = {
      {"nothing_with_preview", 0, "", true, true, true, 0, 0, Key::None, 8, 0, L"", "0", nullptr},
      {"nothing", 0, "", true, false, true, 2, 0, Key::None, 0, 0, L"", "0", L""},
      // No look at the buffer's data: zoom is offered before any data.
      {"zoom_without_data", 1, "zx zy", false, false, true, 2, 0, Key::None, 2, 0, L"Zoom X/\nZoom Y", "04ud",
       L"Zoom X"},
      {"window_modes_off", 1, "a0 a1", true, false, false, 6, 0, Key::None, 0, 0, L"", "04", L""},
      {"window_modes_on", 1, "a0 a1", true, false, true, 6, 2, Key::None, 6, 2, L"Shift1/\nShift2/\nShift1,2",
       "04ud", L"Shift1,2"},
      // The numbered texts even for one window.
      {"shift_names_the_window", 1, "a0", true, false, true, 6, 0, Key::None, 6, 0, L"Shift1", "04ud", L"Shift1"},
      // Graph choice is the page's: the mode is offered, its arrows are not.
      {"graph_choice_left_to_page", 2, "", true, false, true, 1, 0, Key::None, 1, 0, L"Select/\nPosition", "034",
       L""},
      {"impossible_mode_falls_to_first", 1, "px cu", true, false, true, 2, 0, Key::None, 3, 0, L"Move X/\nMove Y",
       "014ud", L"Move X"},
      {"sub_key_z_to_x", 1, "zx zy zz", true, false, true, 2, 2, Key::NextSubMode, 2, 0,
       L"Zoom X/\nZoom Y/\nZoom Z", "04ud", L"Zoom X"},
      {"next_mode_reaches_preview", 1, "zx", true, true, true, 2, 0, Key::NextMode, 8, 0, L"", "01", nullptr},
  };
  for (const OneGraphCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TestBuffer> buffer = MakeSpectrum(64);
    if (c.withData) Feed(*buffer, Ramp(65));
    AbilityGraph graph(c.abilities);
    ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
    FakeStrip preview;
    GraphKeyModes modes;
    EXPECT_EQ(modes.GetKeyMode(), 0);
    EXPECT_TRUE(modes.HasWindowParams());
    modes.SetKeyMode(c.mode);
    modes.SetSubMode(c.sub);
    modes.SetWindowParams(c.windowParams);
    const GraphKeyModes::Shown shown{c.count > 0 ? &graph : nullptr, c.preview ? &preview : nullptr, c.count};
    DirtyPanel();
    switch (c.key) {
      case Key::NextMode: EXPECT_TRUE(modes.OnNextMode(shown)); break;
      case Key::NextSubMode: EXPECT_TRUE(modes.OnNextSubMode(shown)); break;
      default: modes.UpdateKeyLabels(shown); break;
    }
    EXPECT_EQ(modes.GetKeyMode(), c.newMode);
    EXPECT_EQ(modes.GetSubMode(), c.newSub);
    EXPECT_EQ(Caption(), CString(c.caption));
    if (c.newMode == 8) {
      EXPECT_GT(preview.keyUpdates, 0);
      EXPECT_TRUE(preview.active);
      EXPECT_TRUE(preview.focus);
      EXPECT_EQ(Enabled().substr(0, std::string(c.enabled).size()), c.enabled);
      if (c.count > 0) {
        EXPECT_FALSE(graph.IsHighlighted());
      }
    } else {
      EXPECT_EQ(Enabled(), c.enabled);
      EXPECT_EQ(Label2(), CString(c.label2));
    }
    graph.DestroyWindow();
  }
}

TEST_F(GraphKeys, OneGraphArrowsActOnTheGraphOrThePreview) {
  std::unique_ptr<TestBuffer> buffer = MakeSpectrum(64);
  Feed(*buffer, Ramp(65));
  AbilityGraph graph("zx zy px py a0 a1 cl");
  ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
  FakeStrip preview;
  GraphKeyModes modes;
  const GraphKeyModes::Shown shown{&graph, &preview, 1};
  modes.UpdateKeyLabels(shown);
  ASSERT_EQ(modes.GetKeyMode(), 2);
  EXPECT_TRUE(modes.OnArrowUp(4, shown));
  EXPECT_TRUE(modes.OnArrowDown(4, shown));
  modes.SetSubMode(1);
  EXPECT_TRUE(modes.OnArrowUp(4, shown));  // Y: up widens
  modes.OnNextMode(shown);
  ASSERT_EQ(modes.GetKeyMode(), 3);
  modes.SetSubMode(1);
  EXPECT_TRUE(modes.OnArrowDown(5, shown));
  EXPECT_TRUE(modes.OnArrowLeft(2, shown));
  modes.SetKeyMode(6);
  modes.SetSubMode(2);
  EXPECT_TRUE(modes.OnArrowDown(3, shown));
  EXPECT_EQ(graph.log, (std::vector<std::string>{"ZoomInX:0", "ZoomOutX:0", "ZoomOutY:0", "PanYDown:5",
                                                 "CursorLeft:2", "IncA2:3"}));
  // The window modes stop acting when the page turns them off.
  modes.SetWindowParams(false);
  EXPECT_FALSE(modes.CanArrowDown(shown));
  EXPECT_FALSE(modes.OnArrowDown(3, shown));
  // Graph choice and record time are the page's.
  for (int mode : {1, 4}) {
    modes.SetKeyMode(mode);
    EXPECT_FALSE(modes.OnArrowUp(1, shown)) << mode;
    EXPECT_FALSE(modes.OnArrowDown(1, shown)) << mode;
  }
  EXPECT_EQ(graph.log.size(), 6u);

  // Mode 8: the arrows drive the strip.
  modes.SetKeyMode(8);
  EXPECT_TRUE(modes.OnArrowUp(0, shown));
  EXPECT_TRUE(modes.OnArrowDown(0, shown));
  EXPECT_TRUE(modes.OnArrowLeft(7, shown));
  EXPECT_TRUE(modes.OnArrowRight(7, shown));
  preview.hasPrevious = false;
  EXPECT_FALSE(modes.OnArrowUp(0, shown));
  EXPECT_EQ(preview.log, (std::vector<std::string>{"PreviousItem", "OnNextItemKey", "StepBackOrVolumeUp:7",
                                                   "StepForwardOrVolumeDown:7"}));
  EXPECT_FALSE(modes.CanShowProperties(shown));
  EXPECT_FALSE(modes.CanToggleMaxMin(shown));
  modes.SetKeyMode(2);
  EXPECT_TRUE(modes.CanShowProperties(shown));
  EXPECT_FALSE(modes.CanToggleMaxMin(shown));
  EXPECT_TRUE(modes.CanToggleMaxMin(GraphKeyModes::Shown{&graph, &preview, 2}));
  // Without a graph nothing acts and no dialog opens.
  const GraphKeyModes::Shown none{nullptr, nullptr, 0};
  EXPECT_FALSE(modes.OnArrowLeft(1, none));
  EXPECT_FALSE(modes.OpenProperties(none));
  graph.DestroyWindow();
}

TEST_F(GraphKeys, ThePreviewModeHandsTheKeysToTheStripAndBack) {
  OfferPreview();
  MakeWindow(400);
  ASSERT_NE(strip, nullptr);
  ASSERT_GT(GetRecPreviewHeight(), 0);
  EXPECT_TRUE(strip->created);
  EXPECT_EQ(strip->placed, CRect(0, 0, 640, GetRecPreviewHeight()));
  // An empty window with a strip: the strip has the keys.
  EXPECT_EQ(wnd->GetKeyMode(), 8);
  EXPECT_TRUE(strip->active);
  EXPECT_EQ(PageText(), CString(L"Record"));
  AbilityGraph* a = AddAble("zx cl", 1, true);
  AddAble("zx cl");
  wnd->RebuildShownList();
  ui.RunUntilIdle();
  EXPECT_EQ(a->Placed().top, GetRecPreviewHeight());
  Shot("preview_strip_space");
  // Leaving the mode hands the highlight to the graph, coming back takes it again.
  wnd->OnNextMode();
  ASSERT_EQ(wnd->GetKeyMode(), 1);
  EXPECT_FALSE(strip->active);
  EXPECT_TRUE(a->IsHighlighted());
  EXPECT_EQ(PageText(), CString(L"Graph 1 / 2"));
  wnd->OnNextMode();  // zoom
  wnd->OnNextMode();  // the preview
  ASSERT_EQ(wnd->GetKeyMode(), 8);
  EXPECT_EQ(PageText(), CString(L"Record"));
  EXPECT_TRUE(strip->active);
  EXPECT_FALSE(a->IsHighlighted());
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(wnd->CanShowSelectedProperties());
  EXPECT_FALSE(wnd->HasSelectedGraph());  // the strip is shown
  const int updates = strip->keyUpdates;
  EXPECT_GT(updates, 0);
  wnd->ToggleSingleGraph();
  EXPECT_EQ(wnd->GetSingleGraph(), 0);

  EXPECT_TRUE(wnd->OnArrowUp(0));
  EXPECT_TRUE(wnd->OnArrowDown(0));
  EXPECT_TRUE(wnd->OnArrowLeft(3));
  EXPECT_TRUE(wnd->OnArrowRight(2));
  strip->hasPrevious = false;
  strip->hasNext = false;
  EXPECT_FALSE(wnd->OnArrowUp(0));
  EXPECT_FALSE(wnd->OnArrowDown(0));
  // Callbacks 13 to 16: position steps, then the previous and next part when there is one.
  for (int i = 12; i < 16; ++i) wnd->GetCallback(i).Invoke();
  strip->hasPrevious = strip->hasNext = true;
  wnd->GetCallback(14).Invoke();
  wnd->GetCallback(15).Invoke();
  EXPECT_EQ(strip->log, (std::vector<std::string>{"PreviousItem", "OnNextItemKey", "StepBackOrVolumeUp:3",
                                                  "StepForwardOrVolumeDown:2", "StepPositionForward",
                                                  "StepPositionBack", "PreviousItem", "NextItem"}));
  EXPECT_TRUE(a->log.empty());  // the graph's cursor stayed put

  const int redraws = strip->redraws;
  wnd->UpdateShownGraphs();
  EXPECT_EQ(strip->redraws, redraws + 1);

  // Record mode never has a strip.
  GetRecordBrowse().recordMode = true;
  wnd->Relayout();
  EXPECT_EQ(wnd->GetRecordPreview(), nullptr);
  EXPECT_EQ(a->Placed().top, 0);
}

TEST_F(GraphKeys, AFailingPreviewMakerLeavesNoStripAndNoPreviewMode) {
  const std::function<void()> makers[] = {
      [this] { OfferPreview(false); },
      [] { SetRecordPreviewMaker([]() -> std::unique_ptr<RecordPreviewStrip> { throw std::runtime_error("no"); }); },
      [] { SetRecordPreviewMaker([] { return std::unique_ptr<RecordPreviewStrip>(); }); },
  };
  for (std::size_t i = 0; i < std::size(makers); ++i) {
    SCOPED_TRACE(i);
    OfferPreview();
    makers[i]();
    MakeWindow(300);
    wnd->RebuildShownList();
    EXPECT_EQ(wnd->GetRecordPreview(), nullptr);
    EXPECT_EQ(wnd->GetKeyMode(), 0);
    EXPECT_EQ(PageText(), CString(L"No Measurements"));
    wnd.reset();
  }
}

TEST_F(GraphKeys, TheCallbacksActOnTheCurrentGraphWithTheRepeatCount) {
  MakeWindow(400);
  AbilityGraph* a = AddAble("zx zy zz px py pz cu cl a0 a1 b0 b1", 2, true);
  AbilityGraph* b = AddAble("zx zy zz px py pz cu cl a0 a1 b0 b1", 2);
  wnd->RebuildShownList();
  ASSERT_EQ(wnd->GetSelectedGraph(), a);
  SoftKeyRepeatCount = 3;
  const std::pair<int, const char*> graphCallbacks[] = {
      {0, "CursorLeft:3"}, {1, "CursorRight:3"}, {4, "ZoomInX:0"},     {5, "ZoomOutX:0"},     {6, "ZoomInY:0"},
      {7, "ZoomOutY:0"},   {8, "PanXBack:3"},    {9, "PanXForward:3"}, {10, "PanYUp:3"},      {11, "PanYDown:3"},
      {20, "CursorUp:3"},  {21, "CursorDown:3"}, {24, "ZoomInZ:0"},    {25, "ZoomOutZ:0"},    {26, "PanZUp:0"},
      {27, "PanZDown:0"},  {28, "DecA0:3"},      {29, "IncA0:3"},      {30, "DecB0:3"},       {31, "IncB0:3"},
      {32, "DecA1:3"},     {33, "IncA1:3"},      {34, "DecB1:3"},      {35, "IncB1:3"},       {36, "DecA2:3"},
      {37, "IncA2:3"},     {38, "DecB2:3"},      {39, "IncB2:3"},
  };
  for (auto [index, expected] : graphCallbacks) {
    a->log.clear();
    wnd->GetCallback(index).Invoke();
    ASSERT_EQ(a->log.size(), 1u) << index;
    EXPECT_EQ(a->log.front(), expected) << index;
  }
  // 18 and 17: the volume one step down and up again.
  AudioLevel& level = AudioLevel::Get();
  const int volume = level.GetVolume();
  wnd->GetCallback(17).Invoke();
  EXPECT_EQ(level.GetVolume(), volume - 1);
  wnd->GetCallback(16).Invoke();
  EXPECT_EQ(level.GetVolume(), volume);

  // A selection by click does not renew the current graph; reading it or a mode change does.
  a->log.clear();
  wnd->SelectGraph(1);
  wnd->GetCallback(0).Invoke();
  EXPECT_EQ(a->log.size(), 1u);
  EXPECT_TRUE(b->log.empty());
  wnd->OnNextMode();
  wnd->GetCallback(0).Invoke();
  EXPECT_EQ(b->log.size(), 1u);

  // 20 and 19: the selected graph moves down and back up in the page.
  wnd->SelectGraph(0);
  wnd->GetCallback(19).Invoke();
  EXPECT_EQ(wnd->GetGraphList()[1].get(), a);
  EXPECT_EQ(wnd->GetSelectedIndex(), 1);
  wnd->GetCallback(18).Invoke();
  EXPECT_EQ(wnd->GetGraphList()[0].get(), a);
  // 3 and 4: the previous and next graph.
  wnd->GetCallback(3).Invoke();
  EXPECT_EQ(wnd->GetSelectedIndex(), 1);
  wnd->GetCallback(2).Invoke();
  EXPECT_EQ(wnd->GetSelectedIndex(), 0);
  // 41: the properties dialog is not opened in the preview mode and reports false.
  wnd->SetKeyMode(8);
  EXPECT_FALSE(wnd->GetCallback(40).Invoke());
}

TEST_F(GraphKeys, TheGraphsMarkedForMeasuringAreCollectedInGraphOrder) {
  MakeWindow(400);
  AbilityGraph* a = AddAble("", 1, true);
  AddAble("");
  AbilityGraph* c = AddAble("");
  buffers[1]->GetItem().node.measurement.valid = 0;
  wnd->RebuildShownList();
  std::vector<CGraph*> marked;
  wnd->CollectMarkedGraphs(marked);
  EXPECT_EQ(marked, (std::vector<CGraph*>{a, c}));
  // The list is appended to.
  wnd->CollectMarkedGraphs(marked);
  EXPECT_EQ(marked, (std::vector<CGraph*>{a, c, a, c}));
}

}  // namespace
}  // namespace pm::test
