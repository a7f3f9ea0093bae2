/*
 * Shows the picture of sensor angles in a small window at the bottom right corner of the screen.
 * The constructor loads the picture, CreateOverlay makes the window, and OnPaint draws a frame
 * with the picture inside, or the bare frame if none was loaded.
 */
#include "dialogs/SensorHelperWindow.h"

#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "core/fs/AppPaths.h"
#include "platform/ui/WndDc.h"

SensorHelperWindow::SensorHelperWindow() : SensorHelperWindow(AppPaths::Get().BmpDir) {}

SensorHelperWindow::SensorHelperWindow(const std::wstring& bitmapFolder) {
  const std::wstring path = bitmapFolder + L"/SensorAngles.emf";
  picture_.Load(path.c_str());
}

SensorHelperWindow::~SensorHelperWindow() { DestroyWindow(); }

bool SensorHelperWindow::CreateOverlay() {
  const CRect screen(ScreenRect);
  const CRect rect(screen.right - kWidth, screen.bottom - kHeight, screen.right, screen.bottom);
  // Without WS_VISIBLE the window starts hidden, and its user shows and hides it.
  if (!Create(nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS, rect, AfxGetMainWnd(), kControlId)) return false;
  EnableWindow(FALSE);
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return true;
}

// Gives the top edge of the window's normal position, or 0 without a window or when the placement
// cannot be read.
int SensorHelperWindow::GetShowCmd() const {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetSafeHwnd() || !GetWindowPlacement(&placement)) return 0;
  return placement.rcNormalPosition.top;
}

void SensorHelperWindow::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Theme& theme = GetTheme();
  CPen* oldPen = dc.SelectObject(&theme.interfacePens[Theme::kDialogFramePen]);
  CBrush* oldBrush = dc.SelectObject(&theme.interfaceBrushes[Theme::kDialogBackgroundBrush]);
  dc.Rectangle(&client);
  if (picture_.IsLoaded()) {
    const CRect inner(client.left + 1, client.top + 1, client.right - 2, client.bottom - 2);
    picture_.Play(&dc, &inner);
  }
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}
