/*
 * Builds the main window's geometry in two stages and hands it to the window. Init loads the
 * defaults of a style and lays the numbers of the setting texts over them; Arrange then fits the
 * result to the screen and, in style 2, derives the button positions. Apply measures the live
 * window, runs Arrange and moves the window, so Init has to come first. SetWindowRect goes the
 * other way, turning a rectangle into texts that the next Init reads back. The state lives in one
 * shared MainLayout object.
 */
#include "controls/layout/MainLayout.h"

#include <vector>

#include "analysis/PixelRounding.h"
#include "controls/IntListText.h"
#include "core/log/Logger.h"
#include "platform/ui/Wnd.h"
#include "settings/IniValues.h"
#include "settings/InstrumentGlobals.h"
#include "controls/layout/AppearanceSetup.h"

namespace {

constexpr int kSideTopDefaults[MainLayout::kSideButtonCount] = {0, 123, 261, 389, 522, 654, 788};
constexpr int kBottomLeftDefaults[MainLayout::kBottomButtonCount] = {191, 382, 573, 764, 955};
constexpr std::array<int, 5> kClassicMetrics = {249, 196, 65, 10, 6};
constexpr std::array<int, 5> kClassicLargeMetrics = {349, 196, 65, 10, 16};
constexpr std::array<int, 5> kNewStyleMetrics = {60, 200, 163, 10, 0};

SaveWindowLayoutFn g_saveWindowLayout = nullptr;

// Styles other than 1 and 2 take the defaults of style 0.
int DefaultsStyle(int style) { return style == 1 || style == 2 ? style : 0; }

void ReadNumber(const CString& text, int& value) {
  int parsed = 0;
  if (ParseLeadingInt(text, parsed)) value = parsed;
}

}  // namespace

// The order must match TextIndex, because texts and keys are paired by position. The spelling
// belongs to the stored key, so changing it would lose values already saved.
const wchar_t* const MainLayout::kTextKeys[kTextCount] = {
    L"screen x", L"screen y", L"screen width", L"screen height", L"side buttons tops", L"bottom buttons lefts",
    L"side buttons height", L"bottom buttons width", L"left buttons width", L"right buttons width",
    L"bottom buttons height", L"keyboard x", L"keyboard y", L"splited keyboard y", L"keyboard pen width",
    L"rec preview height"};

void MainLayout::Init(int style, bool useRight) {
  type = style == -1 ? 2 : style;
  useRightButtons = useRight;
  const bool instrument = GetInstrumentGlobals().IsInstrumentMode();
  const int s = DefaultsStyle(type);
  y = 0;
  sideButtonsHeight = 86;
  bottomButtonsHeight = 64;
  keyboardX = 12421;
  keyboardY = 50375;
  splitKeyboardY = 50875;
  recPreviewHeight = 4;
  topBarHeight = 0;
  // Outside instrument mode style 2 grows from 1125 x 800 to 1225 x 864, and the 64 extra pixels
  // of height are the top bar.
  if (s == 2) {
    x = 66;
    width = 1125;
    height = 800;
    bottomButtonsWidth = 98;
    leftButtonsWidth = 100;
    rightButtonsWidth = useRightButtons ? 120 : 0;
    keyboardPenWidth = 5;
    if (!instrument) {
      width += 100;
      height += 64;
      topBarHeight = 64;
      if (!useRightButtons) rightButtonsWidth = 100;
    }
  } else {
    x = s == 1 ? 85 : 0;
    width = s == 1 ? 1140 : 800;
    height = s == 1 ? 800 : 600;
    bottomButtonsWidth = s == 1 ? 98 : 86;
    leftButtonsWidth = 86;
    rightButtonsWidth = 86;
  }
  // The reference size is taken before the texts are read, so it stays the style's default size.
  // Arrange compares the final size with it to scale the buttons and to decide on the top bar.
  referenceWidth = width;
  referenceHeight = height;
  ReadRectTexts();
}

void MainLayout::ReadRectTexts() {
  ReadNumber(texts[kScreenX], x);
  ReadNumber(texts[kScreenY], y);
  ReadNumber(texts[kScreenWidth], width);
  ReadNumber(texts[kScreenHeight], height);
  ReadNumber(texts[kSideButtonsHeight], sideButtonsHeight);
  ReadNumber(texts[kBottomButtonsWidth], bottomButtonsWidth);
  ReadNumber(texts[kLeftButtonsWidth], leftButtonsWidth);
  ReadNumber(texts[kRightButtonsWidth], rightButtonsWidth);
  ReadNumber(texts[kBottomButtonsHeight], bottomButtonsHeight);
  ReadNumber(texts[kKeyboardX], keyboardX);
  ReadNumber(texts[kKeyboardY], keyboardY);
  ReadNumber(texts[kSplitKeyboardY], splitKeyboardY);
  ReadNumber(texts[kKeyboardPenWidth], keyboardPenWidth);
  ReadNumber(texts[kRecPreviewHeight], recPreviewHeight);
}

MainLayout::Placement MainLayout::Arrange(const ScreenMetrics& screen) {
  // A size below 1, such as a text of "0", stands for the whole screen.
  if (width < 1) width = screen.screenWidth;
  if (height < 1) height = screen.screenHeight;

  Placement p;
  p.outerWidth = width + screen.frameWidth;
  p.outerHeight = height + screen.frameHeight;
  // The client size shrinks by the excess so that the frame still fits. With a screen 1024 wide, a
  // frame of 16 and a width of 1225, the outer width 1241 is 217 too large, leaving a client width
  // of 1008.
  if (p.outerWidth > screen.screenWidth) {
    width -= p.outerWidth - screen.screenWidth;
    p.outerWidth = screen.screenWidth;
  }
  if (p.outerHeight > screen.screenHeight) {
    height -= p.outerHeight - screen.screenHeight;
    p.outerHeight = screen.screenHeight;
  }
  // A window lower than the reference gives up the top bar. Only Init sets the height again, so a
  // later Arrange with more room does not bring the bar back.
  if (height < referenceHeight) topBarHeight = 0;

  // The window is first pushed back from the far edge, then a negative result becomes 0. With a
  // virtual width of 1920 and an outer width of 1241, x = 900 moves to 679.
  if (x + p.outerWidth > screen.virtualWidth) x = screen.virtualWidth - p.outerWidth;
  if (y + p.outerHeight > screen.virtualHeight) y = screen.virtualHeight - p.outerHeight;
  if (x < 0 || x > screen.virtualWidth) x = 0;
  if (y < 0 || y > screen.virtualHeight) y = 0;
  p.x = x;
  p.y = y;

  // The other styles leave here with the button and label positions untouched. For them a client
  // size of 1125 x 800 is enough for the large metrics.
  if (DefaultsStyle(type) != 2) {
    const bool large = (width >= 1140 && height >= 800) || (width >= 1125 && height >= 800);
    desktopButtonMetrics = large ? kClassicLargeMetrics : kClassicMetrics;
    return p;
  }
  desktopButtonMetrics = kNewStyleMetrics;
  ReadScaledList(sideButtonTops.data(), kSideTopDefaults, kSideButtonCount, texts[kSideButtonsTops], height,
                 referenceHeight);
  ReadScaledList(bottomButtonLefts.data(), kBottomLeftDefaults, kBottomButtonCount, texts[kBottomButtonsLefts],
                 width, referenceWidth);
  // Labels sit on a grid of seven steps between the first and last button, with the remainder put
  // into the gap before the third label. Tops from 0 to 788 give step 112 and rest 4, so the
  // labels are at 0, 112, 340, 452, 564, 676 and 788.
  const int first = sideButtonTops[0];
  const int last = sideButtonTops[kSideButtonCount - 1];
  const int step = (last - first) / 7;
  const int rest = (last - first) % 7;
  keyLabelTops = {first, first + step, first + 3 * step + rest, first + 4 * step + rest, first + 5 * step + rest,
                  first + 6 * step + rest, last};
  return p;
}

void MainLayout::Apply() { Apply(AfxGetMainWnd()); }

void MainLayout::Apply(CWnd* mainWindow) {
  if (!mainWindow || !mainWindow->GetSafeHwnd()) return;
  CRect window;
  CRect client;
  mainWindow->GetWindowRect(&window);
  mainWindow->GetClientRect(&client);
  ScreenMetrics screen;
  screen.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  screen.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  screen.virtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  screen.virtualHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // The frame is measured on the live window, since Arrange works with client sizes while
  // SetWindowPos expects the outer size.
  screen.frameWidth = window.Width() - client.Width();
  screen.frameHeight = window.Height() - client.Height();
  const Placement p = Arrange(screen);
  mainWindow->SetWindowPos(nullptr, p.x, p.y, p.outerWidth, p.outerHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
  MainLog.WriteLog(0, L"x = %d, y = %d, cx = %d, cy = %d", x, y, width, height);
}

// Changes the record only; the window itself moves at the next Apply. The rectangle counts as
// client size: 100, 50, 1100, 750 gives a place of 100, 50 and a size of 1000 x 700.
void MainLayout::SetWindowRect(int left, int top, int right, int bottom) {
  width = right - left;
  height = bottom - top;
  x = left;
  y = top;
  // The texts must be written before Init runs, which would otherwise put the style's defaults or
  // the older texts back in place of the new rectangle.
  texts[kScreenX].Format(L"%d", x);
  texts[kScreenY].Format(L"%d", y);
  texts[kScreenWidth].Format(L"%d", width);
  texts[kScreenHeight].Format(L"%d", height);
  if (g_saveWindowLayout) g_saveWindowLayout(*this);
  Init(type, useRightButtons);
}

void MainLayout::GetDefaultPageRect(RECT& rect) const {
  switch (DefaultsStyle(type)) {
    case 1: rect = RECT{85, 0, 1225, 800}; break;
    case 2: rect = RECT{66, 0, 1191, 800}; break;
    default: rect = RECT{0, 0, 800, 600}; break;
  }
}

// Unlike the fixed page rectangle, this follows the reference size: style 2 outside instrument
// mode ends at 66 + 1225 = 1291, not at 1191.
CRect MainLayout::GetKeyBarRect() const {
  int left = 0;
  switch (DefaultsStyle(type)) {
    case 1: left = 85; break;
    case 2: left = 66; break;
    default: break;
  }
  return CRect(left, 0, left + referenceWidth, referenceHeight);
}

void MainLayout::GetWorkArea(RECT& rect) const { GetWorkArea(rect, AfxGetMainWnd()); }

void MainLayout::GetWorkArea(RECT& rect, CWnd* mainWindow) const {
  rect = RECT{};
  if (!mainWindow || !mainWindow->GetSafeHwnd()) return;
  CRect client;
  mainWindow->GetClientRect(&client);
  GetWorkArea(rect, PageArea, client.bottom);
}

void MainLayout::GetWorkArea(RECT& rect, const RECT& pageArea, int clientHeight) const {
  rect.left = pageArea.left;
  rect.top = pageArea.bottom;
  // This position is computed by Arrange in style 2 only; until then it is the initial 0.
  rect.right = bottomButtonLefts[0];
  rect.bottom = clientHeight - 1;
}

MainLayout& GetMainLayout() {
  static MainLayout layout;
  return layout;
}

void SetSaveWindowLayoutHook(SaveWindowLayoutFn fn) { g_saveWindowLayout = fn; }

// Numbers from the text are taken as they stand, without scaling. The out array must have room for
// count values.
void ReadScaledList(int* out, const int* defaults, int count, const CString& text, int target, int reference) {
  const std::vector<int> values = SplitToInts(text, L',');
  // One number too few or too many drops the whole text in favour of the defaults.
  if (static_cast<int>(values.size()) == count) {
    for (int i = 0; i < count; ++i) out[i] = values[static_cast<std::size_t>(i)];
    return;
  }
  for (int i = 0; i < count; ++i) {
    // The multiplication is done in double before dividing, so no fraction is lost early: 955 at
    // target 980 and reference 1225 gives 764. A zero reference would divide by zero, so it leaves
    // the defaults unscaled.
    out[i] = target != reference && reference != 0
                 ? RoundToPixel(static_cast<double>(defaults[i]) * target / reference)
                 : defaults[i];
  }
}
