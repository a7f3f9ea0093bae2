/*
 * Checks that a measurement definition, given directly or inside a project item, turns into a data
 * buffer of the right concrete class in the right starting state, and that the factory answers
 * null where it has no buffer to give. Small helpers build a definition from a type number, wrap
 * one type in another or put a definition into an item; the tests then create a buffer from it and
 * look at its exact class, channel kinds, flags and sub-buffers. Composite buffers get their
 * sub-buffers at creation, and a later preparing or syncing call carries changed settings down to
 * them. The last test goes further and takes a record through a real file, with a seek made to
 * fail. The tests share no state: each builds its own definitions, items and buffers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "FakeItemOwnerProject.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferCeps.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferFrf.h"
#include "buffers/signals/DataBufferKloxNew.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferPas.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/signals/DataBufferSmax.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferBinary.h"
#include "buffers/values/DataBufferDensity.h"
#include "buffers/values/DataBufferGaps.h"
#include "buffers/values/DataBufferImage.h"
#include "buffers/values/DataBufferKovan.h"
#include "buffers/values/DataBufferMca.h"
#include "buffers/values/DataBufferRecord.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferStaticTrend.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "common/TempDir.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/TrendRing.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"

namespace m7100 {
namespace {

// Goes through SetType, so the settings of the type are what SetType puts there; tests change
// single settings afterwards. A refused type is reported with its number but does not stop the
// test, since EXPECT_TRUE lets the function return.
MeasDef DefOfType(MeasType type) {
  MeasDef def;
  EXPECT_TRUE(def.SetType(type)) << type;
  return def;
}

// A wrapper definition (34 or 35) around inner.
MeasDef WrapperDef(MeasType wrapper, MeasType inner) {
  // The order matters: the first SetType makes the definition a wrapper, and the second, with
  // false as its last argument, sets the inner type while the outer type stays the wrapper. The
  // density tests rely on both being there.
  MeasDef def = DefOfType(wrapper);
  EXPECT_TRUE(def.SetType(inner, {}, false)) << inner;
  return def;
}

// The factory takes the two types apart from the definition. Here they come from the definition
// itself and so agree with it; tests that need types the definition does not carry call
// CreateDataBuffer directly.
std::unique_ptr<DataBuffer> Create(const MeasDef& def) { return CreateDataBuffer(def.type, def.innerType, def); }

// One row of the table: the expected class, abscissa kind and value kinds, one per channel in
// channel order. The class is held as a type_index because a type_info can be neither copied nor
// stored in a vector.
struct FactoryCase {
  MeasType type;
  std::type_index cls;
  int abscissa;
  std::vector<std::int32_t> kinds;
};

// The table names the type numbers as plain literals, so a renumbered constant cannot slip
// through. The wrapper types 34 and 35 are left out because their result depends on the inner
// type; they have tests of their own below.
TEST(DataBufferFactory, EachTypeGivesItsClassAbscissaAndValueKinds) {
  const std::vector<std::int32_t> single = {1};
  const std::vector<std::int32_t> aps = {7, 9, 10, 11, 12};
  const std::vector<std::int32_t> spectrum = {6, 9, 20, 21};
  const std::vector<std::int32_t> none;
  const std::type_index stat = typeid(DataBufferStatic);
  const std::vector<FactoryCase> cases = {
      {1, stat, 0, single},
      {2, typeid(DataBufferTime), 1, {3}},
      {3, typeid(DataBufferOrbit), 1, {4, 5, 2, 3}},
      {4, typeid(DataBufferSpec), 2, spectrum},
      {6, stat, 0, single},
      {7, typeid(DataBufferKloxNew), 1, {3}},
      {9, typeid(DataBufferOrda), 3, {7, 9, 22, 23}},
      {10, typeid(DataBufferAps), 0, aps},
      {11, typeid(DataBufferFrf), 0, none},
      {12, stat, 0, single},
      {13, typeid(DataBufferSpec), 2, spectrum},
      {14, typeid(DataBufferTime), 1, {3}},
      {15, stat, 0, single},
      {16, typeid(DataBufferGaps), 0, {4, 5, 2, 3}},
      {17, stat, 0, single},
      {18, typeid(DataBufferBinary), 0, none},
      {19, typeid(DataBufferOctave), 4, {6}},
      {20, stat, 0, single},
      {21, stat, 0, single},
      {22, typeid(DataBufferCeps), 5, {17}},
      {23, typeid(DataBufferKovan), 0, none},
      {24, typeid(DataBufferPhaseShift), 0, {8, 9, 18, 13, 14}},
      {25, typeid(DataBufferRecord), 0, none},
      {26, stat, 0, single},
      {27, typeid(DataBufferUltrasound), 0, {17, 19}},
      {28, typeid(DataBufferFOrbit), 3, {7, 9, 7, 9}},
      {29, typeid(DataBufferSpec), 2, spectrum},
      {30, typeid(DataBufferImage), 0, none},
      {31, typeid(DataBufferImage), 0, none},
      {32, typeid(DataBufferMca), 0, none},
      {33, typeid(DataBufferSmax), 0, aps},
      {36, stat, 0, single},
      {37, typeid(DataBufferStaticTrend), 0, single},
      {38, stat, 0, single},
      {39, stat, 0, single},
      {40, stat, 0, single},
      {41, stat, 0, single},
      {42, stat, 0, single},
      {43, typeid(DataBufferSpec), 2, spectrum},
      {44, stat, 0, single},
      {45, stat, 0, single},
      {46, stat, 0, single},
  };
  for (const FactoryCase& c : cases) {
    // Adds the type number to each failure message; without it a failing row could not be told
    // from the others.
    SCOPED_TRACE(c.type);
    const std::unique_ptr<DataBuffer> buffer = Create(DefOfType(c.type));
    ASSERT_NE(buffer, nullptr);
    // typeid on the dereferenced pointer gives the dynamic class, and the comparison is exact: a
    // class derived from the expected one fails here, whereas a dynamic_cast would accept it.
    EXPECT_EQ(std::type_index(typeid(*buffer)), c.cls);
    EXPECT_EQ(buffer->GetAbscissaKind(), c.abscissa);
    EXPECT_EQ(buffer->GetChannelKinds(), c.kinds);
    // An index outside the channels must give 0 at both ends. For type 3 with its four kinds the
    // indices tried are 4 and -1; for a type without kinds the first one is already index 0.
    EXPECT_EQ(buffer->GetChannelKind(static_cast<int>(c.kinds.size())), 0);
    EXPECT_EQ(buffer->GetChannelKind(-1), 0);
  }
}

// 5 and 8 are gaps inside the numbered range, 47 lies just past its last type, and 0xFFFFFFFF is
// the largest 32-bit value. The inner type passed is an ordinary one, so the null answer is due to
// the outer type alone.
TEST(DataBufferFactory, TypesWithoutBufferGiveNull) {
  const MeasDef def;
  for (MeasType type : {0u, 5u, 8u, 47u, 100u, 0xFFFFFFFFu}) {
    EXPECT_EQ(CreateDataBuffer(type, kMeasStat, def), nullptr) << type;
  }
}

// The type alone does not settle the class here: the factory also reads the estimator, so the
// settings must be complete before the buffer is created. Estimator 3 gives DataBufferPas, 0 to 2
// give DataBufferFrf, and both classes must answer as a frequency response.
TEST(DataBufferFactory, FrequencyResponseClassFollowsEstimator) {
  for (std::uint32_t estimator : {0u, 1u, 2u, 3u}) {
    MeasDef def = DefOfType(kMeasFrf);
    def.settings.frf.estimator = estimator;
    const std::unique_ptr<DataBuffer> buffer = Create(def);
    ASSERT_NE(buffer, nullptr);
    if (estimator == 3) {
      EXPECT_EQ(typeid(*buffer), typeid(DataBufferPas)) << estimator;
    } else {
      EXPECT_EQ(typeid(*buffer), typeid(DataBufferFrf)) << estimator;
    }
    EXPECT_TRUE(buffer->IsFrequencyResponse());
  }
}

// This wrapper leaves no trace in the class: the buffer is exactly what the inner type would give,
// here a spectrum and an order buffer. The density wrapper differs, as it has a class of its own
// that holds the inner buffer.
TEST(DataBufferFactory, MinMaxBuildsTheClassOfItsInnerType) {
  const std::unique_ptr<DataBuffer> spectrum = Create(WrapperDef(kMeasMinMax, kMeasSpectrum));
  ASSERT_NE(spectrum, nullptr);
  EXPECT_EQ(typeid(*spectrum), typeid(DataBufferSpec));
  const std::unique_ptr<DataBuffer> orders = Create(WrapperDef(kMeasMinMax, kMeasOrda));
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(typeid(*orders), typeid(DataBufferOrda));
}

TEST(DataBufferFactory, WrapperInsideWrapperIsRefused) {
  // Stored data may carry any inner type; these would otherwise recurse without end.
  for (MeasType wrapper : {kMeasMinMax, kMeasDensity}) {
    for (MeasType inner : {kMeasMinMax, kMeasDensity}) {
      MeasDef def = DefOfType(wrapper);
      // Written straight into the field instead of through SetType, so that the definition carries
      // the nested wrapper just as stored data could. The two loops cover all four pairs,
      // including a wrapper inside itself.
      def.innerType = inner;
      EXPECT_EQ(CreateDataBuffer(wrapper, inner, def), nullptr) << wrapper << " " << inner;
    }
  }
}

// The outer buffer keeps its own class, and the inner one sits in a holder with its own
// definition, whose type is the inner type and not the wrapper. The histogram must start empty
// with its default bands, 5 per interval on base 2.
TEST(DataBufferFactory, DensityHoldsABufferOfItsInnerType) {
  const std::unique_ptr<DataBuffer> buffer = Create(WrapperDef(kMeasDensity, kMeasStat));
  auto* density = dynamic_cast<DataBufferDensity*>(buffer.get());
  ASSERT_NE(density, nullptr);
  ASSERT_NE(density->GetInnerBuffer().Get(), nullptr);
  EXPECT_EQ(typeid(*density->GetInnerBuffer().Get()), typeid(DataBufferStatic));
  EXPECT_EQ(density->GetInnerBuffer().GetMeasDefConst()->type, kMeasStat);
  EXPECT_EQ(density->GetHistogram().intervalBase, 2u);
  EXPECT_EQ(density->GetHistogram().bandsPerInterval, 5u);
  EXPECT_EQ(density->GetHistogram().zeroCount, 0u);
}

// The inner type is changed on a living buffer, and PrepareInner must then build a sub-buffer to
// match. Values counted for the old inner type mean nothing for the new one, so the histogram has
// to be empty afterwards.
TEST(DataBufferFactory, DensityPrepareInnerRemakesTheSubBufferAndClearsTheHistogram) {
  ProjectItem item;
  item.MakeMeasurement();
  item.node.measurement.definition = WrapperDef(kMeasDensity, kMeasStat);
  std::unique_ptr<DataBuffer> buffer = CreateDataBufferForItem(&item, nullptr);
  auto* density = dynamic_cast<DataBufferDensity*>(buffer.get());
  ASSERT_NE(density, nullptr);
  // One value is counted first, so that the total of 0 at the end comes from PrepareInner and not
  // from a histogram that was never filled.
  density->GetHistogram().Add(5.0);
  ASSERT_EQ(density->GetHistogram().GetTotal(), 1u);

  // A reference to the buffer's own definition, so SetType changes what PrepareInner reads. The
  // false argument again keeps the density type outside and replaces the inner type only.
  MeasDef& def = density->GetMeasDef();
  ASSERT_TRUE(def.SetType(kMeasSpeed, {}, false));
  density->PrepareInner();
  ASSERT_NE(density->GetInnerBuffer().Get(), nullptr);
  EXPECT_EQ(density->GetInnerBuffer().GetMeasDefConst()->type, kMeasSpeed);
  EXPECT_EQ(density->GetHistogram().GetTotal(), 0u);
}

// ---- Creation for an item

ProjectItem MeasurementItem(MeasType type, std::uint32_t id) {
  // Returns the item by value, with the definition assigned whole after MakeMeasurement. Tests may
  // then alter single settings, but must do so before they create the buffer, which takes the item
  // as it stands at that moment.
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  item.node.measurement.definition = DefOfType(type);
  return item;
}

// Covers three separate reasons for a null answer: no item at all, an item whose node is not a
// measurement, and a real measurement whose type has no buffer class. The last shows that the
// factory's null is passed on to the caller.
TEST(DataBufferFactory, ItemCreationRefusesNonMeasurements) {
  EXPECT_EQ(CreateDataBufferForItem(nullptr, nullptr), nullptr);
  ProjectItem place;
  place.MakeMeasPlace();
  ASSERT_EQ(place.node.nodeType, kNodeMeasPlace);
  EXPECT_EQ(CreateDataBufferForItem(&place, nullptr), nullptr);
  ProjectItem noBuffer = MeasurementItem(kMeasSpectrum2, 3);
  EXPECT_EQ(CreateDataBufferForItem(&noBuffer, nullptr), nullptr);
}

// The project is declared before the buffer, which keeps a pointer to it, so the buffer is
// destroyed first.
TEST(DataBufferFactory, ItemCreationGivesCopyProjectAndCleanLiveState) {
  pm::test::FakeItemOwnerProject project;
  ProjectItem item = MeasurementItem(kMeasSpectrum, 42);
  item.node.measurement.definition.settings.spectrum.lines = 400;
  std::unique_ptr<DataBuffer> buffer = CreateDataBufferForItem(&item, &project);
  ASSERT_NE(buffer, nullptr);

  // The item is compared by value, including the 400 lines set above, while the project is
  // compared by address: the buffer must refer to the very object it was given.
  EXPECT_EQ(buffer->GetItem(), item);
  EXPECT_EQ(buffer->GetProject(), &project);
  // The addresses are compared, not the contents. With no stored record selected, the current
  // definition and header must be the live ones themselves, so that a change to the live state
  // shows at once through either accessor.
  EXPECT_EQ(&buffer->GetCurrentMeasDef(), &buffer->GetMeasDef());
  EXPECT_EQ(&buffer->GetHeader(), &buffer->GetLiveHeader());
  // The count is derived from the settings at creation, one more than the number of lines: 400
  // lines give 401 values.
  EXPECT_EQ(buffer->GetLiveHeader().valueCount, 401u);
  EXPECT_FALSE(buffer->HasData());
  EXPECT_FALSE(buffer->IsUnsaved());
  // The flag for new data starts set although there is no data yet, so the two must not be taken
  // for one another.
  EXPECT_TRUE(buffer->IsNewData());
  EXPECT_FALSE(buffer->IsFinal());
  EXPECT_TRUE(buffer->IsAveragingComplete());
  EXPECT_FALSE(buffer->IsClone());
  // Creation alone hands nothing to the project.
  EXPECT_TRUE(project.replacements.empty());
}

// Which descriptor list is filled depends on the type: the orbit gets two AC descriptors and no DC
// ones, the centre line gets two DC ones. The entries are default sensors, so code may index them
// before real sensors are assigned.
TEST(DataBufferFactory, ItemCreationFillsDefaultDescriptorsPerChannel) {
  ProjectItem orbit = MeasurementItem(kMeasOrbit, 1);
  std::unique_ptr<DataBuffer> buffer = CreateDataBufferForItem(&orbit, nullptr);
  ASSERT_NE(buffer, nullptr);
  ASSERT_EQ(buffer->GetAcChannelDescriptors().size(), 2u);
  EXPECT_EQ(buffer->GetAcChannelDescriptors()[1], AcSensor());
  EXPECT_TRUE(buffer->GetDcChannelDescriptors().empty());

  ProjectItem gaps = MeasurementItem(kMeasCenterLine, 2);
  buffer = CreateDataBufferForItem(&gaps, nullptr);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetDcChannelDescriptors().size(), 2u);
}

// ---- Sub-buffers of the composite kinds

TEST(DataBufferFactory, KovanSubBuffers) {
  const std::unique_ptr<DataBuffer> buffer = Create(DefOfType(kMeasKovan));
  auto* kovan = dynamic_cast<DataBufferKovan*>(buffer.get());
  ASSERT_NE(kovan, nullptr);
  // The index of a sub-buffer has a fixed meaning, and these pointers lead into definitions owned
  // by the sub-buffers, so they hold only while the outer buffer lives. The exact comparisons of
  // floats below are sound because whole numbers of this size are represented exactly.
  const MeasDef* velocity = kovan->GetSubBuffer(0).GetMeasDefConst();
  const MeasDef* acceleration = kovan->GetSubBuffer(1).GetMeasDefConst();
  const MeasDef* spectrum = kovan->GetSubBuffer(2).GetMeasDefConst();
  const MeasDef* aps = kovan->GetSubBuffer(3).GetMeasDefConst();
  ASSERT_TRUE(velocity && acceleration && spectrum && aps);

  EXPECT_EQ(velocity->type, kMeasStat);
  EXPECT_EQ(velocity->settings.stat.lowFrequency, 10.0f);
  EXPECT_EQ(velocity->settings.stat.highFrequency, 1000.0f);
  EXPECT_EQ(velocity->settings.stat.sampleCount, 4096);
  EXPECT_EQ(velocity->settings.stat.unit, Unit(5, 5));
  EXPECT_EQ(velocity->settings.stat.averages, 1u);

  EXPECT_EQ(acceleration->type, kMeasStat);
  EXPECT_EQ(acceleration->settings.stat.lowFrequency, 500.0f);
  EXPECT_EQ(acceleration->settings.stat.highFrequency, 25600.0f);
  EXPECT_EQ(acceleration->settings.stat.sampleCount, 65536);
  EXPECT_EQ(acceleration->settings.stat.unit, Unit(8, 4));

  EXPECT_EQ(spectrum->type, kMeasSpectrum);
  EXPECT_EQ(spectrum->settings.spectrum.lowFrequency, 10.0f);
  EXPECT_EQ(spectrum->settings.spectrum.highFrequency, 800.0f);
  EXPECT_EQ(spectrum->settings.spectrum.lines, 800);
  EXPECT_EQ(spectrum->settings.spectrum.unit, Unit(5, 5));
  // The item inside the sub-buffer is made by the outer buffer and not taken from the project, yet
  // it must be marked valid like a real measurement.
  EXPECT_EQ(kovan->GetSubBuffer(2)->GetItem().node.measurement.valid, 1);

  EXPECT_EQ(aps->type, kMeasAps);
  EXPECT_EQ(aps->settings.aps.unit, Unit(5, 5));
  EXPECT_EQ(aps->settings.aps.order, 1.0f);
  EXPECT_EQ(aps->settings.aps.revolutions, 8u);

  for (int i = 0; i < 4; ++i) EXPECT_TRUE(kovan->GetSubBuffer(i)->HasSpeedOverride()) << i;
}

TEST(DataBufferFactory, KovanResultBlockHoldsNoValueAtSeventy) {
  const std::unique_ptr<DataBuffer> buffer = Create(DefOfType(kMeasKovan));
  auto* kovan = dynamic_cast<DataBufferKovan*>(buffer.get());
  ASSERT_NE(kovan, nullptr);
  const auto& block = kovan->GetResultBlock();
  for (std::size_t i = 0; i < 70; ++i) ASSERT_EQ(block[i], 0) << i;
  // The largest finite double, little-endian.
  const BYTE expected[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0x7F};
  // The undefined value takes bytes 70 to 77. As 70 is not a multiple of 8, the double is not
  // aligned within the block, so it is compared byte by byte instead of being read through a
  // double pointer.
  EXPECT_EQ(std::memcmp(block.data() + 70, expected, 8), 0);
  EXPECT_EQ(block[78], 0);
}

// The project is handed to the outer buffer only; SyncSubBuffers must pass it on to all four
// sub-buffers, together with the flag byte, and give the last one a trend.
TEST(DataBufferFactory, KovanSyncSubBuffersPassesFlagProjectAndTrend) {
  pm::test::FakeItemOwnerProject project;
  ProjectItem item;
  item.MakeMeasurement();
  item.node.measurement.definition = DefOfType(kMeasKovan);
  std::unique_ptr<DataBuffer> buffer = CreateDataBufferForItem(&item, &project);
  auto* kovan = dynamic_cast<DataBufferKovan*>(buffer.get());
  ASSERT_NE(kovan, nullptr);
  kovan->SetFlagByte(1);
  // Checked before the call, so that the trend found afterwards is known to have been made by
  // SyncSubBuffers.
  ASSERT_EQ(kovan->GetSubBuffer(3)->GetLiveTrend(), nullptr);
  kovan->SyncSubBuffers();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(kovan->GetSubBuffer(i)->GetFlagByte(), 1) << i;
    EXPECT_EQ(kovan->GetSubBuffer(i)->GetProject(), &project) << i;
  }
  const TrendRing* trend = kovan->GetSubBuffer(3)->GetLiveTrend();
  ASSERT_NE(trend, nullptr);
  EXPECT_EQ(trend->GetCapacity(), 64u);
  EXPECT_EQ(trend->GetRowCount(), 4u);
}

// The result depends on how many on-line values the buffer holds. With four of them, 3, 7, 9, 11
// becomes 3, 7, 7, 7: the first value stays and the second fills the rest. A single value is not
// stretched, and an empty list stays empty.
TEST(DataBufferFactory, KovanFitsComplexValuesToTheOnlineCount) {
  const std::unique_ptr<DataBuffer> buffer = Create(DefOfType(kMeasKovan));
  EXPECT_EQ(buffer->FitToOnlineValueCount({3.0, 7.0}), (std::vector<double>{3.0}));  // no on-line values
  buffer->GetOnlineValues().resize(4);
  EXPECT_TRUE(buffer->FitToOnlineValueCount({}).empty());
  EXPECT_EQ(buffer->FitToOnlineValueCount({3.0}), (std::vector<double>{3.0}));
  EXPECT_EQ(buffer->FitToOnlineValueCount({3.0, 7.0, 9.0, 11.0}), (std::vector<double>{3.0, 7.0, 7.0, 7.0}));
}

TEST(DataBufferFactory, UltrasoundSubBuffers) {
  const std::unique_ptr<DataBuffer> buffer = Create(DefOfType(kMeasUltrasound));
  auto* ultrasound = dynamic_cast<DataBufferUltrasound*>(buffer.get());
  ASSERT_NE(ultrasound, nullptr);
  // The two sub-buffers share the band, sample count and unit checked below and differ in the
  // detection: 1 for the first, 3 for the second.
  const std::uint32_t detections[2] = {1, 3};
  for (int i = 0; i < 2; ++i) {
    const MeasDef* def = ultrasound->GetSubBuffer(i).GetMeasDefConst();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type, kMeasStat);
    EXPECT_EQ(def->settings.stat.detection, detections[i]);
    EXPECT_EQ(def->settings.stat.lowFrequency, 30000.0f);
    EXPECT_EQ(def->settings.stat.highFrequency, 50000.0f);
    EXPECT_EQ(def->settings.stat.sampleCount, 65536);
    EXPECT_EQ(def->settings.stat.averages, 1u);
    EXPECT_EQ(def->settings.stat.unit, Unit(20, 4));
  }
}

// The order passed down depends on the fixed frequency: with 50 the sub-buffers get order 1
// whatever the source says, with 0 they get the source's 2.5. Each sub-buffer takes one of the two
// source channels.
TEST(DataBufferFactory, PhaseShiftPrepareSubBuffersTakesTheSourceSettings) {
  struct Case {
    double fixedFrequency;
    float expectedOrder;
  };
  for (const Case c : {Case{50.0, 1.0f}, Case{0.0, 2.5f}}) {
    MeasDef source = DefOfType(kMeasPhaseShift);
    source.settings.phaseShift.channel = 2;
    source.settings.phaseShift.secondChannel = 3;
    source.settings.phaseShift.revolutions = 16;
    source.settings.phaseShift.order = 2.5f;
    source.settings.phaseShift.fixedFrequency = c.fixedFrequency;
    source.settings.phaseShift.averages = 7;
    DataBufferHolder holder = DataBufferHolder::FromMeasDef(source, 5);
    auto* shift = dynamic_cast<DataBufferPhaseShift*>(holder.Get());
    ASSERT_NE(shift, nullptr);
    // The unit is in place from creation, before any preparing. It is checked again after
    // PrepareSubBuffers, which copies settings from the source and must leave the unit alone.
    EXPECT_EQ(shift->GetSubBuffer(0).GetMeasDefConst()->settings.aps.unit, Unit(12, 5));

    shift->PrepareSubBuffers();
    // The references are taken after the call, so they describe the sub-buffers as
    // PrepareSubBuffers left them.
    const ApsSettings& first = shift->GetSubBuffer(0).GetMeasDefConst()->settings.aps;
    const ApsSettings& second = shift->GetSubBuffer(1).GetMeasDefConst()->settings.aps;
    // The averages are not copied: the source asks for 7, but the first sub-buffer must take 1.
    EXPECT_EQ(first.averages, 1u);
    EXPECT_EQ(first.channel, 2);
    EXPECT_EQ(first.revolutions, 16u);
    EXPECT_EQ(first.order, c.expectedOrder);
    EXPECT_EQ(first.unit, Unit(12, 5));
    EXPECT_EQ(first.fixedFrequency, c.fixedFrequency);
    EXPECT_EQ(second.channel, 3);
    EXPECT_EQ(second.revolutions, 16u);
    EXPECT_EQ(second.order, c.expectedOrder);
    EXPECT_EQ(second.fixedFrequency, c.fixedFrequency);
  }
}

TEST(DataBufferFactory, SingleValueKindsStartWithoutValue) {
  const std::unique_ptr<DataBuffer> stat = Create(DefOfType(kMeasStat));
  // The cast is to a reference, so a buffer of the wrong class throws bad_cast and fails the test
  // without a separate null check.
  EXPECT_TRUE(IsUndefined(dynamic_cast<DataBufferStatic&>(*stat).GetValue()));
  const std::unique_ptr<DataBuffer> aps = Create(DefOfType(kMeasAps));
  EXPECT_TRUE(IsUndefined(dynamic_cast<DataBufferAps&>(*aps).GetAmplitude()));
  EXPECT_TRUE(IsUndefined(dynamic_cast<DataBufferAps&>(*aps).GetPhase()));
  const std::unique_ptr<DataBuffer> orda = Create(DefOfType(kMeasOrda));
  for (double a : dynamic_cast<DataBufferOrda&>(*orda).GetAmplitudes()) EXPECT_TRUE(IsUndefined(a));
}

TEST(DataBufferFactory, RecordBufferIsNotStorableAndClearsItsMarks) {
  const std::unique_ptr<DataBuffer> buffer = Create(DefOfType(kMeasRecord));
  auto* record = dynamic_cast<DataBufferRecord*>(buffer.get());
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->IsStorable());
  EXPECT_TRUE(Create(DefOfType(kMeasStat))->IsStorable());
  // Element 0 of an entry is its mark and element 1 is content. Setting both in the same entry
  // shows that ClearChannelMarks resets the mark and leaves the 9 beside it untouched.
  record->GetEntriesA()[2][0] = 1;
  record->GetEntriesA()[2][1] = 9;
  record->GetEntriesB()[3][0] = 1;
  record->GetTrailer().mark = 1;
  // A buffer starts with this flag set, so it is cleared here; only then does finding it set again
  // show that ClearChannelMarks sets it.
  record->SetNewData(false);
  record->ClearChannelMarks();
  EXPECT_EQ(record->GetEntriesA()[2][0], 0);
  EXPECT_EQ(record->GetEntriesA()[2][1], 9);
  EXPECT_EQ(record->GetEntriesB()[3][0], 0);
  EXPECT_EQ(record->GetTrailer().mark, 0);
  EXPECT_TRUE(record->IsNewData());
  EXPECT_FALSE(record->HasData());
}

TEST(DataBufferFactory, BinaryKindAnswersBinary) {
  EXPECT_TRUE(Create(DefOfType(kMeasBinary))->IsBinary());
  EXPECT_FALSE(Create(DefOfType(kMeasStat))->IsBinary());
  EXPECT_FALSE(Create(DefOfType(kMeasStat))->IsFrequencyResponse());
}

// A stored record whose payload cannot be reached (the seek fails) shows a cleared result
// block, not the record read before it, in both buffers whose record is one result block.
TEST(DataBufferFactory, AResultBlockRecordThatCannotBeReachedShowsNoEarlierRecord) {
  for (MeasType type : {static_cast<MeasType>(kMeasKovan), static_cast<MeasType>(kMeasMcsa)}) {
    SCOPED_TRACE(type);
    // Brings both classes to one comparable value. One block holds bytes and the other floats, so
    // the float is converted: 7.0 becomes 7, and a cleared result gives 0 in either case.
    const auto firstByte = [](DataBuffer& buffer) -> BYTE {
      if (auto* kovan = dynamic_cast<DataBufferKovan*>(&buffer)) return kovan->GetResultBlock()[0];
      return static_cast<BYTE>(dynamic_cast<DataBufferMca&>(buffer).GetResults()[0]);
    };
    pm::test::TempDir dir;
    ProjectItem item = MeasurementItem(type, 11);
    {
      const std::unique_ptr<DataBuffer> writer = CreateDataBufferForItem(&item, nullptr);
      ASSERT_NE(writer, nullptr);
      if (auto* kovan = dynamic_cast<DataBufferKovan*>(writer.get())) kovan->GetResultBlock()[0] = 7;
      else dynamic_cast<DataBufferMca&>(*writer).GetResults()[0] = 7.0f;
      // The file must be open before NewData, which then writes the record as it arrives. The
      // writer is closed and destroyed at the end of the block, so the reader opens a finished
      // file.
      ASSERT_TRUE(writer->OpenOutputFile(dir.wpath()));
      MeasHeader header = writer->GetLiveHeader();
      header.itemId = item.id;
      header.time.dwLowDateTime = 5000;
      ASSERT_TRUE(writer->NewData(header, true, false));
      ASSERT_TRUE(writer->CloseOutputFile());
    }
    const std::unique_ptr<DataBuffer> reader = CreateDataBufferForItem(&item, nullptr);
    ASSERT_TRUE(reader->OpenFile(dir.wpath(), L""));
    // A normal read comes first. It proves that the record is good and leaves 7 in the block,
    // which is the old content that the failed read must not go on showing.
    ASSERT_TRUE(reader->SelectRecord(0));
    ASSERT_EQ(firstByte(*reader), 7);
    {
      // The scope limits the failure to the block, where the first _lseeki64 call fails with
      // ERROR_NOT_READY.
      pm::FaultScope faults;
      pm::FailCall("_lseeki64", 1, ERROR_NOT_READY);
      // The same record is selected again, so a stale block would still read 7; the 0 expected
      // below can only come from clearing it. The return value is left unchecked because the test
      // is about what the buffer shows.
      reader->SelectRecord(0);
    }
    EXPECT_EQ(firstByte(*reader), 0);
  }
}

}  // namespace
}  // namespace m7100
