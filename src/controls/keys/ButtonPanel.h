#pragma once
// What the fifteen function buttons of the classic styles show: up to three pages of
// fifteen entries, one of them current. Two panels exist, the standard one that pages and
// dialogs fill and the keyboard one of text and number entry; only the active one writes
// into the button windows, and a window is touched only when its entry really changed, so
// callers may set every button on every update.

#include <array>

#include "controls/keys/ButtonPanelEntry.h"
#include "controls/keys/KeyCaption.h"
#include "platform/base/CString.h"

class BtnWindows;
class MemBitmap;

class ButtonPanel {
 public:
  static constexpr int kButtonCount = 15;
  static constexpr int kMaxPages = 3;
  static constexpr int kLetterKeyCount = 10;
  // The button that shows each letter key of multi-tap entry.
  static const std::array<int, kLetterKeyCount> kLetterKeyButtons;

  ButtonPanel() = default;

  // No pages, page 0, the given windows.
  void Attach(BtnWindows* windows);
  // No pages, page 0.
  void Clear();
  // Page count, current page, windows and the 45 entries (not the captions).
  void CopyTo(ButtonPanel& other) const;
  // The page count; every page cleared with its buttons disabled (enabled for
  // ResetEnabled); the current page written when this panel is active.
  void Reset(int pageCount);
  void ResetEnabled(int pageCount);
  // Every entry of the page: the enabled value, no picture, no texts, the key font;
  // auto-repeat for all, or only for the arrow keys.
  void ClearPage(int page, int enabled, bool autoRepeatAll);
  // One page with the four arrows (enabled as given), OK and Cancel.
  void ResetStandard(int leftEnabled, int rightEnabled, int upEnabled, int downEnabled);

  // One button of a page (button 0-14, page 0-2; others are ignored). Each stores and then
  // refreshes the button.
  void SetButton(int button, MemBitmap* picture, const CString* textRef, int enabled, int page);
  void SetButtonWithText(int button, MemBitmap* picture, const CString& text, int enabled, int page);
  void SetButtonEnabled(int button, int enabled, int page);
  void SetButtonPicture(int button, MemBitmap* picture, int page);
  void SetButtonTextRef(int button, const CString* textRef, int page);
  void SetButtonTextIfChanged(int button, const CString& text, int page);

  // Makes a page below the page count current.
  void SetPage(int page);
  // With two or more pages the next one, wrapping to 0.
  void NextPage();

  // Only for the active panel's current page, and only when the entry changed.
  void RefreshButton(int button, int page);
  // When active: the changed buttons, or all fifteen unconditionally.
  void Refresh(bool changedOnly);
  // When active: each window lays out its text in its entry's font again.
  void ApplyFonts();
  bool IsActive() const;

  // Text entry (on the keyboard panel).
  void SetLetterKeyTexts(const CString& excluded);
  void LoadDigitCaptions(bool timeEntry);
  void LoadLetterPages(int tabEnabled, bool listKeys, int pageCount);
  void ApplyEditKeys();
  void ApplyLowerEditKeys();
  void LoadTextEntryPage(int tabEnabled, const CString& excluded, bool listKeys, bool withLowerCase);
  void LoadDigitPage(int tabEnabled, bool timeEntry);

  int GetPageCount() const { return pageCount_; }
  int GetPage() const { return page_; }
  BtnWindows* GetWindows() const { return windows_; }
  // Entry of a valid button and page.
  const ButtonPanelEntry& GetEntry(int button, int page) const;
  const std::array<KeyCaption, kLetterKeyCount>& UpperCaptions() const { return upper_; }
  const std::array<KeyCaption, kLetterKeyCount>& LowerCaptions() const { return lower_; }

 private:
  // The entry, or null (logged) for a button or page out of range.
  ButtonPanelEntry* Entry(int button, int page);
  void ApplyCaptions(const std::array<KeyCaption, kLetterKeyCount>& captions, int page);

  int pageCount_ = 0;
  BtnWindows* windows_ = nullptr;
  // Default-initialised: each entry's members carry their own initialisers, and clang 14
  // crashes evaluating a value-initialised array of this size (the fuzzing build uses it).
  std::array<std::array<ButtonPanelEntry, kButtonCount>, kMaxPages> entries_;
  std::array<KeyCaption, kLetterKeyCount> upper_{};
  std::array<KeyCaption, kLetterKeyCount> lower_{};
  int page_ = 0;
};

// The two panels of the program and which one is active.
ButtonPanel& GetStandardPanel();
ButtonPanel& GetKeyboardPanel();
ButtonPanel& GetActivePanel();
bool IsKeyboardPanelActive();
// Only BtnKeyboardSwitcher changes the active panel.
void SetKeyboardPanelActive(bool active);
int GetActivePanelPage();
int GetActivePanelLastPage();
void NextPanelPage();
const std::array<KeyCaption, ButtonPanel::kLetterKeyCount>& GetActivePanelUpperKeys();
const std::array<KeyCaption, ButtonPanel::kLetterKeyCount>& GetActivePanelLowerKeys();
// Page 0 of the standard panel takes the arrow pictures made anew.
void RefreshFixedPanelButtons();

// For keys that have a button: whether its window is enabled; any other key counts as enabled.
bool IsSoftKeyEnabledForKey(const ButtonPanel& panel, UINT vk);
// The letter key 0-9 of a key, 12 for a key that is none.
int KeyToLetterKey(UINT vk);
bool IsArrowKey(UINT vk);
