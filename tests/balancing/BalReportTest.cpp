#include "balancing/BalReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/fs/UtilsError.h"
#include "platform/base/TextCodec.h"
#include "projects/BalancerFixture.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "projects/ProjectBalancer.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"
#include "texts/ValueFormatters.h"

namespace pm::test {
namespace {

using namespace balancer_test;

// The RTF escapes of a text, as the report writes a filled placeholder.
std::string Esc(const std::wstring& text) {
  std::string out;
  for (char16_t unit : pm::WideToUtf16(text)) out += "\\u" + std::to_string(static_cast<unsigned>(unit)) + "?";
  return out;
}

class BalReportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }

  // Two planes: the initial run, both trial runs and a first correction run measured.
  void SetUp() override {
    MakeTwoPlaneJob(project, 4);
    project.folder = dir.wpath();
    project.name = L"Rotor";
    ASSERT_EQ(project.Save(), m7100::NoError);
  }

  TempDir dir;
  m7100::ProjectBalancer project;
};

TEST_F(BalReportTest, PlaceholdersAreFilledCopiedOrRemoved) {
  BalReport report;
  report.SetPictureSource([](int plane) { return plane == 0 ? std::string("\x01\xab", 2) : std::string(); });
  const std::string notUsed = Esc(L"Not used");
  struct Case {
    std::string snippet;
    std::string expected;
  };
  const Case cases[] = {
      {"$&NAME_VAL&&", "\\u82?\\u111?\\u116?\\u111?\\u114?"},
      {"a$&XYZ&&b", "ab"},
      {"$&RUN&&", "$&RUN&&"},
      {"$&RUN 2&&", "$&RUN 2&&"},
      {"$$&PLANES_VAL&&", "$" + Esc(L"2")},
      {"{\\b 5$ or $5}", "{\\b 5$ or $5}"},
      {"$&" + std::string(253, 'A') + "&&", "$&" + std::string(253, 'A') + "&&"},
      {"$&" + std::string(252, 'A') + "&&", ""},
      {"$&" + std::string(300, 'N') + "&&", "$&" + std::string(300, 'N') + "&&"},
      {"$&QUALITY&&,$&QUALITY&&", Esc(L"Init. Unbalance&Quality") + "," + Esc(L"Res. Unbalance&Quality")},
      {"$&RUN 5 0&&", notUsed},
      {"$&EFFECT 5 0&&", notUsed},
      {"$&MASS 5 0&&", ""},
      {"$&RUN 99999999999 0&&", "$&RUN 99999999999 0&&"},
      {"$&VECTOR 3&&|$&VECTOR 0&&|$&VECTOR&&", "||"},
      {"$&VECTOR 2&&", ""},  // the source gives nothing for the second plane
      {"$&VECTOR 1&&", "{\\pict\\pngblip\\picwgoal5760\\pichgoal5760\r\n01ab\r\n}"},
      {"$&POINT 2&&", Esc(L"Point B")},
      {"$&TRIM_MASS 0&&", Esc(L"Correction Weight 1")},
      {"$&TRIM_RUN 1&&", Esc(L"Correction Run 2, Effect")},
      {"$&TRIAL_RUN&&$&TRIAL_RUN 2&&", Esc(L"Trial Run") + Esc(L"Trial Run 2")},
      {"$&TRIAL_MASS&&|$&TRIAL_MASS 2&&", Esc(L"Trial weight") + "|" + Esc(L"Trial weight in plane 2")},
      {"$&PLANE 7&&", Esc(L"Plane 7")},
      {"$&DF2 0 1&&", Esc(L"DF12 (measured)")},
      {"$&DF2&&", ""},
      {"$&CORRECTION_MASS&&", Esc(L"Correction Weight 1")},
      {"$&REMOVE_TRIAL_VAL&&", Esc(L"yes (Plane 1), yes (Plane 2)")},
      {"$&BLADES_VAL&&", Esc(L"not used")},
      {"$", "$"},
      {"", ""},
      {"$&", "$&"},
      {"$&PLANES_VAL&", "$&PLANES_VAL&"},
  };
  for (const Case& c : cases) EXPECT_EQ(report.Render(c.snippet, project), c.expected) << c.snippet;

  // Without a picture source, or with one that gives nothing, the placeholder goes.
  BalReport bare;
  EXPECT_EQ(bare.Render("a$&VECTOR 1&&b", project), "ab");

  // Each report starts again with the first quality text.
  EXPECT_EQ(report.Render("$&QUALITY&&", project), Esc(L"Init. Unbalance&Quality"));
  // A run before the first one reads no values but still answers.
  EXPECT_EQ(report.Render("$&RUN -1 -1&&", project).find("$&"), std::string::npos);

  project.settings.fixedPositions1 = 8;
  EXPECT_EQ(report.Render("$&BLADES_VAL&&", project), Esc(L"8 (Plane1), 8 (Plane2)"));
}

TEST_F(BalReportTest, TheShippedTemplateLeavesNoPlaceholder) {
  BalReport report;
  const std::string templates = std::string(PM_SOURCE_DIR) + "/data/KT9template";
  report.SetTemplateFolders(dir.WFile(L"none"), std::filesystem::path(templates).wstring());
  report.SetPictureSource([](int) { return std::string("EMF"); });
  int lastPercent = -1;
  int calls = 0;
  report.SetProgress([&](int percent) {
    EXPECT_GE(percent, lastPercent);
    lastPercent = percent;
    ++calls;
  });
  const std::wstring out = dir.WFile(L"reports");
  ASSERT_TRUE(report.Write(out, project));
  const std::string written = ReadFileBytes(dir.File("reports/Rotor.rtf"));
  EXPECT_EQ(written.find("$&"), std::string::npos);
  EXPECT_EQ(written.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(written.find("\r\n"), std::string::npos);  // bytes as they are, CR LF kept
  EXPECT_EQ(written.find(Esc(L"Init. Unbalance&Quality")), written.find(Esc(L"Init. Unbalance")));
  EXPECT_NE(written.find("\\pict\\pngblip"), std::string::npos);
  EXPECT_EQ(lastPercent, 100);
  EXPECT_GT(calls, 40);
}

// Templates come from the data volume: a field-less one, whatever its bytes, is the report
// byte for byte (line ends, zero bytes, bytes above 127 and a "$" that starts no field).
TEST_F(BalReportTest, ATemplateWithoutFieldsIsWrittenByteForByte) {
  BalReport report;
  report.SetTemplateFolders(dir.WFile(L"templates"), std::wstring());
  std::filesystem::create_directories(dir.File("templates"));
  // The shipped template with its fields cut out is one too.
  std::string shipped = ReadFileBytes(std::string(PM_SOURCE_DIR) + "/data/KT9template/bal2_templ.rtf");
  for (std::size_t at = shipped.find("$&"); at != std::string::npos; at = shipped.find("$&", at)) {
    const std::size_t end = shipped.find("&&", at + 2);
    ASSERT_NE(end, std::string::npos);
    shipped.erase(at, end + 2 - at);
  }
  ASSERT_NE(shipped.find("\r\n"), std::string::npos);
  const std::string templates[] = {
      "{\\rtf1\r\n\\par x\r\n}\r\n",
      std::string("a\0b\r\n\0z", 7),
      "lone\rcr\n\n\r\r\n",
      "\x80\xe9\xff$ 5$$x$&",
      shipped,
  };
  for (std::size_t i = 0; i < std::size(templates); ++i) {
    SCOPED_TRACE(i);
    WriteFileBytes(dir.File("templates/bal2_templ.rtf"), templates[i]);
    ASSERT_TRUE(report.Write(dir.WFile(L"out"), project));
    const std::string written = ReadFileBytes(dir.File("out/Rotor.rtf"));
    EXPECT_EQ(written.size(), templates[i].size());
    EXPECT_TRUE(written == templates[i]) << "first difference at byte "
                                          << std::mismatch(written.begin(), written.end(), templates[i].begin(),
                                                           templates[i].end()).first - written.begin();
  }
}

// Indexes at the ends of an int reach no plane, run or point of the job: each field gives
// what it gives for any index outside the job, and no sum of an index overflows.
TEST_F(BalReportTest, IndexesAtTheEndsOfAnIntGiveTheTextsOfNoPlane) {
  BalReport report;
  struct Case {
    const char* snippet;
    std::wstring expected;
  };
  const Case cases[] = {
      {"$&DF2 2147483647 0&&", L"DF21474836481"},
      {"$&DF2 0 2147483647&&", L"DF12147483648"},
      {"$&DF2 -2147483648 -2147483648&&", L"DF-2147483647-2147483647"},
      {"$&DF2 2 0&&", L"DF31"},  // the first plane the two-plane job does not have
      {"$&DF2_VAL 2147483647 0&&", L"-"},
      {"$&DF2_VAL 2147483647 2147483647&&", L"-"},
      {"$&DF2_VAL -2147483648 0&&", L"-"},
      {"$&DF2_VAL 2 0&&", L"-"},
      {"$&TRIM_MASS 2147483647&&", L"Correction Weight 2147483648"},
      {"$&TRIM_RUN 2147483647&&", L"Correction Run 2147483648, Effect"},
      {"$&POINT 2147483647&&", L"Point ?"},
      {"$&VECTOR -2147483648&&", L""},
      {"$&RUN 2147483647 2147483647&&", L"Not used"},
      {"$&MASS 2147483647 0&&", L""},
      {"$&QUALITY_VAL 2147483647 2147483647&&", L""},
      {"$&QUALITY_VAL_TOTAL 2147483647&&", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(report.Render(c.snippet, project), Esc(c.expected)) << c.snippet;
}

TEST_F(BalReportTest, NoTemplateNoFileAndAFailedWriteKeepsTheOldReport) {
  BalReport report;
  report.SetTemplateFolders(dir.WFile(L"a"), dir.WFile(L"b"));
  EXPECT_FALSE(report.Write(dir.WFile(L"out"), project));
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/Rotor.rtf")));

  std::filesystem::create_directories(dir.File("b"));
  WriteFileBytes(dir.File("b/bal2_templ.rtf"), "{\\rtf1 $&NAME_VAL&&}");
  ASSERT_TRUE(report.Write(dir.WFile(L"out"), project));
  const std::string first = ReadFileBytes(dir.File("out/Rotor.rtf"));
  EXPECT_EQ(first, "{\\rtf1 " + Esc(L"Rotor") + "}");
  // The new content cannot be written: the old report stays.
  WriteFileBytes(dir.File("b/bal2_templ.rtf"), "{\\rtf1 changed}");
  std::filesystem::create_directory(dir.File("out/Rotor.rtf.tmp"));
  EXPECT_FALSE(report.Write(dir.WFile(L"out"), project));
  EXPECT_EQ(ReadFileBytes(dir.File("out/Rotor.rtf")), first);

  // An empty template gives an empty report; an empty folder is refused.
  std::filesystem::remove(dir.File("out/Rotor.rtf.tmp"));
  WriteFileBytes(dir.File("b/bal2_templ.rtf"), "");
  ASSERT_TRUE(report.Write(dir.WFile(L"out"), project));
  EXPECT_EQ(ReadFileBytes(dir.File("out/Rotor.rtf")), "");
  EXPECT_FALSE(report.Write(L"", project));
}

// A report that is not written says why: the folder that a file stands in the way of, the
// template that is missing, the file that cannot be saved; each with the path it concerns.
TEST_F(BalReportTest, AReportThatIsNotWrittenSaysWhy) {
  std::filesystem::create_directories(dir.File("t"));
  WriteFileBytes(dir.File("t/bal2_templ.rtf"), "{\\rtf1 $&NAME_VAL&&}");
  WriteFileBytes(dir.File("blocked"), "a file where the folder belongs");
  std::filesystem::create_directories(dir.File("busy/Rotor.rtf.tmp"));
  struct Case {
    const char* name;
    std::wstring templates;
    std::wstring folder;
    std::vector<std::wstring> why;
  };
  const Case cases[] = {
      {"a file where the folder belongs", dir.WFile(L"t"), dir.WFile(L"blocked"),
       {L"Directory not created", dir.WFile(L"blocked"), dir.WFile(L"blocked") + L" is a file where a folder belongs"}},
      {"a folder under a file", dir.WFile(L"t"), dir.WFile(L"blocked") + L"/reports",
       {L"Directory not created", dir.WFile(L"blocked") + L"/reports",
        dir.WFile(L"blocked") + L" is a file where a folder belongs"}},
      {"no template", dir.WFile(L"none"), dir.WFile(L"out"), {L"Item not found", L"bal2_templ.rtf"}},
      // The folder stands where the new content is written before it takes the name.
      {"the file cannot be saved", dir.WFile(L"t"), dir.WFile(L"busy"),
       {L"Writing error", dir.WFile(L"busy") + L"/Rotor.rtf",
        dir.WFile(L"busy") + L"/Rotor.rtf.tmp is a folder where a file belongs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BalReport report;
    report.SetTemplateFolders(c.templates, std::wstring());
    utils::UtilsError why;
    EXPECT_FALSE(report.Write(c.folder, project, &why));
    const std::wstring text = why.Join(L"\n").str();
    std::wstring expected;
    for (const std::wstring& line : c.why) expected += (expected.empty() ? L"" : L"\n") + line;
    // The cause's own text may follow the path.
    EXPECT_EQ(text.rfind(expected, 0), 0u) << pm::WideToUtf8(text);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/Rotor.rtf")));
}

TEST_F(BalReportTest, ASourceThatGivesNoPictureStillWritesTheReport) {
  BalReport report;
  const std::string templates = std::string(PM_SOURCE_DIR) + "/data/KT9template";
  report.SetTemplateFolders(dir.WFile(L"none"), std::filesystem::path(templates).wstring());
  report.SetPictureSource([](int) { return std::string(); });
  ASSERT_TRUE(report.Write(dir.WFile(L"reports"), project));
  const std::string written = ReadFileBytes(dir.File("reports/Rotor.rtf"));
  EXPECT_EQ(written.find("$&"), std::string::npos);
  EXPECT_EQ(written.find("\\pict"), std::string::npos);
  EXPECT_NE(written.find(Esc(L"Rotor")), std::string::npos);
}

std::string Name(const m7100::Unit& unit) { return pm::WideToUtf8(unit.ToWString().str()); }

// The text behind the RTF escapes of a filled placeholder.
std::wstring Unescape(const std::string& rtf) {
  std::wstring text;
  for (std::size_t at = rtf.find("\\u"); at != std::string::npos; at = rtf.find("\\u", at + 1))
    text += static_cast<wchar_t>(std::stoul(rtf.substr(at + 2)));
  return text;
}

// The report's numbers read back as the physics give them, in every unit a user can choose
// and from the smallest to the largest values that can be typed: trial masses in g and
// oz, the balancing speed, the rotor mass, the correction radius, and the permissible
// unbalance U = G * M / (2 pi f) in g*m and oz*m.
TEST_F(BalReportTest, ValuesReadBackAsThePhysicsGiveThemInEveryUnit) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  const bool smallNumbers = globals.smallNumVisible;
  globals.smallNumVisible = false;  // the instrument's default
  BalancerSettings& s = project.settings;
  // The number a placeholder's text starts with, or that follows its first ", ".
  const auto shown = [this](const std::string& placeholder, bool afterComma) {
    const std::wstring text = Unescape(BalReport().Render(placeholder, project));
    const std::size_t from = afterComma ? text.find(L", ") + 2 : 0;
    wchar_t* end = nullptr;
    const double value = std::wcstod(text.c_str() + from, &end);
    EXPECT_NE(end, text.c_str() + from) << placeholder << ": " << pm::WideToUtf8(text);
    return value;
  };
  const auto expectNear = [](double value, double expected, const std::string& what) {
    EXPECT_LE(std::abs(value - expected), 0.005 * std::abs(expected)) << what << ": " << value << " for " << expected;
  };

  struct UnitFactor {
    m7100::Unit unit;
    double perBase;  // shown value per stored base unit
  };
  for (const UnitFactor& u : {UnitFactor{m7100::kUnitGram, 1.0}, UnitFactor{m7100::kUnitOunce, 1.0}}) {
    s.massUnit = u.unit;
    for (int decade = -4; decade <= 4; ++decade) {
      for (double digits : {1.0, 2.5, 7.77}) {
        const double mass = digits * std::pow(10.0, decade);
        project.SetTrialWeight(0, mass, 30.0);
        expectNear(shown("$&TRIAL_MASS_VAL 0&&", false), mass, "trial mass " + Name(u.unit));
      }
    }
  }
  // A setting stored in its base unit (Hz, kg, mm) and shown in the unit chosen for it.
  struct Stored {
    const char* placeholder;
    m7100::Unit* unit;
    double* value;
    std::vector<UnitFactor> units;
    std::vector<double> values;
  };
  const Stored stored[] = {
      {"$&SPEED_VAL&&", &s.speedUnit, &s.nominalSpeedHz,
       {{m7100::kUnitRpm, 60.0}, {m7100::kUnitHz, 1.0}, {m7100::kUnitCpm, 60.0}, {m7100::kUnitCps, 1.0}},
       {0.5, 25.0, 1000.0}},
      {"$&ROTOR_MASS_VAL&&", &s.rotorMassUnit, &s.rotorMassKg,
       {{m7100::kUnitGram, 1000.0}, {m7100::kUnitKilogram, 1.0}, {m7100::kUnitOunce, 35.27396195},
        {m7100::kUnitPound, 2.2046226218}},
       {0.05, 100.0, 20000.0}},
      {"$&CORRECTION_RADIUS_VAL 1&&", &s.radiusUnit, &s.radius1Mm,
       {{m7100::kUnitMillimeter, 1.0}, {m7100::Unit(2, m7100::kNoPrefix), 1e-3}, {m7100::kUnitInch, 1 / 25.4},
        {m7100::Unit(36, m7100::kNoPrefix), 1 / 304.8}},
       {5.0, 250.0, 3000.0}},
  };
  for (const Stored& q : stored) {
    for (const UnitFactor& u : q.units) {
      *q.unit = u.unit;
      for (double base : q.values) {
        *q.value = base;
        expectNear(shown(q.placeholder, false), base * u.perBase, q.placeholder + Name(u.unit));
      }
    }
  }
  s.rotorMassKg = 100.0;
  s.fixedSpeedHz = 25.0;
  for (const UnitFactor& u : {UnitFactor{m7100::kUnitGramMeter, 1.0}, UnitFactor{m7100::kUnitOunceMeter, 0.0352739619}}) {
    s.unbalanceUnit = u.unit;
    for (double grade : {0.4, 2.5, 40.0}) {
      s.qualityGrade = grade;
      const double gramMetre = grade * 100.0 / (2 * balancer_test::kPi * 25.0);  // mm/s * kg * s = g*m
      expectNear(shown("$&QUALITY_GRADE_VAL&&", true), gramMetre * u.perBase, "permissible " + Name(u.unit));
    }
  }
  globals.smallNumVisible = smallNumbers;
}

TEST(BalReportPictures, ADibOfThreeByTwoPixelsByteForByte) {
  pm::Surface bitmap(3, 2);
  const COLORREF colours[2][3] = {{RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)},
                                  {RGB(0x10, 0x20, 0x30), RGB(0x40, 0x50, 0x60), RGB(0xA0, 0xB0, 0xC0)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) bitmap.SetPixelAt(x, y, pm::OpaqueArgb(colours[y][x]));
  const std::string header =
      "{\\pict\\dibitmap0\\picw3\\pich2\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes9\\picwgoal450\\pichgoal300\r\n";
  const std::string info =
      "28000000"   // size 40
      "03000000"   // width 3
      "02000000"   // height 2 (bottom-up)
      "0100"       // one plane
      "1800"       // 24 bits
      "000000000000000000000000000000000000000000000000";  // no compression, the rest 0
  // Rows of 9 pixel bytes padded to 12, the bottom row first, blue green red.
  const std::string rows = "302010605040c0b0a0000000"
                           "030201060504090807000000";
  EXPECT_EQ(BalReport::WriteDibPicture(bitmap, 450, 300), header + info + rows + "\r\n}");

  // The PNG of the same bitmap written as a bitmap comes out the same; a damaged PNG
  // gives nothing.
  std::string png;
  ASSERT_TRUE(pm::EncodePng(bitmap, png));
  EXPECT_EQ(BalReport::WriteEmfAsDib(png, 3, 2, 450, 300), header + info + rows + "\r\n}");
  EXPECT_EQ(BalReport::WriteEmfAsDib(png.substr(0, 20), 3, 2, 450, 300), "");
  EXPECT_EQ(BalReport::WriteEmfAsDib(png, 0, 2, 450, 300), "");
  // Twice the size: every pixel doubled.
  const std::string doubled = BalReport::WriteEmfAsDib(png, 6, 4, 450, 300);
  EXPECT_NE(doubled.find("\\picw6\\pich4\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes18"), std::string::npos);
  EXPECT_NE(doubled.find(info.substr(24) + "302010302010605040605040c0b0a0c0b0a00000" +
                         "302010302010605040605040c0b0a0c0b0a00000" + "0302010302010605040605040908070908070000"),
            std::string::npos);
}

TEST(BalReportPictures, MetafileWritersWriteThePngGroup) {
  pm::Surface bitmap(2, 2, 0xFF00FF00u);
  std::string png;
  ASSERT_TRUE(pm::EncodePng(bitmap, png));
  const std::string group = "{\\pict\\pngblip\\picwgoal100\\pichgoal200\r\n" + BalReport::WriteHex(png) + "\r\n}";
  EXPECT_EQ(BalReport::WriteEmfPicture(png, 100, 200), group);
  EXPECT_EQ(BalReport::WriteWmfPicture(png, 100, 200), group);
  EXPECT_EQ(BalReport::WriteBitmapAsEmf(bitmap, 100, 200), group);
  EXPECT_EQ(BalReport::WriteBitmapAsWmf(bitmap, 100, 200), group);
  EXPECT_EQ(BalReport::WriteBitmapAsEmf(pm::Surface(), 100, 200), "");
}

TEST(BalReportPieces, ArgumentsHexAndMarkedBlocks) {
  struct Case {
    const char* name;
    bool one;
    int first;
    bool two;
  };
  const Case cases[] = {{"RUN 2 0", true, 2, true},         {"RUN", false, 0, false},
                        {"RUN -1 -1", true, -1, true},      {"RUN 2147483647 1", true, 2147483647, true},
                        {"RUN 2147483648 1", false, 0, false}, {"RUN 99999999999 0", false, 0, false},
                        {"RUN x 1", false, 0, false},       {"PLANE 3", true, 3, false}};
  for (const Case& c : cases) {
    int a = 0, b = 0;
    EXPECT_EQ(ParseOneArg(c.name, a), c.one) << c.name;
    if (c.one) {
      EXPECT_EQ(a, c.first) << c.name;
    }
    EXPECT_EQ(ParseTwoArgs(c.name, a, b), c.two) << c.name;
  }
  EXPECT_EQ(BalReport::WriteHex(std::string("\x00\x0f\xf0\xff", 4)), "000ff0ff");
  EXPECT_EQ(BalReport::WriteUnicodeText(L"A\u00e9\U0001F600"), "\\u65?\\u233?\\u55357?\\u56832?");

  std::string text = "x$&B&& run $&END&&y";
  DuplicateMarkedBlock(text, "B", "C", "run", "walk", "END", false);
  EXPECT_EQ(text, "x$&B&& run $&C&& walk $&END&&y");
  std::string before = "$&B&&1$&END&&";
  DuplicateMarkedBlock(before, "B", "C", "1", "2", "END", true);
  EXPECT_EQ(before, "$&C&&2$&B&&1$&END&&");
  std::string missing = "$&B&& no end";
  DuplicateMarkedBlock(missing, "B", "C", "a", "b", "END", true);
  EXPECT_EQ(missing, "$&B&& no end");
}

}  // namespace
// Each dynamic factor of a job stands once in the shipped report, with its unit: one for
// one plane, four for two.
TEST(BalReportFactors, TheShippedTemplatesGiveEachFactorOnceWithItsUnit) {
  g_TextCatalogue.RegisterAll();
  const std::string templates = std::string(PM_SOURCE_DIR) + "/data/KT9template/";
  struct Case {
    const char* file;
    int planes;
  };
  for (const Case& c : {Case{"bal1_templ.rtf", 1}, Case{"bal2_templ.rtf", 2}}) {
    SCOPED_TRACE(c.file);
    m7100::ProjectBalancer project;
    if (c.planes == 1) {
      MakeOnePlaneJob(project);
    } else {
      MakeTwoPlaneJob(project, 4);
    }
    BalReport report;
    const std::string written = report.Render(ReadFileBytes(templates + c.file), project);
    auto count = [&](const std::string& what) {
      int n = 0;
      for (std::size_t at = written.find(what); at != std::string::npos; at = written.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count(Esc(L"(measured)")), c.planes * c.planes);
    EXPECT_EQ(count(Esc(L" mm/s RMS/g, ")), c.planes * c.planes);
  }
  // One plane: (V1 - V0) / T in mm/s per g.
  m7100::ProjectBalancer one;
  MakeOnePlaneJob(one);
  const Complex factor = (kOneTrial.z() - kOneInitial.z()) / kOneTrialGrams;
  const CString value = FormatDisplayValueSigned(std::abs(factor), false);
  EXPECT_EQ(BalReport().Render("$&DF1_VAL&&", one).rfind(Esc(value.str() + L" mm/s RMS/g, "), 0), 0u);
  g_TextCatalogue.ResetAll();
}

}  // namespace pm::test
