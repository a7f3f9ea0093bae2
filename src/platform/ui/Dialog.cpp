/*
 * Runs a dialog from one window-making path shared by the modal and modeless entry points. DoModal
 * blocks the owner, makes the window, runs the loop and then undoes each step, while Create only
 * makes the window. Enter and Escape become WM_COMMAND messages that WindowProc turns into OnOK
 * and OnCancel, which by default reach EndDialog. There modal_ decides between ending the loop and
 * hiding the window.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/Dc.h"
#include "platform/ui/WindowNode.h"

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

BOOL CDialog::MakeWindow(CWnd* parent) {
  const DWORD style = m_template.style;
  CWnd* windowParent = parent && parent->m_hWnd ? parent : nullptr;
  if ((style & WS_CHILD) && !windowParent) return FALSE;
  // Created without WS_VISIBLE so that centring and OnInitDialog are done before the window is
  // shown.
  if (!CreateEx(0, nullptr, m_template.caption, style & ~WS_VISIBLE, m_template.rect, windowParent,
                (style & WS_CHILD) ? m_nIDHelp : 0)) {
    return FALSE;
  }
  if (m_template.centred) CenterWindow();
  // The handle is kept because OnInitDialog or a focus change may destroy the window; each later
  // step tests it first.
  const HWND self = m_hWnd;
  const LRESULT wantsFocus = Dispatch(WM_INITDIALOG, 0, 0);
  if (!IsWindow(self)) return FALSE;
  if (wantsFocus) {
    CWnd* first = GetNextDlgTabItem(nullptr);
    (first ? first : this)->SetFocus();
  }
  if (IsWindow(self) && (style & WS_VISIBLE)) ShowWindow(SW_SHOW);
  return IsWindow(self);
}

INT_PTR CDialog::DoModal() {
  CWnd* owner = m_pParentWnd;
  if (!owner && AfxGetMainWnd() != this) owner = AfxGetMainWnd();
  if (owner && !owner->m_hWnd) owner = nullptr;
  const HWND ownerHandle = pm::SafeHwnd(owner);
  const HWND oldFocus = ::GetFocus();
  // A pop-up dialog blocks its owner; a child dialog would block itself with it.
  const bool disableOwner = owner && !(m_template.style & WS_CHILD) && owner->IsWindowEnabled();
  if (disableOwner) owner->EnableWindow(FALSE);
  // Set before MakeWindow so that EndDialog called from OnInitDialog takes the modal branch.
  modal_ = true;
  INT_PTR result = -1;
  if (MakeWindow(owner)) {
    result = RunModalLoop();
  }
  modal_ = false;
  // The owner may have been destroyed during the loop, so its saved handle is tested before the
  // pointer is used. Enabling comes before the focus is handed back below.
  if (disableOwner && IsWindow(ownerHandle)) owner->EnableWindow(TRUE);
  if (m_hWnd) DestroyWindow();
  if (CWnd* f = CWnd::FromHandle(oldFocus)) f->SetFocus();
  return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDHelp = templateId;
  if (parent) m_pParentWnd = parent;
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  // A dialog that is itself the main window must not become its own parent.
  return MakeWindow(owner == this ? nullptr : owner);
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
  if (modal_) {
    EndModalLoop(result);
  } else if (m_hWnd) {
    ShowWindow(SW_HIDE);
  }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN || !m_hWnd) return FALSE;
  CWnd* target = CWnd::FromHandle(msg->hwnd);
  if (!target || (target != this && !IsChild(target))) return FALSE;
  switch (msg->wParam) {
    case VK_RETURN:
      SendMessage(WM_COMMAND, IDOK, 0);
      return TRUE;
    case VK_ESCAPE:
      SendMessage(WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case VK_TAB: {
      const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      CWnd* focus = CWnd::GetFocus();
      // With the focus outside the dialog's children, the search starts from null.
      if (CWnd* next = GetNextDlgTabItem(focus && IsChild(focus) ? focus : nullptr, back ? TRUE : FALSE)) {
        next->SetFocus();
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CDialog::OnEraseBkgnd(CDC* dc) {
  if (!dc) return FALSE;
  CRect rc;
  GetClientRect(&rc);
  dc->FillSolidRect(&rc, kDialogFaceColor);
  return TRUE;
}

void CDialog::OnClose() { OnCancel(); }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog();
  // A WM_COMMAND with a nonzero lParam, such as a control's notification, goes on to CWnd even
  // when its id is IDOK.
  if (message == WM_COMMAND && lParam == 0) {
    if (LOWORD(wParam) == IDOK) {
      OnOK();
      return 0;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      OnCancel();
      return 0;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
