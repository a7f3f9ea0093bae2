#pragma once
// The skin of the main window, the launcher icons and the keypad pictures: the layout
// values and colours of "skin.cfg" and the paths of the skin's pictures. One record for
// the whole program (GetSkin), loaded once at start-up from the chosen skin folder with
// the program's own skin folder as fallback, so that a skin holds only what it changes.

#include <array>
#include <string>

#include "controls/SkinPicture.h"
#include "platform/base/WinTypes.h"

class Skin {
 public:
  static constexpr int kModuleCount = 18;
  static constexpr int kKeyCount = 28;
  // Picture slots: the main picture, the two selection frames, the logo, a pair
  // (selected, normal) per launcher module, then the keypad pictures.
  static constexpr int kMainPicture = 0;
  static constexpr int kIconSelPicture = 1;
  static constexpr int kIconNselPicture = 2;
  static constexpr int kLogoPicture = 3;
  static constexpr int kFirstModulePicture = 4;
  static constexpr int kFirstKeyPicture = kFirstModulePicture + 2 * kModuleCount;
  static constexpr int kPictureCount = kFirstKeyPicture + kKeyCount;

  // The launcher modules, in the order of their picture pairs; the selected picture is
  // the name followed by "Sel".
  static const wchar_t* const kModuleNames[kModuleCount];
  static const wchar_t* const kKeyNames[kKeyCount];
  static constexpr COLORREF kDefaultTransparentColour = RGB(150, 123, 21);

  Skin();

  // The layout values and the three "OTHER" values to the defaults of the current
  // interface style; the pictures keep their paths.
  void Reset();
  // Reset, then "skin.cfg" of the skin folder and the pictures of both folders. Missing
  // files, keys and pictures leave the defaults and empty paths; nothing is logged.
  void Load(const std::wstring& skinFolder, const std::wstring& defaultSkinFolder);

  // The picture pair of a launcher module (index into kModuleNames).
  const SkinPicture& GetModulePicture(int module, bool selected) const;
  // The keypad picture of a name of kKeyNames; an empty picture for another name.
  const SkinPicture& GetKeyPicture(const wchar_t* name) const;
  // The name the main picture is looked up by in the current style and mode.
  static std::wstring GetMainPictureName();

  COLORREF transparentColour;
  COLORREF mainScreenColour;
  COLORREF mainScreenTextColour;
  COLORREF keyboardColour;
  COLORREF keyboardTextColour;
  COLORREF keyboardBorderColour;
  int iconTop;
  int iconWidth;
  int iconHeight;
  int iconSpaceX;
  int iconSpaceY;
  COLORREF iconTextSelColour;
  COLORREF iconTextColour;
  int iconTextFontHeight;
  int iconTextX;
  int iconTextY;
  int iconTextVAlign;  // 0 to 2
  int iconTextHAlign;  // 0 to 2
  int iconPictureTop;
  int iconPictureLeft;
  int iconPictureBottom;
  int iconPictureRight;
  std::array<SkinPicture, kPictureCount> pictures;
  std::wstring snPrefix;
  bool routeModificationEnabled;
  bool structuredAnalyzerEnabled;
  std::wstring defaultSkinFolder;
  std::wstring skinFolder;

 private:
  void ReadConfig(const std::wstring& path);
  void FindPictures(int style);
  // Looks the name up in the sub-folder of the skin folder, then of the default folder;
  // an empty sub-folder is the folder itself.
  void FindPicture(int slot, const std::wstring& subFolder, const std::wstring& name);
};

// The program's skin.
Skin& GetSkin();
