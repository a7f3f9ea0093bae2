#include "controls/Skin.h"

#include <cwctype>

#include "boards/Instrument.h"
#include "core/Paths.h"
#include "files/FileTexts.h"
#include "platform/base/IniFile.h"
#include "settings/InstrumentGlobals.h"

const wchar_t* const Skin::kModuleNames[kModuleCount] = {
    L"analyzer", L"route",     L"runup",  L"recorder",   L"balancer", L"advbalancer",
    L"kovan",    L"stethoscope", L"gliss", L"octave",    L"bumptest", L"zep",
    L"ultrasound", L"thermo",  L"camera", L"galery",     L"mcsa",     L"wavanimation"};

const wchar_t* const Skin::kKeyNames[kKeyCount] = {
    L"empty-b",  L"empty-l",   L"empty-r",   L"empty-sel-l", L"up",        L"down",     L"left",
    L"right",    L"start",     L"stop",      L"poweroff",    L"butReturn", L"butUp",    L"butDown",
    L"butLeft",  L"butRight",  L"butEscape", L"butHome",     L"butTab",    L"butBackspace",
    L"Arrow_LU", L"Arrow_LD",  L"Arrow_LL",  L"Arrow_LR",    L"Arrow_BU",  L"Arrow_BD", L"Arrow_BL",
    L"Arrow_BR"};

namespace {

constexpr wchar_t kConfigName[] = L"skin.cfg";
// The private-profile readers read a typed value into a buffer of this many characters.
constexpr std::size_t kValueBuffer = 255;

bool IsNewLook(int style) { return style >= 2; }

// Typed values of one INI file by the rules of the program's direct INI readers.
class SkinConfig {
 public:
  explicit SkinConfig(const std::wstring& path) { loaded_ = file_.Load(path); }

  std::wstring Text(const wchar_t* section, const wchar_t* key, std::size_t maxLength) const {
    return loaded_ ? file_.Read(section, key, L"", maxLength) : std::wstring();
  }

  int Int(const wchar_t* section, const wchar_t* key, int fallback) const {
    int value = 0;
    return ScanWText(Text(section, key, kValueBuffer).c_str(), L"%d", &value) == 1 ? value : fallback;
  }

  int Index(const wchar_t* section, const wchar_t* key, int fallback, int count) const {
    const int value = Int(section, key, fallback);
    return value >= 0 && value < count ? value : 0;
  }

  COLORREF Rgb(const wchar_t* section, const wchar_t* key, COLORREF fallback) const {
    int parts[3] = {};
    if (ScanWText(Text(section, key, kValueBuffer).c_str(), L"%d;%d;%d", &parts[0], &parts[1], &parts[2]) != 3)
      return fallback;
    for (const int part : parts) {
      if (part < 0 || part > 255) return fallback;
    }
    return RGB(static_cast<BYTE>(parts[0]), static_cast<BYTE>(parts[1]), static_cast<BYTE>(parts[2]));
  }

  bool Bool(const wchar_t* section, const wchar_t* key, bool fallback) const {
    std::wstring text = Text(section, key, kValueBuffer);
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    if (text == L"on" || text == L"true") return true;
    if (text == L"off" || text == L"false") return false;
    return fallback;
  }

  std::wstring String(const wchar_t* section, const wchar_t* key, const std::wstring& fallback) const {
    std::wstring text = Text(section, key, pm::IniFile::kMaxValueLength);
    return text.empty() ? fallback : text;
  }

 private:
  pm::IniFile file_;
  bool loaded_ = false;
};

}  // namespace

Skin::Skin() { Reset(); }

void Skin::Reset() {
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  const bool newLook = IsNewLook(globals.interfaceStyle);
  transparentColour = kDefaultTransparentColour;
  mainScreenColour = newLook ? RGB(40, 40, 40) : RGB(25, 55, 118);
  mainScreenTextColour = newLook ? RGB(72, 169, 197) : RGB(255, 255, 255);
  keyboardColour = mainScreenColour;
  keyboardTextColour = mainScreenTextColour;
  keyboardBorderColour = RGB(217, 217, 214);
  iconTop = globals.iconTop;
  iconWidth = globals.iconWidth;
  iconHeight = globals.iconHeight;
  iconSpaceX = globals.iconSpaceX;
  iconSpaceY = globals.iconSpaceY;
  iconTextSelColour = RGB(255, 255, 255);
  iconTextColour = newLook ? RGB(110, 110, 110) : RGB(255, 255, 255);
  iconTextFontHeight = newLook ? 15 : 11;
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

void Skin::Load(const std::wstring& skinFolderPath, const std::wstring& defaultSkinFolderPath) {
  Reset();
  skinFolder = skinFolderPath;
  defaultSkinFolder = defaultSkinFolderPath;
  ReadConfig(JoinPath(skinFolder, kConfigName));
  FindPictures(GetInstrumentGlobals().interfaceStyle);
}

void Skin::ReadConfig(const std::wstring& path) {
  if (skinFolder.empty()) return;
  const SkinConfig cfg(path);
  transparentColour = cfg.Rgb(L"MAIN", L"transparent color", kDefaultTransparentColour);
  mainScreenColour = cfg.Rgb(L"MAIN SCREEN", L"color", mainScreenColour);
  mainScreenTextColour = cfg.Rgb(L"MAIN SCREEN", L"text color", mainScreenTextColour);
  keyboardColour = cfg.Rgb(L"MAIN SCREEN", L"keyboard color", keyboardColour);
  keyboardTextColour = cfg.Rgb(L"MAIN SCREEN", L"keyboard text color", keyboardTextColour);
  keyboardBorderColour = cfg.Rgb(L"MAIN SCREEN", L"keyboard border color", keyboardBorderColour);
  iconTop = cfg.Int(L"ICON", L"top", iconTop);
  iconWidth = cfg.Int(L"ICON", L"px", iconWidth);
  iconHeight = cfg.Int(L"ICON", L"py", iconHeight);
  iconSpaceX = cfg.Int(L"ICON", L"space px", iconSpaceX);
  iconSpaceY = cfg.Int(L"ICON", L"space py", iconSpaceY);
  // In the classic look the selected text takes the plain text colour unless it has its
  // own key; in the new look the two defaults differ and each keeps its own.
  const bool sameDefaults = iconTextSelColour == iconTextColour;
  iconTextColour = cfg.Rgb(L"ICON_TEXT", L"color", iconTextColour);
  iconTextSelColour = cfg.Rgb(L"ICON_TEXT", L"color sel", sameDefaults ? iconTextColour : iconTextSelColour);
  iconTextFontHeight = cfg.Int(L"ICON_TEXT", L"font height", iconTextFontHeight);
  iconTextX = cfg.Int(L"ICON_TEXT", L"x", iconTextX);
  iconTextY = cfg.Int(L"ICON_TEXT", L"y", iconTextY);
  iconTextVAlign = cfg.Index(L"ICON_TEXT", L"vertical alignment", iconTextVAlign, 3);
  iconTextHAlign = cfg.Index(L"ICON_TEXT", L"horizontal alignment", iconTextHAlign, 3);
  iconPictureTop = cfg.Int(L"ICON PICTURE", L"top", iconPictureTop);
  iconPictureLeft = cfg.Int(L"ICON PICTURE", L"left", iconPictureLeft);
  iconPictureBottom = cfg.Int(L"ICON PICTURE", L"bottom", iconPictureBottom);
  iconPictureRight = cfg.Int(L"ICON PICTURE", L"right", iconPictureRight);
  snPrefix = cfg.String(L"OTHER", L"sn prefix", snPrefix);
  routeModificationEnabled = cfg.Bool(L"OTHER", L"route modification enabled", routeModificationEnabled);
  structuredAnalyzerEnabled = cfg.Bool(L"OTHER", L"structured analyzer enabled", structuredAnalyzerEnabled);
}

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
      const int slot = kFirstModulePicture + 2 * module + (selected ? 0 : 1);
      const std::wstring pictureName = selected ? name + L"Sel" : name;
      pictures[slot].ClearPath();
      for (const std::wstring* folder : {&skinFolder, &defaultSkinFolder}) {
        if (folder->empty()) continue;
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
  picture.ClearPath();
  for (const std::wstring* folder : {&skinFolder, &defaultSkinFolder}) {
    if (folder->empty()) continue;
    const std::wstring path = subFolder.empty() ? *folder : JoinPath(*folder, subFolder);
    if (picture.FindFile(path.c_str(), name.c_str())) return;
  }
}

const SkinPicture& Skin::GetModulePicture(int module, bool selected) const {
  static const SkinPicture kNone;
  if (module < 0 || module >= kModuleCount) return kNone;
  return pictures[kFirstModulePicture + 2 * module + (selected ? 0 : 1)];
}

const SkinPicture& Skin::GetKeyPicture(const wchar_t* name) const {
  static const SkinPicture kNone;
  if (name == nullptr) return kNone;
  for (int key = 0; key < kKeyCount; ++key) {
    if (std::wstring_view(kKeyNames[key]) == name) return pictures[kFirstKeyPicture + key];
  }
  return kNone;
}

Skin& GetSkin() {
  static Skin skin;
  return skin;
}
