#include "controls/dialogs/MyDialog.h"

#include "controls/Theme.h"
#include "controls/dialogs/DialogKeys.h"
#include "controls/dialogs/ModalGuards.h"
#include "controls/draw/WindowHelpers.h"
#include "core/log/Logger.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WndDc.h"

namespace {

// The running dialog that stands only while its reason holds; at most one.
MyDialog* g_standing = nullptr;

}  // namespace

MyDialog::MyDialog() {
  Theme& theme = GetTheme();
  background_ = &theme.interfaceBrushes[Theme::kDialogBackgroundBrush];
  framePen_ = &theme.interfacePens[Theme::kDialogFramePen];
  textColour_ = theme.InterfaceColourOf(Theme::kTextColour);
  font_ = &theme.Font(1);
}

MyDialog::~MyDialog() { DestroyWindow(); }

int MyDialog::DoModal(MyDialog& dialog) {
  int result = kCancel;
  if (dialog.reason_ && !dialog.reason_()) return result;
  MyDialog* const gaveWay = GiveWayTo(dialog);
  // The loop of the dialog that gave way was told to end while this one ran, which took the
  // message that would wake it: it gets another.
  const auto wakeGaveWay = [gaveWay] {
    if (gaveWay != nullptr && IsWindow(gaveWay->GetSafeHwnd())) gaveWay->PostMessage(WM_NULL);
  };
  DialogKeys::Scope keys;
  CWnd* owner = DialogKeys::Owner();
  if (!owner || !dialog.Create(nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP, CRect(20, 20, 100, 100),
                               owner, 1)) {
    wakeGaveWay();
    return result;
  }
  const HWND ownerHwnd = owner->GetSafeHwnd();
  dialog.modal_ = true;
  dialog.endedByCall_ = false;
  dialog.gaveWay_ = false;
  const bool ownerWasDisabled = !owner->IsWindowEnabled();
  if (ownerWasDisabled) owner->EnableWindow(TRUE);
  const HWND focusBefore = ::GetFocus();
  if (dialog.OnInitDialog() && IsWindow(dialog.GetSafeHwnd())) dialog.SetFocus();
  dialog.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  if (dialog.shownMs_ > 0 && dialog.hiddenMs_ > 0) dialog.SetTimer(kBlinkTimer, dialog.shownMs_);
  MyDialog* const standingBefore = g_standing;
  if (dialog.reason_) {
    g_standing = &dialog;
    dialog.SetTimer(kReasonTimer, kReasonPollMs);
  }
  {
    TabOrderDisabler others(owner, &dialog);
    CloseGreyer close(&dialog);
    MainLog.WriteLog(Logger::kDefaultLevel, L"%s opened", dialog.LogName());
    const int loop = dialog.RunModalLoop();
    // A dialog that gave way told its closing when it went out of sight.
    if (!dialog.gaveWay_) MainLog.WriteLog(Logger::kDefaultLevel, L"%s closed", dialog.LogName());
    // -1 without an EndModalLoop: a quit or the window destroyed from outside; callers that
    // test answer bits must never see it.
    result = (loop == -1 && !dialog.endedByCall_) ? kCancel : loop;
  }
  dialog.modal_ = false;
  if (dialog.reason_) g_standing = standingBefore;
  wakeGaveWay();
  if (!IsWindow(ownerHwnd)) return result;
  if (ownerWasDisabled) owner->EnableWindow(FALSE);
  dialog.DestroyWindow();
  // Over another modal window of any kind (a list, a menu, a page run modally) the focus goes
  // back where it was, so that the window under it still gets its keys; otherwise to the owner.
  CWnd* before = CWnd::FromHandle(focusBefore);
  if (IsModalRunning() && before && before->IsWindowEnabled()) {
    before->SetFocus();
  } else {
    owner->SetFocus();
  }
  return result;
}

MyDialog* MyDialog::GiveWayTo(const MyDialog& opening) {
  if (g_standing == nullptr || g_standing == &opening) return nullptr;
  MyDialog* standing = g_standing;
  g_standing = nullptr;
  if (IsWindow(standing->GetSafeHwnd())) standing->ShowWindow(SW_HIDE);
  standing->EndIfModal(kCancel);
  standing->gaveWay_ = true;
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s closed", standing->LogName());
  return standing;
}

void MyDialog::EndIfModal(int result) {
  if (modal_) EndModalLoop(result);
}

void MyDialog::EndModalLoop(int result) {
  if (ContinueModal()) endedByCall_ = true;
  CWnd::EndModalLoop(result);
}

bool MyDialog::OnInitDialog() { return true; }

void MyDialog::DrawBorder(CDC& dc, const RECT& rect) {
  if (!framePen_) return;
  CPen* oldPen = dc.SelectObject(framePen_);
  CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(&rect);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void MyDialog::SetBlinking(UINT shownMs, UINT hiddenMs) {
  shownMs_ = shownMs;
  hiddenMs_ = hiddenMs;
}

bool MyDialog::IsKeypadKey(UINT code) { return code >= VK_F13 && code <= VK_F24; }

bool MyDialog::IsKeyDown(const MSG& msg) { return msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN; }

void MyDialog::EndWithOk() {
  if (!AcceptsOk()) return;
  OnOk();
  EndIfModal(kOk);
}

BOOL MyDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return CWnd::PreTranslateMessage(msg);
  if (IsKeyDown(*msg)) {
    const UINT code = static_cast<UINT>(msg->wParam);
    if (IsKeypadKey(code)) return FALSE;
    if (DialogKeys::SoftKeyMode()) {
      if (DialogKeys::IsDisabledOnBar(code) || DialogKeys::BarHandlesKey(code, msg->lParam)) return TRUE;
      if (code == VK_RETURN) {
        EndWithOk();
        return TRUE;
      }
      if (code == VK_ESCAPE || code == VK_HOME) {
        EndIfModal(kCancel);
        return TRUE;
      }
    } else {
      if (code == VK_RETURN) {
        EndWithOk();
        return TRUE;
      }
      if (code == VK_ESCAPE) {
        EndIfModal(kCancel);
        return TRUE;
      }
      if (code == VK_F10) {
        DialogKeys::NextPanelPage();
        return TRUE;
      }
    }
  }
  // Text typed into an edit field of the dialog reaches it; every other key stops here.
  return IsEditWindow(msg->hwnd) ? FALSE : TRUE;
}

int MyDialog::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  RegisterTouchWindow(m_hWnd, TWF_WANTPALM);
  return 0;
}

void MyDialog::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (background_) dc.FillRect(&client, background_);
  DrawBorder(dc, client);
}

BOOL MyDialog::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void MyDialog::OnSetFocus(CWnd* oldWnd) {
  CWnd::OnSetFocus(oldWnd);
  OnGotFocus();
}

void MyDialog::OnTimer(UINT_PTR id) {
  if (id == kReasonTimer) {
    if (reason_ && !reason_()) {
      KillTimer(kReasonTimer);
      EndIfModal(kCancel);
    }
    return;
  }
  if (id != kBlinkTimer) {
    CWnd::OnTimer(id);
    return;
  }
  if (IsWindowVisible()) {
    ShowWindow(SW_HIDE);
    SetTimer(kBlinkTimer, hiddenMs_);
  } else {
    ShowWindow(SW_SHOW);
    SetTimer(kBlinkTimer, shownMs_);
  }
}
