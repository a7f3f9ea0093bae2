/*
 * Draws the greasing level as a staircase of bars beside a state picture. A resize computes the
 * two rectangles and redraws; Draw then fills both parts in the memory picture through the same
 * methods the owner calls to update one part alone. The setters just store the level, the colour
 * mode and the shown set, so a change appears with the next drawing call. Picture files must be
 * loaded before a set has anything to play.
 */
#include "graphs/meters/CGraphOil.h"

#include <algorithm>
#include <cmath>

#include "controls/Theme.h"
#include "core/fs/AppPaths.h"
#include "core/values/ValueFunctions.h"

namespace {

constexpr int kBackgroundBrush = 0;
constexpr int kMargin = 3;
constexpr int kSetACount = 1;
constexpr int kSetBCount = 5;

// A rectangle turned inside out by a window too small for it is empty instead.
RECT Ordered(RECT r) {
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

}  // namespace

CGraphOil::CGraphOil() = default;
CGraphOil::~CGraphOil() = default;

void CGraphOil::LoadPictures() {
  const AppPaths& paths = AppPaths::Get();
  for (int i = 0; i < AppPaths::kGlissPictureCount; ++i) {
    // File 0 goes to set A, files 1 to 5 to set B and the rest to set C, so the order of the file
    // list decides the set.
    EmfPictureList& set = i < kSetACount ? setA_ : (i < kSetACount + kSetBCount ? setB_ : setC_);
    set.AddFile(paths.GlissPictureFiles[i].c_str());
  }
}

int CGraphOil::LitBars(double level) {
  if (!std::isfinite(level) || m7100::IsUndefined(level) || level <= 0.0) return 0;
  // The limit is applied before the cast, so a huge level cannot overflow the int. Level 52 gives
  // 10.9 and 10 bars, 53 gives 11.1 and 11 bars; level 1 gives 0.7, which the clamp raises to one
  // bar.
  const double n = std::min(level / 5.0 + 0.5, static_cast<double>(kBarCount));
  return std::clamp(static_cast<int>(n), 1, kBarCount);
}

void CGraphOil::OnResize(int width, int height) {
  // The picture keeps a 4:3 shape inside the margins: height 126 leaves 120 pixels, and (504 - 24)
  // / 3 makes it 160 wide.
  pictureRect_ = Ordered(RECT{kMargin, kMargin, (4 * height - 24) / 3 + kMargin, height - kMargin});
  barsRect_ = Ordered(RECT{pictureRect_.right + kMargin, kMargin, width - kMargin, height - kMargin});
  Redraw();
}

void CGraphOil::FillBars(CDC* dc) {
  Theme& theme = GetTheme();
  dc->FillRect(&barsRect_, &theme.graphBrushes[kBackgroundBrush]);
  const int n = LitBars(level_);
  const int width = barsRect_.right - barsRect_.left;
  const int height = barsRect_.bottom - barsRect_.top;
  const int column = width / kBarCount;
  // The remainder is spread over the first bars so that the staircase fills the width: 207 pixels
  // give 7 bars of 11 and 13 of 10.
  const int wider = width % kBarCount;
  // With fewer than 20 pixels of height a step is still one pixel, and the bar tops are held at
  // the upper edge.
  const int step = std::max(height / kBarCount, 1);
  int x = barsRect_.left;
  for (int i = 0; i < kBarCount; ++i) {
    const int w = column + (i < wider ? 1 : 0);
    CBrush* brush = &theme.shiftedBackgroundBrush;
    if (i < n) brush = &theme.levelBrushes[static_cast<std::size_t>(singleColour_ ? 0 : i)];
    const RECT bar{x, std::max(barsRect_.bottom - (i + 1) * step, barsRect_.top), x + w, barsRect_.bottom};
    if (w > 0) dc->FillRect(&bar, brush);
    x += w;
  }
}

void CGraphOil::FillPicture(CDC* dc, unsigned index) {
  dc->FillRect(&pictureRect_, &GetTheme().graphBrushes[kBackgroundBrush]);
  if (shown_ != nullptr) shown_->Play(dc, &pictureRect_, index);
}

void CGraphOil::DrawLevelBars() {
  FillBars(&m_memDC);
  if (m_hWnd != nullptr) InvalidateRect(&barsRect_, FALSE);
}

void CGraphOil::DrawPicture(unsigned index) {
  FillPicture(&m_memDC, index);
  if (m_hWnd != nullptr) InvalidateRect(&pictureRect_, FALSE);
}

void CGraphOil::Draw(CDC* dc) {
  (void)dc;
  // The drawing goes to the memory picture, whatever dc is passed.
  BeginDraw();
  DrawLevelBars();
  DrawPicture(0);
}
