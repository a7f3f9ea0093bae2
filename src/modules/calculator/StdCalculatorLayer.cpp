/*
 * Runs the standard calculator: keys drawn by the layer itself, two display lines and the engine
 * that holds the expression. Pointer input finds a key in keys_ and presses it, soft keys and
 * keyboard codes reach the same callbacks, and UpdateDisplays shows the engine's state. The
 * pointer handlers share pressed_, the key held down, and left_, the held key the pointer slid
 * off; both are indexes into keys_, with -1 for none. A derived calculator supplies its own keypad
 * through CreateKeypad.
 */
#include "modules/calculator/StdCalculatorLayer.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/keys/SoftKeyBar.h"
#include "platform/ui/WndDc.h"

namespace {

enum SoftKey { kEnterKey = 15, kBackspaceKey = 16 };
constexpr int kDigitFlags = KeypadButton::kLargeFont | KeypadButton::kFilled;
constexpr int kOtherFlags = KeypadButton::kFilled;

}  // namespace

StdCalculatorLayer::StdCalculatorLayer()
    : ftMemoryStore_(this, &StdCalculatorLayer::MemoryStore, false),
      ftMemoryRecall_(this, &StdCalculatorLayer::MemoryRecall, false),
      ftMemoryClear_(this, &StdCalculatorLayer::MemoryClear, false),
      ftClear_(this, &StdCalculatorLayer::ClearAll, false),
      ftBackspace_(this, &StdCalculatorLayer::BackspaceKey, true),
      ftDigits_{{this, &StdCalculatorLayer::DigitKey<0>, false}, {this, &StdCalculatorLayer::DigitKey<1>, false},
                {this, &StdCalculatorLayer::DigitKey<2>, false}, {this, &StdCalculatorLayer::DigitKey<3>, false},
                {this, &StdCalculatorLayer::DigitKey<4>, false}, {this, &StdCalculatorLayer::DigitKey<5>, false},
                {this, &StdCalculatorLayer::DigitKey<6>, false}, {this, &StdCalculatorLayer::DigitKey<7>, false},
                {this, &StdCalculatorLayer::DigitKey<8>, false}, {this, &StdCalculatorLayer::DigitKey<9>, false}},
      ftPoint_(this, &StdCalculatorLayer::PointKey, false),
      ftSign_(this, &StdCalculatorLayer::SignKey, false),
      ftPlus_(this, &StdCalculatorLayer::PlusKey, false),
      ftMinus_(this, &StdCalculatorLayer::MinusKey, false),
      ftTimes_(this, &StdCalculatorLayer::TimesKey, false),
      ftDivide_(this, &StdCalculatorLayer::DivideKey, false),
      ftEquals_(this, &StdCalculatorLayer::EqualsKey, false),
      ftAnswer_(this, &StdCalculatorLayer::AnswerKey, false) {}

// Must be done here: from the base destructor the call would no longer reach this class's
// OnDestroy, which stops the timer and gives up the capture.
StdCalculatorLayer::~StdCalculatorLayer() { DestroyWindow(); }

void StdCalculatorLayer::OnDestroy() {
  KillTimer(kRepeatTimer);
  if (CWnd::GetCapture() == this) ReleaseCapture();
  pressed_ = left_ = -1;
  CalculatorLayer::OnDestroy();
}

// The list owns the keys. It stores pointers, so the address returned stays valid while more keys
// are added, until keys_ is cleared.
KeypadButton* StdCalculatorLayer::AddKey(const CString& label, const GridCell& cell, Ftion* callback, int flags) {
  keys_.push_back(std::make_unique<KeypadButton>(label, cell.left, cell.top, cell.right, cell.bottom, callback, flags));
  return keys_.back().get();
}

// Compares with the text shown at the moment, so a key whose label changes is found only under its
// current one; null when no key matches.
KeypadButton* StdCalculatorLayer::FindKey(const CString& label) const {
  for (const auto& key : keys_)
    if (key->GetText() == label) return key.get();
  return nullptr;
}

float StdCalculatorLayer::CreateKeypad() {
  GridLayout grid(GridLines::MakeEven(100, 0, 0, 4), GridLines::MakeEven(100, 0, 0, 7));
  struct Key {
    const wchar_t* label;
    Ftion* callback;
    int flags;
  };
  const Key rows[5][4] = {
      {{L"ANS", &ftAnswer_, kOtherFlags}, {L"C", &ftClear_, kOtherFlags}, {L"\u232B", &ftBackspace_, kOtherFlags},
       {L"/", &ftDivide_, kOtherFlags}},
      {{L"7", &ftDigits_[7], kDigitFlags}, {L"8", &ftDigits_[8], kDigitFlags}, {L"9", &ftDigits_[9], kDigitFlags},
       {L"*", &ftTimes_, kOtherFlags}},
      {{L"4", &ftDigits_[4], kDigitFlags}, {L"5", &ftDigits_[5], kDigitFlags}, {L"6", &ftDigits_[6], kDigitFlags},
       {L"+", &ftPlus_, kOtherFlags}},
      {{L"1", &ftDigits_[1], kDigitFlags}, {L"2", &ftDigits_[2], kDigitFlags}, {L"3", &ftDigits_[3], kDigitFlags},
       {L"-", &ftMinus_, kOtherFlags}},
      {{L"\u00B1", &ftSign_, kOtherFlags}, {L"0", &ftDigits_[0], kDigitFlags}, {L".", &ftPoint_, kOtherFlags},
       {L"=", &ftEquals_, kOtherFlags}},
  };
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 4; ++column) {
      const Key& k = rows[row][column];
      AddKey(k.label, grid.GetCell(column, row + 2), k.callback, k.flags);
    }
  // Two of seven rows, about 28.57 percent, stay free above the keys; that is why the keys start
  // at row 2.
  return 200.0f / 7.0f;
}

bool StdCalculatorLayer::CreateLine(smart::Display& line, const GridCell& cell) {
  if (!line.Create(this, CRect(0, 0, 0, 0), DisplayStyle(), CString())) return false;
  Place(&line, cell);
  return true;
}

int StdCalculatorLayer::OnCreate(LPCREATESTRUCT create) {
  if (CalculatorLayer::OnCreate(create) == -1) return -1;
  RegisterTouchWindow(GetSafeHwnd(), TWF_WANTPALM);
  // Leftovers of an earlier window are dropped, so creating it again does not double the keys.
  GetLayout().Clear();
  keys_.clear();
  // The keypad comes first because it decides the height left for the two lines: each gets half of
  // h, about 14.3 percent here.
  const float h = CreateKeypad();
  GridLayout grid(GridLines::MakeEven(100, 0, 0, 1), GridLines::MakeEven(h, 0, 0, 2));
  if (!CreateLine(expression_, grid.GetCell(0, 0)) || !CreateLine(result_, grid.GetCell(0, 1))) return -1;
  UpdateDisplays();
  return 0;
}

void StdCalculatorLayer::SetupSoftKeys(SoftKeyBar& bar) {
  CalculatorLayer::SetupSoftKeys(bar);
  bar.SetKey(kBackspaceKey, nullptr, true, nullptr, &ftBackspace_);
  // Enter works as "=" in this tool.
  bar.SetKey(kEnterKey, nullptr, true, nullptr, &ftEquals_);
  // A desktop keyboard has the digits twice, on the keypad and in the top row: both type them.
  for (UINT digit = 0; digit < 10; ++digit) {
    bar.BindKeyCode(VK_NUMPAD0 + digit, true, &ftDigits_[digit]);
    // The virtual key codes of the top row equal the characters '0' to '9', so digit 7 is bound to
    // VK_NUMPAD0 + 7 and to L'7'.
    bar.BindKeyCode(L'0' + digit, true, &ftDigits_[digit]);
  }
  bar.BindKeyCode(VK_MULTIPLY, true, &ftTimes_);
  bar.BindKeyCode(VK_ADD, true, &ftPlus_);
  bar.BindKeyCode(VK_SUBTRACT, true, &ftMinus_);
  bar.BindKeyCode(VK_DIVIDE, true, &ftDivide_);
  bar.BindKeyCode(VK_DECIMAL, true, &ftPoint_);
}

// Works in two steps: with something entered, Escape only clears it; on an empty engine it runs
// the kept callback. That callback may close the dialog, so nothing is touched after it.
void StdCalculatorLayer::OnEscape() {
  if (engine_.IsEmpty() && GetSavedEscape()) {
    GetSavedEscape()->Invoke();
    return;
  }
  engine_.Clear();
  UpdateDisplays();
}

void StdCalculatorLayer::UpdateDisplays() {
  expression_.SetText(engine_.GetTopLine(), true);
  result_.SetText(engine_.GetMainLine(), true);
  UpdateMemory();
}

void StdCalculatorLayer::UpdateMemory() {
  // Without memory keys there is no memory line either, and memory_ must be left alone.
  if (!memoryStoreKey_) return;
  memory_.SetText(engine_.GetMemoryText(), true);
  memoryStoreKey_->SetEnabled(engine_.HasResult());
  if (memoryClearKey_) memoryClearKey_->SetEnabled(engine_.IsMemorySet());
  if (memoryRecallKey_) memoryRecallKey_->SetEnabled(engine_.IsMemorySet());
}

void StdCalculatorLayer::MemoryStore() {
  engine_.StoreMemory();
  UpdateMemory();
  // Has to follow UpdateMemory, which would enable the key again as long as there is a result. It
  // stays off until the next update that finds one.
  if (memoryStoreKey_) memoryStoreKey_->SetEnabled(false);
}

void StdCalculatorLayer::OnSize(UINT type, int cx, int cy) {
  CalculatorLayer::OnSize(type, cx, cy);
  // An empty client area has no room to fit a font to.
  if (cx <= 0 || cy <= 0) return;
  int index = kFontTableSize - 1;
  {
    CClientDC dc(this);
    for (auto& key : keys_) {
      key->LayoutPercent(cx, cy);
      const CRect r(key->GetRect());
      // A tenth of the shorter side stays free around the label: a key of 120 by 60 leaves 114 by
      // 54 for the text. The index goes on from key to key, so the tightest one decides for all.
      const int c = std::min(r.Width(), r.Height()) / 10;
      if (index >= 0) index = FindFittingFontIndex(BoldFontTable(), dc, r.Width() - c, r.Height() - c, key->GetText(), index);
    }
  }
  for (auto& key : keys_) {
    // Large keys take the bold font found, the others a normal one two steps smaller but not below
    // entry 0: index 7 gives 7 and 5, index 1 gives 1 and 0.
    key->SetFont(key->IsLargeFont() ? GetThemeObjectClamped(BoldFontTable(), index)
                                    : GetThemeObjectClamped(NormalFontTable(), std::max(index - 2, 0)));
  }
  // Fitted to a fixed sample instead of the text, so the size does not depend on what is typed. It
  // follows the base class's OnSize, which has given the displays their common font.
  expression_.FitFont(NormalFontTable(), L"888");
  result_.FitFont(NormalFontTable(), L"888");
  if (memoryStoreKey_) memory_.FitFont(NormalFontTable(), L"888");
  Invalidate();
}

void StdCalculatorLayer::OnPaint() {
  CPaintDC dc(this);
  PaintBackground(dc);
  for (std::size_t i = 0; i < keys_.size(); ++i) keys_[i]->Paint(dc, static_cast<int>(i) == pressed_);
}

void StdCalculatorLayer::InvalidateKey(int index) {
  if (index < 0 || index >= static_cast<int>(keys_.size())) return;
  RECT r = keys_[static_cast<std::size_t>(index)]->GetRect();
  InvalidateRect(&r, FALSE);
}

// The index must be valid. Right and bottom edges do not belong to the key, so a point on a shared
// border counts for one neighbour only.
bool StdCalculatorLayer::Inside(int index, CPoint point) const {
  const RECT& r = keys_[static_cast<std::size_t>(index)]->GetRect();
  return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

void StdCalculatorLayer::PressAt(CPoint point) {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (!keys_[i]->HitTest(point)) continue;
    pressed_ = static_cast<int>(i);
    left_ = -1;
    InvalidateKey(pressed_);
    // With the capture, moves and the release arrive here even when the pointer leaves the window.
    SetCapture();
    // A repeating key acts at once and again on each timer tick; other keys wait for the release.
    if (keys_[i]->IsAutoRepeat()) {
      keys_[i]->Press();
      SetTimer(kRepeatTimer, kFirstRepeatMs);
    }
    return;
  }
}

void StdCalculatorLayer::OnLButtonDown(UINT flags, CPoint point) {
  CalculatorLayer::OnLButtonDown(flags, point);
  PressAt(point);
}

// Windows can send a double click in place of the second button down; without this a quickly
// repeated digit would be lost.
void StdCalculatorLayer::OnLButtonDblClk(UINT flags, CPoint point) {
  CalculatorLayer::OnLButtonDblClk(flags, point);
  PressAt(point);
}

void StdCalculatorLayer::OnTimer(UINT_PTR id) {
  if (id != kRepeatTimer) {
    CalculatorLayer::OnTimer(id);
    return;
  }
  // The release and sliding off the key do not stop the timer themselves: they set pressed_ to -1
  // and the next tick ends it here.
  if (pressed_ < 0) {
    KillTimer(kRepeatTimer);
    return;
  }
  keys_[static_cast<std::size_t>(pressed_)]->Press();
  // Setting the same timer again replaces its interval, so the first delay gives way to the repeat
  // interval.
  SetTimer(kRepeatTimer, kNextRepeatMs);
}

void StdCalculatorLayer::OnMouseMove(UINT flags, CPoint point) {
  CalculatorLayer::OnMouseMove(flags, point);
  if (pressed_ >= 0 && !Inside(pressed_, point)) {
    // The key is remembered, so coming back with the button still down presses it again; other
    // keys crossed on the way do not react.
    left_ = pressed_;
    pressed_ = -1;
    InvalidateKey(left_);
  } else if (pressed_ < 0 && left_ >= 0 && Inside(left_, point)) {
    pressed_ = left_;
    InvalidateKey(pressed_);
  }
}

void StdCalculatorLayer::OnLButtonUp(UINT flags, CPoint point) {
  CalculatorLayer::OnLButtonUp(flags, point);
  if (pressed_ >= 0) {
    const int key = pressed_;
    // The state is cleared before the callback runs, so it finds no key held down.
    pressed_ = -1;
    left_ = -1;
    InvalidateKey(key);
    KeypadButton& button = *keys_[static_cast<std::size_t>(key)];
    // A repeating key has already acted on the button down and must not act once more.
    if (!button.IsAutoRepeat() && Inside(key, point)) button.Press();
  } else {
    left_ = -1;
  }
  if (CWnd::GetCapture() == this) ReleaseCapture();
}
