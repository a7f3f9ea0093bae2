/*
 * Checks how a measurement definition copies, compares and answers its getters. Each getter looks
 * up the effective type, which for a wrapper is the inner type, and returns a pointer to the
 * matching field in the settings, or null when that type does not have the setting. Flags in the
 * settings and the manual entry source can hide a field as well. The tests build definitions with
 * loaded defaults, edit fields directly and probe the getters again, often comparing addresses so
 * that a pointer to a copy would fail.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/measdef/MeasDef.h"

namespace {

// Builds a definition holding the defaults of its effective type. The helper does not fill
// innerParams, so tests that read a duration or an interval set those themselves.
MeasDef OfType(MeasType type, MeasType inner = kMeasStat) {
  MeasDef def;
  def.type = type;
  def.innerType = inner;
  // Both type codes must be set first, because GetEffectiveMeasType reads them: a density around a
  // stat resolves to kMeasStat and so loads the stat defaults.
  def.LoadDefaultSettings(def.GetEffectiveMeasType());
  return def;
}

// Both ends are included, so Range(19, 22) gives 19, 20, 21 and 22. A first above last gives an
// empty set.
std::set<MeasType> Range(MeasType first, MeasType last) {
  std::set<MeasType> types;
  for (MeasType t = first; t <= last; ++t) types.insert(t);
  return types;
}

// The first set is taken by value, so the caller's set stays as it was. Codes present in both sets
// appear once.
std::set<MeasType> Join(std::set<MeasType> a, const std::set<MeasType>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

}  // namespace

TEST(MeasDefRecord, DefaultDefinition) {
  const MeasDef& def = MeasDef::Default();
  EXPECT_EQ(def.type, kMeasStat);
  EXPECT_EQ(def.source, 0u);
  EXPECT_EQ(def.innerType, kMeasStat);
  EXPECT_EQ(def.coupledSpecs.word, 0u);
  EXPECT_TRUE(def.coupledSpecs.idsA.empty());
  EXPECT_TRUE(def.coupledSpecs.idsB.empty());
  // The wrapper parameters start at zero even though innerType already names a stat. The usual
  // 3600, 2 and 5 arrive only when density defaults are assigned.
  EXPECT_EQ(def.innerParams.density.duration, 0u);
  EXPECT_EQ(def.innerParams.density.interval, 0u);
  EXPECT_EQ(def.innerParams.density.bandsPerInterval, 0u);
  const StatSettings& s = def.settings.stat;
  // The size field must equal the struct's own byte size, so a change to the layout of
  // StatSettings has to reach its default value too.
  EXPECT_EQ(s.size, sizeof(StatSettings));
  EXPECT_EQ(s.lowFrequency, 10.0f);
  EXPECT_EQ(s.highFrequency, 1000.0f);
  EXPECT_EQ(s.sampleCount, 4096);
  EXPECT_TRUE(s.unit == m7100::Unit(5, 5));
  EXPECT_EQ(s.averages, 1u);
  EXPECT_EQ(s.legacyAverages, 1);
}

TEST(MeasDefRecord, CopiesOwnTheirIdSets) {
  MeasDef source = OfType(kMeasMisalignment);
  source.settings.sourceRef.sourceId = 4;
  source.coupledSpecs.idsA = {3, 5};
  source.coupledSpecs.idsB = {8};

  MeasDef copy(source);
  EXPECT_TRUE(copy == source);
  // Only idsA differs from here on, so the failed comparison below also proves that equality looks
  // inside the id sets.
  copy.coupledSpecs.idsA.insert(9);
  EXPECT_EQ(source.coupledSpecs.idsA, (std::set<std::uint32_t>{3, 5}));
  EXPECT_FALSE(copy == source);

  MeasDef assigned;
  // Filled beforehand so that assignment must replace the set: a merge would leave 1, 2, 3 and 8
  // instead of just 8.
  assigned.coupledSpecs.idsB = {1, 2, 3};
  assigned = source;
  EXPECT_EQ(assigned.coupledSpecs.idsB, (std::set<std::uint32_t>{8}));
  assigned.coupledSpecs.idsB.clear();
  EXPECT_EQ(source.coupledSpecs.idsB, (std::set<std::uint32_t>{8}));

  const MeasDef& self = assigned;
  // Source and target are the same object here. An assignment that cleared its sets before copying
  // would lose 3 and 5.
  assigned = self;  // self-assignment keeps the sets
  EXPECT_EQ(assigned.coupledSpecs.idsA, (std::set<std::uint32_t>{3, 5}));
}

// MoveAssign takes over the two id sets but merely copies the plain fields, so the source keeps
// its type and settings and loses only its sets.
TEST(MeasDefRecord, MoveAssignEmptiesOnlyTheSourcesSets) {
  MeasDef source = OfType(kMeasUnbalance);
  source.source = 1000;
  source.settings.sourceRef.sourceId = 17;
  source.coupledSpecs.idsA = {1};
  source.coupledSpecs.idsB = {2, 3};
  MeasDef target = OfType(kMeasSpectrum);
  // The 99 must vanish. If the sets were swapped instead of moved, it would turn up in
  // source.idsA, which is expected to be empty below.
  target.coupledSpecs.idsA = {99};

  target.MoveAssign(source);
  EXPECT_EQ(target.type, kMeasUnbalance);
  EXPECT_EQ(target.source, 1000u);
  EXPECT_EQ(target.settings.sourceRef.sourceId, 17u);
  EXPECT_EQ(target.coupledSpecs.idsA, (std::set<std::uint32_t>{1}));
  EXPECT_EQ(target.coupledSpecs.idsB, (std::set<std::uint32_t>{2, 3}));
  EXPECT_TRUE(source.coupledSpecs.idsA.empty());
  EXPECT_TRUE(source.coupledSpecs.idsB.empty());
  EXPECT_EQ(source.type, kMeasUnbalance);
  EXPECT_EQ(source.settings.sourceRef.sourceId, 17u);
}

// Which types expose each setting (with the default flags: no full spectrum, no zoom,
// three phases, fixed frequency 0, measured).
TEST(MeasDefRecord, AccessorsAnswerForTheTypesThatHaveTheSetting) {
  using Probe = std::function<bool(const MeasDef&)>;
  // A getter's pointer converts to bool in the probe, so present means "not null". The types set
  // is complete for codes 1 to 46: a code left out of it must give null.
  struct Row {
    const char* name;
    Probe present;
    std::set<MeasType> types;
  };
  const std::set<MeasType> averages =
      Join(Join(Join(Range(1, 6), Range(9, 13)), {15, 16, 17, 24, 28, 29, 33}), Range(19, 22));
  // Type 11 is in the averages set but not here: it averages, yet has no unit.
  const std::set<MeasType> units = Join(Join(Join(Range(1, 10), Range(12, 17)), Range(19, 22)), {28, 29, 33});
  // The sets hold for default flags only. Type 4, for example, is missing from the second channel
  // and second window rows because its full spectrum flag is off, and the order row relies on a
  // fixed frequency of 0.
  const Row rows[] = {
      {"detection", [](const MeasDef& d) { return d.GetDetectionTypePtrConst(); }, {1, 12}},
      {"low", [](const MeasDef& d) { return d.GetLowFrequencyPtrConst(); }, {1, 2, 3, 4, 5, 17, 22, 33}},
      {"high", [](const MeasDef& d) { return d.GetHighFrequencyPtrConst(); }, {1, 2, 3, 4, 5, 11, 17, 22, 29, 33}},
      {"sampling", [](const MeasDef& d) { return d.GetSamplingFrequencyPtrConst(); }, {1, 2, 3, 17, 33}},
      {"channel", [](const MeasDef& d) { return d.GetChannelPtrConst(); }, Join(Range(1, 24), {28, 29, 32, 33})},
      {"second channel", [](const MeasDef& d) { return d.GetSecondChannelPtrConst(); },
       {3, 5, 8, 11, 16, 17, 24, 28, 32, 33}},
      {"third channel", [](const MeasDef& d) { return d.GetThirdChannelPtrConst(); }, {32}},
      {"sample count", [](const MeasDef& d) { return d.GetSampleCountPtrConst(); }, {1, 2, 3, 7, 8, 12, 14, 17, 33}},
      {"trigger", [](const MeasDef& d) { return d.GetTriggerControlPtrConst(); }, {1, 2, 3, 17, 33}},
      {"averages", [](const MeasDef& d) { return d.GetAverageCountPtrConst(); }, averages},
      {"unit", [](const MeasDef& d) { return d.GetUnitConst(); }, units},
      {"option word", [](const MeasDef& d) { return d.GetStaticOptionPtrConst(); }, {1, 6, 12, 15, 17}},
      {"lines", [](const MeasDef& d) { return d.GetLinesPtrConst(); }, {4, 5, 11, 13, 22, 29}},
      {"overlap", [](const MeasDef& d) { return d.GetOverlapPtrConst(); }, {4, 5, 11, 13, 22}},
      {"window", [](const MeasDef& d) { return d.GetWindowPtrConst(); }, {4, 5, 11, 13, 22, 29}},
      {"second window", [](const MeasDef& d) { return d.GetSecondWindowPtrConst(); }, {11}},
      {"spectrum averaging", [](const MeasDef& d) { return d.GetSpectrumAveragingPtrConst(); }, {4}},
      {"averaging mode", [](const MeasDef& d) { return d.GetAveragingModePtrConst(); },
       {9, 10, 13, 19, 20, 21, 28, 29, 33}},
      {"zoom", [](const MeasDef& d) { return d.GetNonZoomFlagPtrConst(); }, {4}},
      {"zoom centre", [](const MeasDef& d) { return d.GetZoomCenterFrequencyPtrConst(); }, {4}},
      {"full spectrum", [](const MeasDef& d) { return d.GetFullSpectrumFlagPtrConst(); }, {4, 29}},
      {"estimator", [](const MeasDef& d) { return d.GetFrfEstimatorPtrConst(); }, {11}},
      {"envelope", [](const MeasDef& d) { return d.GetEnvelopeHighFrequencyPtrConst(); }, {12, 13, 14}},
      {"band low", [](const MeasDef& d) { return d.GetEnvelopeSpectrumLowFrequencyPtrConst(); }, {13}},
      {"range", [](const MeasDef& d) { return d.GetEnvelopeSpectrumHighFrequencyPtrConst(); }, {13}},
      {"FS", [](const MeasDef& d) { return d.GetKloxSampleRatePtrConst(); }, {7, 8}},
      {"filter", [](const MeasDef& d) { return d.GetKloxFilterFrequencyPtrConst(); }, {7, 8}},
      {"detector", [](const MeasDef& d) { return d.GetKloxDetectorPtrConst(); }, {7}},
      {"order range", [](const MeasDef& d) { return d.GetOrderRangePtrConst(); }, {9, 28}},
      {"revolutions", [](const MeasDef& d) { return d.GetRevolutionCountPtrConst(); }, {9, 10, 24}},
      {"fixed frequency", [](const MeasDef& d) { return d.GetFixedFrequencyPtrConst(); }, {10, 24}},
      {"order", [](const MeasDef& d) { return d.GetOrderPtrConst(); }, {10, 24}},
      {"highest order", [](const MeasDef& d) { return d.GetMaxOrderPtrConst(); }, {29}},
      {"band fraction", [](const MeasDef& d) { return d.GetOctaveFractionPtrConst(); }, {19}},
      {"band range", [](const MeasDef& d) { return d.GetOctaveRangePtrConst(); }, {19}},
      {"weighting", [](const MeasDef& d) { return d.GetWeightingPtrConst(); }, {19, 20, 21}},
      {"Leq interval", [](const MeasDef& d) { return d.GetEqLevelIntervalPtrConst(); }, {21}},
      {"KOVAN", [](const MeasDef& d) { return d.GetKovanValueBPtrConst(); }, {23}},
      {"MCSA", [](const MeasDef& d) { return d.GetMcsaCountBPtrConst(); }, {32}},
      {"parameter 1", [](const MeasDef& d) { return d.GetWarningLevelPtrConst(); }, {36}},
      {"parameter 3", [](const MeasDef& d) { return d.GetRef100PtrConst(); }, {36}},
      {"source id", [](const MeasDef& d) { return d.GetSourceIdPtrConst(); }, Range(36, 46)},
  };
  for (const Row& row : rows) {
    for (MeasType type = 1; type <= 46; ++type) {
      // Wrappers answer for their inner type, here the default stat, so they would report settings
      // that no row lists for them. The next test covers them.
      if (type == kMeasDensity || type == kMeasMinMax) continue;
      EXPECT_EQ(row.present(OfType(type)), row.types.count(type) == 1) << row.name << ", type " << type;
    }
  }
}

// A wrapper keeps the inner type's settings in the same settings member, so the getters must
// return addresses inside density.settings.stat, while duration and interval come from
// innerParams.
TEST(MeasDefRecord, WrappersAnswerLikeTheirInnerType) {
  MeasDef stat = OfType(kMeasStat);
  MeasDef density = OfType(kMeasDensity, kMeasStat);
  // OfType loaded only the stat settings, so the density parameters are assigned separately before
  // they are read.
  density.innerParams.density = kDefaultSettings<DensityParams>;
  EXPECT_EQ(density.GetEffectiveMeasType(), kMeasStat);
  EXPECT_EQ(density.GetDetectionTypePtrConst(), &density.settings.stat.detection);
  EXPECT_EQ(density.GetHighFrequencyPtrConst(), &density.settings.stat.highFrequency);
  EXPECT_EQ(density.GetSamplingFrequencyPtrConst(), &density.settings.stat.samplingFrequency);
  EXPECT_EQ(density.GetChannelPtrConst(), &density.settings.stat.channel);
  EXPECT_EQ(density.GetUnitConst(), &density.settings.stat.unit);
  EXPECT_EQ(density.GetStaticOptionPtrConst(), &density.settings.stat.averagingType);

  // An assertion rather than an expectation, since the next line dereferences the pointer.
  ASSERT_NE(density.GetDensityIntervalPtrConst(), nullptr);
  EXPECT_EQ(*density.GetDensityIntervalPtrConst(), 2u);
  EXPECT_EQ(*density.GetDensityBandsPerIntervalPtrConst(), 5u);
  EXPECT_EQ(density.GetDensityDuration(), 3600u);
  // File time counts units of 100 ns, 10,000,000 to the second, so 3600 s becomes 36,000,000,000.
  // The product exceeds 32 bits.
  EXPECT_EQ(density.GetDensityDurationFileTime(), 36000000000ull);
  EXPECT_EQ(density.GetDensityUnit(), &density.settings.stat.unit);

  EXPECT_EQ(stat.GetDensityIntervalPtrConst(), nullptr);
  EXPECT_EQ(stat.GetDensityBandsPerIntervalPtrConst(), nullptr);
  EXPECT_EQ(stat.GetDensityDurationPtrConst(), nullptr);
  EXPECT_EQ(stat.GetDensityDuration(), 0u);
  // A plain stat does have a unit, but GetDensityUnit answers for wrappers only. Likewise
  // GetDensityDuration reports 0 for a type without a duration, so 0 alone does not tell the two
  // situations apart.
  EXPECT_EQ(stat.GetDensityUnit(), nullptr);
  // The 77 is a marker: when the getter returns false, the output argument must keep its old
  // value.
  std::uint32_t interval = 77;
  EXPECT_FALSE(stat.GetDensityInterval(interval));
  EXPECT_EQ(interval, 77u);

  // Min/max has a duration, but no interval.
  MeasDef minMax = OfType(kMeasMinMax, kMeasSpectrum);
  // Duration is stored separately for each wrapper kind, and GetDensityDuration has to pick the
  // minMax member here.
  minMax.innerParams.minMax.duration = 600;
  EXPECT_EQ(minMax.GetDensityDuration(), 600u);
  EXPECT_EQ(minMax.GetDensityIntervalPtrConst(), nullptr);
  EXPECT_EQ(minMax.GetLinesPtrConst(), &minMax.settings.spectrum.lines);
}

// Having the right type is not enough for some settings: the getters also read flags in the
// current settings, so a pointer may appear or vanish when a flag changes.
TEST(MeasDefRecord, FlagsOfTheTypeHideSettings) {
  MeasDef spectrum = OfType(kMeasSpectrum);
  EXPECT_EQ(spectrum.GetSecondChannelPtrConst(), nullptr);
  EXPECT_EQ(spectrum.GetSecondWindowPtrConst(), nullptr);
  EXPECT_NE(spectrum.GetNonZoomFlagPtrConst(), nullptr);
  spectrum.settings.spectrum.zoom = 1;
  EXPECT_EQ(spectrum.GetLowFrequencyPtrConst(), nullptr);  // zoomed
  // The zoom flag stays at 1 on purpose. With both flags on, full spectrum wins: the zoom flag
  // becomes unreachable and the low frequency is visible again.
  spectrum.settings.spectrum.fullSpectrum = 1;
  EXPECT_NE(spectrum.GetSecondChannelPtrConst(), nullptr);
  EXPECT_NE(spectrum.GetSecondWindowPtrConst(), nullptr);
  EXPECT_EQ(spectrum.GetNonZoomFlagPtrConst(), nullptr);
  EXPECT_NE(spectrum.GetLowFrequencyPtrConst(), nullptr);  // a full spectrum is never zoomed

  MeasDef orders = OfType(kMeasOrderSpectrum);
  EXPECT_EQ(orders.GetSecondChannelPtrConst(), nullptr);
  orders.settings.orderSpectrum.fullSpectrum = 1;
  EXPECT_EQ(orders.GetSecondChannelPtrConst(), &orders.settings.orderSpectrum.secondChannel);

  MeasDef aps = OfType(kMeasAps);
  EXPECT_EQ(aps.GetOrderPtrConst(), &aps.settings.aps.order);
  // The order is meaningful only while the fixed frequency is 0, so setting 50.0 hides it although
  // the stored order is untouched.
  aps.settings.aps.fixedFrequency = 50.0;
  EXPECT_EQ(aps.GetOrderPtrConst(), nullptr);

  MeasDef mcsa = OfType(kMeasMcsa);
  // Without three phases only the first channel remains. Indexes count from 0, so index 0 still
  // finds it, and index 3 gives null instead of reading past the channels.
  mcsa.settings.mcsa.threePhase = 0;
  EXPECT_EQ(mcsa.GetSecondChannelPtrConst(), nullptr);
  EXPECT_EQ(mcsa.GetThirdChannelPtrConst(), nullptr);
  EXPECT_EQ(mcsa.GetChannelPtrByIndexConst(0), &mcsa.settings.mcsa.channel);
  EXPECT_EQ(mcsa.GetChannelPtrByIndexConst(3), nullptr);

  // Window shift and length only for the transient and exponential kinds.
  MeasDef frf = OfType(kMeasFrf);
  for (std::uint32_t kind = 0; kind <= 4; ++kind) {
    // Both windows get the same kind on each pass, so the one expectation holds for all four
    // getters. Kinds 2 and 3 expose shift and length; 0, 1 and 4 do not, while the kind itself can
    // be read for each of the five.
    frf.settings.frf.window.kind = kind;
    frf.settings.frf.secondWindow.kind = kind;
    const bool timed = kind == 2 || kind == 3;
    EXPECT_EQ(frf.GetWindowShiftPtrConst() != nullptr, timed) << kind;
    EXPECT_EQ(frf.GetWindowLengthPtrConst() != nullptr, timed) << kind;
    EXPECT_EQ(frf.GetSecondWindowShiftPtrConst() != nullptr, timed) << kind;
    EXPECT_EQ(frf.GetSecondWindowLengthPtrConst() != nullptr, timed) << kind;
    EXPECT_NE(frf.GetWindowKindPtrConst(), nullptr);
  }
}

// Manual entry depends on the source and the type together. What it hides also differs by type: a
// stat loses detection and channel, an envelope stat only its detection.
TEST(MeasDefRecord, EntryByHandHidesDetectionAndTheStatChannel) {
  MeasDef stat = OfType(kMeasStat);
  stat.source = kManualEntrySource;
  EXPECT_TRUE(stat.IsManualEntry());
  EXPECT_EQ(stat.GetDetectionTypePtrConst(), nullptr);
  EXPECT_EQ(stat.GetChannelPtrConst(), nullptr);
  EXPECT_NE(stat.GetHighFrequencyPtrConst(), nullptr);

  MeasDef envStat = OfType(kMeasEnvStat);
  envStat.source = kManualEntrySource;
  EXPECT_EQ(envStat.GetDetectionTypePtrConst(), nullptr);
  EXPECT_NE(envStat.GetChannelPtrConst(), nullptr);

  // 1000 is no manual entry for a type that cannot be entered by hand.
  MeasDef spectrum = OfType(kMeasSpectrum);
  spectrum.source = kManualEntrySource;
  EXPECT_FALSE(spectrum.IsManualEntry());
  MeasDef medSpectrum = OfType(kMeasMedSpectrum);
  medSpectrum.source = kManualEntrySource;
  EXPECT_FALSE(medSpectrum.IsManualEntry());
}

// GetUnitConst returns the unit stored in the settings, while GetValueUnit gives the unit of the
// resulting value, which may exist without a stored one, as for severity 2. GetUnitOrDefault then
// falls back to the undefined unit.
TEST(MeasDefRecord, UnitsAndValueKinds) {
  const MeasDef severity = OfType(kMeasSeverity2);
  ASSERT_NE(severity.GetValueUnit(), nullptr);
  EXPECT_TRUE(*severity.GetValueUnit() == m7100::Unit(32, m7100::kNoPrefix));
  EXPECT_EQ(severity.GetUnitConst(), nullptr);
  EXPECT_TRUE(severity.GetUnitOrDefault() == m7100::kUnitUndefined);

  const MeasDef frf = OfType(kMeasFrf);
  EXPECT_EQ(frf.GetValueUnit(), nullptr);
  // Starts as Hz so that a write by the failing call would show: CopyUnitTo must leave its
  // argument alone when it returns false.
  m7100::Unit kept = m7100::kUnitHz;
  EXPECT_FALSE(frf.CopyUnitTo(kept));
  EXPECT_TRUE(kept == m7100::kUnitHz);

  const MeasDef dc = OfType(kMeasDc);
  EXPECT_TRUE(dc.CopyUnitTo(kept));
  EXPECT_TRUE(kept == m7100::Unit(12, 5));
  // The pointers are equal, not just the units: for this type the value's unit is the stored
  // setting itself.
  EXPECT_EQ(dc.GetValueUnit(), dc.GetUnitConst());

  // Pairs of type code and expected kind, which runs from 0 to 3. The inner type is passed as
  // stat, which matters only to codes that resolve through their inner type.
  const std::pair<MeasType, int> kinds[] = {{1, 1},  {26, 1}, {44, 1}, {43, 0}, {10, 2}, {16, 2},
                                            {27, 2}, {33, 2}, {24, 3}, {4, 0},  {34, 0}};
  for (const auto& [type, kind] : kinds) EXPECT_EQ(OfType(type, kMeasStat).GetValueKind(), kind) << type;

  // A source reference that is not set yet still yields one entry, kNoMeasId, so callers must
  // expect that id in the list. A type without a source reference yields an empty list.
  EXPECT_EQ(OfType(kMeasBear).GetSourceIds(), (std::vector<std::uint32_t>{kNoMeasId}));
  EXPECT_TRUE(OfType(kMeasSpectrum).GetSourceIds().empty());
}
