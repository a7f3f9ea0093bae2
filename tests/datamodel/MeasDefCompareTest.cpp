/*
 * Pins down what counts as a difference between two measurement definitions, for four comparisons.
 * Full equality compares the stored settings; HasSameSettings is the same without the coupled id
 * sets; SettingsEqual also lets certain inputs differ, such as some channels and windows;
 * IsCompatible asks only whether the data would have the same shape. Make builds a definition with
 * default settings, and CheckPairs changes a copy and compares the two both ways. The four don't
 * nest strictly, because SettingsEqual treats NaN in double fields more harshly than full equality
 * does.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "datamodel/measdef/MeasDef.h"

namespace {

// Float and double fields follow different NaN rules, so each width needs a NaN of its own.
const float kNaNf = std::numeric_limits<float>::quiet_NaN();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

MeasDef Make(MeasType t, MeasType inner = kMeasStat) {
  MeasDef d;
  d.type = t;
  d.innerType = inner;
  // Density and min/max definitions wrap another type, and settings then holds the record of that
  // inner type, so the defaults are loaded for inner. Make(kMeasDensity, kMeasOrda) thus has
  // orders settings.
  d.LoadDefaultSettings(t == kMeasDensity || t == kMeasMinMax ? inner : t);
  // The wrapper's own parameters lie outside settings, so they get their default values here, and
  // only the member that belongs to the type is written.
  if (t == kMeasDensity) d.innerParams.density = DensityParams{};
  if (t == kMeasMinMax) d.innerParams.minMax = MinMaxParams{};
  return d;
}

using Edit = std::function<void(MeasDef&)>;

// The definition made by base, and a copy changed by edit.
struct Pair {
  const char* name;
  MeasType type;
  Edit edit;
  bool expected;
};

// The edit is the only difference between the two definitions, so each row tests what it changes.
// It has to write something other than the default: a row that expects true would otherwise pass
// without testing anything.
void CheckPairs(const char* test, const std::vector<Pair>& pairs,
                const std::function<bool(const MeasDef&, const MeasDef&)>& compare) {
  for (const Pair& p : pairs) {
    const MeasDef a = Make(p.type);
    MeasDef b = a;
    p.edit(b);
    EXPECT_EQ(compare(a, b), p.expected) << test << ": " << p.name;
    // Swapping the arguments catches a comparison that reads a deciding field, such as the type,
    // from one side only.
    EXPECT_EQ(compare(b, a), p.expected) << test << ": " << p.name << " (reversed)";
  }
}

}  // namespace

// ---- Full equality

TEST(MeasDefEquality, FieldsThatAreAndAreNotCompared) {
  // The same field name can count in one record and not in another: reservedCode is ignored for
  // orders but compared for kovan, and bandRange is ignored for sound levels but compared for
  // octaves. In the stat record legacyAverages counts and legacyHighFrequency doesn't. Numbers are
  // compared as values, so 0 and -0 are equal. For ir temperature, ultrasound and image an edit to
  // the settings goes unnoticed.
  const std::vector<Pair> pairs = {
      {"legacy upper frequency", kMeasStat, [](MeasDef& d) { d.settings.stat.legacyHighFrequency = 123.0f; }, true},
      {"reserved block", kMeasStat, [](MeasDef& d) { d.settings.stat.reservedBlock = 4; }, true},
      {"record size word", kMeasStat, [](MeasDef& d) { d.settings.stat.size = 1; }, true},
      {"definition size word", kMeasStat, [](MeasDef& d) { d.size = 1; }, true},
      {"coupled-spectra word", kMeasUnbalance, [](MeasDef& d) { d.coupledSpecs.word = 7; }, true},
      {"id sets of a type without them", kMeasStat, [](MeasDef& d) { d.coupledSpecs.idsA.insert(3); }, true},
      {"inner type of a plain type", kMeasStat, [](MeasDef& d) { d.innerType = kMeasSpectrum; }, true},
      {"stat option word", kMeasStat, [](MeasDef& d) { d.settings.stat.averagingType = 1; }, false},
      {"stat sampling frequency", kMeasStat, [](MeasDef& d) { d.settings.stat.samplingFrequency = 8192.0f; },
       false},
      {"legacy average byte alone", kMeasStat, [](MeasDef& d) { d.settings.stat.legacyAverages = 10; }, false},
      {"source word", kMeasStat, [](MeasDef& d) { d.source = kManualEntrySource; }, false},
      {"orders tracking word", kMeasOrda, [](MeasDef& d) { d.settings.orda.reservedCode = 1; }, true},
      {"aps tracking word and revolution code", kMeasAps,
       [](MeasDef& d) {
         // A true result here needs both words to be left out.
         d.settings.aps.reservedCode = 1;
         d.settings.aps.legacyRevolutionCode = 4;
       },
       true},
      {"phase shift revolution code", kMeasPhaseShift,
       [](MeasDef& d) { d.settings.phaseShift.legacyRevolutionCode = 3; }, true},
      {"kovan count word", kMeasKovan, [](MeasDef& d) { d.settings.kovan.reservedCode = 6; }, false},
      {"sound level band range", kMeasSoundLevel, [](MeasDef& d) { d.settings.soundLevel.bandRange = 4; }, true},
      {"octave band range", kMeasOctave, [](MeasDef& d) { d.settings.octave.bandRange = 4; }, false},
      {"second channel of a single spectrum", kMeasSpectrum,
       [](MeasDef& d) { d.settings.spectrum.secondChannel = 3; }, false},
      {"low frequency of a zoomed spectrum", kMeasSpectrum,
       [](MeasDef& d) {
         d.settings.spectrum.zoom = 1;
         d.settings.spectrum.lowFrequency = 1.0f;
       },
       false},
      {"window reserved word", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.window.reserved = 9; }, true},
      {"window length", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.window.length = 50.0f; }, false},
      {"0 and -0", kMeasOrbit, [](MeasDef& d) { d.settings.orbit.lowFrequency = -0.0f; }, true},
      {"record sample rate", kMeasRecord, [](MeasDef& d) { d.settings.record.recording.sampleRate = 4096; },
       false},
      {"record trigger level", kMeasRecord, [](MeasDef& d) { d.settings.record.extra.triggerLevel = 2.0f; }, false},
      {"binary channel", kMeasBinary, [](MeasDef& d) { d.settings.binary.channel = 1; }, false},
      {"mcsa rotor bars", kMeasMcsa, [](MeasDef& d) { d.settings.mcsa.rotorBars = 28; }, false},
      {"severity level factor", kMeasSeverity1, [](MeasDef& d) { d.settings.severity.levelFactor = 2.0; }, false},
      {"bearing source id", kMeasBear, [](MeasDef& d) { d.settings.sourceRef.sourceId = 5; }, false},
      {"ir temperature: another type's settings", kMeasIrTemperature,
       [](MeasDef& d) { d.settings.stat.channel = 3; }, true},
      {"ultrasound", kMeasUltrasound, [](MeasDef& d) { d.settings.spectrum.lines = 3; }, true},
      {"image", kMeasImage, [](MeasDef& d) { d.settings.image.size = 99; }, true},
  };
  CheckPairs("==", pairs, [](const MeasDef& a, const MeasDef& b) { return a == b; });
}

TEST(MeasDefEquality, TypesAndWrappers) {
  // The same bytes under another type.
  MeasDef stat = Make(kMeasStat);
  MeasDef time = stat;
  time.type = kMeasTime;
  EXPECT_FALSE(stat == time);

  MeasDef density = Make(kMeasDensity, kMeasStat);
  MeasDef longer = density;
  longer.innerParams.density.duration = 7200;
  EXPECT_FALSE(density == longer);
  MeasDef otherInner = density;
  // The settings are still those of kMeasStat, so the inner type alone has to make the difference.
  otherInner.innerType = kMeasSpeed;
  EXPECT_FALSE(density == otherInner);
  MeasDef bands = density;
  bands.innerParams.density.bandsPerInterval = 10;
  EXPECT_FALSE(density == bands);

  // Of a min/max definition only the duration counts among the parameters.
  MeasDef minMax = Make(kMeasMinMax, kMeasSpectrum);
  MeasDef stale = minMax;
  // The interval is a density parameter and has no meaning for this type, so what is left in it
  // must not matter.
  stale.innerParams.density.interval = 99;
  EXPECT_TRUE(minMax == stale);
  stale.innerParams.minMax.duration = 60;
  EXPECT_FALSE(minMax == stale);

  // Equal averages, but the average bytes differ.
  MeasDef tenA = Make(kMeasSpectrum);
  tenA.settings.spectrum.averages = 10;
  tenA.settings.spectrum.legacyAverages = 10;
  MeasDef tenB = tenA;
  tenB.settings.spectrum.legacyAverages = 1;
  EXPECT_FALSE(tenA == tenB);

  // Unknown codes have no settings to compare.
  MeasDef unknownA = Make(kMeasStat);
  unknownA.type = 47;
  MeasDef unknownB = unknownA;
  // The channel would count if the type were still kMeasStat; with code 47 no record is selected,
  // so the two are equal.
  unknownB.settings.stat.channel = 5;
  EXPECT_TRUE(unknownA == unknownB);
}

TEST(MeasDefEquality, NaNRulesOfFloatAndDoubleFields) {
  MeasDef spectrum = Make(kMeasSpectrum);
  spectrum.settings.spectrum.zoomCenter = kNaNf;
  // Comparing an object with itself shows that no identity shortcut is taken: a NaN in a float
  // field makes the definition unequal even to itself.
  EXPECT_FALSE(spectrum == spectrum);
  EXPECT_TRUE(spectrum != spectrum);

  MeasDef stat = Make(kMeasStat);
  stat.settings.stat.highFrequency = kNaNf;
  const MeasDef statCopy = stat;
  EXPECT_FALSE(stat == statCopy);

  MeasDef aps = Make(kMeasAps);
  // In a double field two NaNs count as equal, so the copy still matches. A NaN against a number,
  // as with 50.0 below, remains a difference.
  aps.settings.aps.fixedFrequency = kNaN;
  const MeasDef apsCopy = aps;
  EXPECT_TRUE(aps == apsCopy);
  MeasDef apsNumber = aps;
  apsNumber.settings.aps.fixedFrequency = 50.0;
  EXPECT_FALSE(aps == apsNumber);

  MeasDef phase = Make(kMeasPhaseShift);
  phase.settings.phaseShift.fixedFrequency = kNaN;
  EXPECT_TRUE(phase == MeasDef(phase));

  MeasDef severity = Make(kMeasSeverity3);
  severity.settings.severity.warning = kNaN;
  severity.settings.severity.levelFactor = kNaN;
  EXPECT_TRUE(severity == MeasDef(severity));

  MeasDef mcsa = Make(kMeasMcsa);
  mcsa.settings.mcsa.lineFrequency = kNaNf;
  EXPECT_FALSE(mcsa == MeasDef(mcsa));

  // The record comparisons give the same answers on their own.
  EXPECT_FALSE(MeasSettingsEqual(spectrum.settings.spectrum, spectrum.settings.spectrum));
  // Records can be compared without a definition around them, by function or by operator, and both
  // have to keep the NaN rules above.
  EXPECT_FALSE(spectrum.settings.spectrum == spectrum.settings.spectrum);
  EXPECT_TRUE(MeasSettingsEqual(aps.settings.aps, apsCopy.settings.aps));
  EXPECT_TRUE(aps.settings.aps == apsCopy.settings.aps);
}

TEST(MeasDefEquality, CoupledSpectraIdSets) {
  MeasDef a = Make(kMeasUnbalance);
  a.settings.sourceRef.sourceId = 7;
  MeasDef b = a;
  // The sets count for a type with coupled spectra, such as kMeasUnbalance. They are compared by
  // content: {3} differs from {3, 5} until 5 is added.
  a.coupledSpecs.idsA = {3, 5};
  b.coupledSpecs.idsA = {3};
  EXPECT_FALSE(a == b);
  b.coupledSpecs.idsA.insert(5);
  EXPECT_TRUE(a == b);

  MeasDef c = a;
  c.coupledSpecs.idsA.clear();
  // Inserted in descending order, which must not matter.
  c.coupledSpecs.idsA.insert(5);
  c.coupledSpecs.idsA.insert(3);
  EXPECT_TRUE(a == c);
  // A difference in idsB is enough, even with idsA equal.
  c.coupledSpecs.idsB.insert(1);
  EXPECT_FALSE(a == c);

  // The sets mean nothing to other evaluations.
  MeasDef other = Make(kMeasOther);
  MeasDef otherSets = other;
  otherSets.coupledSpecs.idsA.insert(4);
  EXPECT_TRUE(other == otherSets);
}

// Everything full equality compares but the coupled spectra's id sets.
TEST(MeasDefEquality, SameSettingsLeaveOutOnlyTheIdSets) {
  // The orders channel, the first window and the severity warning count here, though SettingsEqual
  // lets them differ. Swapping one comparison for the other in a caller would change which edits
  // are noticed.
  const std::vector<Pair> pairs = {
      {"orders on another channel", kMeasOrda, [](MeasDef& d) { d.settings.orda.channel = 2; }, false},
      {"spectrum first window", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.window.kind = 4; }, false},
      {"severity parameters", kMeasSeverity1, [](MeasDef& d) { d.settings.severity.warning = 10.0; }, false},
      {"source word", kMeasStat, [](MeasDef& d) { d.source = kManualEntrySource; }, false},
      {"band word", kMeasOrbit, [](MeasDef& d) { d.settings.orbit.legacyHighFrequency = 5.0f; }, true},
      {"unbalance id sets", kMeasUnbalance, [](MeasDef& d) { d.coupledSpecs.idsB.insert(2); }, true},
      {"unbalance source", kMeasUnbalance, [](MeasDef& d) { d.settings.sourceRef.sourceId = 2; }, false},
  };
  CheckPairs("HasSameSettings", pairs, [](const MeasDef& a, const MeasDef& b) { return a.HasSameSettings(b); });

  MeasDef density = Make(kMeasDensity, kMeasStat);
  MeasDef longer = density;
  longer.innerParams.density.duration = 7200;
  EXPECT_FALSE(density.HasSameSettings(longer));
  MeasDef otherInner = Make(kMeasDensity, kMeasSpeed);
  EXPECT_FALSE(density.HasSameSettings(otherInner));
}

// ---- Settings equality

TEST(MeasDefSettingsEqual, InputsMayDifferAndOnlyThem) {
  // What may differ depends on the type. The channel is free for orders, aps and frequency
  // responses but not for stat. A spectrum's first window is free and its second is not, while a
  // frequency response has to match in its window. Severity levels are free, but the sourceId is
  // not. The source word counts even for ir temperature, whose settings are skipped.
  const std::vector<Pair> pairs = {
      {"orders on another channel", kMeasOrda, [](MeasDef& d) { d.settings.orda.channel = 2; }, true},
      {"stat on another channel", kMeasStat, [](MeasDef& d) { d.settings.stat.channel = 2; }, false},
      {"aps on another channel", kMeasAps, [](MeasDef& d) { d.settings.aps.channel = 2; }, true},
      {"frequency response on other channels", kMeasFrf,
       [](MeasDef& d) {
         // Both channels change together, so neither may count.
         d.settings.frf.channel = 2;
         d.settings.frf.secondChannel = 3;
       },
       true},
      {"frequency response window", kMeasFrf, [](MeasDef& d) { d.settings.frf.window.kind = 4; }, false},
      {"spectrum first window", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.window.kind = 4; }, true},
      {"spectrum second window", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.secondWindow.kind = 4; },
       false},
      {"two-channel spectrum window", kMeasSpectrum2, [](MeasDef& d) { d.settings.spectrum2.window.kind = 1; },
       true},
      {"cepstrum window", kMeasCepstrum, [](MeasDef& d) { d.settings.cepstrum.window.length = 5.0f; }, true},
      {"spectrum lines", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.lines = 800; }, false},
      {"level band range", kMeasSoundLevel, [](MeasDef& d) { d.settings.soundLevel.bandRange = 2; }, true},
      {"band word", kMeasOrbit, [](MeasDef& d) { d.settings.orbit.legacyHighFrequency = 5.0f; }, true},
      {"revolution code", kMeasAps, [](MeasDef& d) { d.settings.aps.legacyRevolutionCode = 3; }, true},
      {"average byte", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.legacyAverages = 3; }, false},
      {"severity parameters", kMeasSeverity1,
       [](MeasDef& d) {
         d.settings.severity.warning = 10.0;
         d.settings.severity.levelFactor = 3.0;
       },
       true},
      {"severity source", kMeasSeverity2, [](MeasDef& d) { d.settings.severity.sourceId = 1; }, false},
      {"unbalance id sets", kMeasUnbalance, [](MeasDef& d) { d.coupledSpecs.idsB.insert(2); }, true},
      {"bearing source", kMeasBear, [](MeasDef& d) { d.settings.sourceRef.sourceId = 1; }, false},
      {"record extra", kMeasRecord, [](MeasDef& d) { d.settings.record.extra.word25 = 1; }, false},
      {"record channel word", kMeasRecord, [](MeasDef& d) { d.settings.record.recording.flagByte = 0; }, false},
      {"source word", kMeasIrTemperature, [](MeasDef& d) { d.source = kManualEntrySource; }, false},
      {"ir temperature", kMeasIrTemperature, [](MeasDef& d) { d.settings.stat.channel = 1; }, true},
  };
  CheckPairs("SettingsEqual", pairs, [](const MeasDef& a, const MeasDef& b) { return a.SettingsEqual(b); });
}

TEST(MeasDefSettingsEqual, WrappersAndExactDoubles) {
  MeasDef density = Make(kMeasDensity, kMeasOrda);
  MeasDef otherChannel = density;
  // The rules of the inner type apply inside a wrapper: an orders channel may differ here just as
  // in a plain orders definition.
  otherChannel.settings.orda.channel = 3;
  EXPECT_TRUE(density.SettingsEqual(otherChannel));
  // The channel still differs but was just shown to be harmless, so the interval alone turns the
  // answer.
  otherChannel.innerParams.density.interval = 10;
  EXPECT_FALSE(density.SettingsEqual(otherChannel));

  MeasDef minMax = Make(kMeasMinMax, kMeasSpectrum);
  MeasDef shorter = minMax;
  shorter.innerParams.minMax.duration = 60;
  EXPECT_FALSE(minMax.SettingsEqual(shorter));

  // Both hold default stat settings, so the wrapper type itself is the difference.
  EXPECT_FALSE(Make(kMeasStat).SettingsEqual(Make(kMeasDensity, kMeasStat)));

  // Unlike the full equality, doubles compare exactly here.
  MeasDef aps = Make(kMeasAps);
  // With NaN here a definition equals its copy by == but not by SettingsEqual, so code can't
  // assume that full equality implies the looser one.
  aps.settings.aps.fixedFrequency = kNaN;
  const MeasDef copy = aps;
  EXPECT_TRUE(aps == copy);
  EXPECT_FALSE(aps.SettingsEqual(copy));
}

// ---- Compatibility

TEST(MeasDefCompatible, FieldsThatShapeTheData) {
  // Each type has its own set of fields that shape its data. Spectra must agree in lines, unit and
  // zoom but not in averages or window; the low frequency counts for orbits but not for time
  // waveforms; an octave's band range counts and its weighting doesn't. A zoom centre is ignored
  // while both spectra are unzoomed. Ir temperature and ultrasound go by the source word, and the
  // rows for mcsa, records, bearings and severities stay compatible despite their differences.
  const std::vector<Pair> pairs = {
      {"spectra differing in averages", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.averages = 8; }, true},
      {"spectra differing in window", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.window.kind = 4; }, true},
      {"spectra differing in lines", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.lines = 800; }, false},
      {"spectra differing in unit", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.unit = m7100::Unit{8, 4}; },
       false},
      {"unzoomed spectra differing in zoom centre", kMeasSpectrum,
       [](MeasDef& d) { d.settings.spectrum.zoomCenter = 100.0f; }, true},
      {"zoomed and unzoomed spectrum", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.zoom = 1; }, false},
      {"full and single spectrum", kMeasSpectrum, [](MeasDef& d) { d.settings.spectrum.fullSpectrum = 1; }, false},
      {"stats differing in channel", kMeasStat, [](MeasDef& d) { d.settings.stat.channel = 2; }, true},
      {"stats differing in detection", kMeasStat, [](MeasDef& d) { d.settings.stat.detection = 1; }, false},
      {"stats differing in sampling frequency", kMeasStat,
       [](MeasDef& d) { d.settings.stat.samplingFrequency = 8192.0f; }, false},
      {"time waveforms differing in low frequency", kMeasTime, [](MeasDef& d) { d.settings.time.lowFrequency = 1.0f; },
       true},
      {"orbits differing in low frequency", kMeasOrbit, [](MeasDef& d) { d.settings.orbit.lowFrequency = 1.0f; },
       false},
      {"speeds differing in channel", kMeasSpeed, [](MeasDef& d) { d.settings.speed.channel = 1; }, true},
      {"klox differing in FS", kMeasKlox, [](MeasDef& d) { d.settings.klox.kloxSampleRate = 2048.0f; }, false},
      {"orders differing in revolutions", kMeasOrda, [](MeasDef& d) { d.settings.orda.revolutions = 8; }, true},
      {"orders differing in order range", kMeasOrda, [](MeasDef& d) { d.settings.orda.orderRange.highestOrder = 5; },
       false},
      {"aps differing in order", kMeasAps, [](MeasDef& d) { d.settings.aps.order = 2.0f; }, false},
      {"frequency responses differing in estimator", kMeasFrf, [](MeasDef& d) { d.settings.frf.estimator = 1; },
       false},
      {"frequency responses differing in overlap", kMeasFrf, [](MeasDef& d) { d.settings.frf.overlap = 50; },
       true},
      {"envelope spectra differing in range", kMeasEnvSpectrum,
       [](MeasDef& d) { d.settings.envSpectrum.highFrequency = 800.0f; }, false},
      {"octaves differing in weighting", kMeasOctave, [](MeasDef& d) { d.settings.octave.weighting = 1; }, true},
      {"octaves differing in band range", kMeasOctave, [](MeasDef& d) { d.settings.octave.bandRange = 1; }, false},
      {"kovan differing in a value", kMeasKovan, [](MeasDef& d) { d.settings.kovan.velocityMultiplier = 2.0f; },
       false},
      {"order spectra differing in highest order", kMeasOrderSpectrum,
       [](MeasDef& d) { d.settings.orderSpectrum.maxOrder = 12.5f; }, false},
      {"mcsa differing in anything", kMeasMcsa, [](MeasDef& d) { d.settings.mcsa.polePairs = 4; }, true},
      {"records differing in rate", kMeasRecord, [](MeasDef& d) { d.settings.record.recording.sampleRate = 4096; },
       true},
      {"ir temperatures differing in source", kMeasIrTemperature, [](MeasDef& d) { d.source = kManualEntrySource; },
       false},
      {"ultrasound differing in source", kMeasUltrasound, [](MeasDef& d) { d.source = 5; }, false},
      {"equal ir temperatures", kMeasIrTemperature, [](MeasDef&) {}, true},
      {"bearings with different sources", kMeasBear, [](MeasDef& d) { d.settings.sourceRef.sourceId = 9; }, true},
      {"severities with different levels", kMeasSeverity1, [](MeasDef& d) { d.settings.severity.danger = 9.0; },
       true},
  };
  CheckPairs("IsCompatible", pairs, [](const MeasDef& a, const MeasDef& b) { return MeasDef::IsCompatible(a, b); });
}

TEST(MeasDefCompatible, PhaseShiftOrderCountsOnlyWhileFollowingTheSpeed) {
  MeasDef a = Make(kMeasPhaseShift);
  // With a fixed frequency of 50 the order is not used, so the order 3 set below may differ from
  // the default.
  a.settings.phaseShift.fixedFrequency = 50.0;
  MeasDef b = a;
  b.settings.phaseShift.order = 3.0f;
  EXPECT_TRUE(MeasDef::IsCompatible(a, b));
  // Zero means that the phase shift follows the speed, and then the order counts.
  a.settings.phaseShift.fixedFrequency = 0.0;
  b.settings.phaseShift.fixedFrequency = 0.0;
  EXPECT_FALSE(MeasDef::IsCompatible(a, b));
  // 1 is the order that a has from its defaults, so the two match again. The changed averages are
  // ignored.
  b.settings.phaseShift.order = 1.0f;
  b.settings.phaseShift.averages = 4;
  EXPECT_TRUE(MeasDef::IsCompatible(a, b));
  // One side is fixed at 60 and the other follows the speed, so they don't match.
  b.settings.phaseShift.fixedFrequency = 60.0;
  EXPECT_FALSE(MeasDef::IsCompatible(a, b));

  // The same rules on the records alone.
  b.settings.phaseShift.fixedFrequency = 0.0;
  EXPECT_TRUE(MeasSettingsCompatible(a.settings.phaseShift, b.settings.phaseShift));
  b.settings.phaseShift.order = 2.0f;
  EXPECT_FALSE(MeasSettingsCompatible(a.settings.phaseShift, b.settings.phaseShift));
}

TEST(MeasDefCompatible, TypesAndWrappersMustMatch) {
  const MeasDef stat = Make(kMeasStat);
  const MeasDef density = Make(kMeasDensity, kMeasStat);
  // Stat data and a density over stat differ in kind even though their settings are the same,
  // whichever comes first.
  EXPECT_FALSE(MeasDef::IsCompatible(stat, density));
  EXPECT_FALSE(MeasDef::IsCompatible(density, stat));

  MeasDef longer = density;
  longer.innerParams.density.duration = 7200;
  // The channel of the inner stat record is changed as well, and it may differ just as in a plain
  // stat definition.
  longer.settings.stat.channel = 1;
  EXPECT_TRUE(MeasDef::IsCompatible(density, longer));  // the duration does not shape a record
  // Bands per interval and the interval do shape a record, unlike the duration, so a difference in
  // either is enough.
  MeasDef finer = density;
  finer.innerParams.density.bandsPerInterval = 10;
  EXPECT_FALSE(MeasDef::IsCompatible(density, finer));
  MeasDef decades = density;
  decades.innerParams.density.interval = 10;
  EXPECT_FALSE(MeasDef::IsCompatible(density, decades));

  // The wrapper types agree here, so the inner types have to be compared too.
  const MeasDef minMaxSpectrum = Make(kMeasMinMax, kMeasSpectrum);
  const MeasDef minMaxOrders = Make(kMeasMinMax, kMeasOrda);
  EXPECT_FALSE(MeasDef::IsCompatible(minMaxSpectrum, minMaxOrders));

  MeasDef zoomedA = Make(kMeasSpectrum);
  zoomedA.settings.spectrum.zoom = 1;
  MeasDef zoomedB = zoomedA;
  // Once both are zoomed the centre counts, unlike for the unzoomed spectra in the table above.
  zoomedB.settings.spectrum.zoomCenter = 1000.0f;
  EXPECT_FALSE(MeasDef::IsCompatible(zoomedA, zoomedB));
  // The centre is put back so that only the overlap differs, which doesn't shape the data.
  zoomedB.settings.spectrum.zoomCenter = zoomedA.settings.spectrum.zoomCenter;
  zoomedB.settings.spectrum.overlap = 50;
  EXPECT_TRUE(MeasDef::IsCompatible(zoomedA, zoomedB));
}
