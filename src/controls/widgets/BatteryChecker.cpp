/*
 * Shows the battery charge and keeps track of the low state. Readings enter through Refresh and go
 * to Update, which stores them, switches the low state and its blink timer, and redraws if needed.
 * While the state is low, each timer tick flips the blink phase, redraws and reads again;
 * otherwise a new reading waits for a caller of Refresh, RefreshLow or Check. Init must come
 * first, as it loads the levels and pictures, creates the window and sets the rectangles that
 * drawing uses.
 */
#include "controls/widgets/BatteryChecker.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "core/fs/AppPaths.h"
#include "core/io/ConfigValueText.h"
#include "core/log/Logger.h"
#include "platform/system/PowerStatus.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsMessages.h"

const wchar_t* const BatteryChecker::kPictureNames[kPictureCount] = {L"10!.bmp", L"10.bmp", L"25!.bmp", L"25.bmp",
                                                                      L"50.bmp",  L"75.bmp", L"100.bmp"};

namespace {

constexpr int kLastButton = SoftKeyButtonRects::kPerGroup - 1;
// The size of the indicator when its first picture is missing.
constexpr int kFallbackWidth = 60;
constexpr int kFallbackHeight = 24;

}  // namespace

BatteryChecker& GetBatteryChecker() {
  static BatteryChecker checker;
  return checker;
}

// The steps are fixed and do not follow the critical level of the settings: 75 already gives
// "100.bmp", 20 to 49 give "50.bmp", 7 alone gives "25!.bmp" and anything lower "10.bmp".
int BatteryChecker::PictureIndexFor(int percentage) {
  if (percentage >= 75) return 6;
  if (percentage >= 50) return 5;
  if (percentage >= 20) return 4;
  if (percentage >= 8) return 3;
  if (percentage == 7) return 2;
  return 1;
}

void BatteryChecker::ReadBatteryLevels(int& critical, int& shutdown) {
  CString criticalText = L"6";
  CString shutdownText = L"4";
  GetSettingsStore().LoadBatteryLevels(criticalText, shutdownText);
  // A text that does not parse falls back to the same default that the text was preset with.
  critical = ParseIntOrDefault(criticalText, kDefaultCritical);
  shutdown = ParseIntOrDefault(shutdownText, kDefaultShutdown);
}

void BatteryChecker::ReadLevels() { ReadBatteryLevels(critical_, shutdown_); }

void BatteryChecker::LoadPictures(const std::wstring& pictureFolder, bool newLook) {
  const std::wstring folder = pictureFolder + (newLook ? L"/battery2/" : L"/battery/");
  for (int i = 0; i < kPictureCount; ++i) {
    const std::wstring path = folder + kPictureNames[i];
    // A missing picture does not stop Init; its slot stays empty and Draw then shows only the
    // background.
    if (!pictures_[static_cast<std::size_t>(i)].LoadFromFile(path)) {
      MainLog.WriteLog(0, L"battery: picture %s not loaded", path);
    }
  }
}

CRect BatteryChecker::PlaceIndicator(const CRect& client) {
  const int style = GetInstrumentGlobals().interfaceStyle;
  const int right = (style >= 2 ? PageArea.right : client.right) - 1;
  const int bottom = client.bottom - 1;
  int width = 0;
  int height = 0;
  if (pictureMode_) {
    // The first picture sets the size for all of them, so the pictures must be loaded before
    // placing.
    BitmapBuffer& first = pictures_[kBlinkPicture];
    const CSize size = first.IsEmpty() ? CSize(kFallbackWidth, kFallbackHeight) : first.GetSize();
    width = size.cx;
    height = size.cy;
  } else {
    const int freeWidth =
        std::min(client.right - PageArea.right, client.right - SoftKeyButtons.bottom[kLastButton].right);
    const int freeHeight =
        std::min(client.bottom - PageArea.bottom, client.bottom - SoftKeyButtons.right[kLastButton].bottom);
    width = std::max(freeWidth * 2 / 3, 0);
    height = std::max(freeHeight * 2 / 3, 0);
    // Keeps the battery three times as wide as high inside two thirds of the free corner: 60 x 30
    // becomes 60 x 20, and 60 x 16 becomes 48 x 16.
    if (width < 3 * height) {
      height = width / 3;
    } else {
      width = 3 * height;
    }
  }
  CRect rect(right - width, bottom - height, right, bottom);
  if (SoftKeyMode) {
    const CRect bar = GetSoftKeyBarRect();
    // An indicator wider than the room beside the bar is centred on that room, so with 50 pixels
    // free and a width of 60 it overhangs by 5 on each side.
    if (rect.left < bar.right) {
      const int centre = (bar.right + rect.right) / 2;
      rect.MoveToX(centre - width / 2);
    }
  }
  return rect;
}

// The tip is on the left: at 60 x 20 it covers x 0 to 5 and y 5 to 15, and the body the rest from
// x 5.
void BatteryChecker::LayOutBattery(int width, int height) {
  const int s = height / 4;
  tip_ = CRect(0, height / 2 - s, s, height / 2 + s);
  body_ = CRect(s, 0, width, height);
  level_ = body_;
}

BOOL BatteryChecker::Init(CWnd* parent) { return Init(parent, AppPaths::Get().BmpDir); }

BOOL BatteryChecker::Init(CWnd* parent, const std::wstring& pictureFolder) {
  if (parent == nullptr) return FALSE;
  // The levels have to be known before the Refresh below, which compares the charge with the
  // critical one.
  ReadLevels();
  const int style = GetInstrumentGlobals().interfaceStyle;
  pictureMode_ = style >= 1;
  if (pictureMode_) LoadPictures(pictureFolder, style >= 2);
  CRect client;
  parent->GetClientRect(&client);
  const CRect rect = PlaceIndicator(client);
  if (!Create(parent, rect, 0)) return FALSE;
  CreateThemeFontByHeight(font_, rect.Height(), false);
  LayOutBattery(rect.Width(), rect.Height());
  blink_ = false;
  // No reading is negative, so the first Refresh always counts as a change and sets the text,
  // level and state.
  percentage_ = -1;
  Refresh();
  MainLog.WriteLog(0, L"battery: %dpercent", percentage_);
  return TRUE;
}

void BatteryChecker::Refresh() {
  SYSTEM_POWER_STATUS status;
  GetSystemPowerStatus(&status);
  // Windows reports 255 for an unknown charge, which the cap turns into 100.
  Update(std::min<int>(status.BatteryLifePercent, 100), (status.BatteryFlag & BATTERY_FLAG_CHARGING) != 0);
}

bool BatteryChecker::RefreshLow() {
  Refresh();
  return low_;
}

void BatteryChecker::Update(int percentage, bool charging) {
  if (percentage == percentage_ && charging == charging_) return;
  percentage_ = percentage;
  charging_ = charging;
  MainLog.WriteLog(0, L"battery: %d%%, charging: %s", percentage, charging ? L"yes" : L"no");
  percentageText_.Format(L"%d", percentage);
  level_ = body_;
  // The charge fills from the right towards the tip: a 55-pixel body at 40 percent gets 22 pixels,
  // and an empty battery still 5.
  level_.left = body_.right - std::max(body_.Width() * percentage / 100, kMinLevelWidth);

  // The timer is touched only when the state changes, so repeated low readings do not restart the
  // blink interval. Charging ends the low state at any percentage.
  if (low_ && (percentage > critical_ || charging)) {
    KillTimer(kBlinkTimerId);
    low_ = false;
    blink_ = false;
  } else if (!low_ && percentage <= critical_ && !charging) {
    low_ = true;
    SetTimer(kBlinkTimerId, kBlinkMs, nullptr);
    MainLog.WriteLog(0, L"battery low");
  }
  if (pictureMode_) {
    const int index = PictureIndexFor(percentage);
    // Going from 60 to 61 percent keeps the same picture, so nothing is drawn, though the new
    // reading is already stored.
    if (index == pictureIndex_) return;
    pictureIndex_ = index;
  }
  DrawNow();
}

void BatteryChecker::DrawNow() {
  Draw(&m_memDC);
  BlitNow();
}

void BatteryChecker::Draw(CDC* dc) {
  if (dc == nullptr) return;
  Theme& theme = GetTheme();
  dc->FillRect(&m_clientRect, &theme.interfaceBrushes[Theme::kSkinBackgroundBrush]);
  if (pictureMode_) {
    // Reset first, so that both early returns below report that no picture was drawn.
    shownPicture_ = -1;
    if (pictureIndex_ < 0) return;
    // Only the lowest picture has a blink partner; the others ignore the phase.
    const int shown = pictureIndex_ == kLowPicture && blink_ ? kBlinkPicture : pictureIndex_;
    BitmapBuffer& picture = pictures_[static_cast<std::size_t>(shown)];
    if (picture.IsEmpty()) return;
    const CSize size = picture.GetSize();
    picture.DrawTransparentAt(dc, (m_width - size.cx) / 2, (m_height - size.cy) / 2, kTransparentColour);
    shownPicture_ = shown;
    return;
  }
  // The drawn battery blinks by being left out, with just the background showing in the other
  // phase.
  if (!blink_) DrawBattery(dc);
}

void BatteryChecker::DrawBattery(CDC* dc) {
  Theme& theme = GetTheme();
  CBrush& face = theme.interfaceBrushes[Theme::kFaceBrush];
  dc->FillRect(&body_, &face);
  // Above 30 percent is good, 11 to 30 medium, and 10 or less low.
  CBrush& level = percentage_ > greenLimit_    ? theme.interfaceBrushes[Theme::kBatteryGoodBrush]
                  : percentage_ > yellowLimit_ ? theme.interfaceBrushes[Theme::kBatteryMediumBrush]
                                               : theme.interfaceBrushes[Theme::kBatteryLowBrush];
  dc->FillRect(&level_, &level);
  CFont* previousFont = dc->SelectObject(&font_);
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF previousColour = dc->SetTextColor(theme.InterfaceColourOf(Theme::kTextColour));
  CRect text = body_;
  dc->DrawText(percentageText_, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc->SetTextColor(previousColour);
  dc->SetBkMode(previousMode);
  dc->SelectObject(previousFont);
  CBrush& frame = theme.interfaceBrushes[Theme::kTextBrush];
  // The frames come last because the fills reach to the edges of the same rectangles.
  dc->FrameRect(&body_, &frame);
  dc->FillRect(&tip_, &face);
  dc->FrameRect(&tip_, &frame);
}

void BatteryChecker::OnTimer(UINT_PTR id) {
  if (id != kBlinkTimerId) {
    CWndDoubleBuffer::OnTimer(id);
    return;
  }
  blink_ = !blink_;
  // Drawn here because Refresh redraws nothing while the reading is unchanged, and the new phase
  // would not show.
  DrawNow();
  Refresh();
}

void BatteryChecker::OnLButtonDblClk(UINT /*flags*/, CPoint /*point*/) {
  if (GetInstrumentGlobals().screenshotOnBattery == 0) return;
  // Posted, not sent, so this handler returns without waiting for the screenshot.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(kScreenshotMessage, 0, 0);
}

bool BatteryChecker::Check(bool ask) {
  if (!RefreshLow()) return false;
  const int answers = ask ? CMsgDlg::kContinue | CMsgDlg::kStopMeas : CMsgDlg::kOk;
  CMsgDlg box(g_TextsMessages.BatteryLow, answers, 0, CString());
  const int answer = MyDialog::DoModal(box);
  // With ask, any answer other than Stop Meas counts as going on; without it the result is true
  // however the box was closed.
  return ask ? answer == CMsgDlg::kStopMeas : true;
}
