/*
 * Keeps what a page writes apart from what the bar shows. The setters change pagePanes_ and
 * pageTitle_, then Compose lays the standing captions over a copy of them and, when a text
 * differs, replaces panes_ and title_ and asks for a repaint; Draw reads those two. Both pane
 * lists must keep the same length, because Compose compares them index by index. CreateBar has to
 * come first, since without panes a pane's text is dropped.
 */
#include "controls/widgets/CMyStatusBar.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"

CMyStatusBar* CurrentStatusBar = nullptr;
CMyStatusBar* CurrentStatusBarNew = nullptr;

namespace {

constexpr int kPaneInset = 3;
constexpr UINT kPaneFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

CString Blanked(const CString& text) {
  CString result = text;
  // The pair goes first so that one line break gives one blank: "A\r\nB" becomes "A B", while
  // replacing its two characters singly would give two blanks.
  result.Replace(L"\r\n", L" ");
  result.Replace(L'\n', L' ');
  result.Replace(L'\r', L' ');
  return result;
}

}  // namespace

// The fonts are kept as plain pointers and used at each drawing, so they must outlive the bar. A
// negative pane count is taken as zero.
BOOL CMyStatusBar::CreateBar(CWnd* parent, CFont* largeFont, CFont* normalFont, int paneCount, int x, int y,
                             int width) {
  largeFont_ = largeFont;
  normalFont_ = normalFont;
  panes_.assign(static_cast<std::size_t>(std::max(paneCount, 0)), StatusPane());
  int top = 0;
  for (int i = 0; i < GetPaneCount(); ++i) {
    const int h = GetFontHeight(i == 0 ? largeFont : normalFont);
    // Panes stack without gaps: with fonts 20 and 14 high, three panes cover 0 to 20, 20 to 34 and
    // 34 to 48, and the window becomes 49 high. At width 200 a pane runs from x 3 to 194.
    panes_[static_cast<std::size_t>(i)].rect = CRect(kPaneInset, top, width - 2 * kPaneInset, top + h);
    top += h;
  }
  pagePanes_ = panes_;
  return CreateWithStyle(parent, WS_CHILD | WS_DISABLED | WS_CLIPSIBLINGS, CRect(x, y, x + width, y + top + 1), 0);
}

// Showing the bar comes before the index check, so a text for a pane that does not exist still
// brings the bar into sight. Before the window exists, the wish is only noted in pageShown_.
bool CMyStatusBar::AcceptText(int pane) {
  if (newStyleOnly_ && GetInstrumentGlobals().interfaceStyle < 2) return false;
  pageShown_ = true;
  if (m_hWnd != nullptr) ShowWindow(SW_SHOW);
  return pane >= 0 && pane < GetPaneCount();
}

CFont* CMyStatusBar::PaneFont(int pane) const {
  return pane == 0 && largeFirstPane_ ? largeFont_ : normalFont_;
}

// A page's pane holds either a centred text or a main and a right text, so each branch empties
// what cannot stand beside the new one. In a pane 191 wide, a centred text of 200 fails the width
// test and goes on to the main text's branch.
bool CMyStatusBar::StoreText(int pane, const CString& shown, int kind, bool stopOnEqual) {
  StatusPane& p = PagePane(pane);
  if (kind == kRightText) {
    if (stopOnEqual && shown == p.rightText) return false;
    p.rightText = shown;
    p.centredText.Empty();
  } else if (kind == kCentredText && GetTextSizeInFont(PaneFont(pane), shown).cx <= p.rect.Width()) {
    if (stopOnEqual && shown == p.centredText) return false;
    p.centredText = shown;
    p.mainText.Empty();
    p.rightText.Empty();
  } else if (kind == kMainText || kind == kCentredText) {
    // A centred text wider than its pane is shown as the main text.
    if (stopOnEqual && shown == p.mainText) return false;
    p.mainText = shown;
    p.centredText.Empty();
  } else {
    return false;
  }
  return true;
}

void CMyStatusBar::SetPaneText(const CString& text, int pane, int kind) {
  if (!AcceptText(pane) || !StoreText(pane, Blanked(text), kind, true)) return;
  if (pane == 0) pageTitle_.Empty();
  Compose();
}

void CMyStatusBar::SetPaneTextAndPaint(const CString& text, int pane, int kind) {
  if (!AcceptText(pane)) return;
  StatusPane& p = PagePane(pane);
  // The copy is needed because p refers to the stored pane, which the next steps overwrite.
  const StatusPane before = p;
  StoreText(pane, Blanked(text), kind, false);
  // Pane 0 measures in the large font whatever the large-first-pane flag says.
  ScreenMeasureDc measure;
  CDC* dc = measure.Dc();
  CFont* font = pane == 0 ? largeFont_ : normalFont_;
  if (font != nullptr && font->GetSafeHandle() != nullptr) dc->SelectObject(font);
  // The main text gets what the right text leaves: 151 pixels when the pane is 191 wide and the
  // right text 40.
  const int left = p.rect.Width() - static_cast<int>(GetTextSizeInDC(dc, p.rightText).cx);
  ShortenTextBySegments(p.mainText, left, dc, kShortestShortened, true);
  // The comparison waits until after the shortening, because the pane holds the shortened form.
  // Sending the same long text again therefore ends here, without a repaint and with the title
  // left standing.
  if (p.mainText == before.mainText && p.rightText == before.rightText && p.centredText == before.centredText) return;
  if (pane == 0) pageTitle_.Empty();
  Compose();
}

void CMyStatusBar::SetLastPaneText(const CString& text) { SetPaneText(text, GetLastPaneIndex(), kRightText); }

void CMyStatusBar::ClearPaneTexts(int pane) {
  if (pane < 0 || pane >= GetPaneCount()) return;
  StatusPane& p = PagePane(pane);
  if (p.mainText.IsEmpty() && p.centredText.IsEmpty() && p.rightText.IsEmpty()) return;
  p.mainText.Empty();
  p.centredText.Empty();
  p.rightText.Empty();
  Compose();
}

bool CMyStatusBar::ClearMainTextIf(const CString& text, int pane) {
  if (pane < 0 || pane >= GetPaneCount()) return false;
  StatusPane& p = PagePane(pane);
  // The given text is blanked as the stored one was, so "A\nB" matches "A B". An empty main text
  // never matches, not even an empty argument.
  if (p.mainText.IsEmpty() || p.mainText != Blanked(text)) return false;
  p.mainText.Empty();
  Compose();
  return true;
}

void CMyStatusBar::SetTitle(const CString& text) {
  pageShown_ = true;
  if (m_hWnd != nullptr) ShowWindow(SW_SHOW);
  if (!pagePanes_.empty()) pagePanes_.back().rightText.Empty();
  pageTitle_ = Blanked(text);
  Compose();
}

// The texts stay stored. With a caption standing, the cleared flag makes RemoveCaption hide the
// window once the last one goes.
void CMyStatusBar::Hide() {
  pageShown_ = false;
  if (m_hWnd != nullptr && captions_.empty()) ShowWindow(SW_HIDE);
}

void CMyStatusBar::ShowCaption(const CString& caption, int place) {
  // A caption in a pane shows the bar as any text there does, and the bar stays once it goes;
  // a title hides again with its caption unless the page shows the bar itself.
  if (place != kTitlePlace) pageShown_ = true;
  captions_.push_back({place, Blanked(caption)});
  if (m_hWnd != nullptr) ShowWindow(SW_SHOW);
  Compose();
}

void CMyStatusBar::RemoveCaption(int place) {
  const auto latest = std::find_if(captions_.rbegin(), captions_.rend(),
                                   [place](const Caption& caption) { return caption.place == place; });
  if (latest == captions_.rend()) return;
  // A reverse iterator's base lies one element further on, hence the step before converting. With
  // captions for places 0, -1, 0, removing place 0 erases the third and leaves the first in force.
  captions_.erase(std::next(latest).base());
  if (m_hWnd != nullptr) ShowWindow(captions_.empty() && !pageShown_ ? SW_HIDE : SW_SHOW);
  Compose();
}

// Captions are applied from oldest to newest, so a later one wins its place. A title caption
// followed by one for pane 1 shows the title and that pane's text, with the other panes blank.
void CMyStatusBar::Compose() {
  std::vector<StatusPane> shown = pagePanes_;
  CString title = pageTitle_;
  for (const Caption& caption : captions_) {
    if (caption.place == kTitlePlace) {
      // The title is drawn across the panes: nothing of the page's stands beside it.
      title = caption.text;
      for (StatusPane& pane : shown) pane.mainText = pane.centredText = pane.rightText = CString();
    } else if (caption.place >= 0 && caption.place < static_cast<int>(shown.size())) {
      StatusPane& pane = shown[static_cast<std::size_t>(caption.place)];
      // The page's right text stays beside a pane's caption; a centred one would be drawn over it
      // and is emptied.
      pane.mainText = caption.text;
      pane.centredText.Empty();
      // A caption on pane 0 displaces the title, as a page's text on that pane does.
      if (caption.place == 0) title.Empty();
    }
  }
  bool changed = title != title_;
  for (std::size_t i = 0; !changed && i < shown.size(); ++i) {
    changed = shown[i].mainText != panes_[i].mainText || shown[i].centredText != panes_[i].centredText ||
              shown[i].rightText != panes_[i].rightText;
  }
  if (!changed) return;
  panes_ = std::move(shown);
  title_ = title;
  // No erase is asked for, because Draw fills the whole client area itself.
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

// An index out of range leaves the caller's rectangle as it was.
void CMyStatusBar::GetPaneRect(int pane, RECT& rect) const {
  if (pane >= 0 && pane < GetPaneCount()) rect = panes_[static_cast<std::size_t>(pane)].rect;
}

void CMyStatusBar::Draw(CDC* dc) {
  if (dc == nullptr) return;
  Theme& theme = GetTheme();
  dc->FillRect(&m_clientRect, &theme.interfaceBrushes[Theme::kPanelBackgroundBrush]);
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF previousColour = dc->SetTextColor(theme.InterfaceColourOf(Theme::kTextColour));
  CFont* previousFont = dc->SelectObject(normalFont_ != nullptr ? normalFont_ : &theme.Font(Theme::kStatusFont));
  for (int i = 0; i < GetPaneCount(); ++i) {
    StatusPane& p = panes_[static_cast<std::size_t>(i)];
    CRect rect = p.rect;
    // The right text uses the normal font even in pane 0, so the font is set back on each round
    // after PaneFont may have chosen the large one.
    if (normalFont_ != nullptr) dc->SelectObject(normalFont_);
    dc->DrawText(p.rightText, &rect, kPaneFormat | DT_RIGHT);
    if (CFont* font = PaneFont(i)) dc->SelectObject(font);
    rect = p.rect;
    dc->DrawText(p.centredText, &rect, kPaneFormat | DT_CENTER);
    rect = p.rect;
    dc->DrawText(p.mainText, &rect, kPaneFormat | DT_LEFT);
  }
  if (!title_.IsEmpty()) {
    dc->SelectObject(&theme.Font(Theme::kTitleFont));
    CRect rect = m_clientRect;
    dc->DrawText(title_, &rect, kPaneFormat | DT_CENTER);
  }
  if (classic_) {
    CPen* previousPen = dc->SelectObject(&theme.interfacePens[Theme::kAccentPen]);
    dc->MoveTo(0, m_height - 1);
    dc->LineTo(m_width, m_height - 1);
    dc->SelectObject(previousPen);
  }
  dc->SelectObject(previousFont);
  dc->SetTextColor(previousColour);
  dc->SetBkMode(previousMode);
}

// The buffer is brought up to date before the base class handles the paint.
void CMyStatusBar::OnPaint() {
  Draw(&m_memDC);
  CWndDoubleBuffer::OnPaint();
}
