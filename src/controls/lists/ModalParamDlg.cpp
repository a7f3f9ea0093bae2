/*
 * Runs a modal list of parameter rows with a second list of choices beside it, and hands taken
 * choices or typed texts to virtual functions of the subclass. DoModal prepares keys and windows,
 * then RefreshList builds the rows. Right or Enter leads to OpenSubmenu, and the sub-menu's
 * notices come back as queued messages to OnSubmenuNotice. A taken value ends in AfterValueChange,
 * which closes the choices and builds the rows anew, with openRow_ carrying the current row
 * across. Keys are handled in the two PreTranslateMessage functions, not by callbacks of the key
 * bar.
 */
#include "controls/lists/ModalParamDlg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "boards/Instrument.h"
#include "controls/dialogs/ModalGuards.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/BtnKeyboardSwitcher.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "core/log/Logger.h"
#include "datamodel/units/Unit.h"
#include "platform/ui/Messages.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMenus.h"

namespace {
// Soft-key indexes (named apart from the grid's directions, which a member function would see first).
enum SoftKey { kKeyF2 = 0, kKeyF3 = 1, kKeyEsc = 10, kKeyUp = 11, kKeyLeft = 12, kKeyRight = 13, kKeyDown = 14, kKeyEnter = 15, kKeyHome = 18 };
enum Button { kCancelButton = 2, kDeleteButton = 4, kSaveButton = 11, kOkButton = 12 };

bool NewStyle() { return GetInstrumentGlobals().interfaceStyle >= 2; }
bool IsKeypad(UINT code) { return code >= VK_F13 && code <= VK_F24; }
bool IsKeyMessage(const MSG& msg) { return msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST; }
bool IsKeyDownMessage(const MSG& msg) { return msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN; }

// A box or an editor hands the focus to the main window when it ends; the keys belong to the
// list (or its open choices) again.
void GiveKeysBack(ModalParamDlg& list) {
  if (!list.GetSafeHwnd()) return;
  if (list.IsChoosing()) {
    list.GetSubmenu()->SetFocus();
  } else {
    list.SetFocus();
  }
}

// Hides the visible lists of the tab order (the dialog covers the page's lists), or disables
// the other items, and gives them back.
class TabOrderCover {
 public:
  TabOrderCover(CWnd* owner, CWnd* dialog, bool hideLists) {
    if (!owner) return;
    CWnd* previous = dialog;
    // The walk ends on coming back to the dialog. The test against the previous window also ends
    // it when a window is returned as its own successor, which would otherwise loop forever.
    for (CWnd* w = owner->GetNextDlgTabItem(dialog); w && w != dialog && w != previous;
         w = owner->GetNextDlgTabItem(w)) {
      previous = w;
      if (hideLists && dynamic_cast<MyListBox*>(w)) {
        // Only windows changed here are noted, so one that was already hidden or disabled stays
        // that way afterwards.
        if (w->IsWindowVisible()) {
          w->ShowWindow(SW_HIDE);
          hidden_.push_back(w);
        }
      } else if (w->IsWindowEnabled()) {
        w->EnableWindow(FALSE);
        disabled_.push_back(w);
      }
    }
  }
  ~TabOrderCover() {
    for (CWnd* w : disabled_) {
      // A window may have been destroyed while the dialog ran, so each handle is tested before it
      // is given back its state.
      if (IsWindow(w->GetSafeHwnd())) w->EnableWindow(TRUE);
    }
    for (CWnd* w : hidden_) {
      if (IsWindow(w->GetSafeHwnd())) w->ShowWindow(SW_SHOW);
    }
  }
  TabOrderCover(const TabOrderCover&) = delete;
  TabOrderCover& operator=(const TabOrderCover&) = delete;

 private:
  std::vector<CWnd*> disabled_;
  std::vector<CWnd*> hidden_;
};
}  // namespace

// ---- the sub-menu ----

ModalParamSubmenu::ModalParamSubmenu(ModalParamDlg* owner) : owner_(owner) {
  SetColourIndex(2);
  SetScrollBarLeft(false);
  SetDoubleClickNeeded(false);
}

bool ModalParamSubmenu::HandleKey(UINT code) {
  const bool soft = SoftKeyMode;
  auto post = [this](WPARAM kind) {
    // Posted rather than called directly: the owner picks the notice out of the message queue in
    // its PreTranslateMessage, and its handling may delete this sub-menu, which must not happen
    // while a key is still being worked on here.
    if (owner_ && owner_->GetSafeHwnd()) owner_->PostMessage(kDefaultNoticeMessage, kind, kControlId);
  };
  switch (code) {
    case VK_RETURN: OnKeyEnter(); break;
    case VK_ESCAPE: MyCellBox::OnKeyEscape(); break;
    case VK_LEFT: MyCellBox::OnKeyLeft(); break;
    case VK_RIGHT: MyCellBox::OnKeyRight(); break;
    case VK_UP: MyCellBox::OnKeyUp(); break;
    case VK_DOWN: MyCellBox::OnKeyDown(); break;
    case VK_F3: post(kNoticeDelete); break;
    case VK_HOME: if (soft) post(kNoticeHome); break;
    case VK_F2: if (soft) post(kNoticeSave); break;
    default: break;
  }
  return true;
}

BOOL ModalParamSubmenu::PreTranslateMessage(MSG* msg) {
  if (!IsKeyMessage(*msg) || IsEditWindow(msg->hwnd)) return MyListBox::PreTranslateMessage(msg);
  // Key releases and character messages are swallowed, so that one key press acts only once.
  if (!IsKeyDownMessage(*msg)) return TRUE;
  const UINT code = static_cast<UINT>(msg->wParam);
  // F13 to F24 are left to the normal dispatching.
  if (IsKeypad(code)) return FALSE;
  const UINT before = GetCurIndex();
  HandleKey(code);
  // The owner's hook runs only if the key really moved the current choice. This object must still
  // exist after HandleKey, because its index is read again.
  if (GetCurIndex() != before && owner_) owner_->Hook114();
  return TRUE;
}

// ---- the dialog ----

ModalParamDlg::ModalParamDlg() {
  SetColourIndex(1);
  SetDoubleClickNeeded(false);
}

ModalParamDlg::~ModalParamDlg() {
  // The sub-menu refers back to the dialog through owner_, so it goes first.
  submenu_.reset();
  DestroyWindow();
}

void ModalParamDlg::SetRunKeys() {
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    // No callbacks are attached: enabling is enough, because PreTranslateMessage drops a key whose
    // soft key is disabled and handles the others itself.
    for (int key : {kKeyEnter, kKeyEsc, kKeyHome}) bar.SetKey(key, nullptr, true, nullptr, nullptr);
    // A list that only shows has nothing to save: no Save key, and F2 stays dead.
    if (viewOnly_) return;
    for (int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight}) bar.SetKey(key, nullptr, true, nullptr, nullptr);
    bar.SetKey(kKeyF2, &g_TextsButtons.Save, true, nullptr, nullptr);
    return;
  }
  ButtonPanel& panel = GetActivePanel();
  if (viewOnly_) {
    panel.Reset(1);
    panel.SetButton(kOkButton, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Ok, 1, 0);
    panel.SetButton(kCancelButton, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Cancel, 1, 0);
  } else {
    panel.ResetStandard(1, 1, 1, 1);
    panel.SetButton(kSaveButton, nullptr, &g_TextsButtons.Save, 1, 0);
  }
}

// Whatever is set up before the loop is taken back after it in both key modes, also when the
// window could not be created; the result then stays at cancel and the function returns false.
bool ModalParamDlg::DoModal(bool alignRight) {
  openRow_ = 0;
  BtnKeyboardSwitcher switcher;
  if (SoftKeyMode) {
    GetSoftKeyBar().PushLayerSet();
  } else {
    ShowButtonLabels(false);
    switcher.Enter();
  }
  SetRunKeys();
  CWnd* main = AfxGetMainWnd();
  const CRect page(PageArea);
  const int top = GetPageAreaTop();
  const int side = alignRight ? page.right : page.left;
  CreateIn(page.left, page.right, top, page.bottom, side, side, top, top, main, main, kControlId, 0);
  int result = MyDialog::kCancel;
  if (GetSafeHwnd()) {
    ShowWindow(SW_SHOW);
    const bool mainWasDisabled = main && !main->IsWindowEnabled();
    // A child of a disabled window gets no input, so the main window is enabled for the length of
    // the loop and disabled again afterwards.
    if (mainWasDisabled) main->EnableWindow(TRUE);
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    {
      // Lists are hidden only in the new style with the dialog on the left; otherwise they are
      // disabled like the other items. The block ends before the main window gets its old state
      // back.
      TabOrderCover others(main, this, NewStyle() && !alignRight);
      ShowButtonLabels(false);
      CloseGreyer close(this);
      // Needs the window to exist, since a list with a single row opens its choices at once.
      RefreshList(true);
      MainLog.WriteLog(Logger::kDefaultLevel, L"Settings opened");
      result = RunModalLoop();
      MainLog.WriteLog(Logger::kDefaultLevel, L"Settings closed");
    }
    if (mainWasDisabled && main && IsWindow(main->GetSafeHwnd())) main->EnableWindow(FALSE);
  }
  submenu_.reset();
  DestroyWindow();
  if (main && IsWindow(main->GetSafeHwnd())) main->SetFocus();
  if (SoftKeyMode) {
    GetSoftKeyBar().PopLayerSet();
  } else {
    switcher.Restore();
  }
  if (main && IsWindow(main->GetSafeHwnd())) main->UpdateWindow();
  return result == MyDialog::kOk;
}

void ModalParamDlg::End(int result) {
  // Once the loop has been told to end, a further call does nothing, so the first result stands.
  if (ContinueModal()) EndModalLoop(result);
}

// Rebuilds all rows from the subclass's fields and finds the current row again by its id, because
// rows may appear or vanish with a changed value.
void ModalParamDlg::RefreshList(bool firstTime) {
  if (GetSafeHwnd()) SetRedraw(FALSE);
  // Must be read before the cells are removed.
  const UINT notedId = GetItemId(static_cast<UINT>(openRow_));
  RemoveAllCells();
  FillRows();
  // Counted before the Save row is added, so 1 means one parameter row. Later refreshes clear the
  // flag, and after a value change cancelling the choices no longer closes the whole dialog.
  singleRow_ = (firstTime && !viewOnly_ && GetCellCount() == 1) ? 1 : 0;
  if (viewOnly_) {
    ClearCurrent();
  } else {
    AddItem(g_TextsButtons.Save, CString(), kSaveRowId, nullptr, nullptr, 0, CString(), CString(),
            MyListBoxCell::kTitleRow, true);
    if (openRow_ < 0 || static_cast<UINT>(openRow_) >= GetCellCount()) openRow_ = 0;
    // With ids 5, 6, 7 and row 2 open, losing id 6 leaves 5, 7 and Save: row 2 is now Save, so the
    // search moves openRow_ to 1. If the id itself is gone, row 0 is taken.
    if (notedId != 0 && GetItemId(static_cast<UINT>(openRow_)) != notedId) {
      openRow_ = 0;
      for (UINT i = 0; i < GetCellCount(); ++i) {
        if (GetItemId(i) == notedId) {
          openRow_ = static_cast<int>(i);
          break;
        }
      }
    }
    // If the wanted row refuses the selection, the first row that can take the focus becomes the
    // open one.
    if (!SelectCell(static_cast<UINT>(openRow_), true)) {
      for (UINT i = 0; i < GetCellCount(); ++i) {
        if (GetCell(i)->canTakeFocus) {
          SelectCell(i, true);
          openRow_ = static_cast<int>(i);
          break;
        }
      }
    }
  }
  if (GetSafeHwnd()) {
    SetRedraw(TRUE);
    UpdateScroll(false);
    Invalidate();
  }
  if (singleRow_) OnKeyRight();
}

void ModalParamDlg::Rebuild() {
  CloseSubmenu(false);
  RefreshList(false);
  // The Save row has no choices, so nothing is opened for it.
  if (!viewOnly_ && HasCurrent() && GetCurItemId() != kSaveRowId) OpenSubmenu();
}

void ModalParamDlg::OnKeyRight() {
  if (viewOnly_) {
    // A list that only shows is left with cancel, so DoModal returns false even after Enter.
    End(MyDialog::kCancel);
    return;
  }
  if (!HasCurrent() || !GetCell(GetCurIndex())->canTakeFocus) return;
  if (GetCurItemId() == kSaveRowId) {
    OnKeyLeft();
    return;
  }
  if (submenu_) {
    // Right on the open row only closes its choices.
    CloseSubmenu(false);
    if (static_cast<int>(GetCurIndex()) == openRow_) return;
  }
  // Set before the choices open, because later refreshes and the text editor's length limit go by
  // openRow_.
  openRow_ = static_cast<int>(GetCurIndex());
  OpenSubmenu();
}

void ModalParamDlg::OnKeyEnter() { OnKeyRight(); }

// This is the save action: Left, F2 and the Save row all end here, and the subclass can refuse
// through CanClose.
void ModalParamDlg::OnKeyLeft() {
  if (CanClose()) {
    End(MyDialog::kOk);
  } else {
    // The question was answered No: the user stays in the list, as before Save.
    GiveKeysBack(*this);
  }
}

void ModalParamDlg::OnKeyEscape() { End(MyDialog::kCancel); }

// The result is passed to CreateIn as the lower limit of the choices, a coordinate and not a
// height.
int ModalParamDlg::GetChoicesHeight(UINT) { return placement_.bottomLimit; }

CString ModalParamDlg::GetEditTitle() {
  CString title = GetCurText();
  title.TrimLeft();
  return title;
}

CString ModalParamDlg::GetEditText() {
  const CString value = GetCurrentValueText();
  // Only a text starting with a digit is offered for editing: "12.5 mm" is kept, while "Auto"
  // gives an empty editor.
  return !value.IsEmpty() && value[0] >= L'0' && value[0] <= L'9' ? value : CString();
}

// Shows the choices of the current row. A row for which FillChoices adds nothing goes to the text
// editor if it uses one; otherwise the rows are simply rebuilt.
void ModalParamDlg::OpenSubmenu() {
  if (viewOnly_) {
    CloseSubmenu(false);
    return;
  }
  // Keeps the object for reuse but still resets the keys and runs Hook113; the old window and
  // cells are dropped below.
  CloseSubmenu(true);
  if (!HasCurrent()) return;
  const UINT id = GetCurItemId();
  if (!submenu_) submenu_ = std::make_unique<ModalParamSubmenu>(this);
  submenu_->DestroyWindow();
  submenu_->RemoveAllCells();
  CRect mine;
  GetWindowRect(&mine);
  CWnd* parent = GetParent();
  if (parent) parent->ScreenToClient(&mine);
  const CRect page(PageArea);
  const RECT row = GetCellRect(GetCurIndex());
  // The new style lines the choices up with the dialog's top, the other with the row: a dialog at
  // 100 and a row at 40 give 140.
  const int preferredTop = NewStyle() ? mine.top : mine.top + row.top;
  submenu_->CreateIn(page.left, page.right, placement_.topLimit, GetChoicesHeight(id), mine.right, page.right,
                     preferredTop, mine.top + row.bottom, parent, this, ModalParamSubmenu::kControlId, 0);
  FillChoices(id);
  if (submenu_->GetCellCount() > 0) {
    SelectCurrentChoice(id);
    // Called by hand, because the sub-menu itself reports only moves made by key.
    Hook114();
    submenu_->UpdateScroll(false);
    submenu_->ShowWindow(SW_SHOW);
    submenu_->SetFocus();
    Hook112();
    if (!SoftKeyMode) GetActivePanel().SetButton(kSaveButton, GetButtonPicture(ButtonPicture::kLeft), nullptr, 1, 0);
    return;
  }
  CloseSubmenu(false);
  if (UsesTextEditor(id)) {
    EditInTextEditor();
  } else {
    RefreshList(false);
  }
}

void ModalParamDlg::CloseSubmenu(bool keepObject) {
  if (!submenu_) return;
  // Has to come before SetFocus below: as long as the sub-menu has a window, OnSetFocus passes the
  // focus straight back to it.
  if (!keepObject) submenu_.reset();
  if (SoftKeyMode) {
    GetSoftKeyBar().SetKey(kKeyF2, &g_TextsButtons.Save, true, nullptr, nullptr);
  } else {
    ButtonPanel& panel = GetActivePanel();
    panel.SetButton(kSaveButton, nullptr, &g_TextsButtons.Save, 1, 0);
    panel.SetButtonEnabled(kDeleteButton, 0, 0);
  }
  Hook113();
  if (GetSafeHwnd()) SetFocus();
}

void ModalParamDlg::TakeChoiceValue() {
  if (submenu_) submenu_->CopyCurrentValue(GetCurrentValuePtr(), GetCurrentValueSize());
}

void ModalParamDlg::SelectByValue(const m7100::Unit& unit) {
  if (!submenu_) return;
  for (UINT i = 0; i < submenu_->GetCellCount(); ++i) {
    const MyListBoxCell* choice = submenu_->GetRow(i);
    if (!choice) continue;
    // A user-defined unit takes the typed choice, unless an equal unit stands before it in the
    // list.
    if (choice->id == kTypedChoiceId && unit.IsUser()) {
      submenu_->SelectCell(i, true);
      return;
    }
    // Only a buffer of exactly the size of a Unit is read as one; the bytes are copied out rather
    // than cast, as a byte buffer need not be aligned for it.
    if (choice->editBuffer.size() == sizeof(m7100::Unit)) {
      m7100::Unit candidate;
      std::memcpy(static_cast<void*>(&candidate), choice->editBuffer.data(), sizeof candidate);
      if (candidate == unit) {
        submenu_->SelectCell(i, true);
        return;
      }
    }
  }
  // Nothing matched, so the first choice becomes current.
  submenu_->SelectCell(0, true);
}

CString ModalParamDlg::ValueTextOrBlank(int rowId, const CString& text) const {
  // Where the states mark the row as different, four blanks stand in for the value; without states
  // the text is always shown.
  return states_ && states_->IsDifferent(rowId) ? CString(L"    ") : text;
}

void ModalParamDlg::ShowDeleteKey(int state) {
  if (SoftKeyMode) {
    GetSoftKeyBar().SetKey(kKeyF3, &g_TextsButtons.Delete, state == 1, nullptr, nullptr);
  } else {
    GetActivePanel().SetButton(kDeleteButton, nullptr, &g_TextsButtons.Delete, state != 0 ? 1 : 0, 0);
  }
}

void ModalParamDlg::SelectCurrentChoice(UINT) {
  if (!submenu_ || submenu_->GetCellCount() == 0) return;
  // The first choice is the fallback; a match or a typed choice at the end replaces it.
  submenu_->SelectCell(0, true);
  const BYTE* rowValue = static_cast<const BYTE*>(GetCurrentValuePtr());
  const unsigned rowSize = GetCurrentValueSize();
  for (UINT i = 0; i < submenu_->GetCellCount(); ++i) {
    const MyListBoxCell* choice = submenu_->GetRow(i);
    if (!choice || choice->valueSize == 0 || choice->editBuffer.empty()) continue;
    // A choice bound to a field of its own is compared with that field, the others with the row's
    // value.
    const BYTE* value = choice->boundValue ? static_cast<const BYTE*>(choice->boundValue) : rowValue;
    if (!value) continue;
    // The shortest of the three sizes limits the comparison: a choice of 4 bytes in a buffer of 8,
    // with a row of 4, compares 4. A size of 0 never matches.
    const std::size_t n = std::min<std::size_t>({choice->valueSize, rowSize, choice->editBuffer.size()});
    if (n > 0 && std::memcmp(value, choice->editBuffer.data(), n) == 0) {
      submenu_->SelectCell(i, true);
      return;
    }
  }
  const UINT last = submenu_->GetCellCount() - 1;
  // A value equal to none of the choices counts as typed, provided the typed choice is the last
  // one.
  if (submenu_->GetItemId(last) == kTypedChoiceId) submenu_->SelectCell(last, true);
}

void ModalParamDlg::AfterValueChange() {
  // Marked before the refresh, while the current row is still the one that was changed.
  if (states_) states_->SetChanged(static_cast<int>(GetCurItemId()));
  CloseSubmenu(false);
  RefreshList(false);
}

void ModalParamDlg::TakeChoice() {
  if (!submenu_) return;
  if (submenu_->GetCurItemId() == kTypedChoiceId) {
    EditInTextEditor();
    return;
  }
  // The base version does nothing, so the subclass has to store the choice here, for instance with
  // TakeChoiceValue.
  OnChoice();
  AfterValueChange();
}

void ModalParamDlg::EditInTextEditor() {
  CTextEditDlg editor = CTextEditDlg::CTextEditDlgMode(GetEditTitle(), GetEditText(),
                                                        GetEditMaxLength(GetItemId(static_cast<UINT>(openRow_))),
                                                        CString(), GetEditKeyboardMode());
  if (MyDialog::DoModal(editor) == MyDialog::kOk) {
    // The subclass checks and stores the text in CheckValue, which returns nothing, so the rows
    // are rebuilt whether or not it accepted the text.
    CheckValue(editor.GetText(), GetCurItemId());
    AfterValueChange();
  }
  GiveKeysBack(*this);
}

void ModalParamDlg::OnSubmenuNotice(WPARAM kind) {
  switch (kind) {
    case kNoticeEnter:
    case kNoticeRight:
      TakeChoice();
      break;
    case kNoticeCancel:
    case kNoticeLeft:
      CloseSubmenu(false);
      // With a single row the choices are practically the whole dialog, so cancelling them cancels
      // it too; Left only closes them.
      if (kind == kNoticeCancel && singleRow_) OnKeyEscape();
      break;
    case ModalParamSubmenu::kNoticeDelete:
      Hook116();
      break;
    case ModalParamSubmenu::kNoticeSave:
      // Takes the choice and saves in one step. The typed choice is left out because it would open
      // the editor first.
      if (submenu_ && submenu_->GetCurItemId() != kTypedChoiceId) {
        TakeChoice();
        OnKeyLeft();
      }
      break;
    case ModalParamSubmenu::kNoticeHome:
      CloseSubmenu(false);
      OnKeyEscape();
      PostRestoreKeys();
      break;
    default:
      break;
  }
}

BOOL ModalParamDlg::PreTranslateMessage(MSG* msg) {
  // Notices are caught before dispatching; those with another control's id are swallowed without
  // effect.
  if (msg->message == kDefaultNoticeMessage && msg->hwnd == GetSafeHwnd()) {
    if (msg->lParam == ModalParamSubmenu::kControlId) OnSubmenuNotice(msg->wParam);
    return TRUE;
  }
  if (!IsKeyMessage(*msg) || IsEditWindow(msg->hwnd)) return MyListBox::PreTranslateMessage(msg);
  if (!IsKeyDownMessage(*msg)) return TRUE;
  const UINT code = static_cast<UINT>(msg->wParam);
  if (IsKeypad(code)) return FALSE;
  if (SoftKeyMode) {
    // A key whose soft key or panel button is disabled is swallowed, so the keyboard can do no
    // more than the keys shown.
    if (!GetSoftKeyBar().IsKeyEnabled(code)) return TRUE;
  } else if (!IsSoftKeyEnabledForKey(GetActivePanel(), code)) {
    return TRUE;
  }
  switch (code) {
    case VK_RETURN: OnKeyEnter(); break;
    case VK_ESCAPE: OnKeyEscape(); break;
    case VK_HOME:
      if (SoftKeyMode) {
        // Home cancels like Escape and then asks for the page's own keys to be put back.
        OnKeyEscape();
        PostRestoreKeys();
      }
      break;
    case VK_F2: if (SoftKeyMode) OnKeyLeft(); break;
    case VK_LEFT: OnKeyLeft(); break;
    case VK_UP: OnKeyUp(); break;
    case VK_RIGHT: OnKeyRight(); break;
    case VK_DOWN: OnKeyDown(); break;
    default: break;
  }
  return TRUE;
}

void ModalParamDlg::OnSetFocus(CWnd* oldWnd) {
  if (IsChoosing()) {
    submenu_->SetFocus();
    return;
  }
  MyListBox::OnSetFocus(oldWnd);
}

void ModalParamDlg::OnLButtonDown(UINT flags, CPoint point) {
  if (viewOnly_) return;
  // Closed like any other end of the choices: the keys come back and the dialog's hook hides
  // what it showed beside them.
  CloseSubmenu(false);
  MyListBox::OnLButtonDown(flags, point);
}
