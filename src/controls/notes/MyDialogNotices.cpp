/*
 * Edits one text in a field above a list of ready-made texts, working in one of two modes held in
 * listMode_. ShowList and StartTextEdit switch between them, and each moves the focus, sets the
 * keys and hides or shows the on-screen keyboard. PreTranslateMessage passes key presses to
 * ListModeKey or EditModeKey by that flag, and lets the mode follow when the focus moves by
 * itself. While the dialog runs the field holds the current text; ReadField must copy it into
 * text_ before Close compares it or GetText returns it.
 */
#include "controls/notes/MyDialogNotices.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/dialogs/DialogKeys.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/osk/MyOsk2.h"
#include "core/fs/AppPaths.h"
#include "core/io/TextFile.h"
#include "core/text/TextConversion.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"

namespace {

constexpr int kMargin = 8;
constexpr int kCaptionFont = 1;   // F2
constexpr int kTextFont = 3;      // F4
constexpr int kEmphasisFont = 4;  // F5
// Soft keys of list mode.
constexpr int kSelectKey = 0;
// Soft key n arrives as F(n + 2), so this one is F3 in ListModeKey and the page keys 4 and 5 are
// F6 and F7.
constexpr int kEditTextKey = 1;
constexpr int kUserFactoryKey = 2;
constexpr int kPageUpKey = 4;
constexpr int kPageDownKey = 5;
// Function buttons.
constexpr int kPageUpButton = 0;
// Buttons 0 and 1 arrive as F10 and Tab, buttons 5 to 7 as F5 to F7.
constexpr int kPageDownButton = 1;
constexpr int kSelectButton = 5;
constexpr int kEditTextButton = 6;
constexpr int kUserFactoryButton = 7;
constexpr int kStartButton = 12;
// The edit page uses the numbers 1, 6 and 7 again with other meanings, so EditModeKey has to look
// at the page before it reads the key.
constexpr int kDeleteAllButton = 1;
constexpr int kNotesListButton = 6;
constexpr int kNewLineButton = 7;
constexpr int kEditPage = 2;
constexpr int kAnswerNo = 0x80000;  // the extra answer of the question box

CString WithoutTrailingBlanks(CString text) {
  text.TrimRight();
  return text;
}

}  // namespace

// startText_ is copied from the trimmed text_, which works because text_ is declared before it.
// Close can then compare two trimmed texts.
MyDialogNotices::MyDialogNotices(const CString& text, const CString& caption, const CString& subtitle,
                                 bool withUserList)
    : caption_(caption), subtitle_(subtitle), text_(WithoutTrailingBlanks(text)), startText_(text_) {
  // Without this call userListAvailable_ stays false, and the dialog offers the factory list
  // alone.
  if (withUserList) ReloadUserList();
  shownList_ = userListAvailable_ ? kUserList : kFactoryList;
}

MyDialogNotices::~MyDialogNotices() {
  HideOnScreenKeyboard();
  list_.DestroyWindow();
  field_.DestroyWindow();
  listTitle_.DestroyWindow();
  subtitleLabel_.DestroyWindow();
  captionLabel_.DestroyWindow();
  DestroyWindow();
}

void MyDialogNotices::ReloadUserList() {
  userTexts_.clear();
  TextFile file;
  // A file that cannot be opened and a file without lines end the same way: no texts, so the user
  // list counts as unavailable.
  if (file.OpenRead(AppPaths::Get().UserNoticesFile.c_str(), CurrentCodePage())) file.ReadLines(userTexts_);
  userListAvailable_ = !userTexts_.empty();
}

CString MyDialogNotices::GetText() const { return WithoutTrailingBlanks(text_); }

bool MyDialogNotices::OnInitDialog() {
  MyDialog::OnInitDialog();
  Theme& theme = GetTheme();
  framePen_ = &theme.interfacePens[Theme::kAccentFramePen];
  const CRect page(PageArea);
  const int top0 = GetPageAreaTop();
  const int width = page.Width() * 3 / 4;
  const int height = (page.bottom - top0) * 3 / 4;
  // The window is centred across the page but starts at its top: on a page 800 wide it is 600 wide
  // and begins 100 from the left.
  SetWindowPos(nullptr, page.left + page.Width() / 2 - width / 2, top0, width, height, SWP_NOZORDER);

  CFont* captionFont = &theme.Font(kCaptionFont);
  CFont* textFont = &theme.Font(kTextFont);
  const int inner = std::max(1, width - 2 * kMargin);
  CString caption = caption_;
  const CSize captionSize = WrapTextToWidthInFont(captionFont, caption, inner, true);
  captionLabel_.CreateAt(caption, this, captionFont, textColour_, background_, kMargin, kMargin, inner,
                         captionSize.cy, SS_LEFT, true);
  CString subtitle = subtitle_;
  // The caption may wrap over several lines, but the subtitle is cut to one, so its height is a
  // single line.
  ShortenTextToWidthInFont(subtitle, inner, textFont);
  const int lineHeight = GetFontHeight(textFont);
  int y = kMargin + captionSize.cy;
  subtitleLabel_.CreateAt(subtitle, this, textFont, textColour_, background_, kMargin, y, inner, lineHeight, SS_LEFT,
                          true);
  y += lineHeight + kMargin;

  const int rest = height - y - kMargin;
  // After the list title and a margin are taken off, the field gets half the rest and the list the
  // other half. With 228 left and a line height of 20, each gets 100.
  const int fieldHeight = (rest - lineHeight - kMargin) / 2;
  CBrush* paper = &theme.interfaceBrushes[Theme::kPaperBrush];
  field_.Create(this, textFont, theme.InterfaceColourOf(Theme::kTextColour), paper, paper, 0, -1, kMargin, y, inner,
                fieldHeight, true, false);
  field_.SetWindowText(text_);
  y += fieldHeight + kMargin;
  listTitle_.CreateAt(L"", this, textFont, textColour_, background_, kMargin, y, inner, lineHeight, SS_LEFT, true);
  y += lineHeight;
  list_.CreateIn(kMargin, width - kMargin, y, height - kMargin, kMargin, width - kMargin, y, height - kMargin, this,
                 this, kListId, 0);
  list_.SetFonts(textFont, &theme.Font(kEmphasisFont));
  // The list is filled while still hidden; the FillList inside ShowList then finds nothing to do.
  FillList();
  list_.ShowWindow(SW_SHOW);

  ShowList(true);
  return false;
}

void MyDialogNotices::FillList() {
  // filledList_ starts at -1, so the first call fills the window. Later calls for the same list
  // return here and keep its rows, selection and scroll position.
  if (filledList_ == shownList_) return;
  list_.RemoveAllCells();
  if (shownList_ == kUserList) {
    for (const CString& text : userTexts_) list_.AddCommandItem(text, 0);
  } else {
    for (const CString& text : g_TextsPredefNotes.Notes) list_.AddCommandItem(text, 0);
  }
  list_.UpdateScroll(false);
  list_.SelectCell(0, true);
  filledList_ = shownList_;
}

void MyDialogNotices::UpdateListTitle() {
  listTitle_.SetText(shownList_ == kUserList ? g_TextsNotesDlg.UserNotesList : g_TextsNotesDlg.FactoryNotesList);
}

void MyDialogNotices::ShowList(bool restoreSelection) {
  // Set before the focus moves, so that a focus notice finds the mode already right and does not
  // run the switch again.
  listMode_ = true;
  // Coming back to list mode shows the user list when there is one, even if the factory list was
  // shown before.
  shownList_ = userListAvailable_ ? kUserList : kFactoryList;
  FillList();
  list_.EnableWindow(TRUE);
  list_.SetFocus();
  // The remembered row may lie past the end of the list now shown, so it is clamped. Callers pass
  // false when the focus has already moved to the list, so that a row chosen there is not
  // replaced.
  if (restoreSelection) list_.SelectCellClamped(static_cast<UINT>(std::max(0, selectedRow_)));
  SetListKeys();
  HideOnScreenKeyboard();
  UpdateListTitle();
}

void MyDialogNotices::SetListKeys() {
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    bar.RebuildDefault();
    for (int key : {15, 10, 11, 14, 18}) bar.SetKey(key, nullptr, true, nullptr, nullptr);
    bar.SetKey(kPageUpKey, &g_TextsButtons.PageUp, true, nullptr, nullptr);
    bar.SetKey(kPageDownKey, &g_TextsButtons.PageDown, true, nullptr, nullptr);
    bar.SetKey(kSelectKey, &g_TextsNotesDlg.Select, true, nullptr, nullptr);
    bar.SetKey(kEditTextKey, &g_TextsNotesDlg.EditText, true, nullptr, nullptr);
    // ToggleList does nothing without a user list, so its key is not offered then.
    if (userListAvailable_) bar.SetKey(kUserFactoryKey, &g_TextsNotesDlg.UserFactory, true, nullptr, nullptr);
    return;
  }
  ButtonPanel& panel = GetKeyboardPanel();
  panel.Reset(1);
  panel.SetButton(14, GetButtonPicture(ButtonPicture::kUp), nullptr, 1, 0);
  panel.SetButton(13, GetButtonPicture(ButtonPicture::kDown), nullptr, 1, 0);
  panel.SetButton(kStartButton, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Save, 1, 0);
  panel.SetButton(kPageUpButton, nullptr, &g_TextsButtons.PageUp, 1, 0);
  panel.SetButton(kPageDownButton, nullptr, &g_TextsButtons.PageDown, 1, 0);
  panel.SetButton(kSelectButton, nullptr, &g_TextsNotesDlg.Select, 1, 0);
  panel.SetButton(kEditTextButton, nullptr, &g_TextsNotesDlg.EditText, 1, 0);
  if (userListAvailable_) panel.SetButton(kUserFactoryButton, nullptr, &g_TextsNotesDlg.UserFactory, 1, 0);
  // Edit mode may have left the panel on another page; the list buttons are on page 0.
  panel.SetPage(0);
}

void MyDialogNotices::StartTextEdit() {
  // The row has to be read before ClearCurrent drops it. If the focus is already in the field, the
  // row remembered earlier stays.
  if (CWnd::GetFocus() == &list_ && list_.HasCurrent()) selectedRow_ = static_cast<int>(list_.GetCurIndex());
  list_.ClearCurrent();
  // Must be false before field_.SetFocus, or the focus notice would start this method a second
  // time.
  listMode_ = false;
  SetEditKeys();
  ShowOnScreenKeyboard(false, false);
  field_.SetFocus();
}

void MyDialogNotices::SetEditKeys() {
  if (SoftKeyMode) {
    GetSoftKeyBar().Rebuild(CString(), true, true, true, false);
    return;
  }
  ButtonPanel& panel = GetKeyboardPanel();
  panel.LoadTextEntryPage(1, CString(), true, true);
  // Save is put on both pages because a new line moves the panel to page 0.
  for (int page : {0, kEditPage})
    panel.SetButton(kStartButton, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Save, 1, page);
  panel.SetButton(kDeleteAllButton, nullptr, &g_TextsButtons.DeleteAll, 1, kEditPage);
  panel.SetButton(kNotesListButton, nullptr, &g_TextsNotesDlg.NotesList, 1, kEditPage);
  panel.SetButton(kNewLineButton, nullptr, &g_TextsNotesDlg.NewLine, 1, kEditPage);
  panel.SetPage(kEditPage);
}

void MyDialogNotices::ToggleList() {
  // With the factory list alone there is nothing to switch to.
  if (!userListAvailable_) return;
  shownList_ = shownList_ == kUserList ? kFactoryList : kUserList;
  FillList();
  UpdateListTitle();
}

void MyDialogNotices::AppendSelected() {
  if (!list_.HasCurrent()) return;
  // The mode does not change, so several texts can be added one after the other.
  field_.AppendLine(list_.GetCurText());
}

void MyDialogNotices::ReadField() { field_.GetWindowText(text_); }

// GetText reads text_ and not the field, so the field is copied when the dialog is confirmed.
void MyDialogNotices::OnOk() { ReadField(); }

// When the dialog window itself gets the focus, it hands it to the child that owns the keys in the
// present mode.
void MyDialogNotices::OnGotFocus() {
  if (listMode_) {
    list_.SetFocus();
  } else {
    field_.SetFocus();
  }
}

void MyDialogNotices::Close() {
  ReadField();
  // Escape never keeps a changed text without asking, a text that started empty included:
  // in soft-key mode the Yes of this question is the one way to save.
  if (WithoutTrailingBlanks(text_) == startText_) {
    // Blanks at the end are no change: "abc" followed by spaces still equals a start text of
    // "abc".
    EndIfModal(kOk);
    return;
  }
  const int answer = ShowQuestionMessage(g_TextsMessages.SaveChangesQuestion, L"");
  // Other answers end nothing, so the user is back in the dialog.
  if (answer == 0x8) EndIfModal(kOk);
  if (answer == kAnswerNo) EndIfModal(kCancel);
}

// The two key sets differ, but Up and Down are shared and handled after them. What is left over,
// such as Enter with the button panel, goes to MyDialog.
BOOL MyDialogNotices::ListModeKey(UINT code, MSG* msg) {
  if (SoftKeyMode) {
    switch (code) {
      case VK_RETURN:
      case VK_F2:
        AppendSelected();
        return TRUE;
      case VK_ESCAPE:
      case VK_HOME:
        Close();
        return TRUE;
      case VK_F3:
        StartTextEdit();
        return TRUE;
      case VK_F4:
        ToggleList();
        return TRUE;
      case VK_F6:
        list_.ScrollUp();
        return TRUE;
      case VK_F7:
        list_.ScrollDown();
        return TRUE;
      default:
        break;
    }
  } else {
    switch (code) {
      case VK_TAB:
        list_.ScrollDown();
        return TRUE;
      case VK_F10:
        list_.ScrollUp();
        return TRUE;
      case VK_F5:
        AppendSelected();
        return TRUE;
      case VK_F6:
        StartTextEdit();
        return TRUE;
      case VK_F7:
        ToggleList();
        return TRUE;
      default:
        break;
    }
  }
  switch (code) {
    case VK_UP:
      list_.OnKeyUp();
      return TRUE;
    case VK_DOWN:
      list_.OnKeyDown();
      return TRUE;
    default:
      return MyDialog::PreTranslateMessage(msg);
  }
}

BOOL MyDialogNotices::EditModeKey(UINT code, MSG* msg) {
  if (SoftKeyMode) {
    switch (code) {
      // Enter belongs to the text here, and Escape only leads back to the list; a second Escape
      // there reaches Close.
      case VK_RETURN:
        field_.NewLine();
        return TRUE;
      case VK_ESCAPE:
      case VK_HOME:
        ShowList(true);
        return TRUE;
      default:
        return MyDialog::PreTranslateMessage(msg);
    }
  }
  ButtonPanel& panel = GetKeyboardPanel();
  // Tab, F6 and F7 have these meanings on the edit page only. On other pages they go to MyDialog
  // like the rest.
  if (panel.GetPage() == kEditPage) {
    switch (code) {
      case VK_TAB:
        // Only the answer 0x8 clears the field.
        if (ShowYesNoMessage(g_TextsMessages.DeleteNotices, L"") == 0x8) field_.SetWindowText(L"");
        return TRUE;
      case VK_F6:
        ShowList(true);
        return TRUE;
      case VK_F7:
        field_.NewLine();
        // After the line break the panel leaves the edit page, so typing can go on.
        panel.SetPage(0);
        return TRUE;
      default:
        break;
    }
  }
  return MyDialog::PreTranslateMessage(msg);
}

BOOL MyDialogNotices::PreTranslateMessage(MSG* msg) {
  if (msg->message == MyCellBox::kAltNoticeMessage && msg->hwnd == GetSafeHwnd()) {
    // The notice does the same as the Select key; other kinds are used up without effect.
    if (msg->wParam == MyCellBox::kNoticeRight) AppendSelected();
    return TRUE;
  }
  if (msg->message == MyDisplay::kFocusMessage && msg->hwnd == GetSafeHwnd()) {
    // The mode follows the focus, for example after a click into the field. Testing listMode_
    // first keeps a switch already under way from running twice.
    if (CWnd::GetFocus() == &field_) {
      if (listMode_) StartTextEdit();
    } else if (CWnd::GetFocus() == &list_) {
      if (!listMode_) ShowList(false);
    }
    return TRUE;
  }
  if (!IsKeyDown(*msg)) return MyDialog::PreTranslateMessage(msg);
  const UINT code = static_cast<UINT>(msg->wParam);
  // Keypad keys skip both the test for disabled keys and the mode handlers.
  if (IsKeypadKey(code)) return CWnd::PreTranslateMessage(msg);
  // A key whose soft key or button is disabled is swallowed here, so the handlers below need not
  // check for it.
  if (SoftKeyMode ? DialogKeys::IsDisabledOnBar(code) : !IsSoftKeyEnabledForKey(GetActivePanel(), code)) return TRUE;
  return listMode_ ? ListModeKey(code, msg) : EditModeKey(code, msg);
}
