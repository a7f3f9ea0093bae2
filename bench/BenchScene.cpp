// One main window as the program shows it, repainted: 1280 x 1024 in the new look with the
// skin background picture (alpha-blended), 12 keys, 6 icons, 50 transparent labels, a
// double-buffered graph of a 3 200-point line and a layer window. Measured: a full repaint, one
// label's text change and two far-apart labels' changes (with the pixels repainted), and the
// two drawing calls that dominate: the background blend and 1-pixel lines.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchTempFolder.h"
#include "KeyBarScene.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/CWndDoubleBuffer.h"
#include "controls/MyStaticDisplay.h"
#include "controls/Theme.h"
#include "platform/base/CString.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "shell/LayerWnd.h"
#include "controls/layout/MainLayout.h"
#include "controls/MemBitmap.h"
#include "controls/Picture.h"
#include "controls/SkinPicture.h"

namespace {

// The picture is smaller than the window, so the strips right of x 1225 and below y 864 show only
// what is painted beneath it.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kPictureWidth = 1225;
constexpr int kPictureHeight = 864;
constexpr int kLabelWidth = 200;
constexpr int kLabelHeight = 24;
constexpr int kLinePoints = 3200;

// A picture with soft edges: opaque in the middle, fading out at the borders.
pm::Surface MakeBackground(int width, int height) {
  // Alpha grows by 4 per pixel from the nearest border: 64 at edge 0, 252 at edge 47, and 255 from
  // edge 48 on. A 64 x 64 picture has a largest edge of 31 and so stops at 188: the icon made with
  // this function is translucent throughout.
  pm::Surface s(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = s.Row(y);
    for (int x = 0; x < width; ++x) {
      const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
      const std::uint32_t a = static_cast<std::uint32_t>(std::min(255, 64 + edge * 4));
      // The colours are stored premultiplied by alpha, the form that blending with AC_SRC_ALPHA
      // expects. At x = 612, y = 0 of the 1225-wide picture, red is 127 before and 127 * 64 / 255
      // = 31 after. No channel can exceed alpha, so the shifts below never run into each other.
      const std::uint32_t r = (x * 255 / width) * a / 255;
      const std::uint32_t g = (y * 255 / height) * a / 255;
      const std::uint32_t b = 128 * a / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return s;
}

bool WritePicture(const std::string& folder, const wchar_t* name, const pm::Surface& image, SkinPicture& out) {
  const std::wstring wideFolder = pm::Utf8ToWide(folder);
  if (pm::SaveImageFile(image, wideFolder + L"/" + name + L".png", pm::ImageFormat::Png) != pm::ImageError::None) {
    return false;
  }
  // The lookup takes the name without its extension, although the file was saved as .png. False
  // therefore means that either the saving or the finding failed.
  return out.FindFile(wideFolder.c_str(), name);
}

class SceneMain : public CWnd {
 public:
  Picture background;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The brush has to come first: the picture's soft borders blend with what is already there,
    // and outside the picture this fill is the only paint. Because it covers the whole client
    // area, OnEraseBkgnd can report the erasing as done.
    dc.FillRect(&client, &GetTheme().interfaceBrushes[Theme::kSkinBackgroundBrush]);
    background.Draw(&dc, CRect(0, 0, kPictureWidth, kPictureHeight), RGB(255, 0, 255));
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class SceneKey : public CWnd {
 public:
  CString label;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    Theme& theme = GetTheme();
    CRect client;
    GetClientRect(&client);
    // RoundRect leaves the four corners untouched, so the panel colour is laid under the whole key
    // first.
    dc.FillRect(&client, &theme.interfaceBrushes[Theme::kPanelBackgroundBrush]);
    // The pen, brush and font belong to the shared theme. The previous objects are kept and put
    // back before the DC goes, so that none of the theme's stay selected in it.
    CPen* oldPen = dc.SelectObject(&theme.keyOutlinePen);
    CBrush* oldBrush = dc.SelectObject(&theme.interfaceBrushes[Theme::kKeyboardBrush]);
    dc.RoundRect(&client, CPoint(16, 16));
    CFont* oldFont = dc.SelectObject(&theme.KeyFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(theme.InterfaceColourOf(Theme::kSkinColour4));
    dc.DrawText(label, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class SceneIcon : public CWnd {
 public:
  MemBitmap picture;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    picture.Draw(&dc, client);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

// The curve is computed in Draw, into the DC the base class hands over. A resize asks for a new
// drawing because the points are scaled to m_width and m_height.
class SceneGraph : public CWndDoubleBuffer {
 public:
  void OnResize(int, int) override { Redraw(); }
  void Draw(CDC* dc) override {
    Theme& theme = GetTheme();
    dc->FillRect(&m_clientRect, &theme.graphBrushes[0]);
    std::array<POINT, kLinePoints> points;
    for (int i = 0; i < kLinePoints; ++i) {
      const double t = static_cast<double>(i) / kLinePoints;
      // The product of sine and cosine stays within -1 and 1, so the line keeps 4 pixels from the
      // top and bottom: at a height of 300 it runs within 150 +/- 146. At a width of 1000 there
      // are about 3.2 points for each pixel column, which makes many very short segments.
      points[static_cast<std::size_t>(i)] =
          POINT{static_cast<LONG>(t * (m_width - 1)),
                static_cast<LONG>(m_height / 2 + (m_height / 2 - 4) * std::sin(t * 60) * std::cos(t * 7))};
    }
    CPen* old = dc->SelectObject(&theme.graphPens[0]);
    dc->Polyline(points.data(), kLinePoints);
    dc->SelectObject(old);
  }
};

// Each layer is drawn through m_drawDC between BeginLayer and EndLayer. Layer 0 is filled
// completely and carries the vertical lines; layer 1 gets only the text, with no fill of its own.
// The indices 0 and 1 need the layer count of 2 that Scene sets.
class SceneLayers : public LayerWnd {
 protected:
  void OnLayout() override {
    Theme& theme = GetTheme();
    BeginLayer(0);
    m_drawDC.FillRect(&m_clientRect, &theme.graphBrushes[0]);
    m_drawDC.SelectObject(&theme.graphPens[1]);
    for (int x = 0; x < m_width; x += 40) {
      m_drawDC.MoveTo(x, 0);
      m_drawDC.LineTo(x, m_height);
    }
    EndLayer();
    BeginLayer(1);
    m_drawDC.SelectObject(&theme.Font(Theme::kStatusFont));
    m_drawDC.SetBkMode(TRANSPARENT);
    m_drawDC.TextOut(10, 10, CString(L"RMS 4.52 mm/s"));
    EndLayer();
  }
};

// The scene, made once: the theme of the new look and the windows on an offscreen display.
struct Scene {
  // The look is arranged before any theme font or brush is handed to a window, and the main window
  // is created before its children, which take it as parent. If a picture cannot be written, the
  // constructor returns early with ready still false, which each benchmark using the scene checks
  // before its loop.
  Scene() {
    pm::bench::ArrangeNewLook();
    Theme& theme = GetTheme();

    folder = MakeBenchFolder();
    SkinPicture backgroundFile;
    SkinPicture iconFile;
    if (!WritePicture(folder, L"background", MakeBackground(kPictureWidth, kPictureHeight), backgroundFile) ||
        !WritePicture(folder, L"icon", MakeBackground(64, 64), iconFile)) {
      return;
    }
    main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, kScreenWidth, kScreenHeight), nullptr, 0);
    main.background.Load(&backgroundFile);
    // Five columns of 200 and ten rows of 30 pixels. Label 27 is in column 2, row 5, at (420,
    // 170); label 49 ends at (1020, 314), above the graph that starts at y 340.
    for (int i = 0; i < 50; ++i) {
      const int x = 20 + (i % 5) * kLabelWidth;
      const int y = 20 + (i / 5) * 30;
      labels[static_cast<std::size_t>(i)].CreateAt(LabelText(i, 0), &main, &theme.Font(Theme::kStatusFont),
                                                   RGB(255, 255, 255), nullptr, x, y, kLabelWidth, kLabelHeight, 0,
                                                   true);
    }
    graph.Create(&main, CRect(20, 340, 1020, 640), 2);
    // Set before Create, so both layers are there whenever OnLayout runs.
    layers.SetLayerCount(2);
    layers.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(20, 660, 620, 860), &main, 3);
    for (int i = 0; i < 6; ++i) {
      SceneIcon& icon = icons[static_cast<std::size_t>(i)];
      icon.picture.Load(&iconFile, 64, 64, &theme.interfaceBrushes[Theme::kPanelBackgroundBrush], 0);
      icon.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(640 + i * 60, 660, 640 + i * 60 + 56, 740), &main,
                  10 + i);
    }
    // Keys are 74 pixels high at a step of 84; the last one spans y 934 to 1008 and still fits the
    // 1024-pixel screen.
    for (int i = 0; i < 12; ++i) {
      SceneKey& key = keys[static_cast<std::size_t>(i)];
      key.label.Format(L"F%d", i + 1);
      key.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(1040, 10 + i * 84, 1260, 84 + i * 84), &main,
                 20 + i);
    }
    // The first painting is finished here, so it counts neither in the timings nor in the paint
    // statistics taken afterwards.
    ui.RunUntilIdle();
    ready = true;
  }
  // The windows go before the theme, since their painting uses its pens, brushes and fonts. The
  // error code keeps a failed removal of the folder from throwing out of the destructor.
  ~Scene() {
    main.DestroyWindow();
    ReleaseTheme();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }

  // The change counts hundredths and must not be negative: label 27 with 1234 gives "Channel 28:
  // 12.34 mm/s".
  static CString LabelText(int label, long change) {
    CString text;
    text.Format(L"Channel %d: %ld.%02ld mm/s", label + 1, change / 100, change % 100);
    return text;
  }

  // Declared first, so the harness is built before the window members and destroyed after them.
  pm::UiHarness ui{kScreenWidth, kScreenHeight};
  std::string folder;
  SceneMain main;
  std::array<MyStaticDisplay, 50> labels;
  SceneGraph graph;
  SceneLayers layers;
  std::array<SceneIcon, 6> icons;
  std::array<SceneKey, 12> keys;
  bool ready = false;
};

// The paint statistics are running totals, so the difference from the snapshot is divided by the
// iterations. The snapshot must be taken after the scene is made, and this called after the loop.
void ReportRepaint(benchmark::State& state, const pm::PaintStats& before) {
  const pm::PaintStats after = pm::GetPaintStats();
  const double iterations = static_cast<double>(state.iterations());
  state.counters["repainted_px"] = static_cast<double>(after.pixels - before.pixels) / iterations;
  state.counters["paints"] = static_cast<double>(after.paints - before.paints) / iterations;
}

void BM_SceneFullRepaint(benchmark::State& state) {
  Scene scene;
  if (!scene.ready) {
    state.SkipWithError("the scene could not be made");
    return;
  }
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    // Invalidate only marks the window; the painting happens in RunUntilIdle, which is why both
    // are timed.
    scene.main.Invalidate();
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
}
BENCHMARK(BM_SceneFullRepaint)->Unit(benchmark::kMillisecond);

void BM_SceneOneLabelChange(benchmark::State& state) {
  Scene scene;
  if (!scene.ready) {
    state.SkipWithError("the scene could not be made");
    return;
  }
  long change = 0;
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    // Counting up before use makes the first text 0.01, different from the 0.00 the label was
    // created with, and each later text differs from the one before.
    scene.labels[27].SetText(Scene::LabelText(27, ++change));
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
}
BENCHMARK(BM_SceneOneLabelChange)->Unit(benchmark::kMicrosecond);

// The first and the last label (opposite corners of the label block).
void BM_SceneTwoFarLabelsChange(benchmark::State& state) {
  Scene scene;
  if (!scene.ready) {
    state.SkipWithError("the scene could not be made");
    return;
  }
  long change = 0;
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    ++change;
    scene.labels[0].SetText(Scene::LabelText(0, change));
    scene.labels[49].SetText(Scene::LabelText(49, change));
    // Both texts are set before the one run, so the two changes are pending together.
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
  // The two labels cover 9,600 pixels, to be compared with repainted_px. One rectangle around both
  // would be 1000 x 294 = 294,000 pixels.
  state.counters["labels_px"] = 2.0 * kLabelWidth * kLabelHeight;
}
BENCHMARK(BM_SceneTwoFarLabelsChange)->Unit(benchmark::kMicrosecond);

// The background picture blended over the window's surface, alone.
void BM_BlendBackground(benchmark::State& state) {
  pm::Surface screen(kScreenWidth, kScreenHeight);
  CDC screenDc;
  screenDc.AttachSurface(&screen, POINT{0, 0}, RECT{0, 0, kScreenWidth, kScreenHeight});
  CBitmap picture;
  picture.CreateFromSurface(MakeBackground(kPictureWidth, kPictureHeight));
  CDC source;
  source.CreateCompatibleDC(&screenDc);
  CBitmap* old = source.SelectObject(&picture);
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  for (auto _ : state) {
    // Source and target sizes are equal, so no scaling is included.
    screenDc.AlphaBlend(0, 0, kPictureWidth, kPictureHeight, &source, 0, 0, kPictureWidth, kPictureHeight, blend);
    benchmark::ClobberMemory();
  }
  source.SelectObject(old);
  // The inverted rate gives seconds per pixel, over 1,058,400 pixels a blend: an iteration of 1 ms
  // comes to about 0.94 ns.
  state.counters["per_px"] = benchmark::Counter(static_cast<double>(kPictureWidth) * kPictureHeight,
                                                benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlendBackground)->Unit(benchmark::kMillisecond);

// 1-pixel lines inside one clip rectangle (arg 0) and inside a clip of many rectangles (arg 1).
void BM_PixelLines(benchmark::State& state) {
  constexpr int kWidth = 1000;
  constexpr int kHeight = 300;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
  CBitmap* oldBitmap = dc.SelectObject(&bitmap);
  if (state.range(0) == 0) {
    dc.IntersectClipRect(0, 0, kWidth, kHeight);
  } else {
    // Ten notches of 2 x 2 pixels along the top edge break the clip into many rectangles while
    // taking away only 40 pixels, so both arguments draw nearly the same picture.
    for (int x = 50; x < kWidth; x += 100) dc.ExcludeClipRect(x, 0, x + 2, 2);
  }
  CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
  CPen* oldPen = dc.SelectObject(&pen);
  std::array<POINT, kLinePoints> points;
  long pixels = 0;
  for (int i = 0; i < kLinePoints; ++i) {
    // y climbs by 37 and wraps at 300, for example from 296 to 33, while x moves by at most one
    // pixel: the segments are steep, 37 or 263 pixels long.
    points[static_cast<std::size_t>(i)] = POINT{i * (kWidth - 1) / kLinePoints, (i * 37) % kHeight};
    if (i > 0) {
      const POINT& a = points[static_cast<std::size_t>(i - 1)];
      const POINT& b = points[static_cast<std::size_t>(i)];
      // A 1-pixel line takes as many steps as its longer axis, so (0, 0) to (0, 37) counts 37 and
      // a shared end point counts once. Clipped pixels are included.
      pixels += std::max(std::labs(b.x - a.x), std::labs(b.y - a.y));
    }
  }
  for (auto _ : state) {
    dc.Polyline(points.data(), kLinePoints);
    benchmark::ClobberMemory();
  }
  // The pen and bitmap are deselected before they are destroyed, which happens ahead of the DC
  // because they were declared after it.
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBitmap);
  state.counters["per_px"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_PixelLines)->Arg(0)->Arg(1);

}  // namespace
