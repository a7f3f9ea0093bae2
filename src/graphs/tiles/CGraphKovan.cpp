/*
 * Shows a KOVAN result as picture tiles around a pie chart. BuildHeaderTexts hands the buffer and
 * units to result_, LayoutSignalWindows computes the rectangles, and DrawData reads shares, levels
 * and texts from result_ and paints them into the memory DC. Pie sectors, legend squares and
 * brushes share one index order, whereas the result's shares and levels have orders of their own
 * and are mapped while drawing. Both ISO tiles are laid out each time, but a drawing uses just one
 * of them.
 */
#include "graphs/tiles/CGraphKovan.h"

#include <algorithm>

#include "buffers/values/DataBufferKovan.h"
#include "controls/BitmapBuffer.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/tiles/TileGrid.h"
#include "graphs/tiles/KovanPictures.h"
#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsModules.h"

namespace {

constexpr int kRowMetric = 14;  // the row height of height class 0
constexpr int kTextColour = 13;
constexpr int kCurveStyle0 = 0;
constexpr int kMargin = 5;
constexpr int kLegendGap = 13;

// Shares come as unbalance, misalignment, looseness, other; sectors and legends go
// unbalance, looseness, other, misalignment.
constexpr std::size_t kSectorShare[4] = {0, 2, 3, 1};

}  // namespace

CGraphKovan::CGraphKovan(KovanPictures* pictures)
    : pictures_(pictures != nullptr ? pictures : &KovanPictures::Program()) {
  heightClass_ = 4;
  for (DisplayIcon* tile : std::initializer_list<DisplayIcon*>{&motor_, &bearing_, &unbalance_, &looseness_,
                                                                &misalignment_, &other_, &iso_, &iso2_}) {
    tile->SetFramed(true);
  }
  // The pie gets pointers to the same member brushes that later fill the legend squares, so a
  // sector and its legend cannot differ in colour. The brushes must live as long as the pie uses
  // them.
  std::vector<CBrush*> brushes;
  for (std::size_t i = 0; i < brushes_.size(); ++i) {
    brushes_[i].CreateSolidBrush(kSectorColours[i]);
    brushes.push_back(&brushes_[i]);
  }
  pie_.SetBrushes(brushes);
  motor_.SetBitmap(pictures_->GetMotor());
  bearing_.SetBitmap(pictures_->GetBearing());
  iso_.SetBitmap(pictures_->GetIso());
  iso2_.SetBitmap(pictures_->GetIso());
  unbalance_.SetBitmap(pictures_->GetUnbalance());
  looseness_.SetBitmap(pictures_->GetLooseness());
  misalignment_.SetBitmap(pictures_->GetMisalignment());
  other_.SetBitmap(pictures_->GetOther());
  shares_.reserve(4);
}

CGraphKovan::~CGraphKovan() = default;

// Without a frame the graph counts as valid even when it has no buffer or no data.
bool CGraphKovan::IsDataValid() { return (buffer_ != nullptr && buffer_->HasData()) || !frameOn; }

bool CGraphKovan::HasValues() { return CGraph::HasValues() || !frameOn; }

void CGraphKovan::Recompute() {
  if (buffer_ != nullptr && buffer_->HasData()) {
    UpdateSpeedText();
    UpdateBufferMessage();
    return;
  }
  // Old texts must go when the data goes. A bufferMessage_ left over would also make DrawData
  // choose the lower ISO tile.
  progressText_.Empty();
  speedText_.Empty();
  bufferMessage_.Empty();
}

void CGraphKovan::BuildHeaderTexts() {
  CGraph::BuildHeaderTexts();
  pictures_->SetBackground(GetTheme().colourSets[kCurveStyle0].colour);
  // The cast gives null for no buffer or for one of another kind, so result_ does not keep an
  // earlier buffer.
  result_.SetBuffer(dynamic_cast<m7100::DataBufferKovan*>(buffer_));
  result_.SetUnits(m7100::kUnitGAcc, GetInstrumentGlobals().GetVelocityUnit());
}

void CGraphKovan::LayoutSignalWindows(int left, int right, int top, int bottom, int) {
  int a = left, b = right;
  const int c = top;
  int d = bottom;
  // The frame takes one pixel at the left, right and bottom; the top edge stays as given.
  if (frameOn) {
    ++a;
    --b;
    --d;
  }
  const int h = GraphMetrics[kRowMetric];
  TileGrid grid;
  grid.SetRect(CRect(a, c, b, c + h));
  grid.Init(1, 3, 1, 1);
  motor_.LayoutBars(grid.GetCellRect(0, 0), true);
  bearing_.LayoutBars(grid.GetCellRect(0, 1), true);
  const CRect cell = grid.GetCellRect(0, 2);
  iso_.Layout(cell);
  // The second tile starts a message line lower; it keeps the cell's bottom so that it
  // does not reach into the fault pictures below.
  CRect lower = cell;
  // A cell from 100 to 160 with a font height of 14 gives a tile from 114 to 160. In a cell lower
  // than one text line the top stops at the bottom, so the height becomes 0 and not negative.
  lower.top = std::min(lower.bottom, lower.top + GetFontHeight(smallFont_));
  iso2_.Layout(lower);
  LayoutFaultTiles(a, b, d, cell.bottom + kMargin, cell.Width() * 4 / 5);
}

void CGraphKovan::LayoutFaultTiles(int a, int b, int d, int u, int o) {
  // Without the unbalance picture the tiles keep half a header row, so that their level
  // bars still show.
  BitmapBuffer* picture = pictures_->GetUnbalance();
  const int m = picture != nullptr ? static_cast<int>(picture->GetSize().cy) : GraphMetrics[kRowMetric] / 2;
  const CRect unbalance(a + kMargin, u, a + o + kMargin, u + 2 * m);
  const CRect looseness(a + kMargin, d - 2 * m - kMargin, a + o + kMargin, d - kMargin);
  const CRect misalignment(b - o - kMargin, u, b - kMargin, u + 2 * m);
  const CRect other(b - o - kMargin, d - 2 * m - kMargin, b - kMargin, d - kMargin);
  unbalance_.LayoutBars(unbalance, false);
  looseness_.LayoutBars(looseness, false);
  misalignment_.LayoutBars(misalignment, false);
  other_.LayoutBars(other, false);

  // The legend square is 1.6 times the picture height m and centred on its tile, which is 2 * m
  // high. With m = 50 the square is 80 and starts 10 below the tile's top, leaving 10 under it.
  const int s = m * 160 / 100;
  const int e = m - m * 160 / 200;
  // The tile ends at a + o + 5, so the legend gap of 13 leaves 8 pixels between tile and square.
  // The right side mirrors this.
  const int leftX = a + o + kLegendGap;
  const int rightX = b - o - s - kLegendGap;
  const auto legend = [&](int x, const CRect& tile) { return CRect(x, tile.top + e, x + s, tile.top + e + s); };
  legends_ = {legend(leftX, unbalance), legend(leftX, looseness), legend(rightX, other),
              legend(rightX, misalignment)};
  // The pie takes the width between the legend squares and leaves one line of small text below for
  // the caption.
  pie_.SetRect(CRect(leftX + s, u, rightX, d - kMargin - GetFontHeight(smallFont_)));
}

void CGraphKovan::DrawData() {
  CDC* dc = &m_memDC;
  Theme& theme = GetTheme();
  const std::array<double, 4> shares = result_.GetValues();
  // Clearing keeps the capacity reserved in the constructor, so refilling the four shares
  // allocates nothing.
  shares_.clear();
  for (std::size_t i : kSectorShare) shares_.push_back(shares[i]);
  pie_.SetValues(shares_);
  pie_.Draw(dc);

  CFont* oldFont = dc->SelectObject(smallFont_);
  const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(theme.Colour(kTextColour));
  const CRect& square = pie_.GetSquare();
  dc->TextOut(square.CenterPoint().x, square.bottom, g_TextsKovan.PercentDistribution);
  // The centred alignment is a state of the DC and is put back before the tiles draw their own
  // texts.
  dc->SetTextAlign(oldAlign);
  dc->SelectObject(oldFont);

  for (std::size_t i = 0; i < legends_.size(); ++i) dc->FillRect(&legends_[i], &brushes_[i]);

  // Needs at least one curve style, since front() of an empty container is undefined.
  dc->SetTextColor(curveStyles_.front()->colour);
  const std::array<int, KovanResult::kLevelCount> levels = result_.GetLevels();
  // Values and levels are numbered differently: the motor has the second value but level 0, the
  // bearing the first value but level 1. Misalignment is level 3 and looseness level 4, unlike the
  // order of the sectors.
  PaintDisplayIcon(motor_, dc, result_.GetSecondValueText(), levels[0]);
  PaintDisplayIcon(bearing_, dc, result_.GetFirstValueText(), levels[1]);
  PaintDisplayIcon(unbalance_, dc, CString(), levels[2]);
  PaintDisplayIcon(looseness_, dc, CString(), levels[4]);
  PaintDisplayIcon(misalignment_, dc, CString(), levels[3]);
  PaintDisplayIcon(other_, dc, CString(), levels[5]);

  dc->SetTextColor(theme.colourSets[kCurveStyle0].colour);
  // With a buffer message the ISO result goes into the tile that starts one text line lower, which
  // leaves the top of the cell free.
  secondIsoDrawn_ = !bufferMessage_.IsEmpty();
  DisplayIconIso& iso = secondIsoDrawn_ ? iso2_ : iso_;
  isoDrawn_ = iso.DrawZone(dc, result_.GetName(), result_.GetLimitText(), result_.GetStateCode());
  dc->SetBkMode(oldMode);
  DrawMessageLine(staticWindow_);
}
