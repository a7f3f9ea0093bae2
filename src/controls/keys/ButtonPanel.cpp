/*
 * Holds what the function buttons show as pages of entries and copies the current page to the
 * button windows. Setters change an entry, then refresh that button; the refresh does nothing
 * unless the panel is active, has windows and shows that page, so another panel or page can be
 * prepared unseen. The standard and the keyboard panel take turns on the windows, and one global
 * flag picks the active one. Changing the flag draws nothing, so a refresh has to follow.
 */
#include "controls/keys/ButtonPanel.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/keys/BtnWindows.h"
#include "controls/keys/ButtonBitmaps.h"
#include "core/log/Logger.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"

namespace {

// The position here is the letter-key number, and kLetterKeyButtons must name the button of the
// same key at the same position: position 1 is VK_F2 here and button 3 there.
constexpr std::array<UINT, ButtonPanel::kLetterKeyCount> kLetterKeys = {VK_DOWN, VK_F2, VK_F3, VK_F5, VK_F6,
                                                                        VK_F7,   VK_F8, VK_F9, VK_RIGHT, VK_LEFT};
constexpr int kNoLetterKey = 12;

// Button indexes by what they send.
constexpr int kShiftButton = 0;
constexpr int kTabButton = 1;
constexpr int kCancelButton = 2;
constexpr int kListUpButton = 3;
constexpr int kListDownButton = 4;
constexpr int kRightButton = 10;
constexpr int kLeftButton = 11;
constexpr int kOkButton = 12;
constexpr int kDownButton = 13;
constexpr int kUpButton = 14;

bool g_keyboardActive = false;

int ButtonOfKey(UINT vk) {
  for (int b = 0; b < BtnWindows::kButtonCount; ++b) {
    if (BtnWindows::kKeys[static_cast<std::size_t>(b)] == vk) return b;
  }
  return -1;
}

}  // namespace

const std::array<int, ButtonPanel::kLetterKeyCount> ButtonPanel::kLetterKeyButtons = {13, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Checked access for the setters: an index out of range is logged and gives null, which they treat
// as nothing to do.
ButtonPanelEntry* ButtonPanel::Entry(int button, int page) {
  if (button < 0 || button >= kButtonCount || page < 0 || page >= kMaxPages) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"button panel: button %d of page %d ignored", button, page);
    return nullptr;
  }
  return &entries_[static_cast<std::size_t>(page)][static_cast<std::size_t>(button)];
}

const ButtonPanelEntry& ButtonPanel::GetEntry(int button, int page) const {
  // Unlike Entry, a bad index throws std::out_of_range here.
  return entries_.at(static_cast<std::size_t>(page)).at(static_cast<std::size_t>(button));
}

void ButtonPanel::Attach(BtnWindows* windows) {
  // Only the page count and position go back to zero; the entries keep their content until a reset
  // or load clears them.
  pageCount_ = 0;
  page_ = 0;
  windows_ = windows;
}

void ButtonPanel::Clear() {
  pageCount_ = 0;
  page_ = 0;
}

void ButtonPanel::CopyTo(ButtonPanel& other) const {
  other.pageCount_ = pageCount_;
  other.page_ = page_;
  other.windows_ = windows_;
  // Pictures, fonts and referenced texts are copied as pointers, so the copy still depends on
  // those objects staying alive.
  other.entries_ = entries_;
}

bool ButtonPanel::IsActive() const { return this == &GetActivePanel(); }

void ButtonPanel::ClearPage(int page, int enabled, bool autoRepeatAll) {
  if (page < 0 || page >= kMaxPages) return;
  for (int b = 0; b < kButtonCount; ++b) {
    ButtonPanelEntry& e = entries_[static_cast<std::size_t>(page)][static_cast<std::size_t>(b)];
    e.enabled = enabled;
    e.picture = nullptr;
    e.text.Empty();
    e.textRef = nullptr;
    e.hint.Empty();
    e.font = &GetTheme().KeyFont();
    e.hintFont = nullptr;
    // Arrow keys get auto-repeat in either case, other keys only when the caller asks for it for
    // the whole page.
    e.autoRepeat = autoRepeatAll || IsArrowKey(BtnWindows::kKeys[static_cast<std::size_t>(b)]);
  }
}

void ButtonPanel::Reset(int pageCount) {
  // The count is clamped, but every page is cleared, so pages beyond the count hold no leftovers.
  pageCount_ = std::clamp(pageCount, 0, kMaxPages);
  for (int p = 0; p < kMaxPages; ++p) ClearPage(p, 0, false);
  Refresh(true);
}

void ButtonPanel::ResetEnabled(int pageCount) {
  pageCount_ = std::clamp(pageCount, 0, kMaxPages);
  for (int p = 0; p < kMaxPages; ++p) ClearPage(p, 1, false);
  Refresh(true);
}

void ButtonPanel::ResetStandard(int leftEnabled, int rightEnabled, int upEnabled, int downEnabled) {
  pageCount_ = 1;
  page_ = 0;
  ClearPage(0, 0, false);
  // Blanks the nine buttons that are not set below; the six that follow refresh themselves.
  Refresh(true);
  SetButton(kLeftButton, GetButtonPicture(ButtonPicture::kLeft), nullptr, leftEnabled, 0);
  SetButton(kRightButton, GetButtonPicture(ButtonPicture::kRight), nullptr, rightEnabled, 0);
  SetButton(kUpButton, GetButtonPicture(ButtonPicture::kUp), nullptr, upEnabled, 0);
  SetButton(kDownButton, GetButtonPicture(ButtonPicture::kDown), nullptr, downEnabled, 0);
  SetButton(kOkButton, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Ok, 1, 0);
  SetButton(kCancelButton, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Cancel, 1, 0);
}

// Keeps a pointer to the caption, not a copy, so the string must outlive the entry. A composed or
// temporary text belongs in SetButtonWithText, which stores it in the entry.
void ButtonPanel::SetButton(int button, MemBitmap* picture, const CString* textRef, int enabled, int page) {
  ButtonPanelEntry* e = Entry(button, page);
  if (!e) return;
  e->picture = picture;
  e->textRef = textRef;
  e->enabled = enabled;
  // A null reference stands for no caption, so a text left from an earlier call has to go too.
  if (!textRef) e->text.Empty();
  RefreshButton(button, page);
}

void ButtonPanel::SetButtonWithText(int button, MemBitmap* picture, const CString& text, int enabled, int page) {
  ButtonPanelEntry* e = Entry(button, page);
  if (!e) return;
  e->picture = picture;
  e->text = text;
  e->textRef = nullptr;
  e->enabled = enabled;
  RefreshButton(button, page);
}

void ButtonPanel::SetButtonEnabled(int button, int enabled, int page) {
  ButtonPanelEntry* e = Entry(button, page);
  if (!e || e->enabled == enabled) return;
  e->enabled = enabled;
  RefreshButton(button, page);
}

void ButtonPanel::SetButtonPicture(int button, MemBitmap* picture, int page) {
  ButtonPanelEntry* e = Entry(button, page);
  if (!e || e->picture == picture) return;
  e->picture = picture;
  RefreshButton(button, page);
}

void ButtonPanel::SetButtonTextRef(int button, const CString* textRef, int page) {
  ButtonPanelEntry* e = Entry(button, page);
  // Two null references are not enough to call it unchanged: the entry may still show a text of
  // its own, which must then be emptied.
  if (!e || (e->textRef == textRef && (textRef || e->text.IsEmpty()))) return;
  e->textRef = textRef;
  if (!textRef) e->text.Empty();
  RefreshButton(button, page);
}

void ButtonPanel::SetButtonTextIfChanged(int button, const CString& text, int page) {
  ButtonPanelEntry* e = Entry(button, page);
  // Compares with what is shown, so an entry that shows the same words through a reference keeps
  // that reference.
  if (!e || e->ShownText() == text) return;
  e->textRef = nullptr;
  e->text = text;
  RefreshButton(button, page);
}

void ButtonPanel::SetPage(int page) {
  if (page == page_ || page < 0 || page >= pageCount_) return;
  page_ = page;
  Refresh(true);
}

void ButtonPanel::NextPage() {
  // With three pages the position runs 0, 1, 2, 0. Returning below two also keeps the modulo away
  // from a count of zero.
  if (pageCount_ < 2) return;
  page_ = (page_ + 1) % pageCount_;
  Refresh(true);
}

void ButtonPanel::RefreshButton(int button, int page) {
  if (!IsActive() || page != page_ || !windows_ || button < 0 || button >= kButtonCount) return;
  const ButtonPanelEntry& e = entries_[static_cast<std::size_t>(page)][static_cast<std::size_t>(button)];
  CMyButton& window = windows_->Button(button);
  if (window.GetEntry() != e) window.Assign(e);
}

void ButtonPanel::Refresh(bool changedOnly) {
  if (!IsActive() || !windows_ || page_ < 0 || page_ >= kMaxPages) return;
  for (int b = 0; b < kButtonCount; ++b) {
    if (changedOnly) {
      RefreshButton(b, page_);
    } else {
      // Assigned without comparing, as when the windows pass from one panel to the other.
      windows_->Button(b).Assign(entries_[static_cast<std::size_t>(page_)][static_cast<std::size_t>(b)]);
    }
  }
}

void ButtonPanel::ApplyFonts() {
  if (!IsActive() || !windows_ || page_ < 0 || page_ >= kMaxPages) return;
  for (int b = 0; b < kButtonCount; ++b) {
    const ButtonPanelEntry& e = entries_[static_cast<std::size_t>(page_)][static_cast<std::size_t>(b)];
    CMyButton& window = windows_->Button(b);
    // Text and font are pushed without comparing entries, so a change inside a font object that
    // the entry merely points to reaches the buttons too.
    window.SetTextAndFont(e.ShownText(), e.font);
    if (window.m_hWnd) window.Invalidate();
  }
}

void ButtonPanel::SetLetterKeyTexts(const CString& excluded) {
  for (std::size_t k = 0; k < kLetterKeyCount; ++k) {
    upper_[k].SetUpper(g_TextsAlphabet.Keys[k], excluded);
    lower_[k].SetLower(g_TextsAlphabet.Keys[k], excluded);
  }
}

void ButtonPanel::LoadDigitCaptions(bool timeEntry) {
  const CString zeroHint = timeEntry ? L".:" : L".-e";
  upper_[0].SetNumber(0, zeroHint);
  lower_[0].SetNumber(0, zeroHint);
  // Letter key k shows digit k, so F2 gets 1 and Left gets 9. Both caption sets receive the same
  // digits, which makes the case irrelevant.
  for (int k = 1; k < kLetterKeyCount; ++k) {
    upper_[static_cast<std::size_t>(k)].SetNumber(k, CString());
    lower_[static_cast<std::size_t>(k)].SetNumber(k, CString());
  }
}

void ButtonPanel::LoadLetterPages(int tabEnabled, bool listKeys, int pageCount) {
  pageCount_ = std::clamp(pageCount, 0, kMaxPages);
  for (int p = 0; p < kMaxPages; ++p) ClearPage(p, 0, true);
  Refresh(true);
  CString shift = g_TextsButtons.Shift;
  // The second line names the three pages that Shift steps through: capitals on page 0, small
  // letters on page 1, arrows and Delete on page 2.
  if (pageCount_ == 3) shift.Format(L"%s\nA/a/<->", g_TextsButtons.Shift);
  for (int p = 0; p < pageCount_; ++p) {
    SetButton(kOkButton, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Ok, 1, p);
    SetButton(kCancelButton, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Cancel, 1, p);
    SetButton(kTabButton, nullptr, &g_TextsButtons.Tab, tabEnabled, p);
    SetButtonWithText(kShiftButton, nullptr, shift, 1, p);
    SetButton(kUpButton, nullptr, &g_TextsButtons.BackSpace, 1, p);
  }
  if (pageCount_ < 1) return;
  // Cursor, list and Delete keys go on the last page because the letter captions occupy buttons 3
  // to 11 and 13 on the pages before it.
  const int last = pageCount_ - 1;
  SetButton(kLeftButton, GetButtonPicture(ButtonPicture::kLeft), nullptr, 1, last);
  SetButton(kRightButton, GetButtonPicture(ButtonPicture::kRight), nullptr, 1, last);
  if (listKeys) {
    SetButton(kListUpButton, GetButtonPicture(ButtonPicture::kUpMirrored), nullptr, 1, last);
    SetButton(kListDownButton, GetButtonPicture(ButtonPicture::kDownMirrored), nullptr, 1, last);
  }
  SetButton(kDownButton, nullptr, &g_TextsButtons.Delete, 1, last);
}

void ButtonPanel::ApplyCaptions(const std::array<KeyCaption, kLetterKeyCount>& captions, int page) {
  for (std::size_t k = 0; k < kLetterKeyCount; ++k) {
    const int button = kLetterKeyButtons[k];
    ButtonPanelEntry* e = Entry(button, page);
    // The button numbers come from a fixed table, so null means a bad page, and the remaining keys
    // would fail alike.
    if (!e) return;
    e->enabled = 1;
    e->picture = nullptr;
    e->textRef = nullptr;
    e->text = captions[k].label;
    e->hint = captions[k].hint;
    RefreshButton(button, page);
  }
}

void ButtonPanel::ApplyEditKeys() { ApplyCaptions(upper_, 0); }
void ButtonPanel::ApplyLowerEditKeys() { ApplyCaptions(lower_, 1); }

void ButtonPanel::LoadTextEntryPage(int tabEnabled, const CString& excluded, bool listKeys, bool withLowerCase) {
  // The order matters: the captions must exist before they are applied, and the pages must be laid
  // out before that, since LoadLetterPages clears every entry.
  SetLetterKeyTexts(excluded);
  LoadLetterPages(tabEnabled, listKeys, withLowerCase ? 3 : 2);
  ApplyEditKeys();
  // With two pages, page 1 is the one with the cursor keys, and lower-case captions would
  // overwrite them.
  if (pageCount_ == 3) ApplyLowerEditKeys();
}

void ButtonPanel::LoadDigitPage(int tabEnabled, bool timeEntry) {
  LoadDigitCaptions(timeEntry);
  LoadLetterPages(tabEnabled, false, 2);
  // Has to follow LoadLetterPages, which sets every font back to the key font. The entries are
  // written directly because ApplyEditKeys refreshes these buttons next.
  for (int button : kLetterKeyButtons) entries_[0][static_cast<std::size_t>(button)].font = &GetTheme().DigitFont();
  ApplyEditKeys();
}

// ---- The two panels --------------------------------------------------------------------------

ButtonPanel& GetStandardPanel() {
  static auto* panel = new ButtonPanel();
  return *panel;
}

ButtonPanel& GetKeyboardPanel() {
  static auto* panel = new ButtonPanel();
  return *panel;
}

ButtonPanel& GetActivePanel() { return g_keyboardActive ? GetKeyboardPanel() : GetStandardPanel(); }
bool IsKeyboardPanelActive() { return g_keyboardActive; }
void SetKeyboardPanelActive(bool active) { g_keyboardActive = active; }
int GetActivePanelPage() { return GetActivePanel().GetPage(); }
// Gives -1 for a panel without pages.
int GetActivePanelLastPage() { return GetActivePanel().GetPageCount() - 1; }
void NextPanelPage() { GetActivePanel().NextPage(); }

const std::array<KeyCaption, ButtonPanel::kLetterKeyCount>& GetActivePanelUpperKeys() {
  return GetActivePanel().UpperCaptions();
}
const std::array<KeyCaption, ButtonPanel::kLetterKeyCount>& GetActivePanelLowerKeys() {
  return GetActivePanel().LowerCaptions();
}

// Moves the four arrow buttons on page 0 of the standard panel to the pictures loaded now. A
// button whose picture pointer already matches is left alone; a changed one also loses its
// caption.
void RefreshFixedPanelButtons() {
  ButtonPanel& panel = GetStandardPanel();
  const struct {
    int button;
    ButtonPicture picture;
  } fixed[] = {{kUpButton, ButtonPicture::kUp},
               {kDownButton, ButtonPicture::kDown},
               {kLeftButton, ButtonPicture::kLeft},
               {kRightButton, ButtonPicture::kRight}};
  for (const auto& f : fixed) {
    MemBitmap* now = GetButtonPicture(f.picture);
    if (panel.GetEntry(f.button, 0).picture == now) continue;
    panel.SetButtonPicture(f.button, now, 0);
    panel.SetButtonTextRef(f.button, nullptr, 0);
  }
}

bool IsSoftKeyEnabledForKey(const ButtonPanel& panel, UINT vk) {
  const int button = ButtonOfKey(vk);
  // A key without a soft key, or a panel or button without a window, counts as enabled, so only an
  // existing, disabled button gives false. The answer comes from the window's state, not from the
  // panel's entry.
  if (button < 0 || !panel.GetWindows()) return true;
  const CMyButton& window = panel.GetWindows()->Button(button);
  return window.m_hWnd ? window.IsWindowEnabled() != FALSE : true;
}

// VK_F5 gives 3; VK_UP is not in the table and gives kNoLetterKey, which lies outside the valid
// numbers 0 to 9.
int KeyToLetterKey(UINT vk) {
  for (std::size_t k = 0; k < kLetterKeys.size(); ++k) {
    if (kLetterKeys[k] == vk) return static_cast<int>(k);
  }
  return kNoLetterKey;
}

bool IsArrowKey(UINT vk) { return vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN; }
