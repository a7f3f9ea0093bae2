/*
 * Builds a strip of six captioned edit fields at the top of the screen and fills in the channel,
 * index and step. OnInitDialog sets the start values, places the window and creates the fields;
 * ShowValues and FocusField come after that, since both act on the edits. The setters change
 * members alone, so a new value is seen after the next ShowValues or ShowStep. ReadDoubleField
 * stands apart and reads a number from the text of a given window.
 */
#include "controls/dialogs/SignalValueDlg.h"

#include <cmath>
#include <cwchar>

#include "controls/entry/TypedNumbers.h"
#include "controls/ThemeFonts.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr DWORD kCaptionStyle = 0x54000000;  // child, visible, clipping siblings
constexpr DWORD kEditStyle = 0x54010082;     // and a tab stop, right-aligned, scrolling
// In the order of SignalValueDlg::Field, since one index picks the caption, the edit and the
// edit's control id.
constexpr const wchar_t* kCaptions[SignalValueDlg::kFieldCount] = {L"ch:", L"index:", L"ampl:",
                                                                     L"phase:", L"freq:", L"step:"};
// Field i starts at 2 + 30 * i: the last one covers 152 to 180, which leaves 2 of the dialog's
// width of 182 free.
constexpr int kFieldWidth = 28;
constexpr int kFieldPitch = 30;
constexpr int kSoftEnter = 15;
constexpr int kSoftEsc = 10;

}  // namespace

SignalValueDlg::~SignalValueDlg() {
  for (CEdit& edit : edits_) edit.DestroyWindow();
  for (CStatic& caption : captions_) caption.DestroyWindow();
  DestroyWindow();
}

void SignalValueDlg::SetKeys() {
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    bar.SetKey(kSoftEnter, nullptr, true, nullptr, nullptr);
    bar.SetKey(kSoftEsc, nullptr, true, nullptr, nullptr);
    return;
  }
  GetKeyboardPanel().ResetStandard(1, 1, 1, 1);
}

void SignalValueDlg::CreateFields() {
  // The fields are narrow: the largest ladder font in which every caption fits.
  CFont* font = NormalFontTable()[0];
  // Goes from the last entry down and stops at the first font that fits. If none does, entry 0
  // stays, which may be null, hence the test before SetFont. Once a caption fails, or the
  // candidate is null, nothing more is measured with it.
  for (int index = kFontTableSize - 1; index >= 0; --index) {
    CFont* candidate = NormalFontTable()[static_cast<std::size_t>(index)];
    bool all = candidate != nullptr;
    for (const wchar_t* caption : kCaptions) {
      const CSize size = all ? GetTextSizeInFont(candidate, caption) : CSize();
      all = all && size.cx <= kFieldWidth && size.cy <= 18;
    }
    if (all) {
      font = candidate;
      break;
    }
  }
  for (int i = 0; i < kFieldCount; ++i) {
    const int left = 2 + i * kFieldPitch;
    captions_[static_cast<std::size_t>(i)].Create(kCaptions[i], kCaptionStyle, CRect(left, 2, left + kFieldWidth, 20),
                                                  this, 0);
    edits_[static_cast<std::size_t>(i)].Create(kEditStyle, CRect(left, 22, left + kFieldWidth, 40), this,
                                               static_cast<UINT>(i));
    if (font != nullptr) {
      captions_[static_cast<std::size_t>(i)].SetFont(font);
      edits_[static_cast<std::size_t>(i)].SetFont(font);
    }
  }
}

// Values set before DoModal are lost, as the start values are written here. The result false keeps
// DoModal from moving the focus to the dialog, away from the edit that FocusField chose.
bool SignalValueDlg::OnInitDialog() {
  MyDialog::OnInitDialog();
  focusField_ = 0;
  channel_ = 0;
  index_ = 0;
  step_ = 1;
  SetKeys();
  const int left = ScreenRect.left + (ScreenRect.right - ScreenRect.left) / 2 - kWidth / 2;
  SetWindowPos(nullptr, left, ScreenRect.top + kTopGap, kWidth, kHeight, SWP_NOZORDER);
  CreateFields();
  ShowValues();
  FocusField();
  return false;
}

void SignalValueDlg::ShowStep() { Edit(kStep).SetWindowText(FormatIntText(step_)); }

void SignalValueDlg::ShowValues() {
  Edit(kChannel).SetWindowText(FormatIntText(channel_ + 1));
  Edit(kIndex).SetWindowText(FormatIntText(index_ + 1));
  ShowStep();
}

// SetFocusField takes any number, so the range is tested here, before Edit indexes the array.
void SignalValueDlg::FocusField() {
  if (focusField_ < 0 || focusField_ >= kFieldCount) return;
  Edit(focusField_).SetFocus();
}

bool ReadDoubleField(CWnd* edit, double* out) {
  if (edit == nullptr || out == nullptr) return false;
  CString text;
  edit->GetWindowText(text);
  // The whole text as one finite number: "1 2" or "5x" is no value to hand on.
  return TryParseDouble(*out, text);
}
