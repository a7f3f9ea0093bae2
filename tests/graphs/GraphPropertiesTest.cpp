// The properties round trip of a graph, with a scripted dialog in place of the real one:
// what the graph hands over, what it takes back after OK, and that Cancel changes nothing.

#include <gtest/gtest.h>

#include "GraphScene.h"
#include "files/MeasurementSetup.h"
#include "graphs/base/GraphPropertiesDialog.h"

namespace {

using pm::test::Feed;
using pm::test::GraphScene;
using pm::test::HostWithRunUp;
using pm::test::MakeSpectrum;
using pm::test::Ramp;
using pm::test::TestBuffer;
using pm::test::TestGraph;

// What the dialog was given, and what it answers.
struct Script {
  // The answer of DoModal: true stands for OK, false for Cancel. The cursor, width and settings
  // below are what the graph may take back after it.
  bool ok = true;
  int cursor = 0;
  int width = 0;
  MeasEvalSettings settings;
  // Counts the calls of the dialog maker, so a case can tell that no dialog was created at all.
  int made = 0;
  // Inputs.
  m7100::DataBuffer* buffer = nullptr;
  // The inputs start at -1, which no case expects, so a SetGraph that was never called shows up as
  // a failure.
  int cursorIn = -1;
  int widthIn = -1;
  int first = -1;
  int last = -1;
  int span = -1;
  // Apart from runUp, these flags start at the opposite of what the OK case expects, so each of
  // those checks fails unless the dialog really wrote the flag.
  bool secondCursor = true;
  bool runUp = false;
  bool recordMode = true;
  bool measuredCurve = false;
  bool lockedWhileFilled = false;
  bool lockedWhileOpen = true;
};

// Ownership of the dialog goes to the graph through a unique_ptr, so everything it learns is
// written to the fixture's Script, which is still there after the dialog is gone.
class ScriptedDialog : public GraphPropertiesDialog {
 public:
  explicit ScriptedDialog(Script& script) : script_(script) {}
  void SetGraph(m7100::DataBuffer* buffer, bool, const int* cursorIndex, int firstIndex, int lastIndex,
                int cursorWidth, int indexRangeLength, const wchar_t*, const Axe*, const std::vector<double>*,
                const std::vector<CString>*, const int* secondCursorIndex, int, int, const wchar_t*, const Axe*,
                bool recordMode, bool measuredCurve, bool runUp) override {
    script_.buffer = buffer;
    script_.cursorIn = cursorIndex != nullptr ? *cursorIndex : -1;
    script_.widthIn = cursorWidth;
    script_.first = firstIndex;
    script_.last = lastIndex;
    script_.span = indexRangeLength;
    script_.secondCursor = secondCursorIndex != nullptr;
    script_.recordMode = recordMode;
    script_.measuredCurve = measuredCurve;
    script_.runUp = runUp;
    // The cast relies on the graphs in these cases being built on a TestBuffer, and the buffer
    // must not be null. The lock is sampled here and again in DoModal to tell filling from
    // editing.
    script_.lockedWhileFilled = static_cast<TestBuffer*>(buffer)->IsLockHeld();
  }
  // Returns at once without a message loop. It needs the buffer pointer stored by SetGraph, so the
  // graph has to fill the dialog before opening it.
  bool DoModal() override {
    script_.lockedWhileOpen = static_cast<TestBuffer*>(script_.buffer)->IsLockHeld();
    return script_.ok;
  }
  int GetCursorIndex() const override { return script_.cursor; }
  int GetCursorWidth() const override { return script_.width; }
  int GetSecondCursorIndex() const override { return 0; }
  const MeasEvalSettings& GetSettings() const override { return script_.settings; }

 private:
  Script& script_;
};

class GraphProperties : public GraphScene {
 protected:
  void SetUp() override {
    // The base comes first, because Place needs its host window and harness. 400 lines make 401
    // values, indices 0 to 400.
    GraphScene::SetUp();
    buffer = MakeSpectrum(400);
    Feed(*buffer, Ramp(401));
    Place(graph, buffer.get());
    CGraph::SetPropertiesDialogMaker([this] {
      ++script.made;
      return std::make_unique<ScriptedDialog>(script);
    });
  }
  void TearDown() override {
    // The maker is static and captures this fixture, so it is cleared before the fixture goes
    // away.
    CGraph::SetPropertiesDialogMaker(nullptr);
    GraphScene::TearDown();
  }

  Script script;
  // Declared before the graph on purpose of order: members are destroyed in reverse, so the graph
  // goes first and never outlives its buffer.
  std::unique_ptr<TestBuffer> buffer;
  TestGraph graph;
};

TEST_F(GraphProperties, OkStoresCursorWidthAndSettingsAndRebuildsOnce) {
  graph.Window().SetCursor(12);
  graph.Window().SetWidth(-4);
  script.cursor = 250;
  script.width = 9;
  // A cursor kind other than the stored 0 makes the copy of the settings into the buffer visible.
  script.settings.SetTimeCursorKind(2);
  const int builds = graph.buildViews;
  ASSERT_TRUE(graph.ShowProperties());
  EXPECT_EQ(script.cursorIn, 12);
  EXPECT_EQ(script.widthIn, 0) << "a negative width is shown as 0";
  EXPECT_EQ(script.first, 0);
  EXPECT_EQ(script.last, 400);
  EXPECT_EQ(script.span, 400);
  EXPECT_FALSE(script.secondCursor) << "no time-signal window";
  EXPECT_FALSE(script.recordMode);
  EXPECT_TRUE(script.measuredCurve);
  EXPECT_FALSE(script.runUp) << "the host is no graph host";
  EXPECT_TRUE(script.lockedWhileFilled);
  EXPECT_FALSE(script.lockedWhileOpen) << "the measurement goes on while the user edits";

  EXPECT_EQ(graph.Window().GetCursor(), 250);
  EXPECT_EQ(graph.Window().GetWidth(), 9);
  EXPECT_EQ(buffer->GetItem().node.measurement.evalSettings.GetTimeCursorKind(), 2u);
  // One build for the whole change, even though cursor, width and settings all differ.
  EXPECT_EQ(graph.buildViews, builds + 1);
  EXPECT_FALSE(buffer->IsDisplayChanged());
}

TEST_F(GraphProperties, CancelChangesNothing) {
  graph.Window().SetCursor(12);
  graph.Window().SetWidth(3);
  script.ok = false;
  // The script answers with new values although it cancels, so any value taken over by mistake
  // would show in the checks below.
  script.cursor = 250;
  script.width = 9;
  script.settings.SetTimeCursorKind(2);
  const int builds = graph.buildViews;
  EXPECT_FALSE(graph.ShowProperties());
  EXPECT_EQ(graph.Window().GetCursor(), 12);
  EXPECT_EQ(graph.Window().GetWidth(), 3);
  EXPECT_EQ(buffer->GetItem().node.measurement.evalSettings.GetTimeCursorKind(), 0u);
  EXPECT_EQ(graph.buildViews, builds);
}

TEST_F(GraphProperties, NotOpenedWhenRefusedOrWithoutADialog) {
  // Two separate reasons not to open: first the graph's own refusal with a maker in place, then a
  // missing maker with the graph willing.
  graph.propertiesAllowed = false;
  EXPECT_FALSE(graph.ShowProperties());
  EXPECT_EQ(script.made, 0);
  graph.propertiesAllowed = true;
  CGraph::SetPropertiesDialogMaker(nullptr);
  EXPECT_FALSE(graph.ShowProperties());
  EXPECT_EQ(script.made, 0);
}

TEST_F(GraphProperties, RunUpComesFromAGraphHost) {
  HostWithRunUp runUpHost;
  ASSERT_TRUE(runUpHost.MakeTop(CRect(0, 0, 700, 460)));
  TestGraph hosted;
  ASSERT_TRUE(hosted.CreateForBuffer(&runUpHost, buffer.get()));
  ASSERT_TRUE(hosted.ShowProperties());
  EXPECT_TRUE(script.runUp);
  // The same graph is opened again after the host changes its answer, which shows that the host is
  // asked at each opening.
  runUpHost.runUp = false;
  ASSERT_TRUE(hosted.ShowProperties());
  EXPECT_FALSE(script.runUp);
  // Record mode is the browse state's flag.
  GetRecordBrowse().recordMode = true;
  ASSERT_TRUE(hosted.ShowProperties());
  EXPECT_TRUE(script.recordMode);
  // Destroys the window, and the graph inside it as its child, while both C++ objects still exist.
  runUpHost.DestroyWindow();
}

TEST_F(GraphProperties, OverlaysFollowAfterOk) {
  auto other = MakeSpectrum(400, 1, 9);
  Feed(*other, Ramp(401));
  TestGraph overlay;
  Place(overlay, other.get(), 1);
  // Only the first graph opens the dialog; the overlay has its own buffer and index window and
  // gets 77 and 5 through the link made here, with alignGraphs switched on.
  graph.AddOverlay(&overlay);
  GetInstrumentGlobals().alignGraphs = true;
  script.cursor = 77;
  script.width = 5;
  ASSERT_TRUE(graph.ShowProperties());
  EXPECT_EQ(overlay.Window().GetCursor(), 77);
  EXPECT_EQ(overlay.Window().GetWidth(), 5);
}

}  // namespace
