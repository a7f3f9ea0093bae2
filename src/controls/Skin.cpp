/*
 * Fills the skin record in three steps that build on each other: Reset sets the defaults of the
 * current interface style, ReadConfig replaces those for which "skin.cfg" has a key, and
 * FindPictures looks up a file for each picture slot. Only paths are kept here; no picture is
 * decoded. Styles of 2 and above count as the new look, which changes the defaults as well as the
 * file and folder names searched. The getters turn a module index or key name into its slot.
 */
#include "controls/Skin.h"

#include "boards/Instrument.h"
#include "core/fs/Paths.h"
#include "settings/IniValues.h"
#include "settings/InstrumentGlobals.h"

// The position of a name is the module index that GetModulePicture takes, and the name is also the
// picture's file name, so reordering or renaming changes which file is found.
const wchar_t* const Skin::kModuleNames[kModuleCount] = {
    L"analyzer", L"route",     L"runup",  L"recorder",   L"balancer", L"advbalancer",
    L"kovan",    L"stethoscope", L"gliss", L"octave",    L"bumptest", L"zep",
    L"ultrasound", L"thermo",  L"camera", L"galery",     L"mcsa",     L"wavanimation"};

// The position of a name fixes its slot, counted from kFirstKeyPicture (4 + 2 * 18 = 40): "up" is
// at position 4 and so uses slot 44.
const wchar_t* const Skin::kKeyNames[kKeyCount] = {
    L"empty-b",  L"empty-l",   L"empty-r",   L"empty-sel-l", L"up",        L"down",     L"left",
    L"right",    L"start",     L"stop",      L"poweroff",    L"butReturn", L"butUp",    L"butDown",
    L"butLeft",  L"butRight",  L"butEscape", L"butHome",     L"butTab",    L"butBackspace",
    L"Arrow_LU", L"Arrow_LD",  L"Arrow_LL",  L"Arrow_LR",    L"Arrow_BU",  L"Arrow_BD", L"Arrow_BL",
    L"Arrow_BR"};

namespace {

constexpr wchar_t kConfigName[] = L"skin.cfg";

bool IsNewLook(int style) { return style >= 2; }

// The classic look's launcher tile: the picture at 19 to 80 and the label from x = 100 need a
// wide, low tile of their own (the global options' size is the new look's).
constexpr int kClassicIconWidth = 200;
constexpr int kClassicIconHeight = 66;

}  // namespace

Skin::Skin() { Reset(); }

void Skin::Reset() {
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  const bool newLook = IsNewLook(globals.interfaceStyle);
  transparentColour = kDefaultTransparentColour;
  mainScreenColour = newLook ? RGB(40, 40, 40) : RGB(25, 55, 118);
  mainScreenTextColour = newLook ? RGB(72, 169, 197) : RGB(255, 255, 255);
  // Copied from the main screen colours, which therefore have to be set first.
  keyboardColour = mainScreenColour;
  keyboardTextColour = mainScreenTextColour;
  keyboardBorderColour = RGB(217, 217, 214);
  iconTop = globals.iconTop;
  iconWidth = newLook ? globals.iconWidth : kClassicIconWidth;
  iconHeight = newLook ? globals.iconHeight : kClassicIconHeight;
  iconSpaceX = globals.iconSpaceX;
  iconSpaceY = globals.iconSpaceY;
  iconTextSelColour = RGB(255, 255, 255);
  iconTextColour = newLook ? RGB(110, 110, 110) : RGB(255, 255, 255);
  iconTextFontHeight = newLook ? 15 : 11;
  // The new look centres text and picture on the width from the globals: a width of 160 gives text
  // at 80 and a picture from 30 to 130. A "px" key in "skin.cfg" does not move them; such a skin
  // has to set the positions too.
  iconTextX = newLook ? globals.iconWidth / 2 : 100;
  iconTextY = newLook ? 104 : 32;
  iconTextVAlign = newLook ? 0 : 1;
  iconTextHAlign = newLook ? 1 : 0;
  iconPictureTop = 2;
  iconPictureLeft = newLook ? globals.iconWidth / 2 - 50 : 19;
  iconPictureBottom = newLook ? 102 : 63;
  iconPictureRight = newLook ? globals.iconWidth / 2 + 50 : 80;
  snPrefix.clear();
  routeModificationEnabled = true;
  structuredAnalyzerEnabled = true;
}

// Reset has to come first, because ReadConfig uses the current members as fallbacks; without it,
// values of an earlier skin would remain for missing keys. The folders must be stored before the
// two steps that read them.
void Skin::Load(const std::wstring& skinFolderPath, const std::wstring& defaultSkinFolderPath) {
  Reset();
  skinFolder = skinFolderPath;
  defaultSkinFolder = defaultSkinFolderPath;
  ReadConfig(JoinPath(skinFolder, kConfigName));
  FindPictures(GetInstrumentGlobals().interfaceStyle);
}

void Skin::ReadConfig(const std::wstring& path) {
  // Without a skin folder the defaults stand; the default skin folder is searched for pictures
  // only, not for a "skin.cfg".
  if (skinFolder.empty()) return;
  const wchar_t* const file = path.c_str();
  transparentColour = ReadIniRgb(L"MAIN", L"transparent color", kDefaultTransparentColour, file);
  mainScreenColour = ReadIniRgb(L"MAIN SCREEN", L"color", mainScreenColour, file);
  mainScreenTextColour = ReadIniRgb(L"MAIN SCREEN", L"text color", mainScreenTextColour, file);
  // The fallback is still the colour from Reset, so a skin that changes only the main screen
  // "color" leaves the keyboard colour alone.
  keyboardColour = ReadIniRgb(L"MAIN SCREEN", L"keyboard color", keyboardColour, file);
  keyboardTextColour = ReadIniRgb(L"MAIN SCREEN", L"keyboard text color", keyboardTextColour, file);
  keyboardBorderColour = ReadIniRgb(L"MAIN SCREEN", L"keyboard border color", keyboardBorderColour, file);
  iconTop = ReadIniInt(L"ICON", L"top", iconTop, file);
  iconWidth = ReadIniInt(L"ICON", L"px", iconWidth, file);
  iconHeight = ReadIniInt(L"ICON", L"py", iconHeight, file);
  iconSpaceX = ReadIniInt(L"ICON", L"space px", iconSpaceX, file);
  iconSpaceY = ReadIniInt(L"ICON", L"space py", iconSpaceY, file);
  // In the classic look the selected text takes the plain text colour unless it has its
  // own key; in the new look the two defaults differ and each keeps its own.
  const bool sameDefaults = iconTextSelColour == iconTextColour;
  iconTextColour = ReadIniRgb(L"ICON_TEXT", L"color", iconTextColour, file);
  // In the classic look both defaults are white, so a skin that sets only "color" to black gets
  // black selected text too. In the new look the selected text would stay white. The comparison is
  // made before iconTextColour is overwritten, as afterwards it would no longer compare the
  // defaults.
  iconTextSelColour = ReadIniRgb(L"ICON_TEXT", L"color sel", sameDefaults ? iconTextColour : iconTextSelColour, file);
  iconTextFontHeight = ReadIniInt(L"ICON_TEXT", L"font height", iconTextFontHeight, file);
  iconTextX = ReadIniInt(L"ICON_TEXT", L"x", iconTextX, file);
  iconTextY = ReadIniInt(L"ICON_TEXT", L"y", iconTextY, file);
  iconTextVAlign = ReadIniIndex(L"ICON_TEXT", L"vertical alignment", iconTextVAlign, file, 3);
  iconTextHAlign = ReadIniIndex(L"ICON_TEXT", L"horizontal alignment", iconTextHAlign, file, 3);
  iconPictureTop = ReadIniInt(L"ICON PICTURE", L"top", iconPictureTop, file);
  iconPictureLeft = ReadIniInt(L"ICON PICTURE", L"left", iconPictureLeft, file);
  iconPictureBottom = ReadIniInt(L"ICON PICTURE", L"bottom", iconPictureBottom, file);
  iconPictureRight = ReadIniInt(L"ICON PICTURE", L"right", iconPictureRight, file);
  // Read after Reset: the fallback is empty, so a present empty value and a missing one agree.
  snPrefix = ReadIniString(L"OTHER", L"sn prefix", snPrefix.c_str(), file).str();
  routeModificationEnabled = ReadIniBool(L"OTHER", L"route modification enabled", routeModificationEnabled, file);
  structuredAnalyzerEnabled = ReadIniBool(L"OTHER", L"structured analyzer enabled", structuredAnalyzerEnabled, file);
}

// The classic look outside instrument mode uses "main_virtual" unless the standard picture is
// asked for. Otherwise style 0 gives "main", style 1 "mainf" and style 2 "mainf2".
std::wstring Skin::GetMainPictureName() {
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  const int style = globals.interfaceStyle;
  if (!IsNewLook(style) && !globals.virtualUseStandardBmp && !globals.IsInstrumentMode()) return L"main_virtual";
  std::wstring name = L"main";
  if (style >= 1) name += L"f";
  if (IsNewLook(style)) name += std::to_wstring(style);
  return name;
}

void Skin::FindPictures(int style) {
  // The suffix is a fixed "2" and not the style number: a style 3 would look for "mainf3" but
  // still for "icon_sel2".
  const std::wstring frameSuffix = IsNewLook(style) ? L"2" : L"";
  FindPicture(kMainPicture, L"", GetMainPictureName());
  FindPicture(kIconSelPicture, L"", L"icon_sel" + frameSuffix);
  FindPicture(kIconNselPicture, L"", L"icon_nsel" + frameSuffix);
  FindPicture(kLogoPicture, L"", L"logo");

  const std::wstring icons = IsNewLook(style) ? L"icons2" : L"icons";
  const CString brand = Instrument::GetBrandText();
  const std::wstring brandIcons = brand.IsEmpty() ? std::wstring() : icons + L"_" + brand.GetString();
  for (int module = 0; module < kModuleCount; ++module) {
    const std::wstring name = kModuleNames[module];
    for (const bool selected : {true, false}) {
      // The selected picture comes first in the pair: module 2 ("runup") has slots 8 and 9.
      // GetModulePicture repeats this formula, so both must change together.
      const int slot = kFirstModulePicture + 2 * module + (selected ? 0 : 1);
      const std::wstring pictureName = selected ? name + L"Sel" : name;
      // FindFile is not called when both folders are empty, so an old path has to be removed here.
      pictures[slot].ClearPath();
      for (const std::wstring* folder : {&skinFolder, &defaultSkinFolder}) {
        if (folder->empty()) continue;
        // Within one folder the brand's icons come before the common ones, but the folder counts
        // more: a common icon of the skin folder wins over a brand icon of the default folder.
        if (!brandIcons.empty() && pictures[slot].FindFile(JoinPath(*folder, brandIcons).c_str(), pictureName.c_str()))
          break;
        if (pictures[slot].FindFile(JoinPath(*folder, icons).c_str(), pictureName.c_str())) break;
      }
    }
  }
  for (int key = 0; key < kKeyCount; ++key) FindPicture(kFirstKeyPicture + key, L"keys", kKeyNames[key]);
}

void Skin::FindPicture(int slot, const std::wstring& subFolder, const std::wstring& name) {
  SkinPicture& picture = pictures[slot];
  // Cleared first for the case that both folders are empty and the loop looks up nothing.
  picture.ClearPath();
  for (const std::wstring* folder : {&skinFolder, &defaultSkinFolder}) {
    if (folder->empty()) continue;
    const std::wstring path = subFolder.empty() ? *folder : JoinPath(*folder, subFolder);
    if (picture.FindFile(path.c_str(), name.c_str())) return;
  }
}

// An index out of range gives a static empty picture, so the reference stays valid. For a real
// module it refers to the slot itself, whose path the next Load may change.
const SkinPicture& Skin::GetModulePicture(int module, bool selected) const {
  static const SkinPicture kNone;
  if (module < 0 || module >= kModuleCount) return kNone;
  return pictures[kFirstModulePicture + 2 * module + (selected ? 0 : 1)];
}

const SkinPicture& Skin::GetKeyPicture(const wchar_t* name) const {
  static const SkinPicture kNone;
  if (name == nullptr) return kNone;
  for (int key = 0; key < kKeyCount; ++key) {
    // The comparison is case-sensitive: "Up" does not find "up".
    if (std::wstring_view(kKeyNames[key]) == name) return pictures[kFirstKeyPicture + key];
  }
  return kNone;
}

// Built on the first call, when the constructor takes the defaults from the instrument globals. A
// later change of interface style has no effect until Reset or Load runs again.
Skin& GetSkin() {
  static Skin skin;
  return skin;
}
