/*
 * Draws with the small helpers for curves, bars, metafiles, images and value labels and checks the
 * pixels or points they leave. Drawing goes into a MemCanvas in memory, which starts white, so a
 * pixel that is no longer white was drawn. The two curve helpers gather points of one run or
 * column and hold the last one back until Flush, so the tests look at their state both before and
 * after it. The loading tests write good and damaged files into a temporary directory and read
 * failures from the captured log.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "common/TempDir.h"
#include "controls/MemCanvas.h"
#include "controls/Theme.h"
#include "controls/draw/ColumnBarDrawer.h"
#include "controls/draw/EmfPictureList.h"
#include "controls/draw/FileImage.h"
#include "controls/draw/PolylineReducer.h"
#include "controls/draw/ValueUnitLabel.h"
#include "core/MainLogCapture.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

namespace {

using pm::test::MemCanvas;
using Points = std::vector<std::pair<int, int>>;

// Gdiplus::Point has no operator==, while vectors of pairs can be compared and printed by the test
// macros.
Points AsPairs(const std::vector<Gdiplus::Point>& points) {
  Points out;
  for (const auto& p : points) out.emplace_back(p.X, p.Y);
  return out;
}

TEST(PolylineReducer, RunsOfAColumnOrRowShrinkToFourPoints) {
  GdiplusTarget target;  // no graphics: only the points
  Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0));
  struct Case {
    Points in;
    Points beforeFlush;
  };
  // A run keeps its first, lowest, highest and last value, in that order. In the first case column
  // 0 gets 5, 9, 2 and becomes 5, 2, 9, 2. In the second, row 0 starts at its minimum, so three
  // points are enough: 0, 5, 3. The point that ends a run, such as (1,4), is not in the list yet,
  // but the very first point is there at once.
  const Case cases[] = {
      {{{0, 5}, {0, 9}, {0, 2}, {1, 4}}, {{0, 5}, {0, 2}, {0, 9}, {0, 2}}},
      {{{0, 0}, {1, 0}, {5, 0}, {3, 0}, {3, 1}}, {{0, 0}, {5, 0}, {3, 0}}},
      {{{2, 2}}, {{2, 2}}},
  };
  for (const Case& c : cases) {
    PolylineReducer reducer(target, &pen);
    for (auto [x, y] : c.in) reducer.AddPoint(x, y);
    EXPECT_EQ(AsPairs(reducer.Points()), c.beforeFlush);
  }
}

TEST(PolylineReducer, FlushDrawsTheReducedLineAndASinglePointDrawsNothing) {
  MemCanvas canvas(20, 20);
  Gdiplus::Graphics graphics(canvas.dc.GetSafeHdc());
  GdiplusTarget target{&graphics};
  Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 255));
  PolylineReducer single(target, &pen);
  single.AddPoint(5, 5);
  single.Flush();
  EXPECT_FALSE(canvas.AnyDrawn(RECT{0, 0, 20, 20}));

  PolylineReducer reducer(target, &pen);
  // Column 2 runs from 5 to 15 and back to 3, so its reduced line must still cover 3 to 15. From
  // (2,3) the line goes along row 3 to (12,3).
  for (auto [x, y] : Points{{2, 5}, {2, 15}, {2, 3}, {12, 3}}) reducer.AddPoint(x, y);
  reducer.Flush();
  EXPECT_TRUE(reducer.Points().empty());
  EXPECT_FALSE(canvas.White(2, 14));  // the column's extent
  EXPECT_FALSE(canvas.White(8, 3));   // on to the next run
  EXPECT_TRUE(canvas.White(8, 12));
  EXPECT_EQ(target.lastError, Gdiplus::Ok);
}

TEST(ColumnBarDrawer, OneBarPerColumnToItsHighestPoint) {
  MemCanvas canvas(10, 60);
  Gdiplus::Graphics graphics(canvas.dc.GetSafeHdc());
  GdiplusTarget target{&graphics};
  Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0));
  // The bars stand on row 50, and a smaller y is a higher point.
  ColumnBarDrawer bars(target, &pen, 50);
  EXPECT_EQ(bars.Add(3, 40), 40);
  // The second point of column 3 is higher, so its bar runs from 10 to 50. The point in column 6
  // then ends column 3 and opens a bar from 30.
  bars.Add(3, 10);
  bars.Add(6, 30);
  EXPECT_TRUE(canvas.White(6, 40));  // the open column waits for Flush
  bars.Flush();
  EXPECT_FALSE(canvas.White(3, 11));
  EXPECT_FALSE(canvas.White(3, 45));
  EXPECT_TRUE(canvas.White(3, 6));
  EXPECT_FALSE(canvas.White(6, 31));
  EXPECT_TRUE(canvas.White(6, 25));
}

TEST(EmfPictureList, IndexBeyondTheCountPlaysTheFirstAndDamagedFilesAreNotAppended) {
  // The arguments are the count and the wanted index. An index equal to the count is already
  // beyond it, and an empty list gives -1, which stands for playing nothing.
  EXPECT_EQ(EmfPictureList::PlayedIndex(3, 7), 0);
  EXPECT_EQ(EmfPictureList::PlayedIndex(3, 2), 2);
  EXPECT_EQ(EmfPictureList::PlayedIndex(3, 3), 0);
  EXPECT_EQ(EmfPictureList::PlayedIndex(0, 0), -1);

  pm::test::TempDir dir;
  std::ofstream(dir.File("bad.emf"), std::ios::binary) << "not a metafile";
  pm::test::MainLogCapture log;
  InstallPlatformLogSink();
  EmfPictureList list;
  EXPECT_FALSE(list.AddFile(dir.WFile(L"bad.emf").c_str()));
  EXPECT_FALSE(list.AddFile(nullptr));
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(log.Lines().empty());
  MemCanvas canvas(10, 10);
  RECT r{0, 0, 10, 10};
  list.Play(&canvas.dc, &r, 7);  // empty: nothing
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

TEST(FileImage, LoadsAPictureAndLogsAMissingOrTruncatedOne) {
  pm::test::TempDir dir;
  pm::Surface picture(4, 3);
  std::string bytes;
  ASSERT_TRUE(pm::EncodePng(picture, bytes));
  std::ofstream(dir.File("ok.png"), std::ios::binary) << bytes;
  // Half of the file still begins like a PNG, so the failure comes from the picture data and not
  // from an unknown format.
  std::ofstream(dir.File("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);

  pm::test::MainLogCapture log;
  FileImage image;
  EXPECT_TRUE(image.Load(dir.WFile(L"ok.png").c_str()));
  EXPECT_TRUE(image.IsLoaded());
  EXPECT_TRUE(log.Lines().empty());
  // The image still holds ok.png at the first round, so this also shows that a failed load drops
  // the picture loaded before.
  for (const wchar_t* bad : {L"missing.png", L"cut.png"}) {
    EXPECT_FALSE(image.Load(dir.WFile(bad).c_str())) << bad;
    EXPECT_FALSE(image.IsLoaded());
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines().back().find("Error while loading image: "), std::string::npos);
  }
  // A placement other than zero, to see that LoadWithFallback resets it: right is 3 here and 0
  // afterwards.
  image.SetPlacement(RECT{1, 2, 3, 4});
  EXPECT_TRUE(image.LoadWithFallback(dir.WFile(L"missing.png").c_str(), dir.WFile(L"ok.png").c_str()));
  EXPECT_EQ(image.GetPlacement().right, 0);
  EXPECT_FALSE(image.LoadWithFallback(dir.WFile(L"cut.png").c_str(), dir.WFile(L"missing.png").c_str()));
}

TEST(ValueUnitLabel, ValueRightAlignedInItsColumnOnOneBaseline) {
  MemCanvas canvas(300, 60);
  canvas.dc.SetBkMode(TRANSPARENT);
  // The theme is shared, so the font has to be set before the widths are measured and is released
  // again at the end.
  GetTheme().Font(5).CreatePointFont(140, L"Liberation Sans");  // F6
  ValueUnitLabel label;
  label.SetCaption(L"Level ");
  label.SetUnitTextRaw(L" dB");
  // Reserves a column three digits wide; the single digit drawn below leaves its left part empty.
  label.SetValueWidthSample(L"999");
  ASSERT_GT(label.CaptionWidth(), 0);
  ASSERT_GT(label.ValueWidth(), 0);
  label.Draw(&canvas.dc, 10, 40, L"1");
  const int column = 10 + label.CaptionWidth() + label.ValueWidth();
  // The short value ends at the column's right edge; the unit starts there.
  EXPECT_TRUE(canvas.AnyDrawn(RECT{column - 12, 0, column, 40}));
  // The digit fills about a third of the column, so the left half must stay blank if it is
  // right-aligned.
  EXPECT_FALSE(canvas.AnyDrawn(RECT{10 + label.CaptionWidth(), 0, column - label.ValueWidth() / 2, 60}));
  EXPECT_TRUE(canvas.AnyDrawn(RECT{column, 0, 300, 40}));
  EXPECT_FALSE(canvas.AnyDrawn(RECT{0, 41, 300, 60}));  // nothing under the baseline but descenders
  // Draw has to leave the text alignment of the device context as it found it, here the default.
  EXPECT_EQ(canvas.dc.GetTextAlign(), TA_TOP | TA_LEFT);
  ReleaseTheme();
}

}  // namespace
