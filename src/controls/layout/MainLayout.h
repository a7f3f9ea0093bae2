#pragma once
// The geometry of the main window and of its key bars for the three interface styles:
// the window's place and client size, the sizes of the side and bottom button bars, the
// positions of their buttons, the on-screen keyboard's placement and the height of the
// record preview. Defaults come from the style; every value can be replaced by a text
// of section "globals" of the settings, and the button positions of the new style
// scale with the client size.

#include <array>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CWnd;

class MainLayout {
 public:
  // The setting texts, in the order of kTextKeys.
  enum TextIndex {
    kScreenX, kScreenY, kScreenWidth, kScreenHeight, kSideButtonsTops, kBottomButtonsLefts,
    kSideButtonsHeight, kBottomButtonsWidth, kLeftButtonsWidth, kRightButtonsWidth, kBottomButtonsHeight,
    kKeyboardX, kKeyboardY, kSplitKeyboardY, kKeyboardPenWidth, kRecPreviewHeight, kTextCount
  };
  // The keys of section "globals" the settings store keeps the texts under.
  static const wchar_t* const kTextKeys[kTextCount];
  static constexpr int kSideButtonCount = 7;
  static constexpr int kBottomButtonCount = 5;

  // What Arrange needs to know of the screen and of the window's frame.
  struct ScreenMetrics {
    int screenWidth = 0;    // SM_CXSCREEN
    int screenHeight = 0;   // SM_CYSCREEN
    int virtualWidth = 0;   // SM_CXVIRTUALSCREEN
    int virtualHeight = 0;  // SM_CYVIRTUALSCREEN
    int frameWidth = 0;     // window size less client size
    int frameHeight = 0;
  };
  // The outer rectangle the main window is moved to.
  struct Placement {
    int x = 0;
    int y = 0;
    int outerWidth = 0;
    int outerHeight = 0;
  };

  // The defaults of the style (-1 reads as 2, any style but 1 and 2 as 0) and the flag,
  // then the numbers of the setting texts (ReadRectTexts).
  void Init(int style, bool useRightButtons);
  // Replaces the values by the numbers of the setting texts that start with one.
  void ReadRectTexts();
  // Places the main window (AfxGetMainWnd) and computes the button positions; nothing
  // without a main window.
  void Apply();
  void Apply(CWnd* mainWindow);
  // Steps 1 to 4 and 6 to 8 of Apply for the given screen: the client size, the top bar
  // and the button positions are updated; the result is where the window goes.
  Placement Arrange(const ScreenMetrics& screen);
  // Stores the rectangle as place and size (also as "%d" texts), saves the window layout
  // through the settings hook and initialises again with the current style and flag.
  void SetWindowRect(int left, int top, int right, int bottom);
  // The default page rectangle of the current style.
  void GetDefaultPageRect(RECT& rect) const;
  // The factory rectangle of the main window: the reference size, right of the key bar of
  // the style (85 pixels in style 1, 66 in style 2, none otherwise).
  CRect GetKeyBarRect() const;
  // Left and top: left and bottom of the page area; right: the first bottom button's
  // left; bottom: the main window's client bottom - 1. All zero without a main window.
  void GetWorkArea(RECT& rect) const;
  void GetWorkArea(RECT& rect, CWnd* mainWindow) const;
  // The work area for a page area and a main window of the given client height.
  void GetWorkArea(RECT& rect, const RECT& pageArea, int clientHeight) const;

  // The interface style after Init (-1 before it).
  int type = -1;
  bool useRightButtons = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int topBarHeight = 0;
  int sideButtonsHeight = 0;
  int bottomButtonsWidth = 0;
  int leftButtonsWidth = 0;
  int rightButtonsWidth = 0;
  int bottomButtonsHeight = 0;
  int referenceWidth = 0;
  int referenceHeight = 0;
  int keyboardX = 0;
  int keyboardY = 0;
  int splitKeyboardY = 0;
  int keyboardPenWidth = 0;
  // Set by Apply; their meaning belongs to the desktop button bar.
  std::array<int, 5> desktopButtonMetrics{};
  int recPreviewHeight = 0;
  std::array<CString, kTextCount> texts;
  std::array<int, kSideButtonCount> sideButtonTops{};
  std::array<int, kSideButtonCount> keyLabelTops{};
  std::array<int, kBottomButtonCount> bottomButtonLefts{};
};

// The program's layout.
MainLayout& GetMainLayout();

// The settings store installs the writer of the window-layout keys ("screen x" ... of
// section "globals"); without one SetWindowRect only changes the record.
using SaveWindowLayoutFn = void (*)(const MainLayout& layout);
void SetSaveWindowLayoutHook(SaveWindowLayoutFn fn);

// The comma-separated integers of the text when it holds exactly `count` of them; else
// the defaults, each multiplied by target / reference and rounded to a pixel when the
// two sizes differ.
void ReadScaledList(int* out, const int* defaults, int count, const CString& text, int target, int reference);
