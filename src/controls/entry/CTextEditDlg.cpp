/*
 * Runs a modal entry of one text, number or time. OnInitDialog measures the wrapped texts, sizes
 * the dialog around them, creates the labels and the field and then loads the matching keys. The
 * text lives in text_ before and after the dialog and in the edit field while it is open; OnOk
 * carries it back, so GetText gives the new text only after OK. The field reports reaching its
 * length limit through OnCommand, which adds an explaining line once. Name entries follow the same
 * path with stricter rules for typing and accepting.
 */
#include "controls/entry/CTextEditDlg.h"

#include <algorithm>
#include <cwchar>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/dialogs/DialogKeys.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/osk/MyOsk2.h"
#include "platform/ui/WndDc.h"
#include "settings/texts/TextsMessages.h"

namespace {

constexpr int kMargin = 8;
// Entries of the graph metrics: the title font's character height.
constexpr int kTitleHeightMetric = 10;

}  // namespace

CTextEditDlg::CTextEditDlg(const CString& title, const CString& text, int maxLength, const CString& excluded,
                           bool numeric, const CString& label)
    : CTextEditDlg(ModeTag{}, title, text, maxLength, excluded, numeric ? kNumberMode : kTextMode, label) {}

// The tag keeps this constructor apart from the public one, where a mode would convert silently to
// bool. A name entry switches the filter for typed characters on and the on-screen keyboard off. A
// mode outside 0 to 2 is clamped, so 5 becomes kTimeMode.
CTextEditDlg::CTextEditDlg(ModeTag, const CString& title, const CString& text, int maxLength,
                           const CString& excluded, int mode, const CString& label, bool nameEntry)
    : title_(title),
      labelText_(label),
      text_(text),
      leaveOutTyped_(nameEntry),
      nameEntry_(nameEntry),
      onScreenKeyboard_(!nameEntry),
      excluded_(excluded),
      mode_(std::clamp(mode, kTextMode, kTimeMode)),
      maxLength_(maxLength) {}

CTextEditDlg CTextEditDlg::CTextEditDlgMode(const CString& title, const CString& text, int maxLength,
                                            const CString& excluded, int mode, const CString& label) {
  return CTextEditDlg(ModeTag{}, title, text, maxLength, excluded, mode, label);
}

CTextEditDlg CTextEditDlg::NameEntry(const CString& title, const CString& text, int maxLength,
                                     const CString& excluded) {
  return CTextEditDlg(ModeTag{}, title, text, maxLength, excluded, kTextMode, CString(), true);
}

CTextEditDlg::~CTextEditDlg() {
  // Needed here too, since closing without OK does not pass through OnOk.
  HideOnScreenKeyboard();
  edit_.DestroyWindow();
  limitLine_.DestroyWindow();
  label_.DestroyWindow();
  titleLabel_.DestroyWindow();
}


void CTextEditDlg::FocusEdit() {
  if (edit_.m_hWnd) edit_.SetFocus();
}

bool CTextEditDlg::OnInitDialog() {
  MyDialog::OnInitDialog();
  Theme& theme = GetTheme();
  CWnd* main = AfxGetMainWnd();
  CRect mainRect;
  if (main) main->GetWindowRect(&mainRect);
  const int w = mainRect.Width();
  CFont* titleFont = &theme.Font(1);
  CFont* tileFont = &theme.Font(3);

  // Copies are wrapped and handed to the labels, so the members keep the caller's texts.
  CString title = title_;
  CString label = labelText_;
  CSize titleSize;
  CSize labelSize;
  {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(titleFont);
    titleSize = WrapTextToWidth(&dc, title, w - 40, true);
    dc.SelectObject(tileFont);
    labelSize = WrapTextToWidth(&dc, label, w - 40, true);
    dc.SelectObject(old);
  }
  // Without a label its row takes no height and the field moves up below the title.
  if (labelText_.IsEmpty()) labelSize = CSize(0, 0);
  // At least three quarters of the main window's width. For w = 800 and short texts f is 600, the
  // dialog is 616 wide and starts 400 - 308 = 92 pixels right of the main window's left edge.
  const int f = std::max(static_cast<int>(labelSize.cx), std::max(3 * w / 4, static_cast<int>(titleSize.cx)));
  const int th = titleSize.cy;
  const int lh = labelSize.cy;
  const int e = GraphMetrics[kTitleHeightMetric];

  framePen_ = &theme.interfacePens[Theme::kAccentFramePen];
  // The main window's left edge in the owner's coordinates (the owner is the main window or
  // a child of it).
  CPoint origin(mainRect.left, mainRect.top);
  if (CWnd* owner = GetParent()) owner->ScreenToClient(&origin);
  const int width = f + 16;
  // The 19 is 8 above the title, 3 between the label and the field, and 8 below the field.
  SetWindowPos(nullptr, origin.x + w / 2 - width / 2, PageArea.top, width, th + lh + e + 19,
               SWP_NOZORDER | SWP_NOACTIVATE);

  const COLORREF textColour = theme.InterfaceColourOf(Theme::kTextColour);
  CBrush* background = &theme.interfaceBrushes[Theme::kDialogBackgroundBrush];
  CBrush* paper = &theme.interfaceBrushes[Theme::kPaperBrush];
  titleLabel_.CreateAt(title, this, titleFont, textColour, background, kMargin, kMargin, f, th, 0, true);
  label_.CreateAt(label, this, tileFont, textColour, background, kMargin, th + kMargin, f, lh, 0, true);
  edit_.Create(this, titleFont, textColour, paper, paper, 0, maxLength_, kMargin, th + lh + 11, f, e, false, false);
  fieldWidth_ = f;
  fieldBottom_ = th + lh + 11 + e;
  // Here the field itself drops the excluded characters; otherwise they are just left off the keys
  // that PrepareKeys builds.
  if (mode_ == kTextMode && leaveOutTyped_) edit_.SetExcludedChars(excluded_);
  edit_.SetTextIfChanged(text_);

  const int length = edit_.GetWindowTextLength();
  // For "12.5" (length 4), position 4 puts the caret at the end, while 5 or -1 selects the whole
  // text.
  if (caretPosition_ < 0 || caretPosition_ > length) {
    edit_.SendMessage(EM_SETSEL, 0, length);
  } else {
    edit_.SendMessage(EM_SETSEL, static_cast<WPARAM>(caretPosition_), caretPosition_);
  }
  edit_.SendMessage(EM_SCROLLCARET);
  edit_.SetFocus();
  PrepareKeys();
  return false;  // the edit has the focus
}

// Loads the keys into the soft key bar or the active button panel, whichever is in use. Number and
// time mode share the digit layout and differ in the time flag.
void CTextEditDlg::PrepareKeys() {
  const bool numeric = mode_ != kTextMode;
  const bool time = mode_ == kTimeMode;
  if (DialogKeys::SoftKeyMode()) {
    GetSoftKeyBar().RebuildLayers(excluded_, true, !numeric, !numeric, false, time);
  } else if (numeric) {
    GetActivePanel().LoadDigitPage(0, time);
  } else {
    GetActivePanel().LoadTextEntryPage(0, excluded_, false, true);
  }
  // Only where the touch screen is used (style 2 and above, the option on).
  if (onScreenKeyboard_) ShowOnScreenKeyboardEx(numeric, true, time);
}

bool CTextEditDlg::AcceptsOk() {
  if (!nameEntry_) return true;
  // A name becomes a file or folder name, which cannot end with a blank or a dot: it is
  // refused with the reason and stays in the field as typed, never changed behind the
  // user's back.
  CString typed;
  edit_.GetWindowText(typed);
  // Right(1) of an empty text is empty, so an empty name passes this test.
  const CString last = typed.Right(1);
  if (last != L" " && last != L"." && last != L"\t") return true;
  ShowMessage(g_TextsMessages.InvalidName, g_TextsMessages.NameEndsBlankOrDot);
  // Selected, as when the entry is asked again: the next typing replaces it.
  FocusEdit();
  edit_.SendMessage(EM_SETSEL, 0, typed.GetLength());
  return false;
}

void CTextEditDlg::OnOk() {
  // Read before the base class ends the dialog, so text_ is complete when the caller gets control
  // back.
  edit_.GetWindowText(text_);
  // Leading blanks stay. In a number mode "12,5 " becomes "12.5" through this line and the next.
  if (!nameEntry_) text_.TrimRight();
  if (mode_ != kTextMode) text_.Replace(L',', L'.');
  MyDialog::OnOk();
  HideOnScreenKeyboard();
}

BOOL CTextEditDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // An edit control sends EN_MAXTEXT when input would exceed its limit, with the code in the high
  // word of wParam and its handle in lParam.
  if (HIWORD(wParam) == EN_MAXTEXT && reinterpret_cast<HWND>(lParam) == edit_.m_hWnd) {
    ShowLimitLine();
    return TRUE;
  }
  return MyDialog::OnCommand(wParam, lParam);
}

// A text stopped at its length would otherwise just stop taking keys: the dialog grows by one
// line under the field and says why.
void CTextEditDlg::ShowLimitLine() {
  // The line's window handle doubles as the "already shown" mark: without this test each further
  // key at the limit would make the dialog grow again.
  if (limitLine_.m_hWnd || maxLength_ <= 0) return;
  Theme& theme = GetTheme();
  CFont* font = &theme.Font(3);
  const int height = GetFontHeight(font);
  CString text;
  text.Format(g_TextsMessages.TextLimitReached.GetString(), maxLength_);
  CRect window;
  GetWindowRect(&window);
  // Grows by the line plus the 4 pixels above it, so the margin at the bottom stays the same.
  SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + height + 4, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  limitLine_.CreateAt(text, this, font, theme.InterfaceColourOf(Theme::kTextColour),
                      &theme.interfaceBrushes[Theme::kDialogBackgroundBrush], kMargin, fieldBottom_ + 4, fieldWidth_,
                      height, 0, true);
  Invalidate(TRUE);
}

BOOL CTextEditDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
    const UINT code = static_cast<UINT>(msg->wParam);
    // Keypad keys skip MyDialog's handling and go straight to the base window's.
    if (IsKeypadKey(code)) return CWnd::PreTranslateMessage(msg);
    // TRUE marks the key as handled, so Tab never moves the focus out of the field.
    if (code == VK_TAB) return TRUE;
  }
  return MyDialog::PreTranslateMessage(msg);
}
