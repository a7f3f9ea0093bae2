// Text tiles and the binary graph: fitting fonts, redraws only on change, the flash of a
// renewed value, and the binary value text.

#include "LiveScene.h"
#include "buffers/values/DataBufferBinary.h"
#include "graphs/live/CGraphBinary.h"
#include "graphs/tiles/CGraphDisplay.h"

namespace {

using pm::test::LiveScene;

class LiveTiles : public LiveScene {
 protected:
  void MakeTile(CGraphDisplay& tile, const RECT& rect) {
    ASSERT_TRUE(tile.Create(&host, rect, 0));
    ui.RunUntilIdle();
  }
};

TEST_P(LiveTiles, FitFontTextThatFitsNoFontShowsADash) {
  struct Case {
    RECT rect;
    const wchar_t* text;
    const wchar_t* shown;
  } cases[] = {
      {{0, 0, 200, 60}, L"4.20", L"4.20"},
      {{0, 0, 30, 20}, L"123456789012345678901234567890", L"-"},
  };
  for (const Case& c : cases) {
    CGraphDisplay tile;
    tile.fitFont = true;
    MakeTile(tile, c.rect);
    tile.SetText(c.text);
    EXPECT_EQ(tile.GetDrawnText(), CString(c.shown)) << c.text;
    tile.DestroyWindow();
  }
}

TEST_P(LiveTiles, SameTextDoesNotRepaint) {
  CGraphDisplay tile;
  MakeTile(tile, RECT{0, 0, 120, 40});
  tile.SetText(L"12.5");
  const int draws = tile.GetDrawCount();
  tile.SetTextIfChanged(L"12.5");
  EXPECT_EQ(tile.GetDrawCount(), draws);
  tile.SetTextIfChanged(L"12.6");
  EXPECT_EQ(tile.GetDrawCount(), draws + 1);
  tile.SetTextIfChanged(L"12.6");
  EXPECT_EQ(tile.GetDrawCount(), draws + 1);
}

TEST_P(LiveTiles, FlashBlanksTheTileAndShowsTheTextAfterTheTimer) {
  CGraphDisplay tile;
  MakeTile(tile, RECT{0, 0, 120, 40});
  tile.SetText(L"old");
  tile.SetTextFlash(L"new");
  ui.AdvanceClock(100);
  ui.RunUntilIdle();
  EXPECT_TRUE(tile.IsBlanked());
  EXPECT_TRUE(tile.GetDrawnText().IsEmpty());
  // A second value inside the blank only replaces the text.
  tile.SetTextFlash(L"newer");
  ui.AdvanceClock(100);
  ui.RunUntilIdle();
  EXPECT_FALSE(tile.IsBlanked());
  EXPECT_EQ(tile.GetDrawnText(), CString(L"newer"));
}

TEST_P(LiveTiles, TinyFramedTileDrawsNoText) {
  CGraphDisplay tile;
  MakeTile(tile, RECT{0, 0, 12, 12});
  tile.SetText(L"too long to fit");
  auto shot = ui.Capture(tile);
  const COLORREF text = tile.textColour;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_NE(shot.ColorAt(x, y), text);
}

TEST_P(LiveTiles, BinaryValueShowsOneForAnyNonZeroByte) {
  struct Case {
    BYTE value;
    const wchar_t* text;
  } cases[] = {{0, L"0"}, {7, L"1"}, {255, L"1"}};
  for (const Case& c : cases) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 41;
    item.node.measurement.definition.SetType(kMeasBinary);
    auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    ASSERT_NE(buffer, nullptr);
    auto& binary = dynamic_cast<m7100::DataBufferBinary&>(*buffer);
    binary.Lock();
    binary.SetByteValue(c.value);
    MeasHeader header;
    header.valueCount = 1;
    header.averages = 1;
    binary.NewData(header, true, false);
    binary.Unlock();
    CGraphBinary graph;
    PlaceGraph(graph, buffer.get());
    EXPECT_EQ(graph.GetValueText(), CString(c.text));
    EXPECT_FALSE(graph.CanShowProperties());
    EXPECT_EQ(graph.GetHeightClass(), 0);
    if (c.value == 7) Shot(graph, "binary-one");
    graph.DestroyWindow();
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, LiveTiles, ::testing::Values(0, 1), pm::test::SchemeName);

}  // namespace
