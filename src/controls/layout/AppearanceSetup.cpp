/*
 * Builds the look of the program: colours, fonts, measured text sizes, the page area and the
 * soft-key rectangles. InitGuiTheme runs the whole sequence, and its order carries the
 * dependencies: colours and face name, then fonts, then metrics measured with them, then the page
 * area, then the key font fitted to the remaining space. Results go into the shared Theme,
 * GraphMetrics, GuiMetrics, SoftKeyButtons and PageArea. Styles 0 and 1 place the page between
 * button rectangles; from style 2 on its margins come straight from the layout. ApplyColorScheme
 * also works alone, replacing just the graph colours and the objects made from them.
 */
#include "controls/layout/AppearanceSetup.h"

#include <algorithm>

#include "controls/ColourScheme.h"
#include "controls/IntListText.h"
#include "controls/Skin.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "platform/base/CWinThread.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "settings/InstrumentGlobals.h"
#include "controls/layout/MainLayout.h"

RECT PageArea{};
int PageAreaTop = 0;
int PageHeaderBottom = 0;

int GetPageAreaTop() { return PageAreaTop != 0 ? PageAreaTop : static_cast<int>(PageArea.top); }
int GetPageHeaderBottom() { return PageHeaderBottom != 0 ? PageHeaderBottom : static_cast<int>(PageArea.top); }
RECT ScreenRect{};
InterfaceMetrics GuiMetrics;
SoftKeyButtonRects SoftKeyButtons;

namespace {

constexpr wchar_t kNumberSample[] = L"888888.888e+888MMM 888888.888e+888M";
constexpr wchar_t kBalancingSample[] = L"VYVAZOVANI";
constexpr int kBalancingSampleWidth = 96;
constexpr wchar_t kClockSample[] = L"88:88 m.m.\n88.88.8888";
constexpr wchar_t kCondensedFace[] = L"Roboto Condensed";
constexpr int kNewLookIconFontMaxHeight = 26;

// Row 1 belongs to layout type 1, row 0 to the other types; the numbers are the button starts at
// the layout's reference size.
constexpr int kSideTopDefaults[2][5] = {{4, 125, 246, 367, 488}, {32, 186, 340, 494, 648}};
constexpr int kBottomLeftDefaults[2][5] = {{90, 222, 354, 486, 618}, {93, 305, 517, 731, 943}};

std::wstring& ColourFolder() {
  static std::wstring folder;
  return folder;
}

bool IsNewLook(int style) { return style >= 2; }

// Every font handle of the theme in a fixed order, so that two lists taken before and after
// re-making the fonts pair each old handle with its successor.
std::vector<HGDIOBJ> ThemeFontHandles(Theme& theme) {
  std::vector<HGDIOBJ> handles;
  for (CFont& f : theme.fonts) handles.push_back(f.GetSafeHandle());
  for (ThemeFontEntry& n : theme.numberFonts) handles.push_back(n.font.GetSafeHandle());
  for (ThemeFontTable* table : {&NormalFontTable(), &BoldFontTable()}) {
    // A missing font still takes its place in the list: leaving it out would shift the later
    // entries and pair handles with the wrong successors.
    for (CFont* f : *table) handles.push_back(f ? f->GetSafeHandle() : nullptr);
  }
  return handles;
}

using FontSuccessors = std::vector<std::pair<HGDIOBJ, HGDIOBJ>>;

BOOL MoveWindowToNewFont(HWND hwnd, LPARAM lParam) {
  const auto& successors = *reinterpret_cast<const FontSuccessors*>(lParam);
  // Read once, before any change. Windows may give a new font the value of a deleted one, so
  // reading again after WM_SETFONT could match another old entry and move the window twice.
  const auto held = reinterpret_cast<HGDIOBJ>(SendMessage(hwnd, WM_GETFONT, 0, 0));
  for (const auto& [old, now] : successors) {
    if (held != old) continue;
    SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(now), TRUE);
    break;
  }
  return TRUE;
}

BOOL MoveTreeToNewFonts(HWND top, LPARAM lParam) {
  MoveWindowToNewFont(top, lParam);
  EnumChildWindows(top, MoveWindowToNewFont, lParam);
  return TRUE;
}

// Windows hold fonts by handle: those that used a theme font are told its successor, so that
// none keeps a deleted one.
void TellWindowsOfNewFonts(const std::vector<HGDIOBJ>& before, const std::vector<HGDIOBJ>& after) {
  FontSuccessors successors;
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    // The old handles serve only as values to compare, as their fonts may be deleted by now. Null
    // entries are left out because WM_GETFONT returns null for a window on the system font, which
    // would then match.
    if (before[i] != nullptr && before[i] != after[i]) successors.emplace_back(before[i], after[i]);
  }
  if (successors.empty()) return;
  // Visits windows of the calling thread only, so it has to run on the thread that owns them. The
  // enumeration is over when the call returns, which keeps the pointer to the local list valid.
  EnumThreadWindows(GetCurrentThreadId(), MoveTreeToNewFonts, reinterpret_cast<LPARAM>(&successors));
}

// Fonts 0 to 11 as (tenths of a point, bold) for the classic look; style 1 has the
// larger fonts 10 and 11.
void CreateClassicFonts(Theme& theme, int style) {
  struct Spec {
    int tenths;
    bool bold;
  };
  const int large = style == 1 ? 160 : 120;
  const Spec specs[12] = {{140, false}, {140, false}, {140, true}, {120, false}, {120, true}, {150, false},
                          {80, false},  {90, false},  {100, false}, {100, true}, {large, false}, {large, true}};
  for (int i = 0; i < 12; ++i) {
    if (specs[i].bold) {
      CreateBoldPointFont(specs[i].tenths, theme.Font(i));
    } else {
      CreatePointFont(specs[i].tenths, theme.Font(i));
    }
  }
}

// Fonts 0 to 11 of the new look in points; fonts 5 and 6 are point fonts in tenths.
void CreateNewLookFonts(Theme& theme) {
  struct Spec {
    int points;
    bool bold;
  };
  const Spec specs[12] = {{14, false}, {15, false}, {15, true}, {13, false}, {13, true}, {0, false},
                          {0, false},  {10, false}, {12, false}, {12, true}, {16, false}, {16, true}};
  for (int i = 0; i < 12; ++i) {
    // The zeros in the table are placeholders: font 5 is 22.5 points, which a whole number cannot
    // hold, so both are made below in tenths.
    if (i == 5 || i == 6) continue;
    CreateThemeFontByPoints(theme.Font(i), specs[i].points, specs[i].bold);
  }
  CreatePointFont(225, theme.Font(5));
  CreatePointFont(80, theme.Font(6));
}

// The balancing font (font 12): classic, bold from the skin's size downwards in tenths of
// that size until the sample is narrow enough; new look, the skin's size in points, at
// most 26 pixels high.
void CreateBalancingFont(Theme& theme, int style, int skinFontHeight) {
  CFont& font = theme.Font(Theme::kBalancingFont);
  if (IsNewLook(style)) {
    CreateThemeFontByPoints(font, std::max(skinFontHeight, 1), false);
    if (GetFontHeight(&font) > kNewLookIconFontMaxHeight) CreateThemeFontByHeight(font, kNewLookIconFontMaxHeight, false);
    return;
  }
  // A skin height of 12 gives 120, and the loop tries 120, 108, 96 and so on down to 12 tenths of
  // a point. If even the last is too wide, it stays in use. The lower limits keep a height of 0
  // from asking for size 0.
  const int start = std::max(10 * skinFontHeight, 10);
  for (int tenthsOfStart = 10; tenthsOfStart >= 1; --tenthsOfStart) {
    CreateBoldPointFont(std::max(start * tenthsOfStart / 10, 1), font);
    if (GetTextSizeInFont(&font, kBalancingSample).cx <= kBalancingSampleWidth) return;
  }
}

void CreateDigitAndSmallFonts(Theme& theme, int style) {
  if (IsNewLook(style)) {
    CreateFontByPoints(theme.DigitFont(), kCondensedFace, 20, false);
    CreateFontByPoints(theme.SmallFont(), kCondensedFace, 10, false);
  } else {
    CreateBoldPointFont(200, theme.DigitFont());
    CreateBoldPointFont(100, theme.SmallFont());
  }
}

// The key font fits the clock sample into the work area below the pages.
void CreateKeyFont(Theme& theme, int style, int clientHeight) {
  if (!IsNewLook(style)) {
    CreateBoldPointFont(120, theme.KeyFont());
    return;
  }
  RECT area{};
  // Reads PageArea, so SetPageArea must have run for the same client height.
  GetMainLayout().GetWorkArea(area, PageArea, clientHeight);
  const SIZE box{area.right - area.left, area.bottom - area.top};
  ShrinkFontToFit(theme.KeyFont(), kClockSample, box, kCondensedFace, 14, false);
}

void MeasureListMetrics(Theme& theme, int style) {
  ScreenMeasureDc screen;
  CDC* dc = screen.Dc();
  // Selected to measure the marks and put back at the end, because a font should not stay selected
  // in a device context that is being given up.
  CFont* old = dc->SelectObject(&theme.Font(1));
  const CString marks[3] = {CString(L"\u2713"), CString(L"!"), CString(L"\u2022")};
  theme.words[Theme::kMarkerWidthWord] = 12;
  theme.words[Theme::kMarkTextWidthWord] = static_cast<COLORREF>(2 + GetMaxTextWidth(dc, marks, 3));
  theme.words[Theme::kCellGapWord] = 5;
  int lineHeight = GetFontHeight(&theme.Font(1));
  // A new-look line must also hold the heights of fonts 0 and 3 together: with 24, 23 and 20 for
  // fonts 1, 0 and 3 the line becomes 43, not 24.
  if (IsNewLook(style)) lineHeight = std::max(lineHeight, GetFontHeight(&theme.Font(0)) + GetFontHeight(&theme.Font(3)));
  theme.words[Theme::kLineHeightWord] = static_cast<COLORREF>(lineHeight);
  theme.words[Theme::kScrollBarWidthWord] = 6;
  theme.words[Theme::kFaceWord] = 0;
  dc->SelectObject(old);
}

void MeasureValueField(Theme& theme) {
  // A sample of 90 by 16 pixels gives 95 in slot 3, 21 in slot 5, 16 in slot 7 and 90 in slot 8:
  // slots 3, 5 and 6 include the offset of 5, slots 7 to 9 are bare sizes.
  const CSize wide = GetTextSizeInFont(&theme.Font(Theme::kAxisFont), L"+888888.88888");
  GraphMetrics[2] = 5;
  GraphMetrics[3] = 5 + wide.cx;
  GraphMetrics[4] = 5;
  GraphMetrics[5] = 5 + wide.cy;
  GraphMetrics[6] = 5 + GetTextSizeInFont(&theme.Font(Theme::kAxisFont), L"+8888.8").cx;
  GraphMetrics[7] = wide.cy;
  GraphMetrics[8] = wide.cx;
  GraphMetrics[9] = GetTextSizeInFont(&theme.Font(Theme::kAxisFont), L"88888").cx;
}

void SetPageArea(int style, int width, int height) {
  const MainLayout& layout = GetMainLayout();
  if (IsNewLook(style)) {
    // Equal coordinates make each rectangle empty, so no client point falls inside one.
    const RECT none{-1, -1, -1, -1};
    SoftKeyButtons.left.fill(none);
    SoftKeyButtons.right.fill(none);
    SoftKeyButtons.bottom.fill(none);
    SoftKeyButtons.sideTextInset = 0;
    PageArea = RECT{layout.leftButtonsWidth, layout.topBarHeight, width - layout.rightButtonsWidth,
                    height - layout.bottomButtonsHeight};
  } else {
    LayoutSoftKeyButtons(width, height);
    SoftKeyButtons.sideTextInset = 11;
    PageArea = RECT{SoftKeyButtons.left[0].right + 4, 0, SoftKeyButtons.right[0].left - 4,
                    SoftKeyButtons.bottom[0].top - 1};
  }
  const CRect page(PageArea);
  GuiMetrics.pageWidth = page.Width();
  GuiMetrics.pageHeight = page.Height();
  GuiMetrics.pageHeightThreeQuarters = page.Height() * 3 / 4;
  GuiMetrics.pageMargin = 10;
  GuiMetrics.pageWidthInsideMargins = page.Width() - 2 * GuiMetrics.pageMargin;
  GuiMetrics.halfPageHeight = page.Height() / 2;
}

// Positions from the text when it holds exactly five numbers; else the style's defaults,
// spread evenly over the span grown by `grow` when the screen is not the design size (in
// either direction: the gaps between the buttons then make room for the key labels).
// `size` receives the button size along the list.
std::vector<int> ButtonPositions(const CString& text, const int* defaults, int buttonSize, bool designSize, int grow,
                                 int gapPerButton, int& size) {
  std::vector<int> values = SplitToInts(text, L',');
  size = buttonSize;
  if (values.size() == 5) return values;
  values.assign(defaults, defaults + 5);
  if (designSize) return values;
  // Runs from the start of the first button to the end of the last. With defaults 4 to 488,
  // buttons of 100 and grow 120 it is 704; with a gap of 16 the size stays 100, the step is 151
  // and the starts are 4, 155, 306, 457 and 608, the last button ending at 708.
  const int span = defaults[4] + buttonSize - defaults[0] + grow;
  // On a smaller screen the buttons shrink to keep the gaps: with the same defaults and grow -184
  // the span is 400, the size 67 and the step 83, which leaves 16 between buttons.
  size = std::min(buttonSize, (span - 4 * gapPerButton) / 5);
  const int step = (span - size) / 4;
  for (int k = 0; k < 5; ++k) values[static_cast<std::size_t>(k)] = defaults[0] + k * step;
  return values;
}

}  // namespace

void SetColourSchemeFolder(const std::wstring& folder) { ColourFolder() = folder; }

void LayoutSoftKeyButtons(int width, int height) {
  const MainLayout& layout = GetMainLayout();
  const int s = layout.type == 1 ? 1 : 0;
  // The small font must exist already, as its height sets the smallest gap between buttons.
  // PageArea is not updated here; SetPageArea calls this method and then derives the page from the
  // rectangles.
  const int fh = GetFontHeight(&GetTheme().SmallFont());
  int buttonHeight = 0;
  int buttonWidth = 0;
  const bool designSize = width == layout.referenceWidth && height == layout.referenceHeight;
  const std::vector<int> tops =
      ButtonPositions(layout.texts[MainLayout::kSideButtonsTops], kSideTopDefaults[s], layout.sideButtonsHeight,
                      designSize, height - layout.referenceHeight, 4 * fh / 3, buttonHeight);
  const std::vector<int> lefts =
      ButtonPositions(layout.texts[MainLayout::kBottomButtonsLefts], kBottomLeftDefaults[s], layout.bottomButtonsWidth,
                      designSize, width - layout.referenceWidth, fh, buttonWidth);
  for (int k = 0; k < SoftKeyButtonRects::kPerGroup; ++k) {
    const int top = tops[static_cast<std::size_t>(k)];
    const int left = lefts[static_cast<std::size_t>(k)];
    SoftKeyButtons.left[static_cast<std::size_t>(k)] = RECT{0, top, layout.leftButtonsWidth, top + buttonHeight};
    SoftKeyButtons.right[static_cast<std::size_t>(k)] =
        RECT{width - layout.rightButtonsWidth, top, width, top + buttonHeight};
    SoftKeyButtons.bottom[static_cast<std::size_t>(k)] =
        RECT{left, height - layout.bottomButtonsHeight, left + buttonWidth, height};
  }
  MainLog.WriteLog(0, L"side buttos tops %s", JoinInts(tops));
  MainLog.WriteLog(0, L"bottom buttos lefts %s", JoinInts(lefts));
}

void CreateThemeFonts(int style, int skinFontHeight) {
  Theme& theme = GetTheme();
  // The old fonts go before new ones are made, so a caller that wants to move windows over has to
  // collect the handles first, as InitGuiTheme does.
  for (auto& f : theme.fonts) DeleteGdiObjectSafe(f);
  if (IsNewLook(style)) {
    CreateNewLookFonts(theme);
  } else {
    CreateClassicFonts(theme, style);
  }
  CreateBalancingFont(theme, style, skinFontHeight);
  for (int i = 0; i < Theme::kNumberFontCount; ++i) {
    ThemeFontEntry& entry = theme.numberFonts[static_cast<std::size_t>(i)];
    // Sizes rise by 5 points from 10: entry 0 is 10 points, entry 1 is 15. The sample size is kept
    // beside the font and must be measured again whenever the font changes.
    CreatePointFont(100 + 50 * i, entry.font);
    entry.sampleSize = GetTextSizeInFont(&entry.font, kNumberSample);
  }
  BuildFontTable(NormalFontTable(), theme.faceName, FW_NORMAL);
  BuildFontTable(BoldFontTable(), theme.faceName, FW_BOLD);
}

void ApplyColorScheme() {
  Theme& theme = GetTheme();
  InstrumentGlobals& globals = GetInstrumentGlobals();
  if (globals.colorScheme == 0 || globals.colorScheme == 1) {
    theme.SetSchemeColours(BuiltInColourScheme(globals.colorScheme));
  } else {
    const std::wstring path = JoinPath(ColourFolder(), globals.colorSchemeName.str() + L".col");
    // A working copy, so whatever a failed read leaves in it never reaches the theme.
    ColourScheme scheme = theme.GetSchemeColours();
    if (!globals.colorSchemeName.IsEmpty() && ReadColourSchemeFile(path, scheme)) {
      theme.SetSchemeColours(scheme);
    } else {
      // The setting itself is changed, so the next call takes the built-in branch and does not try
      // the file again.
      globals.colorScheme = 0;
      globals.colorSchemeName.Empty();
      theme.SetSchemeColours(BuiltInColourScheme(0));
    }
  }
  // Needed after either branch, because pens and brushes keep the colour they were made with.
  theme.CreateGraphObjects();
}

bool SaveColorScheme(const std::wstring& path) { return WriteColourSchemeFile(path, GetTheme().GetSchemeColours()); }

// Meaningful once InitGuiTheme has filled slot 13; a flag of 0 gives height 0.
int GetRecPreviewHeight() { return GraphMetrics[13] * GetInstrumentGlobals().recPreview; }

void InitGuiTheme() {
  Theme& theme = GetTheme();
  const std::vector<HGDIOBJ> fontsBefore = ThemeFontHandles(theme);
  const int style = GetInstrumentGlobals().interfaceStyle;
  const Skin& skin = GetSkin();
  MainLayout& layout = GetMainLayout();

  // The palette comes before the scheme: graph brushes 6 and 7 take palette colours.
  theme.faceName = IsNewLook(style) ? L"Calibri" : L"Arial";
  theme.SetInterfaceColours(style, {skin.mainScreenColour, skin.mainScreenTextColour, skin.keyboardColour,
                                    skin.keyboardTextColour, skin.keyboardBorderColour});
  // ApplyColorScheme reads a scheme file over the current colours, so scheme 0 is set first as a
  // known base for whatever the file leaves out.
  theme.SetSchemeColours(BuiltInColourScheme(0));
  ApplyColorScheme();

  theme.keyOutlinePenWidth = layout.keyboardPenWidth;
  theme.CreateInterfaceObjects();
  CreateThemeFonts(style, skin.iconTextFontHeight);

  GraphMetrics[10] = GetFontHeight(&theme.Font(1));
  GraphMetrics[11] = GetFontHeight(&theme.Font(3));
  GraphMetrics[12] = GetFontHeight(&theme.Font(5));
  GraphMetrics[13] = GetFontHeight(&theme.Font(Theme::kAxisFont));
  MeasureListMetrics(theme, style);

  int width = layout.width;
  int height = layout.height;
  if (CWnd* main = AfxGetMainWnd()) {
    CRect client;
    main->GetClientRect(&client);
    width = client.Width();
    height = client.Height();
  }
  ScreenRect = RECT{0, 0, width, height};
  // The soft-key layout measures the small font, so it exists before the page area.
  CreateDigitAndSmallFonts(theme, style);
  SetPageArea(style, width, height);

  GuiMetrics.captionWidth = GetTextSizeInFont(&theme.Font(3), L"MCONTINUEM").cx;
  GuiMetrics.tripleStatusHeight = 3 * GraphMetrics[11];
  MeasureValueField(theme);
  GuiMetrics.recPreviewHeight = GetRecPreviewHeight();
  CreateKeyFont(theme, style, height);
  // Comes after the last font is made, so that the second list holds the final handles in the same
  // order as the first.
  TellWindowsOfNewFonts(fontsBefore, ThemeFontHandles(theme));
}
