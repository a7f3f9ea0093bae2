#include "controls/html/HtmlDlg.h"

#include "controls/dialogs/DialogKeys.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "core/fs/Paths.h"
#include "settings/texts/TextsMenus.h"

namespace {

// Soft keys: the navigation keys (Esc, Up, Left, Right, Down, Enter, Backspace, Tab, Home)
// reach the view as key messages; F2 to F7 are labelled with what the view makes of them.
constexpr int kFirstNavigationKey = 10;
constexpr int kLastNavigationKey = 18;

// Function buttons (each sends its key: 0 F10, 1 Tab, 2 Esc, 3 F2, 4 F3, 10 Right, 11 Left,
// 12 Enter, 13 Down, 14 Up).
constexpr int kContentButton = 0;
constexpr int kTabButton = 1;
constexpr int kCloseButton = 2;
constexpr int kPageUpButton = 3;
constexpr int kPageDownButton = 4;
constexpr int kRightButton = 10;
constexpr int kLeftButton = 11;
constexpr int kOkButton = 12;
constexpr int kDownButton = 13;
constexpr int kUpButton = 14;

}  // namespace

HtmlDlg::HtmlDlg() = default;

HtmlDlg::~HtmlDlg() { browser_.DestroyWindow(); }

bool HtmlDlg::OnInitDialog() {
  MyDialog::OnInitDialog();
  PrepareKeys();

  // Over the page area, from the page top, in the coordinates of the window the dialog belongs
  // to: the key strips beside and below it stay in view, since their labels are the help's keys.
  CRect area(PageArea.left, GetPageAreaTop(), PageArea.right, PageArea.bottom);
  CWnd* main = AfxGetMainWnd();
  CWnd* owner = GetParent();
  if (main && owner && owner != main) {
    main->ClientToScreen(&area);
    owner->ScreenToClient(&area);
  }
  SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOZORDER);

  CRect client;
  GetClientRect(&client);
  if (browser_.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, client, this, SimpleBrowser::kControlId)) {
    // The innermost window of the view takes the keys.
    for (CWnd* w = &browser_; w; w = w->GetWindow(GW_CHILD)) w->SetFocus();
  }
  SetTimer(kLoadTimer, kLoadDelayMs);
  return false;  // the view has the focus
}

void HtmlDlg::PrepareKeys() {
  if (DialogKeys::SoftKeyMode()) {
    SoftKeyBar& bar = GetSoftKeyBar();
    for (int i = kFirstNavigationKey; i <= kLastNavigationKey; ++i) bar.SetKey(i, nullptr, true, nullptr, nullptr);
    const CString* labels[] = {&g_TextsButtons.Content, &g_TextsButtons.Tab,    &g_TextsButtons.Back,
                               &g_TextsButtons.Forward, &g_TextsButtons.PageUp, &g_TextsButtons.PageDown};
    for (int i = 0; i < 6; ++i) bar.SetKey(i, labels[i], true, nullptr, nullptr);
    return;
  }
  ButtonPanel& panel = GetActivePanel();
  panel.Reset(1);
  panel.SetButton(kOkButton, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Ok, 1, 0);
  panel.SetButton(kCloseButton, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Close, 1, 0);
  panel.SetButton(kUpButton, GetButtonPicture(ButtonPicture::kUp), nullptr, 1, 0);
  panel.SetButton(kDownButton, GetButtonPicture(ButtonPicture::kDown), nullptr, 1, 0);
  panel.SetButton(kLeftButton, GetButtonPicture(ButtonPicture::kLeft), nullptr, 1, 0);
  panel.SetButton(kRightButton, GetButtonPicture(ButtonPicture::kRight), nullptr, 1, 0);
  panel.SetButton(kPageUpButton, nullptr, &g_TextsButtons.PageUp, 1, 0);
  panel.SetButton(kPageDownButton, nullptr, &g_TextsButtons.PageDown, 1, 0);
  panel.SetButton(kContentButton, nullptr, &g_TextsButtons.Content, 1, 0);
  panel.SetButton(kTabButton, nullptr, &g_TextsButtons.Tab, 1, 0);
}

void HtmlDlg::OnTimer(UINT_PTR id) {
  if (id != kLoadTimer) {
    MyDialog::OnTimer(id);
    return;
  }
  browser_.Navigate(address_);
  KillTimer(kLoadTimer);
  for (CWnd* w = browser_.m_hWnd ? &browser_ : nullptr; w; w = w->GetWindow(GW_CHILD))
    SetProp(w->m_hWnd, kPenProperty, reinterpret_cast<HANDLE>(1));
}

BOOL HtmlDlg::PreTranslateMessage(MSG* msg) {
  if (!IsKeyDown(*msg)) return MyDialog::PreTranslateMessage(msg);
  const UINT code = static_cast<UINT>(msg->wParam);
  if (IsKeypadKey(code)) return CWnd::PreTranslateMessage(msg);
  if (code == VK_ESCAPE) {
    EndIfModal(0);
    return TRUE;
  }
  const UINT contentKey = DialogKeys::SoftKeyMode() ? VK_F2 : VK_F10;
  if (code == contentKey) browser_.Navigate(address_);
  // Every other key stops here: the page's keys are the view's.
  return TRUE;
}

std::wstring HelpPagePath(const std::wstring& helpFolder, const std::wstring& language) {
  const std::wstring own = JoinPath3(helpFolder, language, L"help.htm");
  if (!language.empty() && IsFile(own)) return own;
  return JoinPath3(helpFolder, L"ENG", L"help.htm");
}
