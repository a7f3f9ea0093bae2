// The graph base: the fixed build order, the header line, the frame, the texts shown in
// place of data, the state messages, curve styles, overlays and the soft-key callbacks.

#include <gtest/gtest.h>

#include "GraphScene.h"
#include "common/TempDir.h"
#include "controls/Theme.h"
#include "controls/dialogs/CMsgDlg.h"
#include "datamodel/records/RecordStatus.h"
#include "graphs/base/LiveTrendWindow.h"
#include "platform/ui/Messages.h"

namespace {

using pm::test::Feed;
using pm::test::GraphScene;
using pm::test::MakeSpectrum;
using pm::test::Ramp;
using pm::test::TestBuffer;
using pm::test::TestGraph;

// Adds nothing to the scene and only names the suite; host and ui, which the tests use without
// declaring them, come with the base.
class GraphBase : public GraphScene {};

// Creation, placing, titling and hiding are checked in the order a graph goes through them. The
// draw counter of the test graph tells at each stage whether painting happened.
TEST_F(GraphBase, DrawsNothingUntilPlacedThenBuildsInOrderAndTitlesByIndex) {
  auto buffer = MakeSpectrum(400);
  Feed(*buffer, Ramp(401));
  TestGraph graph;
  ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
  ui.RunUntilIdle();
  // The views are built once at creation, while the draw count stays at zero although the idle run
  // gave pending work its chance: painting waits for a placement.
  EXPECT_EQ(graph.buildViews, 1);
  EXPECT_EQ(graph.draws, 0);
  EXPECT_FALSE(graph.IsPlaced());
  // The index window was fitted to the definition's record length by the header texts.
  EXPECT_EQ(graph.Window().GetRecordCount(), buffer->GetMeasDef().GetValueCount());

  // The second argument is a zero-based index. The title shows it plus one, followed by a blank,
  // so index 0 reads "1 " and index 4 below reads "5 ".
  graph.PlaceAndShow(CRect(0, 0, 640, 400), 0);
  ui.RunUntilIdle();
  EXPECT_TRUE(graph.IsPlaced());
  EXPECT_EQ(graph.GetTitle(), L"1 ");
  EXPECT_GE(graph.draws, 1);
  EXPECT_FALSE(buffer->IsDisplayChanged());
  // The new-data byte belongs to the dependent processors: the graph leaves it alone.
  EXPECT_TRUE(buffer->IsNewData());
  Screenshot(graph, "data");

  graph.PlaceAndShow(CRect(0, 0, 640, 400), 4);
  EXPECT_EQ(graph.GetTitle(), L"5 ");
  // A title set by hand outlives a later placement: index 2 would give "3 ", but "Pump A" stays
  // while the graph index still moves to 2.
  graph.SetTitle(L"Pump A");
  graph.PlaceAndShow(CRect(0, 0, 640, 400), 2);
  EXPECT_EQ(graph.GetTitle(), L"Pump A");
  EXPECT_EQ(graph.GetGraphIndex(), 2);

  graph.Hide(3);
  EXPECT_FALSE(graph.IsPlaced());
  // The count is taken after hiding, so only the new data or the explicit refresh below could
  // raise it.
  const int draws = graph.draws;
  Feed(*buffer, Ramp(401));
  graph.RefreshDisplay(true, false);
  EXPECT_EQ(graph.draws, draws) << "a hidden graph does not draw";
}

// Goes through the cases from no buffer to an empty one, a state message and empty axes. One graph
// serves the middle cases, so its draw count carries over from one to the next.
TEST_F(GraphBase, StatesShownInPlaceOfData) {
  // No buffer at all, and a buffer without data: "No Data", with the record text after " - ".
  TestGraph none;
  Place(none, nullptr);
  none.Rebuild();
  EXPECT_EQ(none.GetStateText(), L"No Data");
  Screenshot(none, "no-buffer");

  // The first graph is hidden before another one is placed on the same host.
  none.Hide(0);
  auto buffer = MakeSpectrum(400);
  TestGraph graph;
  graph.recordText = L"12.03.2024 10:15";
  Place(graph, buffer.get());
  EXPECT_EQ(graph.draws, 0);
  EXPECT_EQ(graph.GetStateText(), L"No Data - 12.03.2024 10:15");
  Screenshot(graph, "no-data");

  // Valid but nothing processed yet: the state message in the warning colour.
  Feed(*buffer, Ramp(401), 0.0, m7100::kStatusLowSpeed, 0);
  // The feed gives speed 0.0, the low-speed bit and zero finished averages. At speed zero that bit
  // reads "No speed" and not "Low speed", and the message takes the place of the drawing, so the
  // draw count is still zero.
  graph.Rebuild();
  EXPECT_EQ(graph.draws, 0);
  EXPECT_EQ(graph.GetStateText(), L"No speed");
  EXPECT_EQ(graph.GetMessageColour(), TestGraph::WarningColour());
  EXPECT_GT(ui.Capture(graph).Width(), 0);
  Screenshot(graph, "state-message");

  // Valid without values and without a message: the kind draws its empty axes.
  Feed(*buffer, Ramp(401), 0.0, 0, 0);
  graph.Rebuild();
  EXPECT_EQ(graph.GetStateText(), L"");
  // The count was zero up to this rebuild, so one draw is enough to show that the kind itself
  // painted. Compared with the case before, only the status bit is gone.
  EXPECT_GE(graph.draws, 1);

  // Skip-empty drawing: a rebuild paints background and frame only.
  graph.Hide(0);
  TestGraph skipping;
  skipping.skipEmptyDrawing = true;
  auto empty = MakeSpectrum(400);
  Place(skipping, empty.get());
  skipping.Rebuild();
  ui.RunUntilIdle();
  const pm::Surface picture = ui.Capture(skipping);
  const COLORREF background = TestGraph::BackgroundColour();
  // Counts the pixels that differ from the background, from the top of the plot down to row 389
  // and from column 10 to 629. These bounds keep clear of the frame, which would otherwise be
  // counted as drawing.
  int drawn = 0;
  for (int y = skipping.GetPlotRect().top; y < 390; ++y)
    for (int x = 10; x < 630; ++x) drawn += picture.ColorAt(x, y) != background;
  EXPECT_EQ(drawn, 0);
  // This pixel lies in the frame band, so the test also fails if skipping the drawing skipped the
  // frame.
  EXPECT_EQ(picture.ColorAt(1, 1), GetTheme().Colour(12));
}

// The right part of the header is made of progress and speed. It is checked with both, then with
// progress alone, and the layout is checked with the header on and off.
TEST_F(GraphBase, HeaderRightPartAndLayout) {
  auto buffer = MakeSpectrum(400);
  // Four averages of which three are done, at 24.5 Hz.
  buffer->Lock();
  // The setter takes an address, so the count needs a variable. The definition is changed while
  // the buffer is locked.
  std::uint32_t averages = 4;
  buffer->GetMeasDef().SetAverageCount(&averages);
  buffer->Unlock();
  // After the values come speed, status bits and finished averages. Three finished out of the four
  // set above give the progress text "3/4".
  Feed(*buffer, Ramp(401), 24.5, 0, 3);
  TestGraph graph;
  Place(graph, buffer.get());
  EXPECT_EQ(graph.GetAveragesText(), L"4");
  EXPECT_EQ(graph.GetProgressText(), L"3/4");
  EXPECT_FALSE(graph.GetSpeedText().IsEmpty());
  // The expected text is joined from the graph's own parts, because this test fixes the semicolon
  // between them but not the format of the speed, which only has to be non-empty.
  EXPECT_EQ(graph.GetHeaderRightText(), graph.GetProgressText() + L";" + graph.GetSpeedText());
  // The header line lies inside the frame; the plot starts below it.
  const RECT header = graph.GetHeaderRect();
  // Left and top start at 3 because the first three pixels, 0 to 2, are left to the frame.
  EXPECT_EQ(header.left, 3);
  EXPECT_EQ(header.top, 3);
  EXPECT_EQ(header.bottom - header.top, graph.GetHeaderLineHeight());
  EXPECT_EQ(graph.GetPlotRect().top, header.bottom);
  Screenshot(graph, "header-progress-speed");

  // Only one of the two: no separator.
  graph.speedTextOn = false;
  graph.Rebuild();
  EXPECT_EQ(graph.GetHeaderRightText(), L"3/4");

  // Header off: zero height, the plot starts at the top margin (at least the frame).
  graph.Hide(0);
  TestGraph plain;
  plain.headerOn = false;
  plain.topMargin = 12;
  Place(plain, buffer.get());
  EXPECT_EQ(plain.GetHeaderRect().bottom, plain.GetHeaderRect().top);
  // The margin of 12 is larger than the frame's 3 pixels, so the margin decides where the plot
  // begins.
  EXPECT_EQ(plain.GetPlotRect().top, 12);
  Screenshot(plain, "header-off");
  plain.Hide(0);
  TestGraph unframed;
  unframed.headerOn = false;
  unframed.frameOn = false;
  Place(unframed, buffer.get());
  // With neither header nor frame, nothing takes room at the top or the left and the plot starts
  // in the very corner.
  EXPECT_EQ(unframed.GetPlotRect().top, 0);
  EXPECT_EQ(unframed.GetPlotRect().left, 0);
}

// Samples single pixels on the left, right and bottom edges while selection, highlight and the
// curve colour option change one after the other.
TEST_F(GraphBase, FrameColoursFollowSelectionAndCurve) {
  auto buffer = MakeSpectrum(400, 1);
  Feed(*buffer, Ramp(401));
  TestGraph graph;
  Place(graph, buffer.get());
  Theme& theme = GetTheme();
  // Entry 12 is the frame colour of an ordinary graph, entry 19 that of a graph both selected and
  // highlighted.
  const COLORREF plain = theme.Colour(12);
  const COLORREF selected = theme.Colour(19);
  EXPECT_EQ(At(graph, 1, 200), plain);
  EXPECT_EQ(At(graph, 638, 1), plain);

  const int draws = graph.draws;
  // The second argument is the highlight. Selection alone keeps the plain colour; only both
  // together switch the frame.
  graph.SetSelected(true, false);
  ui.RunUntilIdle();
  EXPECT_EQ(At(graph, 1, 200), plain) << "selected but not highlighted";
  graph.SetSelected(true, true);
  ui.RunUntilIdle();
  EXPECT_EQ(At(graph, 1, 200), selected);
  EXPECT_EQ(At(graph, 320, 398), selected);
  Screenshot(graph, "frame-selected");
  const int after = graph.draws;
  EXPECT_GT(after, draws);
  graph.SetSelected(true, true);
  EXPECT_EQ(graph.draws, after) << "unchanged selection does not redraw";

  // The graph is still selected and highlighted here, so this also shows that the curve colour
  // wins over the selection colour.
  graph.frameInCurveColour = true;
  graph.Rebuild();
  ui.RunUntilIdle();
  // Channel 1 draws in colour set 2 + 1 % 4.
  EXPECT_EQ(At(graph, 1, 200), theme.colourSets[3].colour);
  Screenshot(graph, "frame-curve-colour");
}

// Each row feeds one set of status bits and expects one text. Rows with several bits fix the
// precedence: a stream error hides low speed, ICP hides overload, and an unstable line frequency
// hides an unstable speed.
TEST_F(GraphBase, BufferMessagesByStateCode) {
  using namespace m7100;
  // The bits count curve positions within the graph, not channels. Position 0 is channel 4 and is
  // shown as 5; position 1 is channel 6 and is shown as 7.
  const std::uint32_t icp0 = IcpErrorBit(0), icp1 = IcpErrorBit(1), over0 = OverloadBit(0), over2 = OverloadBit(2);
  const struct {
    const char* name;
    std::uint32_t status;
    double speed;
    bool triggered;
    const wchar_t* message;
  } cases[] = {
      {"none", 0, 0.0, false, L""},
      {"stream", kStatusStreamError | kStatusLowSpeed, 0.0, false, L"Stream error"},
      {"end of record", kStatusSourceFinished, 0.0, false, L"End of Record"},
      // Both ICP and overload: only the ICP message. The graph's curves are channels 4
      // and 6 (positions 0 and 1); the numbers shown are the channel numbers + 1.
      {"icp and overload", icp0 | icp1 | over0, 0.0, false, L"ICP error 5, 7"},
      {"overload", over0, 0.0, false, L"overload 5"},
      // Position 2 is no curve of this graph: named by nobody.
      {"overload of another position", over2, 0.0, false, L"overload "},
      {"low speed with trigger", kStatusLowSpeed, 0.0, true, L"No trigger"},
      {"low speed with speed", kStatusLowSpeed, 12.0, false, L"Low speed"},
      {"low speed without speed", kStatusLowSpeed, 0.0, false, L"No speed"},
      {"high speed", kStatusHighSpeed, 0.0, false, L"High speed"},
      {"unstable line", kStatusUnstableLineFrequency | kStatusUnstableSpeed, 0.0, false, L"Unstable line frequency"},
      {"unstable amplitude", kStatusUnstableAmplitude, 0.0, false, L"Unstable amplitude"},
      {"unstable phase", kStatusUnstablePhase, 0.0, false, L"Unstable phase"},
      {"unstable speed", kStatusUnstableSpeed, 0.0, false, L"Unstable speed"},
      {"line frequency", kStatusLineFrequencyError, 0.0, false, L"Line frequency error"},
      {"not running", kStatusMachineNotRunning, 0.0, false, L"Machine not running"},
      {"other bit", kStatusCondition40000, 0.0, false, L""},
  };
  for (const auto& c : cases) {
    ProjectItem item;
    item.MakeMeasurement();
    MeasDef& def = item.node.measurement.definition;
    // The trigger row has the same status and speed as the "No speed" row. Only the time type with
    // trigger control 1 turns its text into "No trigger".
    def.SetType(c.triggered ? kMeasTime : kMeasSpectrum2);
    if (c.triggered) {
      const std::uint8_t trigger = 1;
      def.SetTriggerControl(&trigger);
    }
    const std::uint8_t a = 4, b = 6;
    def.SetChannel(&a);
    def.SetSecondChannel(&b);
    TestBuffer buffer;
    buffer.AttachItem(item, nullptr);
    Feed(buffer, Ramp(16), c.speed, c.status, 0);
    TestGraph graph;
    ASSERT_TRUE(graph.CreateForBuffer(&host, &buffer)) << c.name;
    // Called directly on a graph that is never placed, so the text is worked out without any
    // painting.
    graph.UpdateBufferMessage();
    EXPECT_EQ(graph.GetBufferMessage(), CString(c.message)) << c.name;
    // Rows without a message say nothing about the colour, so it is checked only where a text is
    // expected.
    if (c.message[0] != 0) {
      EXPECT_EQ(graph.GetMessageColour(), TestGraph::WarningColour()) << c.name;
    }
  }
}

TEST_F(GraphBase, AveragesTextAndCurveStyles) {
  // Counts 0 and 1 both mean a single average: they read "1" normally and give no text in cursor
  // mode. A real count such as 5 is shown in cursor mode as well.
  const struct {
    std::uint32_t count;
    bool cursorMode;
    const wchar_t* text;
  } averages[] = {{0, false, L"1"}, {0, true, L""}, {1, false, L"1"}, {1, true, L""}, {5, true, L"5"}};
  for (const auto& c : averages) {
    auto buffer = MakeSpectrum(400);
    std::uint32_t count = c.count;
    buffer->GetMeasDef().SetAverageCount(&count);
    TestGraph graph;
    graph.cursorMode = c.cursorMode;
    ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
    EXPECT_EQ(graph.GetAveragesText(), CString(c.text)) << c.count << " " << c.cursorMode;
  }

  Theme& theme = GetTheme();
  // For the spectrum each channel picks set 2 + channel % 4: channel 1 gives 3, channel 6 gives 2
  // + 2 = 4. The other types get set 0 whatever their channel, and type 11 gets one style even
  // with two channels.
  const struct {
    MeasType type;
    std::vector<std::uint8_t> channels;
    std::vector<ThemeColourSet*> styles;
  } styles[] = {
      {kMeasSpectrum2, {1, 6}, {&theme.colourSets[3], &theme.colourSets[4]}},
      {kMeasSpeed, {1}, {&theme.colourSets[0]}},
      {11, {0, 1}, {&theme.colourSets[0]}},
      {17, {2}, {&theme.colourSets[0]}},
      {24, {2}, {&theme.colourSets[0]}},
      {33, {2}, {&theme.colourSets[0]}},
  };
  for (const auto& c : styles) {
    ProjectItem item;
    item.MakeMeasurement();
    MeasDef& def = item.node.measurement.definition;
    def.SetType(c.type);
    if (!c.channels.empty()) def.SetChannel(&c.channels[0]);
    if (c.channels.size() > 1) def.SetSecondChannel(&c.channels[1]);
    TestBuffer buffer;
    buffer.AttachItem(item, nullptr);
    TestGraph graph;
    ASSERT_TRUE(graph.CreateForBuffer(&host, &buffer));
    // The lists hold pointers, so the graph has to refer to the theme's own colour sets; equal
    // copies would not match.
    EXPECT_EQ(graph.GetCurveStyles(), c.styles) << "type " << c.type;
  }
}

// An overlay needs the consent of the receiving graph and types that go together. The codes need
// not be equal: 3 takes 7 but not 4, and 6 refuses 9 although the hook agrees. Type 1 on type 1
// fails only when the hook says no.
TEST_F(GraphBase, OverlaysByClass) {
  const struct {
    MeasType a;
    MeasType b;
    bool accepts;
    bool overlaid;
  } cases[] = {
      {3, 7, true, true},  {2, 14, true, true}, {4, 13, true, true}, {3, 4, true, false},
      {1, 1, true, true},  {1, 1, false, false}, {6, 9, true, false}, {25, 25, true, true},
  };
  for (const auto& c : cases) {
    auto make = [](MeasType type) {
      ProjectItem item;
      item.MakeMeasurement();
      item.node.measurement.definition.SetType(type);
      auto buffer = std::make_unique<TestBuffer>();
      buffer->AttachItem(item, nullptr);
      return buffer;
    };
    auto ba = make(c.a), bb = make(c.b);
    // Only the receiving graph gets the adjustable hook, since it is the one asked about the
    // newcomer.
    struct Picky : TestGraph {
      bool accepts = true;
      bool AcceptsOverlay(CGraph*) override { return accepts; }
    } first;
    TestGraph second;
    first.accepts = c.accepts;
    ASSERT_TRUE(first.CreateForBuffer(&host, ba.get()));
    ASSERT_TRUE(second.CreateForBuffer(&host, bb.get()));
    first.AddOverlay(&second);
    // A refused overlay is simply not added, so the outcome shows in the size of the list.
    EXPECT_EQ(first.GetOverlays().size(), c.overlaid ? 1u : 0u) << c.a << "/" << c.b << " " << c.accepts;
  }
}

TEST_F(GraphBase, OverlayCursorsFollowWhenGraphsAreAligned) {
  auto a = MakeSpectrum(400, 0, 1), b = MakeSpectrum(400, 1, 2);
  Feed(*a, Ramp(401));
  Feed(*b, Ramp(401));
  TestGraph first, second;
  Place(first, a.get());
  Place(second, b.get(), 1);
  first.AddOverlay(&second);
  // Range, cursor and width are set on the first graph only; finding them in the second one later
  // means that the sync carried them over.
  first.Window().SetShown(100, 200);
  first.Window().SetCursor(150);
  first.Window().SetWidth(7);

  // The switch is global, so both positions are tried on the same pair of graphs: first off, where
  // the sync must leave the second cursor alone, then on.
  GetInstrumentGlobals().alignGraphs = false;
  first.SyncOverlayCursors();
  EXPECT_NE(second.Window().GetCursor(), 150) << "linking off";

  GetInstrumentGlobals().alignGraphs = true;
  // The changed settings go to the first buffer only. The second buffer can get cursor kind 2 and
  // mode 3 only through the sync.
  MeasEvalSettings settings = a->GetItem().node.measurement.evalSettings;
  settings.SetTimeCursorKind(2);
  settings.SetSpectrumCursorMode(3);
  a->SetMeasEvalSettings(settings);
  // Taken after the settings change, so the redraw counted at the end belongs to the sync itself.
  // No idle run follows it, so the redraw has to happen within the call.
  const int secondDraws = second.draws;
  first.SyncOverlayCursors();
  EXPECT_EQ(second.Window().GetFirstShown(), 100);
  EXPECT_EQ(second.Window().GetLastShown(), 200);
  EXPECT_EQ(second.Window().GetCursor(), 150);
  EXPECT_EQ(second.Window().GetWidth(), 7);
  EXPECT_EQ(b->GetItem().node.measurement.evalSettings.GetTimeCursorKind(), 2u);
  EXPECT_EQ(b->GetItem().node.measurement.evalSettings.GetSpectrumCursorMode(), 3u);
  EXPECT_GT(second.draws, secondDraws);
}

// Invokes the callbacks by index and compares the one recorded call with the table. Index n is
// callback n + 1 in the failure texts.
TEST_F(GraphBase, SoftKeyCallbacksCallTheirWrappersWithTheRepeatLevel) {
  auto buffer = MakeSpectrum(400);
  Feed(*buffer, Ramp(401));
  TestGraph graph;
  Place(graph, buffer.get());
  graph.record = true;
  // The value 1 makes the predicates answer yes, so every callback gets through to its action; -1,
  // used in the next test, makes them answer no.
  graph.forcePredicates = 1;
  // The order is part of the check. Note that X has zoom out before zoom in, while Y has them the
  // other way round.
  const char* expected[TestGraph::kKeyCallbackCount] = {
      "ZoomOutX", "ZoomInX", "ZoomInY", "ZoomOutY", "CursorLeft", "CursorRight", "PanXBack", "PanXForward",
      "PanYUp",   "PanYDown", "CursorUp", "CursorDown", "DecA0", "IncA0", "DecB0", "IncB0",
      "DecA1",    "IncA1",  "DecB1",  "IncB1",  "DecA2", "IncA2", "DecB2", "IncB2", "Extra"};
  // The repeat level is a global which the callbacks read when invoked; 6 is easy to tell from a
  // default step.
  SoftKeyRepeatCount = 6;
  for (int n = 0; n < 25; ++n) {
    graph.calls.clear();
    graph.GetKeyCallback(n).Invoke();
    ASSERT_EQ(graph.calls.size(), 1u) << "callback " << n + 1;
    EXPECT_EQ(graph.calls[0].name, expected[n]) << "callback " << n + 1;
    // The four zooms and the extra callback have no step count to compare; cursor, pan and window
    // parameter calls must carry the 6.
    const bool stepped = graph.calls[0].name != "ZoomOutX" && graph.calls[0].name != "ZoomInX" &&
                         graph.calls[0].name != "ZoomInY" && graph.calls[0].name != "ZoomOutY" &&
                         graph.calls[0].name != "Extra";
    if (stepped) {
      EXPECT_EQ(graph.calls[0].steps, 6) << "callback " << n + 1;
    }
    // The first 24 repeat while the key is held; the extra one at index 24 does not.
    EXPECT_EQ(graph.GetKeyCallback(n).IsAutoRepeat(), n < 24) << "callback " << n + 1;
  }
  EXPECT_FALSE(graph.GetKeyCallback(25).IsAutoRepeat());
}

// The wrapper table: a false predicate changes nothing; the lock is held where the table
// says (the action of the cursor keys and of all ordinate and depth keys, never that of the
// abscissa zoom and pan, whose refresh takes it alone).
TEST_F(GraphBase, WrappersCheckActAndLockAsTheTableSays) {
  auto buffer = MakeSpectrum(400);
  Feed(*buffer, Ramp(401));
  TestGraph graph;
  Place(graph, buffer.get());
  graph.record = true;
  // The last column is whether the lock is held while the action runs. In these rows it is held
  // for cursor left and right and for zoom and pan in Y, and not for cursor up and down, the X
  // keys or the window parameters.
  const struct {
    const char* name;
    std::function<void()> run;
    bool locked;
  } cases[] = {
      {"CursorLeft", [&] { graph.DoCursorLeft(0); }, true},
      {"CursorRight", [&] { graph.DoCursorRight(0); }, true},
      {"CursorUp", [&] { graph.DoCursorUp(0); }, false},
      {"CursorDown", [&] { graph.DoCursorDown(0); }, false},
      {"ZoomInX", [&] { graph.DoZoomInX(); }, false},
      {"ZoomOutX", [&] { graph.DoZoomOutX(); }, false},
      {"PanXBack", [&] { graph.DoPanXBack(0); }, false},
      {"PanXForward", [&] { graph.DoPanXForward(0); }, false},
      {"ZoomInY", [&] { graph.DoZoomInY(); }, true},
      {"ZoomOutY", [&] { graph.DoZoomOutY(); }, true},
      {"PanYUp", [&] { graph.DoPanYUp(0); }, true},
      {"PanYDown", [&] { graph.DoPanYDown(0); }, true},
      {"DecA0", [&] { graph.DoDecreaseWindowParamA(0, 0); }, false},
      {"IncB2", [&] { graph.DoIncreaseWindowParamB(0, 2); }, false},
  };
  for (const auto& c : cases) {
    // Each row runs twice, first with the predicate refusing and then with it agreeing. The draw
    // count taken once before both must stay the same after the first run and grow after the
    // second.
    graph.forcePredicates = -1;
    graph.calls.clear();
    const int draws = graph.draws;
    c.run();
    EXPECT_TRUE(graph.calls.empty()) << c.name << ": predicate false";
    EXPECT_EQ(graph.draws, draws) << c.name;
    graph.forcePredicates = 1;
    c.run();
    ASSERT_EQ(graph.calls.size(), 1u) << c.name;
    EXPECT_EQ(graph.calls[0].name, c.name);
    EXPECT_EQ(graph.calls[0].locked, c.locked) << c.name;
    EXPECT_GT(graph.draws, draws) << c.name << ": refreshed";
  }
}

TEST_F(GraphBase, CursorListenersAndEmptyOnesRefused) {
  auto buffer = MakeSpectrum(400);
  Feed(*buffer, Ramp(401));
  TestGraph graph;
  Place(graph, buffer.get());
  int calls = 0;
  CGraph* seen = nullptr;
  // Calling an empty function object would throw, so an empty listener must never be called; the
  // move to index 10 below has to notify just the real one.
  graph.AddCursorListener(CGraph::CursorListener());
  graph.AddCursorListener([&](CGraph* g) {
    ++calls;
    seen = g;
  });
  EXPECT_NO_THROW(graph.SetCursorIndex(10));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, &graph);
  EXPECT_EQ(graph.Window().GetCursor(), 10);
  // Outside the data: clamped.
  graph.SetCursorIndex(100000);
  // An index outside the data is moved to the nearest end: 100000 becomes the last available value
  // and -5 becomes 0. Both moves still notify the listener.
  EXPECT_EQ(graph.Window().GetCursor(), graph.Window().GetLastAvailable());
  graph.SetCursorIndex(-5);
  EXPECT_EQ(graph.Window().GetCursor(), 0);
  graph.ClearCursorListeners();
  graph.SetCursorIndex(3);
  // The three calls come from the moves to 10, 100000 and -5. The move to 3 came after the
  // listeners were cleared and adds none.
  EXPECT_EQ(calls, 3);
}

TEST_F(GraphBase, TrendSpanAndBufferLimits) {
  // Start and end get values other than zero first, so that their reset by the new span can be
  // seen.
  GetLiveTrendWindow().start = 5;
  GetLiveTrendWindow().endSeconds = 9.0;
  SetTrendSpanMinutes(3);
  // The span counts ten million units per second: 3 minutes give 3 * 60 * 10000000 = 1800000000.
  // The LL keeps the product in 64 bits.
  EXPECT_EQ(GetLiveTrendWindow().span, 3LL * 60 * 10000000);
  EXPECT_EQ(GetLiveTrendWindow().start, 0);
  EXPECT_EQ(GetLiveTrendWindow().endSeconds, 0.0);
  // The trend window is shared by the whole program, so the span of 3 minutes is replaced before
  // other tests run.
  SetTrendSpanMinutes(10);
}

// The display-changed byte: set by every change of the shown content, cleared only by the
// graph; the new-data byte stays for the dependent processors.
TEST_F(GraphBase, DisplayChangedByteIsTheGraphsOwn) {
  auto buffer = MakeSpectrum(400);
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"NewData", [&] { Feed(*buffer, Ramp(401)); }},
      {"MarkNewData", [&] { buffer->MarkNewData(); }},
      {"Reset", [&] { buffer->Reset(); }},
      {"Select", [&] { buffer->Select(FILETIME{}); }},
      {"SelectRecord", [&] { buffer->SelectRecord(0); }},
      {"UpdateMeasDef", [&] { buffer->UpdateMeasDef(buffer->GetMeasDef()); }},
      {"SetMeasEvalSettings", [&] { buffer->SetMeasEvalSettings(MeasEvalSettings()); }},
  };
  for (const auto& c : changes) {
    // Cleared before each change, so that every row has to set the byte by itself. Handing the
    // buffer its own definition counts as a change too.
    buffer->SetDisplayChanged(false);
    c.change();
    EXPECT_TRUE(buffer->IsDisplayChanged()) << c.name;
  }
  // The rows above reset the buffer and select other content, so it is fed again before a graph
  // shows it.
  Feed(*buffer, Ramp(401));
  TestGraph graph;
  Place(graph, buffer.get());
  EXPECT_FALSE(buffer->IsDisplayChanged());
  EXPECT_TRUE(buffer->IsNewData());
  // The refresh step recomputes only after a change.
  const int recomputes = graph.recomputes;
  // Placing has already used up the change, so this refresh must not recompute. After the next
  // feed the same call recomputes exactly once.
  graph.RefreshDisplay(true, false);
  EXPECT_EQ(graph.recomputes, recomputes);
  Feed(*buffer, Ramp(401));
  graph.RefreshDisplay(true, false);
  EXPECT_EQ(graph.recomputes, recomputes + 1);
}

// The result of a refresh tells whether the graph changed between excluded and shown, not whether
// it has data: true when it drops out, false while it stays out, true when data brings it back.
TEST_F(GraphBase, RefreshExcludesGraphsWithoutData) {
  auto buffer = MakeSpectrum(400);
  TestGraph graph;
  Place(graph, buffer.get());
  EXPECT_TRUE(graph.Refresh(false)) << "no data: excluded now";
  EXPECT_TRUE(graph.IsExcluded());
  EXPECT_FALSE(graph.IsPlaced());
  EXPECT_FALSE(graph.Refresh(false)) << "still excluded: no change";
  Feed(*buffer, Ramp(401));
  EXPECT_TRUE(graph.Refresh(false));
  EXPECT_FALSE(graph.IsExcluded());
  EXPECT_TRUE(graph.HasShownData());
  // Forced, a graph without data is shown too.
  auto empty = MakeSpectrum(400, 0, 9);
  TestGraph forced;
  ASSERT_TRUE(forced.CreateForBuffer(&host, empty.get()));
  // False here means no change: the graph was never excluded, and forcing keeps it in although its
  // buffer is empty.
  EXPECT_FALSE(forced.Refresh(true));
  EXPECT_FALSE(forced.IsExcluded());
}

}  // namespace
