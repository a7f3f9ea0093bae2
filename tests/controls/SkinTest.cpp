/*
 * Exercises how a skin gets its colours, icon geometry, switches and pictures. Constructing one
 * fills in defaults that depend on the interface style; loading starts from those defaults,
 * applies skin.cfg from the user folder, and looks for pictures in the user folder first and the
 * default folder second. Style, desktop mode and brand come from shared global objects, so they
 * must be set before the skin is built or loaded, and the fixture resets them after each test. The
 * folders live in a temporary directory, except for the last test, which loads the program's own
 * pictures.
 */
#include "controls/Skin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "boards/Instrument.h"
#include "common/TempDir.h"
#include "controls/Picture.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::TempDir;
using pm::test::WriteFileBytes;

// Sets the options the skin reads and puts them back afterwards.
class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = GetInstrumentGlobals(); }
  void TearDown() override {
    GetInstrumentGlobals() = saved_;
    // The brand is not part of the saved globals, so it is reset separately, to index 0, which
    // means no brand.
    GetInstrument().SetBrandIndex(0);
  }

  // A Skin picks its defaults from the style in force when it is constructed, so tests call this
  // first.
  void SetStyle(int style) { GetInstrumentGlobals().interfaceStyle = style; }

  // Creates an empty file (and its folders) under the root.
  void Touch(const std::string& relative) {
    const std::filesystem::path path = std::filesystem::path(root_.path()) / relative;
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path.string(), "x");
  }
  std::wstring Folder(const std::string& relative) const {
    const std::filesystem::path path = std::filesystem::path(root_.path()) / relative;
    std::filesystem::create_directories(path);
    return path.wstring();
  }
  // Only builds the path and creates nothing, so it can also name a folder that does not exist.
  std::wstring PathOf(const std::string& relative) const {
    return (std::filesystem::path(root_.path()) / relative).wstring();
  }
  // Replaces the whole config, so keys from an earlier call are gone. Tests that use it create the
  // user folder first.
  void WriteCfg(const std::string& text) { WriteFileBytes(root_.File("user/skin.cfg"), text); }

  // The framework builds a new fixture for each test, so files made by one test are not found by
  // the next.
  TempDir root_;
  InstrumentGlobals saved_;
};

TEST_F(SkinTest, DefaultsFollowTheInterfaceStyle) {
  GetInstrumentGlobals().iconWidth = 150;
  SetStyle(0);
  Skin classic;
  EXPECT_EQ(classic.transparentColour, RGB(150, 123, 21));
  EXPECT_EQ(classic.mainScreenColour, RGB(25, 55, 118));
  EXPECT_EQ(classic.mainScreenTextColour, RGB(255, 255, 255));
  EXPECT_EQ(classic.keyboardColour, RGB(25, 55, 118));
  EXPECT_EQ(classic.keyboardBorderColour, RGB(217, 217, 214));
  EXPECT_EQ(classic.iconTextColour, RGB(255, 255, 255));
  EXPECT_EQ(classic.iconTextFontHeight, 11);
  EXPECT_EQ(classic.iconTextX, 100);
  EXPECT_EQ(classic.iconTextY, 32);
  EXPECT_EQ(classic.iconTextVAlign, 1);
  EXPECT_EQ(classic.iconTextHAlign, 0);
  EXPECT_EQ(classic.iconPictureLeft, 19);
  EXPECT_EQ(classic.iconPictureRight, 80);
  EXPECT_EQ(classic.iconPictureBottom, 63);
  // The classic tile is wide enough for the label beside the picture, whatever the new
  // look's size.
  EXPECT_EQ(classic.iconWidth, 200);
  EXPECT_EQ(classic.iconHeight, 66);
  // The label starts at x = 100 in a tile 200 wide, which leaves it 100 pixels, above the 90
  // required here.
  EXPECT_GE(classic.iconWidth - classic.iconTextX, 90);
  EXPECT_GE(classic.iconHeight, classic.iconPictureBottom);
  EXPECT_TRUE(classic.routeModificationEnabled);
  EXPECT_TRUE(classic.structuredAnalyzerEnabled);

  SetStyle(2);
  Skin fresh;
  EXPECT_EQ(fresh.mainScreenColour, RGB(40, 40, 40));
  EXPECT_EQ(fresh.mainScreenTextColour, RGB(72, 169, 197));
  EXPECT_EQ(fresh.keyboardTextColour, RGB(72, 169, 197));
  EXPECT_EQ(fresh.iconTextColour, RGB(110, 110, 110));
  EXPECT_EQ(fresh.iconTextSelColour, RGB(255, 255, 255));
  EXPECT_EQ(fresh.iconTextFontHeight, 15);
  EXPECT_EQ(fresh.iconTextX, 75);  // icon width / 2
  EXPECT_EQ(fresh.iconTextY, 104);
  EXPECT_EQ(fresh.iconTextVAlign, 0);
  EXPECT_EQ(fresh.iconTextHAlign, 1);
  EXPECT_EQ(fresh.iconPictureLeft, 25);   // 75 - 50
  EXPECT_EQ(fresh.iconPictureRight, 125);  // 75 + 50
  EXPECT_EQ(fresh.iconPictureBottom, 102);
  // Construction sets values only; picture paths stay empty until Load has searched the folders.
  for (const SkinPicture& picture : fresh.pictures) EXPECT_TRUE(picture.GetPath().empty());
}

TEST_F(SkinTest, ConfigValuesAndTheirFallbacks) {
  SetStyle(0);
  Folder("user");
  WriteCfg(
      "[MAIN]\r\ntransparent color=1;2\r\n"  // two numbers only: the constant default
      "[MAIN SCREEN]\r\ncolor=10;20;30\r\ntext color=300;0;0\r\nkeyboard border color=1;2; 3\r\n"
      "keyboard text color=1 ;2;3\r\n"
      "[ICON]\r\ntop=12abc\r\npx=abc\r\nspace py=-4\r\n"
      "[ICON_TEXT]\r\ncolor=7;8;9\r\nvertical alignment=3\r\nhorizontal alignment=2\r\nfont height=14\r\n"
      "[icon picture]\r\nTOP=5\r\n"  // names without regard to case
      "[OTHER]\r\nsn prefix=KT\r\nroute modification enabled=OFF\r\nstructured analyzer enabled=1\r\n");
  Skin skin;
  skin.Load(PathOf("user"), PathOf("default"));
  EXPECT_EQ(skin.transparentColour, RGB(150, 123, 21));
  EXPECT_EQ(skin.mainScreenColour, RGB(10, 20, 30));
  EXPECT_EQ(skin.mainScreenTextColour, RGB(255, 255, 255));  // 300 is out of range
  // The file sets the main screen colour but has no keyboard colour. The two share a default
  // value, yet changing one does not carry over to the other.
  EXPECT_EQ(skin.keyboardColour, RGB(25, 55, 118));           // keeps its own default
  EXPECT_EQ(skin.keyboardBorderColour, RGB(1, 2, 3));  // blanks before a number are skipped
  EXPECT_EQ(skin.keyboardTextColour, RGB(255, 255, 255));  // a blank before ";" is not
  // Leading digits count and the rest is dropped, so "12abc" gives 12. The "abc" given for px has
  // no leading digits, so the width below stays at its default of 200.
  EXPECT_EQ(skin.iconTop, 12);
  EXPECT_EQ(skin.iconWidth, 200);
  EXPECT_EQ(skin.iconSpaceY, -4);
  EXPECT_EQ(skin.iconTextColour, RGB(7, 8, 9));
  // Classic look without "color sel": the selected text takes the plain text colour.
  EXPECT_EQ(skin.iconTextSelColour, RGB(7, 8, 9));
  // A bad index falls back to 0, not to the classic look's own default of 1. The horizontal value
  // 2 below is the highest index accepted.
  EXPECT_EQ(skin.iconTextVAlign, 0);  // 3 is no index below 3
  EXPECT_EQ(skin.iconTextHAlign, 2);
  EXPECT_EQ(skin.iconTextFontHeight, 14);
  EXPECT_EQ(skin.iconPictureTop, 5);
  EXPECT_EQ(skin.snPrefix, L"KT");
  EXPECT_FALSE(skin.routeModificationEnabled);
  EXPECT_TRUE(skin.structuredAnalyzerEnabled);  // "1" is no boolean text: default
  EXPECT_EQ(skin.skinFolder, PathOf("user"));
  EXPECT_EQ(skin.defaultSkinFolder, PathOf("default"));

  // A second load starts again from the defaults.
  WriteCfg("[OTHER]\r\n");
  // The rewritten file has an empty section, so the colour, the prefix and the OFF switch of the
  // first load must all disappear.
  skin.Load(PathOf("user"), PathOf("default"));
  EXPECT_EQ(skin.mainScreenColour, RGB(25, 55, 118));
  EXPECT_TRUE(skin.snPrefix.empty());
  EXPECT_TRUE(skin.routeModificationEnabled);
}

TEST_F(SkinTest, SelectedTextColourInTheNewLookKeepsItsOwnDefault) {
  SetStyle(2);
  Folder("user");
  WriteCfg("[ICON_TEXT]\r\ncolor=7;8;9\r\n");
  Skin skin;
  skin.Load(PathOf("user"), PathOf("default"));
  EXPECT_EQ(skin.iconTextColour, RGB(7, 8, 9));
  EXPECT_EQ(skin.iconTextSelColour, RGB(255, 255, 255));
  // An explicit "color sel" overrides the new look's white default.
  WriteCfg("[ICON_TEXT]\r\ncolor=7;8;9\r\ncolor sel=1;1;1\r\n");
  skin.Load(PathOf("user"), PathOf("default"));
  EXPECT_EQ(skin.iconTextSelColour, RGB(1, 1, 1));
}

TEST_F(SkinTest, ConfigOfTheDefaultFolderIsNotRead) {
  SetStyle(0);
  Folder("user");
  std::filesystem::create_directories(std::filesystem::path(root_.path()) / "default");
  // This colour is well formed and would be applied if it were read. The fallback to the default
  // folder covers pictures, not settings.
  WriteFileBytes(root_.File("default/skin.cfg"), "[MAIN SCREEN]\r\ncolor=1;1;1\r\n");
  Skin skin;
  skin.Load(PathOf("user"), PathOf("default"));
  EXPECT_EQ(skin.mainScreenColour, RGB(25, 55, 118));
}

TEST_F(SkinTest, SkinWithOnlyItsConfigTakesEveryPictureFromTheDefaultFolder) {
  SetStyle(0);
  GetInstrumentGlobals().virtualUseWindow = false;  // instrument: built main name
  Folder("user");
  WriteCfg("[OTHER]\r\n");
  Touch("default/main.bmp");
  Touch("default/logo.png");
  Touch("default/icon_sel.png");
  Touch("default/icons/analyzerSel.png");
  Touch("default/icons/analyzer.jpg");
  Touch("default/keys/butHome.png");
  Touch("default/keys/Arrow_BR.gif");
  Skin skin;
  skin.Load(PathOf("user"), PathOf("default"));
  EXPECT_EQ(skin.pictures[Skin::kMainPicture].GetPath(), PathOf("default/main.bmp"));
  EXPECT_EQ(skin.pictures[Skin::kLogoPicture].GetPath(), PathOf("default/logo.png"));
  EXPECT_EQ(skin.pictures[Skin::kIconSelPicture].GetPath(), PathOf("default/icon_sel.png"));
  // Neither folder holds this picture. That is no error: Load goes on and the entry keeps an empty
  // path.
  EXPECT_TRUE(skin.pictures[Skin::kIconNselPicture].GetPath().empty());
  // The flag selects the highlighted variant, whose file name is the module name plus "Sel". The
  // two variants are searched separately, so here one is a png and the other a jpg.
  EXPECT_EQ(skin.GetModulePicture(0, true).GetPath(), PathOf("default/icons/analyzerSel.png"));
  EXPECT_EQ(skin.GetModulePicture(0, false).GetPath(), PathOf("default/icons/analyzer.jpg"));
  EXPECT_EQ(skin.GetModulePicture(0, false).GetKind(), 3);
  EXPECT_TRUE(skin.GetModulePicture(1, false).GetPath().empty());
  EXPECT_EQ(skin.GetKeyPicture(L"butHome").GetPath(), PathOf("default/keys/butHome.png"));
  EXPECT_EQ(skin.GetKeyPicture(L"Arrow_BR").GetKind(), 5);
  EXPECT_TRUE(skin.GetKeyPicture(L"butTab").GetPath().empty());
  // A name without a picture still yields an object, with an empty path, so callers test the path
  // rather than the result itself.
  EXPECT_TRUE(skin.GetKeyPicture(L"nothing").GetPath().empty());
}

TEST_F(SkinTest, SkinFolderWinsOverTheDefaultFolder) {
  SetStyle(0);
  GetInstrumentGlobals().virtualUseWindow = true;  // desktop, classic: "main_virtual"
  Touch("user/main_virtual.png");
  Touch("default/main_virtual.bmp");
  Touch("user/keys/up.png");
  Touch("default/keys/up.bmp");
  Touch("default/keys/down.bmp");
  Skin skin;
  skin.Load(PathOf("user"), PathOf("default"));
  // The folder outranks the extension: bmp comes before png in the search order, yet the user's
  // png beats the default bmp. All extensions are tried in one folder before the next is searched.
  EXPECT_EQ(skin.pictures[Skin::kMainPicture].GetPath(), PathOf("user/main_virtual.png"));
  EXPECT_EQ(skin.GetKeyPicture(L"up").GetPath(), PathOf("user/keys/up.png"));
  EXPECT_EQ(skin.GetKeyPicture(L"down").GetPath(), PathOf("default/keys/down.bmp"));
}

TEST_F(SkinTest, MainPictureNameByStyleAndMode) {
  struct Case {
    int style;
    bool desktop;
    bool standardBmp;
    const wchar_t* name;
  };
  // Styles 0 and 1 share "main_virtual" on the desktop unless the standard bitmap flag is set,
  // which brings back their instrument names. Styles 2 and 3 put their number after "mainf".
  const Case cases[] = {
      {0, true, false, L"main_virtual"}, {1, true, false, L"main_virtual"}, {0, true, true, L"main"},
      {1, true, true, L"mainf"},         {0, false, false, L"main"},        {1, false, false, L"mainf"},
      {2, true, false, L"mainf2"},       {3, false, false, L"mainf3"},
  };
  for (const Case& c : cases) {
    SetStyle(c.style);
    GetInstrumentGlobals().virtualUseWindow = c.desktop;
    GetInstrumentGlobals().virtualUseStandardBmp = c.standardBmp;
    EXPECT_EQ(Skin::GetMainPictureName(), c.name) << c.style << c.desktop << c.standardBmp;
  }
}

TEST_F(SkinTest, NewLookUsesItsOwnNamesAndIconFolder) {
  SetStyle(2);
  // The files without a 2 in their name or folder are decoys: they exist, but the new look must
  // not pick them. The user folder is never created, so Load also has to cope with its absence.
  Touch("default/mainf2.png");
  Touch("default/main.png");
  Touch("default/icon_sel2.png");
  Touch("default/icon_sel.png");
  Touch("default/icons/zep.png");
  Touch("default/icons2/zep.png");
  Skin skin;
  skin.Load(PathOf("user"), PathOf("default"));
  EXPECT_EQ(skin.pictures[Skin::kMainPicture].GetPath(), PathOf("default/mainf2.png"));
  EXPECT_EQ(skin.pictures[Skin::kIconSelPicture].GetPath(), PathOf("default/icon_sel2.png"));
  EXPECT_EQ(skin.GetModulePicture(11, false).GetPath(), PathOf("default/icons2/zep.png"));
}

TEST_F(SkinTest, BrandIconFolderWinsOverThePlainOne) {
  SetStyle(0);
  GetInstrument().SetBrandIndex(1);
  // Built from the instrument's brand name, so the test follows the name in the program's own
  // table.
  const std::string brandFolder = "icons_" + std::string(GetInstrument().GetBrandName());
  Touch("user/icons/route.png");
  Touch("user/" + brandFolder + "/route.png");
  Touch("user/icons/runup.png");
  Touch("default/" + brandFolder + "/runupSel.png");
  Skin skin;
  skin.Load(PathOf("user"), PathOf("default"));
  EXPECT_EQ(skin.GetModulePicture(1, false).GetPath(), PathOf("user/" + brandFolder + "/route.png"));
  // The brand folder lacks this picture, so the plain icon folder supplies it. The choice is made
  // for each picture, not once for the whole folder.
  EXPECT_EQ(skin.GetModulePicture(2, false).GetPath(), PathOf("user/icons/runup.png"));
  // The user folder has only the unselected picture, which does not stand in for the selected one;
  // the search moves on to the default folder.
  EXPECT_EQ(skin.GetModulePicture(2, true).GetPath(), PathOf("default/" + brandFolder + "/runupSel.png"));

  // Without a brand the brand folder is not looked at.
  GetInstrument().SetBrandIndex(0);
  // Loading again is enough to pick up the changed brand. The selected picture of module 2 exists
  // only in a brand folder, so it is now missing.
  skin.Load(PathOf("user"), PathOf("default"));
  EXPECT_EQ(skin.GetModulePicture(1, false).GetPath(), PathOf("user/icons/route.png"));
  EXPECT_TRUE(skin.GetModulePicture(2, true).GetPath().empty());
}

TEST_F(SkinTest, PictureTableHasSixtyEightNamedEntries) {
  // The total fits 4 general pictures, 18 modules in two states (36) and 28 keys: 4 + 36 + 28 =
  // 68. A new module or key name changes this number.
  EXPECT_EQ(Skin::kPictureCount, 68);
  EXPECT_STREQ(Skin::kModuleNames[0], L"analyzer");
  EXPECT_STREQ(Skin::kModuleNames[17], L"wavanimation");
  EXPECT_STREQ(Skin::kKeyNames[0], L"empty-b");
  EXPECT_STREQ(Skin::kKeyNames[27], L"Arrow_BR");
}

}  // namespace

namespace {

// The program's own skin in data/skins holds every picture the lookup asks for, in each
// look, and every one of them loads.
TEST_F(SkinTest, DefaultSkinIsComplete) {
  const std::wstring defaults =
      (std::filesystem::path(PM_TEST_DATA_DIR) / ".." / ".." / ".." / "data" / "skins").lexically_normal().wstring();
  struct Look {
    int style;
    bool desktop;
  };
  for (const Look look : {Look{0, true}, Look{1, false}, Look{2, true}}) {
    SetStyle(look.style);
    GetInstrumentGlobals().virtualUseWindow = look.desktop;
    Skin skin;
    // The user folder does not exist here, so every path found must come from the program's skin.
    skin.Load(PathOf("user"), defaults);
    for (int i = 0; i < Skin::kPictureCount; ++i) {
      const SkinPicture& picture = skin.pictures[static_cast<std::size_t>(i)];
      // Stops the test at the first gap, because the checks below need a file to open.
      ASSERT_FALSE(picture.GetPath().empty()) << "style " << look.style << " picture " << i;
      // Since bmp and emf are tried before png, a stray file of the same name in either format
      // would be found first and fail here.
      EXPECT_EQ(picture.GetKind(), 2);  // PNG
      Picture loaded;
      // Finding a path proves only that a file exists; loading it also catches a damaged picture.
      EXPECT_TRUE(loaded.Load(&picture)) << pm::WideToUtf8(picture.GetPath());
    }
  }
}

}  // namespace
