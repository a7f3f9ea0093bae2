#pragma once
// The appearance set-up: fills the theme (controls/Theme.h) once at start-up for the
// interface style and the skin, and again for the graph colour scheme whenever the user
// changes it; lays out the fifteen soft-key buttons of the classic styles and the page
// area between them.

#include <array>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// The rectangle of the page content in the main window's client area.
extern RECT PageArea;
// The top of a page's lists and the bottom of its title bars, set when a page window is made;
// while 0 they are read as PageArea.top.
extern int PageAreaTop;
extern int PageHeaderBottom;
int GetPageAreaTop();
int GetPageHeaderBottom();
// The client rectangle of the main window the interface was laid out for.
extern RECT ScreenRect;

// Metrics of pages and dialogs measured by the set-up.
struct InterfaceMetrics {
  int pageWidth = 0;
  int pageHeight = 0;
  int pageHeightThreeQuarters = 0;
  int pageMargin = 10;
  int pageWidthInsideMargins = 0;
  int captionWidth = 0;        // "MCONTINUEM" in F4
  int tripleStatusHeight = 0;  // three times the F4 height
  int halfPageHeight = 0;
  int recPreviewHeight = 0;
};
extern InterfaceMetrics GuiMetrics;

// The soft-key buttons of styles 0 and 1 in main-window client coordinates (all -1 in
// style 2) and the text inset of the side buttons.
struct SoftKeyButtonRects {
  static constexpr int kPerGroup = 5;
  std::array<RECT, kPerGroup> left{};
  std::array<RECT, kPerGroup> right{};
  std::array<RECT, kPerGroup> bottom{};
  int sideTextInset = 0;
};
extern SoftKeyButtonRects SoftKeyButtons;

// The folder the colour scheme files ("<name>.col") are looked up in.
void SetColourSchemeFolder(const std::wstring& folder);

// Fills the whole theme for the interface style of the global options, the skin and the
// main layout (the main window's client size, or the layout's size without a window).
void InitGuiTheme();
// Sets the graph colours from the setting "color scheme" (0 and 1 built in, 2 or more the
// file "color scheme name" + ".col" of the colours folder, read over the current colours)
// and re-makes the graph pens, brushes and colour sets. A missing file sets the setting
// to 0 with an empty name and uses scheme 0.
void ApplyColorScheme();
// Writes the current scheme into the file. False when it could not be written.
bool SaveColorScheme(const std::wstring& path);
// The F9 height times the record-preview flag of the global options.
int GetRecPreviewHeight();
// The button rectangles of styles 0 and 1 for the client size (SoftKeyButtons).
void LayoutSoftKeyButtons(int width, int height);
// The fonts of the theme (fonts 0 to 12, the number fonts and the two ladders) for the
// style, with the skin's icon text font height.
void CreateThemeFonts(int style, int skinFontHeight);
