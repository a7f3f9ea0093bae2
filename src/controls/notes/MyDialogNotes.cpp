/*
 * Runs a modal list of dated notes on the working copy notes_, with original_ kept for comparison.
 * OnInitDialog measures the texts, places the window and its children, sets the keys and fills the
 * list. PreTranslateMessage turns key presses into adding, editing, deleting or closing, with one
 * set of keys for soft-key mode and another for the button panel. FillList rebuilds the rows in
 * the order of notes_, so a row index is also an index into notes_, and the list must be refilled
 * after a change.
 */
#include "controls/notes/MyDialogNotes.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeText.h"
#include "controls/dialogs/DialogKeys.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/notes/MyDialogNotices.h"
#include "core/text/TextConversion.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "texts/DateTexts.h"

namespace {

constexpr int kMargin = 8;
constexpr int kSideMargin = 56;
constexpr int kCaptionFont = 1;   // F2
constexpr int kTextFont = 3;      // F4
constexpr int kEmphasisFont = 4;  // F5
// Soft key n arrives in PreTranslateMessage as F(n + 2): key 0 is F2, key 2 is F4.
constexpr int kAddKey = 0;
constexpr int kEditKey = 1;
constexpr int kDeleteKey = 2;
// These buttons arrive as the function keys of the same number, F5 to F7.
constexpr int kAddButton = 5;
constexpr int kEditButton = 6;
constexpr int kDeleteButton = 7;
constexpr int kAnswerYes = 0x8;
constexpr int kAnswerNo = 0x80000;  // the extra answer of the question box

DateTime LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return SystemTimeToDateTime(now);
}

bool IsZero(const FILETIME& t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; }

}  // namespace

MyDialogNotes::MyDialogNotes(const CString& caption, const CString& subtitle, const NotesList& notes, FILETIME date)
    : caption_(caption), subtitle_(subtitle), date_(date), notes_(notes), original_(notes) {}

MyDialogNotes::~MyDialogNotes() {
  // The child windows go before the dialog's own window, while the members that own them are still
  // alive.
  list_.DestroyWindow();
  subtitleLabel_.DestroyWindow();
  captionLabel_.DestroyWindow();
  DestroyWindow();
}

bool MyDialogNotes::OnInitDialog() {
  MyDialog::OnInitDialog();
  changed_ = false;
  startedEmpty_ = notes_.empty();
  Theme& theme = GetTheme();
  framePen_ = &theme.interfacePens[Theme::kAccentFramePen];
  SetKeys();

  const CRect page(PageArea);
  const int w = std::max(1, static_cast<int>(page.Width()) - kSideMargin);
  // Wrapping works on local copies, so caption_ and subtitle_ keep the text they were given.
  CString caption = caption_;
  const CSize captionSize = WrapTextToWidthInFont(&theme.Font(kCaptionFont), caption, w, true);
  CString subtitle = subtitle_;
  const CSize subtitleSize = WrapTextToWidthInFont(&theme.Font(kTextFont), subtitle, w, true);
  int listHeight = kListHeight;
  const int room = page.bottom - GetPageAreaTop() - subtitleSize.cy - captionSize.cy - 55;
  // A page too small for the full list gets whole rows only: room for 100 gives 100 / 30 * 30 =
  // 90. Negative room gives 0.
  if (room < listHeight) listHeight = std::max(0, room) / kRowStep * kRowStep;
  const int width = std::max({w, static_cast<int>(captionSize.cx), static_cast<int>(subtitleSize.cx)}) + 2 * kMargin;
  // The 46 is split by listTop below: 23 between the texts and the list, 23 under the list.
  const int height = subtitleSize.cy + captionSize.cy + listHeight + 46;
  SetWindowPos(nullptr, page.left + page.Width() / 2 - width / 2, page.top + page.Height() / 2 - height / 2, width,
               height, SWP_NOZORDER);
  captionLabel_.CreateAt(caption, this, &theme.Font(kCaptionFont), textColour_, background_, kMargin, kMargin,
                         width - 2 * kMargin, captionSize.cy, SS_LEFT, true);
  subtitleLabel_.CreateAt(subtitle, this, &theme.Font(kTextFont), textColour_, background_, kMargin,
                          kMargin + captionSize.cy, width - 2 * kMargin, subtitleSize.cy, SS_LEFT, true);
  const int listTop = captionSize.cy + subtitleSize.cy + 23;
  // Centres the list in the window. For w = 584 and a width of 600 it runs from 8 to 592.
  const int listLeft = width / 2 - w / 2;
  list_.CreateIn(listLeft, listLeft + w, listTop, listTop + listHeight, listLeft, listLeft + w, listTop,
                 listTop + listHeight, this, this, kListId, 0);
  list_.SetFonts(&theme.Font(kTextFont), &theme.Font(kEmphasisFont));
  list_.ShowWindow(SW_SHOW);
  FillList();
  list_.SetFocus();
  // By the dialog convention, false says that the focus has already been set here.
  return false;
}

void MyDialogNotes::SetKeys() {
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    // The Edit and Delete keys are left to FillList, since they depend on whether there are notes.
    for (int key : {15, 10, 18, 11, 14}) bar.SetKey(key, nullptr, true, nullptr, nullptr);
    bar.SetKey(kAddKey, &g_TextsNotesDlg.Add, true, nullptr, nullptr);
    return;
  }
  ButtonPanel& panel = GetKeyboardPanel();
  panel.Reset(1);
  panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Ok, 1, 0);
  panel.SetButton(14, GetButtonPicture(ButtonPicture::kUp), nullptr, 1, 0);
  panel.SetButton(13, GetButtonPicture(ButtonPicture::kDown), nullptr, 1, 0);
  panel.SetButton(0, nullptr, &g_TextsButtons.PageUp, 0, 0);
  panel.SetButton(1, nullptr, &g_TextsButtons.PageDown, 0, 0);
  panel.SetButton(kAddButton, nullptr, &g_TextsNotesDlg.Add, 1, 0);
}

void MyDialogNotes::FillList() {
  list_.RemoveAllCells();
  for (const Note& note : notes_) {
    // The line break puts the date and time on the first line of the row and the note's text below
    // it.
    const CString row = FormatDateTimeOf(note.time) + L"\n" + CString(pm::Utf8ToWide(note.text).c_str());
    list_.AddCommandItem(row, 0);
  }
  list_.UpdateScroll(false);
  // Edit and Delete need a note to work on, so an empty list switches them off. This runs at each
  // refill and so follows additions and deletions.
  const bool any = !notes_.empty();
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    bar.SetKey(15, nullptr, any, nullptr, nullptr);
    bar.SetKey(kEditKey, &g_TextsNotesDlg.Edit, any, nullptr, nullptr);
    bar.SetKey(kDeleteKey, &g_TextsNotesDlg.Delete, any, nullptr, nullptr);
  } else {
    ButtonPanel& panel = GetKeyboardPanel();
    panel.SetButton(kEditButton, nullptr, &g_TextsNotesDlg.Edit, any ? 1 : 0, 0);
    panel.SetButton(kDeleteButton, nullptr, &g_TextsNotesDlg.Delete, any ? 1 : 0, 0);
  }
}

bool MyDialogNotes::EditNote(std::string& text) {
  MyDialogNotices notices(CString(pm::Utf8ToWide(text).c_str()), g_TextsNotesDlg.EditNote, subtitle_, true);
  // The caller's text is written only after kOk, so a cancelled edit leaves the note as it was.
  if (MyDialog::DoModal(notices) != kOk) return false;
  text = pm::WideToUtf8(notices.GetText().str());
  return true;
}

void MyDialogNotes::AddNote() {
  Note note;
  // The time is taken before the editor opens: a note gets the moment it was begun, not the moment
  // it was confirmed.
  note.time = IsZero(date_) ? LocalNow() : FileTimeToDateTime(date_);
  // GetText strips trailing white space, so a text of blanks alone comes back empty and adds no
  // note either.
  if (!EditNote(note.text) || note.text.empty()) return;
  notes_.push_back(note);
  FillList();
  list_.SelectLast();
}

void MyDialogNotes::EditSelectedNote() {
  if (!list_.HasCurrent()) return;
  const UINT row = list_.GetCurIndex();
  if (row >= notes_.size()) return;
  // The note is edited in place through the reference, so notes_ must not be resized while the
  // editor is open.
  if (!EditNote(notes_[row].text)) return;
  FillList();
  list_.SelectCell(row, true);
}

void MyDialogNotes::DeleteNote() {
  changed_ = true;
  // The row is read before FillList removes the cells. Afterwards the same number selects the note
  // that moved up; when the last note was deleted it lies past the end, hence the clamped call.
  const UINT row = list_.HasCurrent() ? list_.GetCurIndex() : 0;
  if (list_.HasCurrent() && row < notes_.size()) notes_.erase(notes_.begin() + row);
  FillList();
  list_.SelectCellClamped(row);
}

void MyDialogNotes::Close() {
  // A list that was empty at the start, or that equals the original again, is kept without a
  // question.
  if (!changed_ || startedEmpty_ || NotesListEquals(notes_, original_)) {
    EndIfModal(kOk);
    return;
  }
  const int answer = ShowQuestionMessage(g_TextsMessages.SaveChangesQuestion, L"");
  // An answer other than these two leaves the dialog open.
  if (answer == kAnswerYes) EndIfModal(kOk);
  if (answer == kAnswerNo) EndIfModal(kCancel);
}

BOOL MyDialogNotes::PreTranslateMessage(MSG* msg) {
  if (msg->message == MyCellBox::kAltNoticeMessage && msg->hwnd == GetSafeHwnd()) {
    // Notices for this window end here whatever their kind, but only this kind opens the editor.
    if (msg->wParam == MyCellBox::kNoticeRight) EditSelectedNote();
    return TRUE;
  }
  if (!IsKeyDown(*msg)) return MyDialog::PreTranslateMessage(msg);
  const UINT code = static_cast<UINT>(msg->wParam);
  // Keypad keys go straight to CWnd and skip the key handling of MyDialog.
  if (IsKeypadKey(code)) return CWnd::PreTranslateMessage(msg);
  switch (code) {
    case VK_UP:
      list_.OnKeyUp();
      return TRUE;
    case VK_DOWN:
      list_.OnKeyDown();
      return TRUE;
    default:
      break;
  }
  // In both modes a key that is not listed is used up as well, so it does not reach MyDialog.
  if (SoftKeyMode) {
    switch (code) {
      case VK_RETURN:
      case VK_F3:
        EditSelectedNote();
        break;
      case VK_F2:
        AddNote();
        break;
      case VK_F4:
        DeleteNote();
        break;
      case VK_ESCAPE:
      case VK_HOME:
        Close();
        break;
      default:
        break;
    }
    return TRUE;
  }
  // With the button panel, Enter keeps the working copy and Escape drops it at once; Close with
  // its question belongs to soft-key mode.
  switch (code) {
    case VK_RETURN:
      EndIfModal(kOk);
      break;
    case VK_ESCAPE:
      EndIfModal(kCancel);
      break;
    case VK_F5:
      AddNote();
      break;
    case VK_F6:
      EditSelectedNote();
      break;
    case VK_F7:
      DeleteNote();
      break;
    default:
      break;
  }
  return TRUE;
}
