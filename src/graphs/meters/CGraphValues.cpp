/*
 * Lays out needle meters in a nearly square grid and draws them over a panel, with an optional
 * warning at the top and a caption at the bottom. The meter count has to be set before the resize
 * that places the meters, since a new count puts the positions back to 0, 0. A resize also loads
 * the shared face picture, whose size centres the meters in their cells, and then draws into the
 * memory picture.
 */
#include "graphs/meters/CGraphValues.h"

#include <cmath>

#include "boards/Instrument.h"
#include "controls/Theme.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "settings/texts/TextsModules.h"

namespace {

constexpr int kWarningFont = 8;
constexpr int kMeterFont = 9;
constexpr int kCaptionFont = 5;
constexpr int kErrorTextWord = 9;
constexpr int kPanelBrush = 23;
constexpr int kMeterPen = 5;
constexpr int kMeterBrush = 5;
constexpr int kCaptionWord = 1;

}  // namespace

CGraphValues::CGraphValues() = default;
CGraphValues::~CGraphValues() = default;

void CGraphValues::SetBarCount(unsigned count) {
  bars_.assign(count, ValueBar{});
  for (unsigned i = 0; i < count; ++i) bars_[i].SetNumber(static_cast<int>(i));
  positions_.assign(count, POINT{0, 0});
}

void CGraphValues::SetBarNumber(unsigned index, int number) {
  if (index < bars_.size()) bars_[index].SetNumber(number);
}

void CGraphValues::SetValues(const ValueWithText* values, unsigned count) {
  if (values == nullptr) return;
  for (unsigned i = 0; i < bars_.size() && i < count; ++i) bars_[i].SetValue(&values[i]);
}

void CGraphValues::ClearValues() {
  for (ValueBar& bar : bars_) bar.Reset();
}

void CGraphValues::LoadFace() {
  if (faceTried_) return;
  // Set before the attempt, so that a file that fails is not read and logged again on later
  // resizes. The picture folder must therefore be chosen before the first resize.
  faceTried_ = true;
  const std::wstring& folder = pictureFolder.empty() ? AppPaths::Get().BmpDir : pictureFolder;
  const std::wstring path = JoinPath(JoinPath(folder, L"stethoscope"), L"stethoscope.bmp");
  faceLoaded_ = face_.LoadFromFile(path);
  if (!faceLoaded_) MainLog.WriteLog(0, L"Meter face %s missing or damaged; meters drawn without it", path);
}

void CGraphValues::OnResize(int width, int height) {
  LoadFace();
  // Without meters there is nothing to lay out: only the panel is drawn.
  const auto count = static_cast<int>(bars_.size());
  if (count > 0) {
    const CSize size = faceLoaded_ ? face_.GetSize() : CSize(0, 0);
    // The rounded square root gives the rows, at least one as count is positive, and the columns
    // are rounded up so that the meters fit. Five meters give 2 rows and 3 columns, seven give 3
    // and 3.
    const int rows = static_cast<int>(std::lround(std::sqrt(static_cast<double>(count))));
    const int columns = count / rows + (count % rows != 0 ? 1 : 0);
    const int cellW = width / columns;
    const int cellH = height / rows;
    // Centres the face in its cell. Without a loaded face the size is 0 x 0 and the position is
    // the cell's centre.
    const int x0 = cellW / 2 - size.cx / 2;
    const int y0 = cellH / 2 - size.cy / 2;
    for (int j = 0; j < count; ++j) {
      // The grid fills row by row: with 3 columns, meter 4 goes to column 1 of row 1, both counted
      // from 0.
      const POINT at{x0 + (j % columns) * cellW, y0 + (j / columns) * cellH};
      positions_[static_cast<std::size_t>(j)] = at;
      bars_[static_cast<std::size_t>(j)].SetPosition(at);
    }
  }
  Draw(&m_memDC);
}

void CGraphValues::Draw(CDC* dc) {
  Theme& theme = GetTheme();
  dc->FillRect(&m_clientRect, &theme.interfaceBrushes[kPanelBrush]);
  std::uint32_t board = 0;
  warningShown_ = showDelayWarning && GetInstrument().FindHwBoard(board);
  // This first selection returns the caller's font, which is put back at the end; the fonts
  // selected later need not be remembered.
  CFont* previous = dc->SelectObject(&theme.Font(kWarningFont));
  if (warningShown_) {
    const COLORREF oldColour = dc->SetTextColor(theme.words[kErrorTextWord]);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CRect top = m_clientRect;
    dc->DrawText(g_TextsUltrasound.Warning, &top, DT_CENTER | DT_TOP | DT_SINGLELINE);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
  }
  dc->SelectObject(&theme.Font(kMeterFont));
  dc->SelectObject(&theme.interfacePens[kMeterPen]);
  dc->SelectObject(&theme.interfaceBrushes[kMeterBrush]);
  BitmapBuffer* face = faceLoaded_ ? &face_ : nullptr;
  for (ValueBar& bar : bars_) bar.Draw(dc, face);
  if (!caption.IsEmpty()) {
    dc->SelectObject(&theme.Font(kCaptionFont));
    const COLORREF oldColour = dc->SetTextColor(theme.InterfaceColourOf(kCaptionWord));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CRect all = m_clientRect;
    dc->DrawText(caption, &all, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
  }
  dc->SelectObject(previous);
  // Stock objects replace the theme's pen and brush, so that these do not stay selected in the
  // device context after drawing.
  dc->SelectStockObject(NULL_PEN);
  dc->SelectStockObject(NULL_BRUSH);
}
