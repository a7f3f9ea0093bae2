/*
 * Pins the texts shown for measurement types, modules, record status, menu items and result codes,
 * and the file names built from type names. Where a test checks both the built-in English and a
 * translation, the English assertions come first, because a catalogue loaded through TestLanguage
 * changes what later calls return. Options reached through the fixture take effect in the same
 * way, from the next call on.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/log/Ret.h"
#include "platform/base/WinTime.h"
#include "texts/GlobalOptionsFixture.h"
#include "texts/MeasNames.h"
#include "texts/TestLanguage.h"

namespace {

class MeasNamesTest : public pm::test::GlobalOptionsTest {
 protected:
  // Takes the code by value and passes its address, so table rows can use plain numbers; the null
  // pointer case has to call the function directly.
  static CString TypeName(std::uint32_t type) { return FormatMeasTypeNameOf(&type); }
  // The single-digit fields make missing zero padding visible in the expected names.
  // SystemTimeToFileTime does no time zone conversion, so a formatter that shifted the stamp to
  // local time would break these names on a machine outside UTC.
  static FILETIME Stamp() {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 1;
    st.wDay = 2;
    st.wHour = 3;
    st.wMinute = 4;
    st.wSecond = 5;
    st.wMilliseconds = 678;
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    return ft;
  }
};

TEST_F(MeasNamesTest, TypeNames) {
  // Codes without a name, such as 5 and 47, give the question marks; 0xFFFFFFFF does the same for
  // a code far beyond the named ones.
  const struct {
    std::uint32_t type;
    const wchar_t* name;
  } cases[] = {
      {0, L"???"},           {1, L"overall"},          {2, L"time"},
      {4, L"spectrum"},      {5, L"???"},              {8, L"???"},
      {12, L"g-demod overall"}, {19, L"octave spectrum"}, {21, L"equivalent sound level"},
      {26, L"???"},          {30, L"IR camera"},       {35, L"min/max"},
      {36, L"severity1"},    {37, L"long term avg"},   {43, L"med spectrum"},
      {46, L"severity3"},    {47, L"???"},             {0xFFFFFFFF, L"???"},
  };
  for (const auto& c : cases) EXPECT_EQ(TypeName(c.type), c.name) << c.type;
  EXPECT_EQ(FormatMeasTypeNameOf(nullptr), L"???");
  // The old content shows that a null type overwrites the output instead of leaving it as it was.
  CString out = L"old";
  FormatMeasTypeName(out, nullptr);
  EXPECT_EQ(out, L"???");
}

TEST_F(MeasNamesTest, FileNamesLeaveOutWhatFileNamesCannotHold) {
  // Type 35 is "min/max" on screen and loses its slash here. The number is printed unpadded, so -1
  // stays "-1", while FormatNumberedName pads to three digits and lets 1234 run longer.
  EXPECT_EQ(FormatExportFileName(35, 3, Stamp()), L"minmax_3_2024_01_02_03_04_05_678");
  EXPECT_EQ(FormatExportFileName(4, -1, Stamp()), L"spectrum_-1_2024_01_02_03_04_05_678");
  EXPECT_EQ(FormatNumberedName(35, 7), L"minmax_007");
  EXPECT_EQ(FormatNumberedName(2, 1234), L"time_1234");

  pm::test::TestLanguage language;
  // The translated name contains each of the nine printable characters Windows forbids in file
  // names.
  language.Load(L"[MeasDlg]\r\nDataTypeSpec=spec. <a|b>: \"c\"/d\\e?*\r\n");
  EXPECT_EQ(FormatExportFileName(4, 1, Stamp()), L"spec. ab cde_1_2024_01_02_03_04_05_678");
  // The numbered name drops the dot as well, which the export name above keeps.
  EXPECT_EQ(FormatNumberedName(4, 1), L"spec ab cde_001");
}

TEST_F(MeasNamesTest, LanguageSwitchTranslatesAllButTheFixedNames) {
  pm::test::TestLanguage language;
  language.Load(L"[MeasDlg]\r\nDataTypeTime=časový průběh\r\n");
  EXPECT_EQ(TypeName(2), L"časový průběh");
  EXPECT_EQ(TypeName(36), L"severity1");
}

TEST_F(MeasNamesTest, ModuleKeywordsAndCaptions) {
  // Keywords must match to the letter, including "galery" and the capitals of "MCSA". A module may
  // have a keyword and an empty caption, and unknown numbers give empty texts, not question marks.
  const struct {
    int module;
    const char* keyword;
    const wchar_t* caption;
  } cases[] = {
      {ModulMainScreen, "mainscreen", L"Main\nScreen"},
      {ModulAnalyzer, "analyzer", L"Analyzer"},
      {ModulKovan, "kovan", L"KOVAN"},
      {ModulOctave, "octave", L"Octave Analysis"},
      {ModulCalibration, "calib", L"Calibration"},
      {ModulBumpTest, "bumptest", L"Bump Test"},
      {ModulThermalCamera, "thermal camera", L"IR Camera"},
      {ModulGallery, "galery", L"Gallery"},
      {ModulMcsa, "MCSA", L"MCSA"},
      {ModulAdvBalancer, "advbalancer", L"Advanced Balancer"},
      {ModulWaveformAnimation, "waveform animation", L""},
      {21, "", L""},
      {-1, "", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetModulKeyword(c.module), c.keyword) << c.module;
    EXPECT_EQ(GetModulCaption(c.module), c.caption) << c.module;
  }
  EXPECT_EQ(GetModulKeywordText(ModulThermalCamera), L"thermal camera");
  EXPECT_EQ(GetModulKeywordText(99), L"");
  // The caption is the catalogue's own text.
  pm::test::TestLanguage language;
  language.Load(L"[Moduls]\r\nBumpTest=Rázový test\r\n");
  EXPECT_EQ(GetModulCaption(ModulBumpTest), L"Rázový test");
}

TEST_F(MeasNamesTest, StatusOfARecord) {
  // One text is chosen even when several bits are set, and the rows overlap to fix the precedence:
  // 0x100 beats 0x80, which beats 0x1000, then 0x4000, 0x200, 0x400 and 0x800. The order is not
  // numeric, so reordering the checks by bit value would break it.
  const struct {
    DWORD status;
    const wchar_t* text;
  } cases[] = {
      {0, L""},
      {0x10 | 0x80, L"overload"},
      {0x40, L"???"},
      {0x20 | 0x1, L"ICP error"},
      {0x100 | 0x80, L"High speed"},
      {0x80 | 0x1000, L"Low speed"},
      {0x1000 | 0x4000 | 0x200, L"Line frequency error"},
      {0x4000 | 0x200, L"Unstable line frequency"},
      {0x200 | 0x400 | 0x800, L"Unstable amplitude"},
      {0x400 | 0x800, L"Unstable phase"},
      {0x800, L"Unstable speed"},
      {0x2000 | 0x40, L"???"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMeasStatusOf(c.status), c.text) << std::hex << c.status;
}

TEST_F(MeasNamesTest, MenuLabels) {
  const struct {
    int item;
    const wchar_t* label;
  } cases[] = {
      {0, L"not used"},       {1, L"Global Settings"}, {4, L"Language"},     {8, L"User Notices Settings"},
      {11, L"Signal Source"}, {13, L"Runup"},          {15, L"Speed Check"}, {16, L"Sensors"},
      {20, L"Remote Control"}, {24, L"About..."},      {25, L"EXT USB IF SETUP"}, {29, L"Log\nOff"},
      {30, L"Stethoscope"},   {31, L"???"},            {-1, L"???"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetMenuItemLabel(c.item), c.label) << c.item;
  // The one-line form turns the line break inside the label into a space.
  EXPECT_EQ(GetMenuItemLabelOneLine(29), L"Log Off");
  EXPECT_EQ(GetMenuItemLabelOneLine(1), L"Global Settings");

  // Item 26 is the one label here that depends on an option, read at each call.
  Options().virtualUseWindow = false;  // the instrument
  EXPECT_EQ(GetMenuItemLabel(26), L"Power Off");
  Options().virtualUseWindow = true;  // the desktop edition
  EXPECT_EQ(GetMenuItemLabel(26), L"Exit");
}

TEST_F(MeasNamesTest, ResultCodeTexts) {
  EXPECT_EQ(GetRetText(34), L"Unknown Error");
  CString printed(L"old");
  GetRetTextTo(printed, 9);
  EXPECT_EQ(printed, L"Item exists");
  EXPECT_EQ(GetRetText(-1), L"Unknown Error");
  pm::test::TestLanguage language;
  language.Load(L"[InterfaceError]\r\nStructSizeError=Poškozený soubor\r\n");
  EXPECT_EQ(GetRetText(20), L"Poškozený soubor");
  // The log text stays English although the catalogue loaded above has just translated the same
  // code.
  EXPECT_STREQ(GetRetLogText(20), L"Damaged file (struct size error)");
}

}  // namespace
