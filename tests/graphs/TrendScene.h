#pragma once
// The scene of the static value graphs: buffers of a measurement type made for an item,
// live trends filled through the buffer's own new-data path, records stored in a data file
// of a temporary folder and read back for record mode, the program-wide record and live
// window state saved and restored, and screenshots in screens/static-trends/.

#include <cfloat>
#include <functional>

#include "../common/TempDir.h"
#include "GraphScene.h"
#include "core/io/StreamFileBuffered.h"
#include "files/ItemNames.h"
#include "datamodel/records/TrendRing.h"
#include "graphs/base/LiveTrendWindow.h"
#include "graphs/trends/CGraphStatic.h"
#include "graphs/trends/TrendGraphMakers.h"

namespace pm::test {

// 2026-01-05 10:00:00 UTC plus the seconds.
inline FILETIME TrendTime(double seconds) {
  constexpr std::int64_t kBase = 134120808000000000LL;
  return RecordBrowse::ToFileTime(kBase + static_cast<std::int64_t>(seconds * 1e7));
}

inline std::int64_t TrendTicks(double seconds) { return RecordBrowse::FromFileTime(TrendTime(seconds)); }

// A buffer for a valid item of the type, the definition set by configure; items of other
// ids have their own data files.
inline std::unique_ptr<m7100::DataBuffer> MakeTrendBuffer(MeasType type,
                                                          const std::function<void(MeasDef&)>& configure = nullptr,
                                                          std::uint32_t id = 7) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(type);
  if (configure) configure(def);
  item.node.measurement.valid = 1;
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

// A record at the time (seconds after the base): fill writes the kind's values, then the
// new-data path runs as a processor's hand-over does (which pushes the live trend point).
inline void FeedRecord(m7100::DataBuffer& buffer, double t, const std::function<void()>& fill,
                       std::uint32_t status = 0, double speed = 25.0) {
  buffer.Lock();
  if (fill) fill();
  buffer.PostRead();  // the derived values, as processors leave them
  MeasHeader header;
  header.itemId = buffer.GetItem().id;
  header.valueCount = static_cast<std::uint32_t>(std::max(buffer.GetMeasDef().GetValueCount(), 1));
  header.time = header.measTime = TrendTime(t);
  header.averages = 1;
  header.status = status;
  header.speed = speed;
  buffer.NewData(header, true, false);
  buffer.Unlock();
}

// The same, then the record goes into the item's data file in the folder.
inline void StoreRecord(m7100::DataBuffer& buffer, const std::wstring& folder, double t,
                        const std::function<void()>& fill) {
  FeedRecord(buffer, t, fill);
  ASSERT_TRUE(buffer.AppendToFile(folder, TrendTime(t), L"data"));
}

// The stored records read back, record mode over [first, last] seconds with the current
// record time at current (the record shown when one lies there).
inline void BrowseStoredRecords(m7100::DataBuffer& buffer, const std::wstring& folder, double first, double last,
                                double current) {
  ASSERT_TRUE(buffer.OpenFile(folder, L"data"));
  RecordBrowse& browse = GetRecordBrowse();
  browse.recordMode = true;
  browse.rangeStart = browse.shownStart = TrendTicks(first);
  browse.rangeEnd = browse.shownEnd = TrendTicks(last);
  browse.current = TrendTicks(current);
  buffer.Select(TrendTime(current));
}

class TrendScene : public GraphScene, public ::testing::WithParamInterface<int> {
 protected:
  int Scheme() const override { return GetParam(); }
  void SetUp() override {
    GraphScene::SetUp();
    savedLive_ = GetLiveTrendWindow();
    MeasTimeBase::Reset();
    MeasTimeBase::SetIfUnset(TrendTime(0));
    GetRecordBrowse() = RecordBrowse();
    ASSERT_TRUE(runUpHost.MakeTop(CRect(0, 0, 700, 460)));
  }
  void TearDown() override {
    runUpHost.DestroyWindow();
    GetLiveTrendWindow() = savedLive_;
    GraphScene::TearDown();
  }

  static std::unique_ptr<m7100::DataBuffer> MakeBuffer(MeasType type,
                                                       const std::function<void(MeasDef&)>& configure = nullptr,
                                                       std::uint32_t id = 7) {
    return MakeTrendBuffer(type, configure, id);
  }
  static void Feed(m7100::DataBuffer& buffer, double t, const std::function<void()>& fill, std::uint32_t status = 0,
                   double speed = 25.0) {
    FeedRecord(buffer, t, fill, status, speed);
  }
  void Store(m7100::DataBuffer& buffer, double t, const std::function<void()>& fill) {
    StoreRecord(buffer, folder_.wpath(), t, fill);
  }
  void BrowseRecords(m7100::DataBuffer& buffer, double first, double last, double current) {
    BrowseStoredRecords(buffer, folder_.wpath(), first, last, current);
  }
  // A stored reference value of the item in the folder, loaded into the buffer: its
  // header's linear flag 0 marks a value in decibels.
  void WriteReference(m7100::DataBuffer& buffer, double value, std::int32_t linear) {
    m7100::StreamFileBuffered file;
    ASSERT_TRUE(file.Create(MakeRefFilePath(Folder(), buffer.GetItem().id).c_str()));
    MeasDef def = buffer.GetMeasDef();
    MeasHeader header;
    header.defFlag = 1;
    header.time = header.measTime = TrendTime(-100);
    header.valueCount = 1;
    header.linear = linear;
    ASSERT_TRUE(header.Write(file) && def.Write(file) && file.WriteDouble(value));
    file.Close();
    ASSERT_TRUE(buffer.LoadReference(Folder()));
    ASSERT_NE(buffer.GetReference(), nullptr);
  }
  // A live trend kept by the buffer.
  static void KeepLiveTrend(m7100::DataBuffer& buffer) {
    buffer.Lock();
    buffer.ResetTrendRing(1000, 2000, 1);
    buffer.Unlock();
  }
  void PlaceGraph(CGraph& graph, m7100::DataBuffer* buffer, int width = kCanvasWidth, int height = kCanvasHeight) {
    ASSERT_TRUE(graph.CreateForBuffer(&runUpHost, buffer));
    graph.PlaceAndShow(CRect(0, 0, width, height), 0);
    graph.Rebuild();
    ui.RunUntilIdle();
  }
  static void Redraw(CGraph& graph) {
    m7100::DataBuffer* buffer = graph.GetBuffer();
    if (buffer != nullptr) buffer->Lock();
    graph.Redraw();
    if (buffer != nullptr) buffer->Unlock();
  }
  COLORREF PixelOf(CGraph& graph, int x, int y) { return ui.Capture(graph).ColorAt(x, y); }
  void Shot(CGraph& graph, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "static-trends";
    std::filesystem::create_directories(dir);
    const std::string file = name + "-scheme" + std::to_string(GetParam()) + ".png";
    EXPECT_TRUE(ui.SaveWindowPng(graph, (dir / file).wstring()));
  }
  std::wstring Folder() const { return folder_.wpath(); }

  // The window that holds the graphs; it answers the run-up question, so live trends are
  // available.
  HostWithRunUp runUpHost;

  static std::vector<double> Values(const double* v, int n) {
    return v == nullptr ? std::vector<double>() : std::vector<double>(v, v + n);
  }

 private:
  TempDir folder_;
  LiveTrendWindow savedLive_;
};

}  // namespace pm::test
