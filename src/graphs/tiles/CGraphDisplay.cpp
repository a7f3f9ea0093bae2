/*
 * Draws one text on a filled background into the window's buffer. The setters store the text and,
 * except for the raw one, ask for a redraw; Draw then chooses the font and records what it really
 * showed. A flash sets blanked_ and starts a timer, and while the flag is set Draw stops after
 * background and frame, until OnTimer clears it. The font and background pointers are borrowed and
 * not deleted here.
 */
#include "graphs/tiles/CGraphDisplay.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "platform/ui/Dc.h"

namespace {

constexpr int kFrameInset = 6;
constexpr int kTileFont = 3;
constexpr int kTileTextColour = 13;

}  // namespace

CGraphDisplay::CGraphDisplay()
    : textColour(GetTheme().Colour(kTileTextColour)), font(&GetTheme().Font(kTileFont)) {}

CGraphDisplay::~CGraphDisplay() = default;

void CGraphDisplay::SetText(const CString& text) {
  text_ = text;
  Redraw();
}

void CGraphDisplay::SetTextIfChanged(const CString& text) {
  if (text == text_) return;
  SetText(text);
}

void CGraphDisplay::SetTextFlash(const CString& text) {
  text_ = text;
  // A flash already running only gets the newer text and its timer is not restarted, so a quick
  // run of updates cannot keep the tile blank. OnTimer then shows the latest text.
  if (blanked_) return;
  blanked_ = true;
  SetTimer(kFlashTimer, kFlashMilliseconds);
  Redraw();
}

void CGraphDisplay::SetRawText(const wchar_t* text) { text_ = text != nullptr ? CString(text) : CString(); }

// The 12 pixels are the frame inset of 6 above and below the lines.
int CGraphDisplay::GetHeightForLines(int n) { return n * GetFontHeight(font) + 12; }

void CGraphDisplay::OnTimer(UINT_PTR id) {
  if (id != kFlashTimer) return CWndDoubleBuffer::OnTimer(id);
  KillTimer(kFlashTimer);
  blanked_ = false;
  Redraw();
}

void CGraphDisplay::OnResize(int, int) { Redraw(); }

void CGraphDisplay::Draw(CDC* dc) {
  ++drawCount_;
  Theme& theme = GetTheme();
  RECT client{0, 0, m_width, m_height};
  dc->FillRect(&client, background != nullptr ? background : &theme.graphBrushes[0]);
  if (framed) {
    CRgn region;
    region.CreateRectRgnIndirect(&client);
    dc->FrameRgn(&region, &theme.graphBrushes[2], 3, 3);
  }
  drawnText_.Empty();
  if (blanked_) return;
  dc->SetTextColor(textColour);
  const int mode = dc->SetBkMode(TRANSPARENT);
  RECT r = client;
  if (framed) {
    r = RECT{kFrameInset, kFrameInset, m_width - kFrameInset, m_height - kFrameInset};
    // A tile too small for its frame has no room for text.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
  }
  // A negative inset counts as 0, and the right edge stops at the left one. A framed tile 100 wide
  // with an inset of 20 has text from 6 to 74.
  r.right = std::max(r.left, r.right - std::max(0, textRightInset));
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  CFont* old = dc->SelectObject(font);
  CString shown = text_;
  if (fitFont) {
    const CSize size = dc->GetTextExtent(shown);
    // The tile's own font is kept when the text fits; the theme's fonts are searched only when it
    // is too large.
    if (size.cx > width || size.cy > height) {
      bool fits = false;
      CFont* picked = PickThemeFont(NormalFontTable(), *dc, width, height, shown, fits);
      if (fits && picked != nullptr) {
        dc->SelectObject(picked);
      } else {
        shown = L"-";
      }
    }
  } else {
    const CSize size = WrapTextToWidth(dc, shown, width, true);
    if (size.cx > width || size.cy > height) {
      // The second wrapping starts again from the unbroken text, because line breaks chosen for
      // the tile's font do not suit the axis font. Its result is drawn without another size check.
      shown = text_;
      dc->SelectObject(&theme.Font(Theme::kAxisFont));
      WrapTextToWidth(dc, shown, width, true);
    }
  }
  if (width > 0 && height > 0) dc->DrawText(shown, &r, format);
  drawnText_ = shown;
  dc->SelectObject(old);
  dc->SetBkMode(mode);
}
