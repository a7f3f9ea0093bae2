#pragma once
// The program-wide set of colours, pens, brushes and fonts that every custom-drawn window
// selects (and never owns). Objects are numbered from 0 within their group: theme pen n
// (16 graph pens), theme brush n (8 graph brushes), theme font n (16 fonts), theme
// colour n (word n of the first block), interface brush n (24) and interface pen n (12).
// The record is created empty; the appearance set-up fills the interface part for the
// interface style and the colour scheme fills the graph part (controls/AppearanceSetup.h).

#include <array>

#include "controls/ColourScheme.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"

// Each channel at most 128 grows by the amount, every other channel shrinks by it,
// modulo 256.
COLORREF ShiftColour(COLORREF colour, int amount);

// A curve colour with its brush and 1 px pen, and a contrast colour (ShiftColour by 70)
// with its brush and pen.
class ThemeColourSet {
 public:
  ThemeColourSet() = default;
  ~ThemeColourSet() = default;
  ThemeColourSet(const ThemeColourSet&) = delete;
  ThemeColourSet& operator=(const ThemeColourSet&) = delete;

  // Deletes the four objects, stores the colour and makes them again.
  void Set(COLORREF c);
  void DeleteObjects();

  COLORREF colour = 0;
  CBrush brush;
  CPen pen;
  COLORREF contrastColour = 0;
  CBrush contrastBrush;
  CPen contrastPen;
};

// A font with the pixel size of the number sample text measured in it.
struct ThemeFontEntry {
  CFont font;
  SIZE sampleSize;
};

class Theme {
 public:
  static constexpr int kFirstBlockWords = 42;
  static constexpr int kGraphPenCount = 16;
  static constexpr int kGraphBrushCount = 8;
  static constexpr int kSecondBlockWords = 60;
  static constexpr int kInterfaceBrushCount = 24;
  static constexpr int kInterfacePenCount = 12;
  static constexpr int kLevelBrushCount = 20;
  static constexpr int kFontCount = 16;
  static constexpr int kNumberFontCount = 8;
  static constexpr int kColourSetCount = 6;

  // First block words that are not colours: the five metrics of the cell grid.
  static constexpr int kMarkerWidthWord = 0;     // 12
  static constexpr int kMarkTextWidthWord = 1;   // 2 + the widest mark text in font 1
  static constexpr int kCellGapWord = 2;         // 5
  static constexpr int kLineHeightWord = 3;      // row height of grids and lists
  static constexpr int kScrollBarWidthWord = 4;  // 6
  static constexpr int kFaceWord = 5;            // the face lives in faceName
  static constexpr int kGraphBackgroundWord = 6;

  // Second-block words by their use.
  enum InterfaceColour {
    kTextColour = 0, kPaperColour = 1, kAccentColour = 2, kDialogFrameColour = 3, kFaceColour = 11,
    kBatteryGood = 12, kBatteryMedium = 13, kBatteryLow = 14, kSkinColour1 = 15, kSkinColour2 = 16,
    kSkinColour3 = 17, kSkinColour4 = 18, kSkinColour5 = 19, kProgressColour = 20, kRed2 = 21, kGridColour = 22,
    kAxisLabelColour = 23, kZoneGood = 25, kZoneWarning = 26, kZoneAlarm = 27, kBarPenColour = 28,
    kDarkGrey = 29, kPageBackground = 33, kDialogBackground = 34, kPanelBackground = 35,
    kCellBackground1 = 37, kCellSelected1 = 40, kCellText1 = 46, kCellText4 = 49, kCellMark1 = 50,
    kCellHighlight1 = 53, kCellHighlight4 = 56, kCellLine1 = 57, kCellLine2 = 58
  };
  // Interface brushes by use (the second-block word each is made from in brackets). These
  // numbers are the ones the program uses; no other file gives a number a meaning.
  enum InterfaceBrush {
    kPageBackgroundBrush = 0,    // (33)
    kDialogBackgroundBrush = 1,  // (34)
    kPanelBackgroundBrush = 2,   // (35)
    kAccentBrush = 3,            // (2)
    kPaperBrush = 4,             // (1)
    kTextBrush = 5,              // (0)
    kWord4Brush = 6,
    kWord5Brush = 7,
    kWord9Brush = 8,
    kWord10Brush = 9,
    kFaceBrush = 10,             // (11)
    kBatteryGoodBrush = 11,      // (12)
    kBatteryMediumBrush = 12,    // (13)
    kBatteryLowBrush = 13,       // (14)
    kSkinBackgroundBrush = 14,   // (15) skin colour 1: the main window and its pictures
    kKeyboardBrush = 15,         // (17) skin colour 3
    kProgressBrush = 16,         // (20)
    kRed2Brush = 17,             // (21)
    kWord6Brush = 18,
    kWord7Brush = 19,
    kZoneGoodBrush = 20,         // (25)
    kZoneWarningBrush = 21,      // (26)
    kZoneAlarmBrush = 22,        // (27)
    kDarkGreyBrush = 23          // (29)
  };
  // Interface pens by use (pen 6 is never made).
  enum InterfacePen {
    kWideWord8Pen = 0, kDialogFramePen = 1, kWord8Pen = 2, kAccentFramePen = 3, kAccentPen = 4, kTextPen = 5,
    kUnusedPen = 6, kGridPen = 7, kGridDotPen = 8, kRed2Pen = 9, kBarPen = 10, kWord32DotPen = 11
  };
  // Fonts by their names in the appearance set-up: F1 to F13 are fonts 0 to 12.
  static constexpr int kTitleFont = 2;
  static constexpr int kStatusFont = 3;
  static constexpr int kLargeStatusFont = 4;
  static constexpr int kAxisFont = 8;
  static constexpr int kBalancingFont = 12;
  static constexpr int kDigitFont = 13;
  static constexpr int kKeyFont = 14;
  static constexpr int kSmallFont = 15;

  Theme() = default;
  ~Theme() { DeleteObjects(); }
  Theme(const Theme&) = delete;
  Theme& operator=(const Theme&) = delete;

  // Theme colour n (first block word n).
  COLORREF Colour(int n) const { return words[static_cast<std::size_t>(n)]; }
  COLORREF InterfaceColourOf(int n) const { return interfaceColours[static_cast<std::size_t>(n)]; }
  CFont& Font(int n) { return fonts[static_cast<std::size_t>(n)]; }
  CFont& DigitFont() { return fonts[kDigitFont]; }
  CFont& KeyFont() { return fonts[kKeyFont]; }
  CFont& SmallFont() { return fonts[kSmallFont]; }

  // The graph colours (words 6 to 41) and the colour-set colours as a scheme, and back.
  ColourScheme GetSchemeColours() const;
  void SetSchemeColours(const ColourScheme& scheme);
  // Re-makes the graph pens and brushes, the shifted background brush and the six colour
  // sets from the current graph colours.
  void CreateGraphObjects();
  // The second block for the look (styles 0 and 1 classic, 2 and above new) with the
  // five skin colours as words 15 to 19.
  void SetInterfaceColours(int style, const std::array<COLORREF, 5>& skinColours);
  // Re-makes the interface brushes and pens, the cell brushes, the level brushes and the
  // key-outline pen (keyOutlinePenWidth wide) from the second block.
  void CreateInterfaceObjects();
  // Deletes every GDI object of the record (colours stay).
  void DeleteObjects();

  // 1. First block.
  std::array<COLORREF, kFirstBlockWords> words{};
  CString faceName;  // the interface face, "Arial" or "Calibri" once set up
  // 2., 3.
  std::array<CPen, kGraphPenCount> graphPens;
  std::array<CBrush, kGraphBrushCount> graphBrushes;
  // 4. Second block; words 43 to 45 stay 0.
  std::array<COLORREF, kSecondBlockWords> interfaceColours{};
  // 5.
  std::array<CBrush, kInterfaceBrushCount> interfaceBrushes;
  // 6. In the colours of words 37 to 39, 40 to 42 and 53 to 55.
  std::array<std::array<CBrush, 3>, 3> cellBrushes;
  // 7. Word 56.
  CBrush cellHighlightBrush;
  // 8. Green through yellow to red.
  std::array<CBrush, kLevelBrushCount> levelBrushes;
  // 9. The graph background shifted by 40.
  CBrush shiftedBackgroundBrush;
  // 10.
  std::array<CPen, kInterfacePenCount> interfacePens;
  // 11. Outlines of the keys of the key panels, in word 19.
  int keyOutlinePenWidth = 0;
  CPen keyOutlinePen;
  // 12., 13., 14.
  std::array<CFont, kFontCount> fonts;
  std::array<ThemeFontEntry, kNumberFontCount> numberFonts;
  std::array<ThemeColourSet, kColourSetCount> colourSets;
};

// The program's theme. It lives until the process ends; ReleaseTheme deletes its
// objects at program end.
Theme& GetTheme();
void ReleaseTheme();

// Layout metrics of graphs and pages: entries 2 to 13 are filled by the appearance
// set-up, 14 to 19 by page creation.
inline constexpr int kGraphMetricsCount = 20;
extern int GraphMetrics[kGraphMetricsCount];
