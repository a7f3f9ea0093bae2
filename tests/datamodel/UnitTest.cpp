/*
 * Checks the unit value type and the free functions around it: conversion between units,
 * amplitudes with detectors and phase, texts, equality, selectable lists and the stored forms. A
 * unit is an id into a table plus a prefix index, or a user unit that carries its own name and
 * code page. Conversions combine the table factors with the prefix multipliers and report how many
 * integrations lie between two quantities. The binary tests build expected bytes by hand and
 * compare them with what the unit writes, so that reader and writer cannot agree on a wrong
 * layout. Tests that change global settings, such as the decibel map and the configured unit
 * readers, put them back at their end.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/io/Chunk.h"
#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/units/Unit.h"

using namespace std::string_literals;
using m7100::Unit;

namespace {

constexpr std::uint32_t kNone = m7100::kNoPrefix;
const double kNoValue = m7100::UndefinedValue();

// SetUserName is what turns the default unit into a user unit; code page 0 stands for the ANSI
// page.
Unit UserUnit(const char* name, UINT codePage = 0) {
  Unit unit;
  unit.SetUserName(name, codePage);
  return unit;
}

// Little-endian bytes written out by hand.
std::string U32(std::uint32_t v) {
  std::string s;
  // Takes the lowest byte first: 36 becomes 24 00 00 00 in hex. Appending chars keeps the zero
  // bytes, which a C string would cut off.
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// name20 must be exactly 20 bytes, padded by the caller, or the length word no longer fits: 4 + 4
// + 4 + 20 + 4 = 36. The length counts its own four bytes.
std::string UnitChunk(std::uint32_t id, std::uint32_t prefix, const std::string& name20, std::uint32_t codePage) {
  return U32(36) + U32(id) + U32(prefix) + name20 + U32(codePage);
}

// A memory stream over a copy of the bytes, kept alive with it.
struct MemStream {
  std::string block;
  m7100::StreamMem stream;
  // The stream is attached to the buffer of block, so block must not be changed or moved after
  // this. An empty input gets one zero byte, which makes the stream one byte long, not empty.
  explicit MemStream(std::string bytes) : block(std::move(bytes)) {
    if (block.empty()) block.push_back('\0');
    stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
  }
};

std::string Written(const Unit& unit, bool* ok = nullptr) {
  // The filler is a nonzero byte, so a field that WriteChunk skips shows up as 0x55 and is not
  // mistaken for a written zero.
  std::string block(Unit::GetSize(), '\x55');
  m7100::StreamMem stream;
  stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
  const bool written = unit.WriteChunk(stream);
  if (ok) *ok = written;
  return block;
}

}  // namespace

TEST(Unit, ConversionFactorsOffsetsAndOrders) {
  struct Case {
    const char* what;
    Unit from, to;
    bool ok;
    double factor, offset;
    int order;
  };
  // Order is the number of integrations from the first quantity to the second, negative for
  // differentiation. The factor covers prefix and unit together: um to mm/s is 1e-6 / 1e-3 =
  // 0.001, g to mm/s is 9.80665 * 1000 = 9806.65, and kHz to RPM is 1000 * 60 = 60000. The offset
  // is already in the target unit: degF to degC gives -32 * 5 / 9 = -17.78.
  const Case cases[] = {
      {"degC to K", {10, kNone}, {11, kNone}, true, 1.0, 273.15, 0},
      {"degF to degC", {27, kNone}, {10, kNone}, true, 0.5555555555555556, -17.77777777777778, 0},
      {"mm/s to in/s", {5, 5}, {6, kNone}, true, 0.03937007874015748, 0.0, 0},
      {"um to mm/s", {2, 6}, {5, 5}, true, 0.001, 0.0, -1},
      {"m/s2 to um", {7, kNone}, {2, 6}, true, 1e6, 0.0, 2},
      {"in to m/s", {3, kNone}, {5, kNone}, true, 0.0254, 0.0, -1},
      {"g to mm/s", {8, kNone}, {5, 5}, true, 9806.65, 0.0, 1},
      {"kHz to RPM", {13, 3}, {14, kNone}, true, 60000.0, 0.0, 0},
      {"prefix above 12 acts as 1", {2, 13}, {2, 5}, true, 1000.0, 0.0, 0},
      {"id 200 converts nowhere", {200, kNone}, {2, kNone}, false, 1.0, 0.0, 0},
      {"to id 200", {2, kNone}, {200, kNone}, false, 1.0, 0.0, 0},
      {"undefined to undefined", {0, kNone}, {0, kNone}, false, 1.0, 0.0, 0},
      {"no relation between length and temperature", {2, kNone}, {10, kNone}, false, 1.0, 0.0, 0},
      {"velocity to frequency", {5, kNone}, {13, kNone}, false, 1.0, 0.0, 0},
      {"user to table", UserUnit("rpm1"), {14, kNone}, false, 1.0, 0.0, 0},
      {"table to user", {14, kNone}, UserUnit("rpm1"), false, 1.0, 0.0, 0},
      {"different user names", UserUnit("rpm1"), UserUnit("rpm2"), false, 1.0, 0.0, 0},
      // Code pages are not compared when converting.
      {"same user name", UserUnit("rpm1", 1250), UserUnit("rpm1", 65001), true, 1.0, 0.0, 0},
  };
  for (const auto& c : cases) {
    // Starting values that no row expects: a refused conversion must overwrite them with factor 1,
    // offset 0 and order 0, not leave them alone.
    double factor = -7.0;
    double offset = -7.0;
    int order = -7;
    EXPECT_EQ(m7100::GetUnitConversion(c.from, c.to, factor, offset, order), c.ok) << c.what;
    EXPECT_DOUBLE_EQ(factor, c.factor) << c.what;
    EXPECT_NEAR(offset, c.offset, 1e-12) << c.what;
    EXPECT_EQ(order, c.order) << c.what;
  }
}

TEST(Unit, LinearConversionAndFactorStayWithinOneQuantity) {
  double factor = 0.0;
  double offset = 0.0;
  EXPECT_TRUE(m7100::GetLinearUnitConversion({27, kNone}, {10, kNone}, factor, offset));
  EXPECT_DOUBLE_EQ(factor, 0.5555555555555556);
  EXPECT_NEAR(offset, -17.77777777777778, 1e-12);
  // Length to velocity has an order of -1, which this function has no way to report, so it refuses
  // the pair that GetUnitConversion accepts.
  EXPECT_FALSE(m7100::GetLinearUnitConversion({2, 6}, {5, 5}, factor, offset));
  EXPECT_FALSE(m7100::GetLinearUnitConversion(UserUnit("a"), UserUnit("b"), factor, offset));
  EXPECT_TRUE(m7100::GetLinearUnitConversion(UserUnit("a"), UserUnit("a"), factor, offset));
  EXPECT_EQ(factor, 1.0);

  // The factor ignores offsets.
  EXPECT_TRUE(m7100::GetUnitFactor({10, kNone}, {27, kNone}, factor));
  // 9 / 5 without the 32, which suits differences between temperatures but not temperatures
  // themselves.
  EXPECT_DOUBLE_EQ(factor, 1.8);
  EXPECT_TRUE(m7100::GetUnitFactor({18, 3}, {18, 5}, factor));  // kg to mg
  // Prefix 3 is kilo and prefix 5 is milli, so 1e3 / 1e-3 = 1e6.
  EXPECT_DOUBLE_EQ(factor, 1e6);
  EXPECT_FALSE(m7100::GetUnitFactor({2, 6}, {5, 5}, factor));
  // An undefined unit has no factor even to itself.
  EXPECT_FALSE(m7100::GetUnitFactor({0, kNone}, {0, kNone}, factor));
}

TEST(Unit, IntegrationOrderAndCompatibility) {
  const Unit um{2, 6}, mms{5, 5}, ms2{7, kNone}, degC{10, kNone}, none{0, kNone}, odd{200, kNone};
  // Velocity integrates once to length and acceleration twice; the reverse direction gives the
  // same count with a minus sign.
  EXPECT_EQ(m7100::GetUnitIntegrationOrder(&mms, &um), 1);
  EXPECT_EQ(m7100::GetUnitIntegrationOrder(&ms2, &um), 2);
  EXPECT_EQ(m7100::GetUnitIntegrationOrder(&um, &mms), -1);
  EXPECT_EQ(m7100::GetUnitIntegrationOrder(&um, &ms2), -2);
  EXPECT_EQ(m7100::GetUnitIntegrationOrder(&um, &um), 0);
  // Zero is also the answer for a missing unit and for unrelated quantities, so zero alone does
  // not prove that two units are convertible.
  EXPECT_EQ(m7100::GetUnitIntegrationOrder(nullptr, &um), 0);
  // A missing relation is never a match, not even for a unit of quantity 0.
  EXPECT_EQ(m7100::GetUnitIntegrationOrder(&degC, &none), 0);
  EXPECT_EQ(m7100::GetUnitIntegrationOrder(&degC, &odd), 0);

  EXPECT_TRUE(m7100::AreUnitsCompatible(&um, &um, false, false));
  // The first flag admits pairs that need integration, the second those that need differentiation.
  // Acceleration to length therefore passes with the first flag set and fails with just the
  // second; length to acceleration is the other way round.
  EXPECT_TRUE(m7100::AreUnitsCompatible(&ms2, &um, true, false));
  EXPECT_FALSE(m7100::AreUnitsCompatible(&ms2, &um, false, true));
  EXPECT_TRUE(m7100::AreUnitsCompatible(&um, &ms2, false, true));
  EXPECT_FALSE(m7100::AreUnitsCompatible(&um, &ms2, true, false));
  EXPECT_FALSE(m7100::AreUnitsCompatible(&um, &degC, true, true));
  // The undefined unit is not compatible with itself, even with both flags set.
  EXPECT_FALSE(m7100::AreUnitsCompatible(&none, &none, true, true));
  EXPECT_FALSE(m7100::AreUnitsCompatible(&um, nullptr, true, true));
  const Unit a = UserUnit("rpm1"), b = UserUnit("rpm2"), a2 = UserUnit("rpm1", 65001);
  EXPECT_FALSE(m7100::AreUnitsCompatible(&a, &b, true, true));
  // User units match by name here; the differing code pages do not matter, and neither flag is
  // needed.
  EXPECT_TRUE(m7100::AreUnitsCompatible(&a, &a2, false, false));
  EXPECT_FALSE(m7100::AreUnitsCompatible(&a, &um, true, true));
}

TEST(Unit, RecalculateValue) {
  const Unit degC{10, kNone}, degF{27, kNone}, um{2, 6}, mms{5, 5};
  // 100 * 1.8 + 32 = 212. The next line uses -40, where both scales meet, so a wrong sign or order
  // of factor and offset would show.
  EXPECT_NEAR(m7100::RecalculateValue(100.0, &degC, &degF), 212.0, 1e-9);
  EXPECT_NEAR(m7100::RecalculateValue(-40.0, &degF, &degC), -40.0, 1e-9);
  // The marker must come back bit for bit: scaling it would turn a missing measurement into a huge
  // but ordinary number.
  EXPECT_EQ(m7100::RecalculateValue(kNoValue, &degC, &degF), kNoValue);
  // The largest float is no value too and comes out as the canonical marker.
  EXPECT_EQ(m7100::RecalculateValue(3.4028234663852886e38, &degC, &degF), kNoValue);
  const Unit user = UserUnit("x");
  EXPECT_EQ(m7100::RecalculateValue(5.0, &user, &user), 5.0);
  // Two ways to fail with the same message: a pair that would need differentiation, which a single
  // value without a frequency cannot have, and a missing target unit.
  for (auto [from, to] : {std::pair{&um, &mms}, std::pair{&um, static_cast<const Unit*>(nullptr)}}) {
    try {
      m7100::RecalculateValue(1.0, from, to);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Error while recalculating value.");
    }
  }
}

TEST(Unit, AmplitudeModeFactors) {
  struct Case {
    int from, to;
    double factor;
  };
  // Mode 2 is twice mode 1, and mode 3 is mode 1 divided by the square root of 2. From 2 to 3 is
  // thus 0.5 * 0.70711 = 0.35355. Modes outside 1 to 3 give factor 1, so an unknown mode leaves
  // the amplitude as it is.
  const Case cases[] = {
      {1, 2, 2.0},   {1, 3, 0.7071067811865475}, {2, 1, 0.5},  {2, 3, 0.35355339059327373},
      {3, 1, 1.4142135623730951}, {3, 2, 2.8284271247461903}, {1, 1, 1.0}, {3, 3, 1.0},
      {0, 3, 1.0},   {3, 4, 1.0},
  };
  // Compared exactly, so the factors have to be the very same doubles and not just close ones.
  for (const auto& c : cases) EXPECT_EQ(AmplitudeModeFactor(c.from, c.to), c.factor) << c.from << "->" << c.to;
}

TEST(Unit, ConvertAmplitudeAndValueToUnit) {
  const Unit mms{5, 5}, ips{6, kNone}, um{2, 6};
  const int peak = 1, rms = 3;
  double out = -1.0;

  // The unit factor and the detector factor multiply: 10 mm/s rms is 10 * 0.03937 * 1.41421 =
  // 0.5568 in/s peak.
  EXPECT_EQ(m7100::ConvertAmplitude(10.0, out, &mms, &ips, &rms, &peak), 1);
  EXPECT_DOUBLE_EQ(out, 10.0 * 0.03937007874015748 * 1.4142135623730951);
  // With one detector missing the detector step is skipped, while the unit is still converted and
  // the call still succeeds.
  EXPECT_EQ(m7100::ConvertAmplitude(10.0, out, &mms, &ips, nullptr, &peak), 1);
  EXPECT_DOUBLE_EQ(out, 0.3937007874015748);
  // With a unit missing nothing is converted, not even the detector, and the input is handed back
  // unchanged with a result of 0.
  EXPECT_EQ(m7100::ConvertAmplitude(10.0, out, nullptr, &ips, &rms, &peak), 0);
  EXPECT_EQ(out, 10.0);
  // No value counts as a successful conversion and stays no value; neither factor is applied to
  // it.
  EXPECT_EQ(m7100::ConvertAmplitude(kNoValue, out, &mms, &ips, &rms, &peak), 1);
  EXPECT_EQ(out, kNoValue);
  // An integration is not a plain conversion.
  EXPECT_EQ(m7100::ConvertAmplitude(10.0, out, &mms, &um, &rms, &peak), 0);
  EXPECT_EQ(out, kNoValue);

  double value = 10.0;
  EXPECT_TRUE(m7100::ConvertValueToUnit(value, &mms, &ips, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(value, 0.3937007874015748);
  // A failed conversion leaves the value in its unit but still applies the detectors.
  value = 10.0;
  // The result is false, yet the value has changed: 10 * 1.41421 = 14.142, still in mm/s. A caller
  // must not take false to mean that the value was left alone.
  EXPECT_FALSE(m7100::ConvertValueToUnit(value, &mms, &um, &rms, &peak));
  EXPECT_DOUBLE_EQ(value, 14.142135623730951);
  value = 10.0;
  // A null unit is different from an impossible pair: here the detectors are not applied either.
  EXPECT_FALSE(m7100::ConvertValueToUnit(value, nullptr, &um, &rms, &peak));
  EXPECT_EQ(value, 10.0);
  value = kNoValue;
  EXPECT_TRUE(m7100::ConvertValueToUnit(value, &mms, &ips, &rms, &peak));
  EXPECT_EQ(value, kNoValue);

  value = 2.0;
  EXPECT_TRUE(m7100::ApplyDetectorConversion(value, &peak, &rms));
  // 2 * 0.70711 = 1.41421, peak to rms.
  EXPECT_DOUBLE_EQ(value, 1.414213562373095);
  EXPECT_FALSE(m7100::ApplyDetectorConversion(value, nullptr, &rms));
  value = kNoValue;
  // No value is accepted even though a detector is missing, which the call before refused for an
  // ordinary number.
  EXPECT_TRUE(m7100::ApplyDetectorConversion(value, nullptr, &rms));
  EXPECT_EQ(value, kNoValue);
}

TEST(Unit, AmplitudeWithPhaseIntegratesAtTheSignalFrequency) {
  const Unit mms{5, 5}, um{2, 6}, ms2{7, kNone}, hz{13, kNone}, rpm{14, kNone}, degC{10, kNone}, degF{27, kNone};
  // omega = 1000 1/s; one integration divides by it, the units scale by 1000.
  EXPECT_NEAR(m7100::RecalculateAmplitude(1.0, 159.15494309189535, &mms, &um), 1.0, 1e-12);
  // Two integrations divide by omega squared: 1 m/s2 is 1e6 um/s2, and 1e6 / 1e6 = 1 um.
  EXPECT_NEAR(m7100::RecalculateAmplitude(1.0, 159.15494309189535, &ms2, &um), 1.0, 1e-12);
  // Differentiation multiplies by omega instead: 1 um * 1000 1/s = 1000 um/s = 1 mm/s.
  EXPECT_NEAR(m7100::RecalculateAmplitude(1.0, 159.15494309189535, &um, &mms), 1.0, 1e-12);
  // Amplitudes scale without the offset of a temperature.
  EXPECT_DOUBLE_EQ(m7100::RecalculateAmplitude(10.0, 1.0, &degC, &degF), 18.0);
  try {
    // Integration divides by omega, so a frequency of 0 has no result and is reported by an
    // exception.
    m7100::RecalculateAmplitude(1.0, 0.0, &mms, &um);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Error while recalculating amplitude.");
  }

  const int rms = 3, peak = 1;
  double a = 0.0, p = 0.0, f = 0.0;
  // The frequency given in RPM is taken into Hz for the integration and converted for output.
  EXPECT_TRUE(m7100::ConvertAmplitudePhase(1.0, 30.0, 9549.296585513721, a, p, f, &mms, &um, &rpm, &hz, &rms, &peak,
                                           false));
  // The integration and the units cancel to 1 as above, which leaves the rms to peak factor. The
  // 9549.3 RPM are 9549.3 / 60 = 159.155 Hz.
  EXPECT_NEAR(a, 1.4142135623730951, 1e-12);
  // One integration turns the phase by -90 degrees: 30 - 90 = -60.
  EXPECT_NEAR(p, -60.0, 1e-9);
  EXPECT_NEAR(f, 159.15494309189535, 1e-9);
  EXPECT_TRUE(m7100::ConvertAmplitudePhase(1.0, 30.0, 159.15494309189535, a, p, f, &mms, &um, &hz, &hz, &rms, &rms,
                                           true));
  // The last argument reverses the direction of the turn: 30 + 90 = 120. The amplitude does not
  // depend on it.
  EXPECT_NEAR(p, 120.0, 1e-9);

  // Integration without a usable frequency: everything becomes no value.
  for (double frequency : {0.0, -5.0, kNoValue}) {
    // Set to an ordinary number in each round, so the checks below prove that all three outputs
    // are overwritten with the marker.
    a = p = f = 1.0;
    EXPECT_FALSE(m7100::ConvertAmplitudePhase(1.0, 30.0, frequency, a, p, f, &mms, &um, &hz, &hz, &rms, &rms, false));
    EXPECT_EQ(a, kNoValue);
    EXPECT_EQ(p, kNoValue);
    EXPECT_EQ(f, kNoValue);
  }
  // Impossible conversion.
  EXPECT_FALSE(m7100::ConvertAmplitudePhase(1.0, 30.0, 10.0, a, p, f, &mms, &degC, &hz, &hz, &rms, &rms, false));
  EXPECT_EQ(a, kNoValue);
  // A missing argument hands the inputs back.
  EXPECT_FALSE(m7100::ConvertAmplitudePhase(1.0, 30.0, 10.0, a, p, f, &mms, &um, &hz, &hz, &rms, nullptr, false));
  // Unlike a failed conversion, a missing argument leaves usable numbers in the outputs, though
  // still in their old units; the return value tells the caller so.
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(p, 30.0);
  EXPECT_EQ(f, 10.0);
  // Equal units: only the detector and the frequency change.
  EXPECT_TRUE(m7100::ConvertAmplitudePhase(1.0, 30.0, 10.0, a, p, f, &mms, &mms, &hz, &rpm, &peak, &rms, false));
  // The phase stays at 30 because no integration takes place; 10 Hz becomes 10 * 60 = 600 RPM.
  EXPECT_DOUBLE_EQ(a, 0.7071067811865475);
  EXPECT_EQ(p, 30.0);
  EXPECT_DOUBLE_EQ(f, 600.0);

  // The packed form forwards, and refuses missing outputs.
  m7100::AmplitudePhaseConversion args;
  args.amplitude = 1.0;
  args.frequency = 159.15494309189535;
  args.from = &mms;
  args.to = &um;
  args.fromFrequencyUnit = args.toFrequencyUnit = &hz;
  args.fromDetector = args.toDetector = &rms;
  // Called before the output pointers are set, so it must refuse and not write through them.
  EXPECT_FALSE(m7100::ConvertAmplitudePhaseArgs(args));
  args.outAmplitude = &a;
  args.outPhase = &p;
  args.outFrequency = &f;
  EXPECT_TRUE(m7100::ConvertAmplitudePhaseArgs(args));
  EXPECT_NEAR(a, 1.0, 1e-12);
}

TEST(Unit, TextsWithPrefixes) {
  struct Case {
    Unit unit;
    std::string narrow;
    std::wstring wide;
  };
  // The narrow and wide texts come from different columns and need not match: in/s against ips, Dg
  // against dag. The degree literal is split in two because C is a hex digit and would otherwise
  // be read as part of the escape.
  const Case cases[] = {
      {{2, 6}, "\xB5m", L"\u00B5m"},
      {{5, 5}, "mm/s", L"mm/s"},
      {{7, 4}, "m/s^2", L"m/s\u00B2"},
      {{18, 11}, "Dg", L"dag"},
      {{6, 4}, "in/s", L"ips"},
      {{10, 4}, "\xB0" "C", L"\u00B0C"},
      {{88, 4}, "Nm", L"N\u22C5m"},
      {{2, 13}, "?m", L"?m"},
      {{200, 4}, "", L""},
      {{0, 4}, "", L""},
      {{1, 4}, "", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.unit.ToString().str(), c.narrow) << c.narrow;
    EXPECT_EQ(c.unit.ToWString().str(), c.wide) << c.narrow;
  }
  // A prefix index above 12 shows as a question mark but counts as 1, so a value with a damaged
  // prefix is not rescaled.
  EXPECT_EQ(m7100::GetPrefixMultiplier(13), 1.0);
  EXPECT_EQ(m7100::GetPrefixChar(13), '?');
  EXPECT_STREQ(m7100::GetPrefixText(200), L"?");
  EXPECT_EQ(m7100::GetPrefixMultiplier(11), 10.0);
  EXPECT_EQ(m7100::GetPrefixMultiplier(6), 1e-6);
  EXPECT_STREQ(m7100::GetUnitName(6).GetString(), L"inch per sesond");
  // An id past the end of the table takes the name of the undefined unit in row 0.
  EXPECT_STREQ(m7100::GetUnitName(200).GetString(), m7100::GetUnitName(0).GetString());
}

TEST(Unit, UserUnitNames) {
  Unit unit;
  unit.SetUserName(L"Umdrehung\u00E9");
  EXPECT_TRUE(unit.IsUser());
  // A user unit has no prefix of its own, so naming it sets the neutral index.
  EXPECT_EQ(unit.prefix, kNone);
  EXPECT_EQ(unit.codePage, 0u);
  EXPECT_EQ(unit.ToString().str(), "Umdrehung\xE9");  // the ANSI byte
  EXPECT_EQ(unit.ToWString().str(), L"Umdrehung\u00E9");

  // At most 19 bytes; the 20th stays zero.
  unit.SetUserName(L"abcdefghijklmnopqrstuvwxyz");
  // The text is cut without an error; one of the 20 bytes is kept as the terminator.
  EXPECT_EQ(unit.UserName(), "abcdefghijklmnopqrs");
  EXPECT_EQ(unit.name[19], '\0');

  Unit utf8 = UserUnit("\xC3\xA9/s", 65001);
  // Code page 65001 is UTF-8, so the two bytes C3 A9 are read as one character.
  EXPECT_EQ(utf8.ToWString().str(), L"\u00E9/s");
  // A null text changes nothing.
  utf8.SetUserName(nullptr, 1250);
  // The code page is checked because setting it before testing the pointer would make the old
  // bytes read as another text.
  EXPECT_EQ(utf8.codePage, 65001u);

  // A name filling all 20 bytes has no terminator and ends at the 20th byte.
  Unit full;
  // Id 1 marks a user unit. The name is copied in directly because SetUserName would stop at 19
  // bytes, whereas a stored unit may fill all 20.
  full.id = 1;
  std::memcpy(full.name, "ABCDEFGHIJKLMNOPQRST", 20);
  EXPECT_EQ(full.ToString().str(), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(full.ToWString().str(), L"ABCDEFGHIJKLMNOPQRST");
}

TEST(Unit, Equality) {
  EXPECT_TRUE(Unit(5, 5) == Unit(5, 5));
  EXPECT_TRUE(Unit(5, 5) != Unit(5, 4));
  EXPECT_TRUE(Unit(5, 5) != Unit(6, 5));
  // Ids above 112 are the undefined unit everywhere.
  EXPECT_TRUE(Unit(200, 4) == Unit(0, 4));
  // The id is kept as stored but treated as 0 wherever it is interpreted, so compare units through
  // these methods and not by the raw field.
  EXPECT_TRUE(Unit(200, 4).IsNone());
  EXPECT_TRUE(Unit(200, 4).Is(0, 4));
  EXPECT_EQ(Unit(200, 4).GetQuantity(), 0);

  // User units are the same when their names read as the same text, in whichever code
  // page each is held (a name read from JSON comes back as UTF-8).
  const struct {
    Unit a, b;
    bool equal;
    const char* what;
  } users[] = {
      {UserUnit("rpm1"), UserUnit("rpm1"), true, "same bytes"},
      {UserUnit("rpm1"), UserUnit("rpm2"), false, "other name"},
      {UserUnit("rpm1", 1250), UserUnit("rpm1", 1252), true, "plain letters in two pages"},
      {UserUnit("\xE8", 1250), UserUnit("\xE8", 1252), false, "one byte, c caron and e grave"},
      {UserUnit("\xE8/s", 1250), UserUnit("\xC4\x8D/s", 65001), true, "c caron in 1250 and in UTF-8"},
      {UserUnit("\xEC\xEC", 1251), UserUnit("\xD0\xBC\xD0\xBC", 65001), true, "Cyrillic mm"},
      {UserUnit("\xB5m", 0), UserUnit("\xB5m", 1252), true, "0 is the ANSI page"},
      {UserUnit("", 1250), UserUnit("", 65001), true, "no name in two pages"},
      {UserUnit("", 1251), UserUnit("m", 65001), false, "no name and a name"},
  };
  // Each pair is compared both ways round, since the two sides may be converted from different
  // code pages.
  for (const auto& c : users) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.what;
    EXPECT_EQ(c.b == c.a, c.equal) << c.what;
  }
  EXPECT_FALSE(UserUnit("") == Unit(0, 4));  // a user unit never equals a table unit...
  Unit user = UserUnit("rpm1");
  // Prefix 7 differs from the neutral one that SetUserName sets.
  user.prefix = 7;
  EXPECT_TRUE(user == UserUnit("rpm1"));  // ...and its prefix does not count
  EXPECT_FALSE(UserUnit("rpm1") == Unit(14, 4));

  EXPECT_TRUE(Unit(2, 4).IsLengthOrVoltage());
  EXPECT_TRUE(Unit(12, 5).IsLengthOrVoltage());
  EXPECT_FALSE(Unit(5, 5).IsLengthOrVoltage());
  EXPECT_TRUE(Unit(2, 4).IsInSystem(m7100::SystemMetric));
  EXPECT_FALSE(Unit(2, 4).IsInSystem(m7100::SystemImperial));
  EXPECT_TRUE(Unit(2, 4).IsInSystem(m7100::SystemBoth));
  // The unit g belongs to the imperial system too, so the two systems overlap and are not
  // alternatives.
  EXPECT_TRUE(Unit(8, 4).IsInSystem(m7100::SystemImperial));

  Unit init = UserUnit("x");
  // Init takes the prefix first and the id second, the reverse of the constructor and of Is: this
  // makes id 2 with prefix 5, a millimetre. It also has to clear the name and code page left by
  // the user unit.
  init.Init(5, 2);
  EXPECT_TRUE(init.Is(2, 5));
  EXPECT_EQ(init.UserName(), "");
  EXPECT_EQ(init.codePage, 0u);
}

TEST(Unit, DecibelReferences) {
  EXPECT_DOUBLE_EQ(Unit(5, 5).GetDbReference(), 1e-06);
  EXPECT_DOUBLE_EQ(Unit(8, 4).GetDbReference(), 1e-07);
  EXPECT_DOUBLE_EQ(Unit(28, 4).GetDbReference(), 2.0);
  EXPECT_DOUBLE_EQ(Unit(2, 13).GetDbReference(), 1e-12);

  // A reference to a map shared by the whole program; without the clear at the end, later tests
  // would see these entries.
  auto& user = m7100::UserDbReferenceMap();
  user[L"mm/s"] = 5e-6;
  user[L"m/s\u00B2"] = 1e-3;
  user[L"g"] = 0.0;  // not above 0: ignored
  // The full text with its prefix is looked up first, and its entry is taken as it stands, with no
  // division by the prefix.
  EXPECT_DOUBLE_EQ(Unit(5, 5).GetDbReference(), 5e-6);  // the unit's own text
  // mm/s2 has no entry of its own, so the one for m/s2 is used and brought to the prefix: 1e-3 /
  // 1e-3 = 1.
  EXPECT_DOUBLE_EQ(Unit(7, 5).GetDbReference(), 1.0);   // the bare display text, over the prefix
  EXPECT_DOUBLE_EQ(Unit(8, 4).GetDbReference(), 1e-07);
  user.clear();
}

TEST(Unit, ListsOfSelectableUnits) {
  // Turns the units into display texts, so a failed comparison shows readable names in their
  // order.
  auto texts = [](const std::vector<Unit>& units) {
    std::vector<std::wstring> out;
    for (const auto& unit : units) out.push_back(unit.ToWString().str());
    return out;
  };
  std::vector<Unit> list;
  m7100::ListUnitsOfQuantity(list, m7100::QuantityLength, m7100::SystemMetric);
  EXPECT_EQ(texts(list), (std::vector<std::wstring>{L"nm", L"\u00B5m", L"mm", L"cm", L"dm", L"m", L"km"}));
  // Appends, never clears.
  m7100::ListUnitsOfQuantity(list, m7100::QuantityLength, m7100::SystemImperial);
  // 7 metric lengths from the first call and 5 imperial ones added behind them.
  EXPECT_EQ(list.size(), 12u);

  list.clear();
  m7100::ListUnitsOfQuantity(list, m7100::QuantityLength, m7100::SystemBoth);
  EXPECT_EQ(texts(list), (std::vector<std::wstring>{L"nm", L"\u00B5m", L"mm", L"cm", L"dm", L"m", L"km", L"in",
                                                    L"mil", L"ft", L"yd", L"mi"}));
  // The list order, not the id order: carats come before the gram.
  list.clear();
  m7100::ListUnitsOfQuantity(list, m7100::QuantityMass, m7100::SystemBoth);
  ASSERT_GE(list.size(), 3u);
  EXPECT_TRUE(list[0].Is(45, kNone));
  EXPECT_TRUE(list[1].Is(46, kNone));
  EXPECT_TRUE(list[2].Is(18, 5));
  EXPECT_TRUE(list[6].Is(18, 11));  // dag

  list.clear();
  // A quantity number without listed units gives an empty list and no error.
  m7100::ListUnitsOfQuantity(list, 18, m7100::SystemBoth);
  EXPECT_TRUE(list.empty());
}

TEST(Unit, PrefixCharactersMapToIndexes) {
  // The position in this string is the prefix index: T is 0, k is 3, the blank at 4 means no
  // prefix, m is 5 and h is 12. Stored units hold these indexes, so the order must not change.
  const char characters[] = "TGMk m\xB5npdcDh";
  for (std::uint32_t i = 0; i < 13; ++i) {
    EXPECT_EQ(m7100::GetPrefixIndex(characters[i]), i);
    EXPECT_EQ(m7100::GetPrefixChar(i), characters[i]);
  }
  // Matching is case sensitive, so K is not k, and the zero character must not be matched by a
  // terminator.
  for (char c : {'x', '?', '\0', 'K'}) {
    try {
      m7100::GetPrefixIndex(c);
      ADD_FAILURE() << "no exception for " << int(c);
    } catch (const std::out_of_range& e) {
      // The text is compared literally, so code that replaces the lookup has to throw the same
      // type with the same message.
      EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
  }
}

TEST(Unit, OldUnitCodes) {
  EXPECT_TRUE(m7100::UnitFromOldCode(1, kNone).Is(2, kNone));
  // The code is translated while the prefix passes through unchanged.
  EXPECT_TRUE(m7100::UnitFromOldCode(6, 5).Is(5, 5));
  EXPECT_TRUE(m7100::UnitFromOldCode(14, kNone).Is(13, kNone));  // the first of 13, 15, 16, 25
  EXPECT_TRUE(m7100::UnitFromOldCode(15, kNone).Is(14, kNone));
  EXPECT_TRUE(m7100::UnitFromOldCode(32, kNone).Is(35, kNone));
  // Codes without a counterpart give the undefined unit, not an error.
  EXPECT_TRUE(m7100::UnitFromOldCode(99, kNone).IsNone());
  EXPECT_TRUE(m7100::UnitFromOldCode(0, kNone).IsNone());
}

TEST(Unit, ChunkIs36BytesInTheDocumentedLayout) {
  bool ok = false;
  EXPECT_EQ(Written(Unit(2, 6), &ok), UnitChunk(2, 6, std::string(20, '\0'), 0));
  EXPECT_TRUE(ok);
  Unit user = UserUnit("rpm1", 1250);
  // The stored prefix of a user unit is 4, the neutral index, and the name is padded with zeros to
  // its 20 bytes.
  EXPECT_EQ(Written(user), UnitChunk(1, 4, "rpm1"s + std::string(16, '\0'), 1250));

  // Everything a unit may hold goes back out byte for byte: an unterminated name, an id
  // above 112, a prefix above 12.
  const std::string stored[] = {
      UnitChunk(1, 4, "ABCDEFGHIJKLMNOPQRST", 65001),
      UnitChunk(200, 13, std::string(20, '\0'), 0),
      UnitChunk(5, 5, std::string(20, '\0'), 0),
  };
  // Reads and writes back each block. The units are not tidied on the way, so loading and saving a
  // file does not alter units this program cannot interpret.
  for (const auto& bytes : stored) {
    MemStream in(bytes);
    Unit unit;
    ASSERT_TRUE(unit.ReadChunk(in.stream));
    EXPECT_EQ(in.stream.Tell(), 36);
    EXPECT_EQ(Written(unit), bytes);
  }

  // No room: the stream's code tells why.
  std::string small(20, '\0');
  m7100::StreamMem tight;
  // 20 bytes cannot hold the 36 of a chunk.
  tight.Attach(small.data(), 20);
  EXPECT_FALSE(Unit(5, 5).WriteChunk(tight));
  EXPECT_EQ(tight.GetError(), m7100::Eof);
}

TEST(Unit, ReadsShorterLongerAndDamagedChunks) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    int error;
    Unit expected;
    std::string name;
    std::int64_t position;
  };
  // The length word decides how far a chunk goes: 12 covers the length, id and prefix, and 15 adds
  // 3 bytes of name. Fields behind that end keep their defaults, and surplus bytes of a longer
  // chunk are skipped. When the data ends before the stated length, reading fails but keeps what
  // was complete; an id cut in half stays 0. Position -1 means that the place after a failure is
  // not checked.
  const Case cases[] = {
      {"id and prefix only", U32(12) + U32(5) + U32(5) + "xx", true, 0, {5, 5}, "", 12},
      {"length word only", U32(4) + U32(5), true, 0, {0, 4}, "", 4},
      {"name cut after 3 bytes", U32(15) + U32(1) + U32(4) + "abc" + "zz", true, 0, {1, 4}, "abc", 15},
      {"a newer, longer chunk", U32(40) + U32(5) + U32(5) + std::string(20, '\0') + U32(0) + "\x01\x02\x03\x04",
       true, 0, {5, 5}, "", 40},
      {"data end inside the name", U32(36) + U32(1) + U32(4) + "abc", false, m7100::StructSizeError, {1, 4}, "abc",
       -1},
      {"data end inside the id", U32(36) + "\x05\x00"s, false, m7100::StructSizeError, {0, 4}, "", -1},
      {"no length word", "\x24\x00"s, false, m7100::Eof, {0, 4}, "", -1},
  };
  for (const auto& c : cases) {
    MemStream in(c.bytes);
    Unit unit = UserUnit("previous", 1250);  // reading starts from the undefined unit
    EXPECT_EQ(unit.ReadChunk(in.stream), c.ok) << c.what;
    EXPECT_EQ(in.stream.GetError(), c.error) << c.what;
    // The fields are compared one by one because equality ignores the prefix of user units and
    // would hide a wrong one.
    EXPECT_EQ(unit.id, c.expected.id) << c.what;
    EXPECT_EQ(unit.prefix, c.expected.prefix) << c.what;
    EXPECT_EQ(unit.UserName(), c.name) << c.what;
    EXPECT_EQ(unit.codePage, 0u) << c.what;
    if (c.position >= 0) {
      EXPECT_EQ(in.stream.Tell(), c.position) << c.what;
    }
  }
}

TEST(Unit, ChunkReaderReadsANestedUnitOnlyInsideTheChunk) {
  // An outer chunk of a 4-byte field and a nested unit, then a second outer chunk that
  // ends before its unit.
  const std::string bytes = U32(44) + U32(7) + UnitChunk(5, 5, std::string(20, '\0'), 0) + U32(8) + U32(9);
  // The first outer length is 4 + 4 + 36 = 44, and the second is 4 + 4 = 8, which leaves no room
  // for a unit.
  MemStream in(bytes);
  ChunkReader outer;
  std::uint32_t field = 0;
  Unit unit;
  ASSERT_TRUE(outer.Begin(in.stream));
  ASSERT_TRUE(outer.ReadU32(field));
  ASSERT_TRUE(outer.ReadUnit(unit));
  EXPECT_TRUE(unit.Is(5, 5));
  ASSERT_TRUE(outer.End());

  ChunkReader second;
  // A value different from the nested unit above, so it shows if the reader resets or overwrites
  // it.
  Unit kept(14, 4);
  // Works on the same stream, so it also proves that End left the position at the start of the
  // second chunk.
  ASSERT_TRUE(second.Begin(in.stream));
  ASSERT_TRUE(second.ReadU32(field));
  // A chunk that ends before the unit is an older, shorter form and not an error: the result is
  // true and the unit keeps its value.
  EXPECT_TRUE(second.ReadUnit(kept));
  EXPECT_TRUE(kept.Is(14, 4));
  EXPECT_TRUE(second.End());

  // The data end inside the nested unit or its length word: a damaged file.
  for (const std::string& cut : {U32(44) + U32(7) + U32(36) + U32(5), U32(44) + U32(7) + "\x24\x00"s}) {
    MemStream damaged(cut);
    ChunkReader reader;
    ASSERT_TRUE(reader.Begin(damaged.stream));
    ASSERT_TRUE(reader.ReadU32(field));
    EXPECT_FALSE(reader.ReadUnit(unit));
    // One cut is 16 bytes long and the other 10. A nested length word that breaks off is a size
    // error here, whereas a top-level one gives Eof, because the outer chunk had promised the
    // bytes.
    EXPECT_EQ(damaged.stream.GetError(), m7100::StructSizeError) << cut.size();
  }
}

TEST(Unit, JsonForm) {
  Json::Value object;
  object["id"] = 5;
  object["prefix"] = 5;
  object["user"] = "";
  // Starts as another unit, so both id and prefix have to be replaced for the comparison to hold.
  Unit unit(14, 4);
  EXPECT_TRUE(unit.ReadJson(object));
  EXPECT_TRUE(unit == Unit(5, 5));

  Json::Value written;
  Unit(5, 5).WriteJson(written);
  EXPECT_EQ(written["id"].asUInt(), 5u);
  EXPECT_EQ(written["prefix"].asUInt(), 5u);
  // The user member is written even for a table unit, because reading without it returns false.
  ASSERT_TRUE(written["user"].isString());
  EXPECT_EQ(written["user"].asString(), "");
  EXPECT_EQ(written.size(), 3u);

  // A user name goes to UTF-8 and comes back as UTF-8 bytes.
  Json::Value userJson;
  UserUnit("\xE9/s", 1252).WriteJson(userJson);
  EXPECT_EQ(userJson["user"].asString(), "\xC3\xA9/s");
  Unit back;
  EXPECT_TRUE(back.ReadJson(userJson));
  EXPECT_TRUE(back.IsUser());
  EXPECT_EQ(back.UserName(), "\xC3\xA9/s");
  // The original page 1252 is not stored in JSON, so the name returns with different bytes and
  // page but reads as the same text.
  EXPECT_EQ(back.codePage, 65001u);
  EXPECT_EQ(back.ToWString().str(), L"\u00E9/s");

  // Mistyped or missing members leave their fields; no "user" text gives false.
  Json::Value bad;
  bad["id"] = "five";
  // A negative number does not fit the unsigned prefix and is treated like a wrong type.
  bad["prefix"] = -3;
  Unit keep(6, 4);
  EXPECT_FALSE(keep.ReadJson(bad));
  EXPECT_TRUE(keep.Is(6, 4));
  // A value that is not an object at all is refused in the same way, without touching the unit.
  EXPECT_FALSE(keep.ReadJson(Json::Value(7)));
  EXPECT_TRUE(keep.Is(6, 4));
}

namespace {
std::uint32_t g_configuredId = 13;
std::uint32_t ConfiguredId() { return g_configuredId; }
}  // namespace

TEST(Unit, ConfiguredFrequencyAndSpeedUnits) {
  // One reader serves both settings, so the speed and the frequency functions can be checked
  // against the same row.
  m7100::SetConfiguredUnitIdReaders(ConfiguredId, ConfiguredId);
  struct Case {
    std::uint32_t id;
    double factor;
    const wchar_t* text;
    std::uint32_t unitId;
  };
  const Case cases[] = {
      {14, 60.0, L"RPM", 14},
      {24, 60.0, L"CPM", 24},
      {13, 1.0, L"Hz", 13},
      {15, 1.0, L"RPS", 15},
      // Not a frequency unit: Hz in its place.
      {2, 1.0, L"Hz", 13},
      {17, 1.0, L"Hz", 13},
  };
  for (const auto& c : cases) {
    // Changed after the readers are installed: the functions ask for the id at each call and must
    // not keep an earlier one.
    g_configuredId = c.id;
    EXPECT_EQ(GetSpeedUnitCoef(), c.factor) << c.id;
    EXPECT_STREQ(GetSpeedUnitText().GetString(), c.text) << c.id;
    EXPECT_TRUE(GetSpeedUnit().Is(c.unitId, kNone)) << c.id;
    EXPECT_TRUE(m7100::DefaultBufferSpeedUnit().Is(c.unitId, kNone)) << c.id;
    EXPECT_TRUE(m7100::DefaultDefinitionSpeedUnit().Is(c.unitId, kNone)) << c.id;
    EXPECT_EQ(GetFrequencyUnitCoef(), c.factor) << c.id;
    EXPECT_STREQ(GetFrequencyUnitText().GetString(), c.text) << c.id;
    EXPECT_TRUE(GetFrequencyUnit().Is(c.unitId, kNone)) << c.id;
    CString text;
    double factor = 0.0;
    // The result is true even for ids that are not frequency units, since the lookup falls back to
    // Hz with factor 1.
    EXPECT_TRUE(LookupSpeedUnit(c.id, text, factor));
    EXPECT_EQ(factor, c.factor);
    EXPECT_STREQ(text.GetString(), c.text);
  }
  // Removes the readers so that later tests do not depend on the last row; without readers the
  // unit is Hz.
  m7100::SetConfiguredUnitIdReaders(nullptr, nullptr);
  EXPECT_EQ(GetSpeedUnitCoef(), 1.0);
  EXPECT_STREQ(GetSpeedUnitText().GetString(), L"Hz");
}

TEST(Unit, TableRowsSpotChecks) {
  const auto& in = m7100::GetUnitTableEntry(6);
  EXPECT_STREQ(in.symbol, "in/s");
  EXPECT_STREQ(in.display, L"ips");
  EXPECT_EQ(in.quantity, m7100::QuantityVelocity);
  // Derivative and integral hold table ids, not quantities: in/s leads to in/s2 (7) and to the
  // base length (2).
  EXPECT_EQ(in.derivative, 7u);
  EXPECT_EQ(in.integral, 2u);
  EXPECT_EQ(in.dbReference, 1e-06);
  const auto& ozm = m7100::GetUnitTableEntry(112);
  EXPECT_STREQ(ozm.display, L"oz\u22C5m");
  EXPECT_EQ(ozm.quantity, m7100::QuantityUnbalance);
  // The factor says how many of the unit make one base unit: 1 / 28.3495 = 0.03527 ounces to the
  // gram. A larger unit therefore has a smaller factor.
  EXPECT_EQ(ozm.factor, 0.035273961949580414);
  EXPECT_STREQ(m7100::GetUnitTableEntry(89).prefixes, "k");
  EXPECT_EQ(m7100::GetUnitTableEntry(102).factor, 6.241509343260179e+18);
  // Compares addresses: an id past 112 yields row 0 itself, so a caller gets a valid row for such
  // an id.
  EXPECT_EQ(&m7100::GetUnitTableEntry(113), &m7100::GetUnitTableEntry(0));
  EXPECT_EQ(m7100::GetUnitTableEntry(0).quantity, 0);
}

// One unit of each table row, converted into the base unit of its quantity, must be the
// size that the unit's own definition gives (international yard and pound, standard
// gravity, IT BTU, thermochemical calorie, mechanical horsepower...). A wrong factor in
// the table misreads every value shown or entered in that unit.
TEST(Unit, EveryTableUnitHasItsPhysicalSize) {
  constexpr double kInch = 0.0254;
  constexpr double kFoot = 0.3048;
  constexpr double kMile = 1609.344;
  constexpr double kGravity = 9.80665;
  constexpr double kPound = 453.59237;            // gram
  // The pound is given in grams, so 1e-3 takes it to kilograms first: 0.45359237 * 9.80665 =
  // 4.44822 N.
  constexpr double kPoundForce = kPound * 1e-3 * kGravity;  // N
  constexpr double kGallonUs = 3.785411784e-3;    // m^3
  constexpr double kGallonUk = 4.54609e-3;        // m^3
  struct Case {
    std::uint32_t id;
    std::uint32_t base;  // the row with factor 1 of the same quantity
    double size;         // one unit, in the base unit
  };
  // The sizes are derived from definitions and not copied from the table, so the two check each
  // other. For example, id 30 is a pound-force per square inch: 4.44822 / 0.00064516 = 6894.76 Pa,
  // and id 44 is a mile per hour: 1609.344 / 3600 = 0.44704 m/s.
  const Case cases[] = {
      {3, 2, kInch}, {4, 2, kInch * 1e-3}, {36, 2, kFoot}, {39, 2, 3 * kFoot}, {40, 2, kMile},
      {6, 5, kInch}, {37, 5, kFoot}, {43, 5, 1.0 / 3600}, {44, 5, kMile / 3600}, {95, 5, 1852.0 / 3600},
      {96, 5, 340.3},
      {8, 7, kGravity}, {9, 7, kInch}, {38, 7, kFoot},
      {14, 13, 1.0 / 60}, {15, 13, 1.0}, {24, 13, 1.0 / 60}, {25, 13, 1.0}, {17, 16, 1.0 / 60},
      {26, 18, kPound / 16}, {45, 18, 0.2}, {47, 18, kPound}, {48, 18, 14 * kPound}, {49, 18, 1e6},
      {50, 18, 2000 * kPound}, {51, 18, 2240 * kPound},
      {33, 19, 60.0}, {34, 19, 3600.0}, {35, 19, 86400.0}, {97, 19, 604800.0}, {98, 19, 365.25 * 86400},
      {28, 20, 1e5}, {29, 20, 101325.0}, {30, 20, kPoundForce / (kInch * kInch)}, {94, 20, 133322.387415},
      {106, 21, kGravity}, {107, 21, kGravity * 1e-3}, {108, 21, kPoundForce}, {109, 21, kPoundForce / 16},
      {91, 22, 550 * kFoot * kPoundForce}, {92, 22, kFoot * kPoundForce / 60}, {93, 22, 1055.05585262 / 60},
      {41, 31, 180.0 / 3.141592653589793}, {42, 31, 0.9}, {32, 32, 1.0},
      {76, 79, 1e-6}, {77, 79, 1e-4}, {78, 79, 1e-2}, {80, 79, 1e6}, {81, 79, 4840 * 9 * kFoot * kFoot},
      {82, 79, 100.0}, {83, 79, 1e4}, {84, 79, kMile * kMile}, {85, 79, kInch * kInch},
      {86, 79, kFoot * kFoot}, {87, 79, 9 * kFoot * kFoot},
      {52, 55, 1e-9}, {53, 55, 1e-6}, {54, 55, 1e-3}, {56, 55, 1e9}, {57, 55, 1e-3},
      {58, 55, kInch * kInch * kInch}, {59, 55, kGallonUk / 8}, {60, 55, kGallonUs / 8}, {61, 55, kGallonUs},
      {62, 55, kGallonUk}, {63, 55, kFoot * kFoot * kFoot}, {64, 55, 27 * kFoot * kFoot * kFoot},
      {65, 55, 36 * kGallonUk}, {66, 55, 31.5 * kGallonUs}, {67, 55, kGallonUk / 160},
      {68, 55, kGallonUs / 128}, {69, 55, kGallonUk / 4}, {70, 55, kGallonUs / 4},
      {71, 55, kGallonUk / 256}, {72, 55, kGallonUs / 256}, {73, 55, kGallonUk / 768},
      {74, 55, kGallonUs / 768}, {75, 55, kGallonUs / 16},
      {89, 88, kGravity * 1e-3}, {90, 88, kFoot * kPoundForce},
      {100, 99, 3600.0}, {101, 99, 1.0}, {102, 99, 1.602176634e-19}, {103, 99, 4.184},
      {104, 99, 1055.05585262}, {105, 99, kFoot * kPoundForce},
      {111, 110, 1e-3}, {112, 110, kPound / 16},
  };
  for (const auto& c : cases) {
    const Unit from{c.id, kNone};
    const Unit to{c.base, kNone};
    // Stops the test if the chosen base row is not the one with factor 1, since the sizes would
    // then be measured against the wrong unit.
    ASSERT_EQ(m7100::GetUnitTableEntry(c.base).factor, 1.0) << c.base;
    const double size = m7100::RecalculateValue(1.0, &from, &to);
    // Checks the ratio and not the difference, because the sizes run from 1.6e-19 to 1e9: an
    // absolute limit would pass any tiny unit and fail the large ones.
    EXPECT_NEAR(size / c.size, 1.0, 2e-6) << "unit " << c.id << " (" << m7100::GetUnitTableEntry(c.id).symbol
                                           << ") is " << size << " of unit " << c.base << ", not " << c.size;
  }
}
