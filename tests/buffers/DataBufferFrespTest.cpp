// The frequency-response buffers: units and abscissas of their signal sets from the
// record's sensors and definition, the chain of display transforms, the accessors of
// the two kinds, and their records.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferOld.h"
#include "buffers/signals/DataBufferFresp.h"
#include "buffers/signals/DataBufferFrf.h"
#include "buffers/signals/DataBufferPas.h"
#include "common/TempDir.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/signals/SignalUnit.h"
#include "files/ProjectItem.h"

namespace {

using m7100::DataBufferFresp;
using m7100::SignalSet;
using m7100::Unit;

// Estimator value for which the factory creates a DataBufferPas, as PasHasNoSecondSpectrum checks
// with its cast. The fixture's default of 0 gives the kind with a separate fourth result set.
constexpr std::uint32_t kEstimatorPas = 3;

// Holds a measurement item and the buffer created from it. Settings the buffer has to be created
// with go into item before Make(); evaluation settings changed later are written through
// buffer->GetItem(), as the decibel and display-code tests do.
struct FrespFixture {
  explicit FrespFixture(std::uint32_t estimator = 0, std::int32_t lines = 400, float high = 800.0f) {
    item.MakeMeasurement();
    item.id = 3;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasFrf));
    def.settings.frf.lines = lines;
    def.settings.frf.highFrequency = high;
    def.settings.frf.estimator = estimator;
  }
  DataBufferFresp& Make() {
    // The fixture owns the buffer, so the returned reference ends with the fixture or with a
    // second Make(). Casting to a reference throws std::bad_cast if the factory gave a kind that
    // is not a frequency response.
    buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    EXPECT_NE(buffer, nullptr);
    return dynamic_cast<DataBufferFresp&>(*buffer);
  }
  // The live record's AC sensors, in channel order.
  void SetSensors(std::initializer_list<Unit> units) {
    // Needs a buffer, so Make() comes first. The list is replaced as a whole: passing one unit
    // leaves no second sensor, which AMissingSensorHasNoUnit relies on. Tests call
    // UpdateSignalUnits() afterwards to carry the new sensors into the signal sets.
    auto& sensors = buffer->GetLiveAcDescriptors();
    sensors.clear();
    for (const Unit& unit : units) {
      AcSensor sensor;
      sensor.unit = unit;
      sensors.push_back(sensor);
    }
  }

  ProjectItem item;
  std::unique_ptr<m7100::DataBuffer> buffer;
};

void Fill(double* values, std::initializer_list<double> data) {
  // There is no bounds check here, so the array must have room for the whole list. Callers get it
  // from an accessor such as GetInputAValues(n) with n equal to the list's length.
  std::size_t i = 0;
  for (double v : data) values[i++] = v;
}

// Update(0) runs before the read, so a computed set works out its values from the present inputs.
// The result is a reference into the set, not a copy.
const std::vector<double>& Values(SignalSet* set) { return set->Update(0).GetValueVector(0); }

void ExpectNear(const std::vector<double>& actual, std::initializer_list<double> expected) {
  // A differing size ends the helper here, before actual is indexed past its end. The tolerance
  // below absorbs the rounding of roots, arc tangents and logarithms.
  ASSERT_EQ(actual.size(), expected.size());
  std::size_t i = 0;
  for (double e : expected) {
    EXPECT_NEAR(actual[i], e, 1e-9) << "at " << i;
    ++i;
  }
}

constexpr Unit kMillisecond{19, 5};

TEST(DataBufferFresp, UnitsAndAbscissasFollowTheSensorsAndTheDefinition) {
  FrespFixture f;
  DataBufferFresp& frf = f.Make();
  f.SetSensors({m7100::kUnitNewton, m7100::kUnitGAcc});
  // Comes after the sensors are set, because the units checked below are taken from them: the
  // first sensor gives the numerator, the second the denominator.
  frf.UpdateSignalUnits(false);

  const auto& unit = frf.GetInputASet()->GetUnit();
  ASSERT_NE(dynamic_cast<const m7100::SignalUnitFrf*>(unit.get()), nullptr);
  EXPECT_EQ(unit->GetNumeratorUnit(), m7100::kUnitNewton);
  EXPECT_EQ(unit->GetDenominatorUnit(), m7100::kUnitGAcc);
  EXPECT_EQ(unit->GetReferenceUnit(), m7100::kUnitGAcc);
  EXPECT_EQ(unit->GetMode(), 0);
  EXPECT_EQ(frf.GetInputBSet()->GetUnit(), unit);  // taken from the first set

  // A result set of a single quantity carries its unit in the denominator. A and B take the first
  // and second sensor, and C and D share the units of A and B instead of having their own.
  EXPECT_EQ(frf.GetResultSetA()->GetUnit()->GetDenominatorUnit(), m7100::kUnitNewton);
  EXPECT_EQ(frf.GetResultSetB()->GetUnit()->GetDenominatorUnit(), m7100::kUnitGAcc);
  EXPECT_EQ(frf.GetResultSetC()->GetUnit(), frf.GetResultSetA()->GetUnit());
  EXPECT_EQ(frf.GetResultSetD()->GetUnit(), frf.GetResultSetB()->GetUnit());

  // Frequency axis: 800 Hz in 400 lines.
  const auto& f0 = frf.GetInputASet()->GetAbscissa();
  EXPECT_EQ(f0->start, 0.0);
  EXPECT_EQ(f0->step, 2.0);
  EXPECT_EQ(f0->label, L"f");
  EXPECT_EQ(f0->unit, m7100::kUnitHz);
  // One frequency axis serves the inputs and the result spectra, while result sets A and B share
  // the time axis checked below.
  for (SignalSet* set : {frf.GetInputBSet(), frf.GetResultSetC(), frf.GetResultSetD()})
    EXPECT_EQ(set->GetAbscissa(), f0);

  // Time axis: an 800 Hz band is sampled at 2048 Hz, 1000 / 2048 ms apart.
  const auto& t = frf.GetResultSetA()->GetAbscissa();
  EXPECT_EQ(t->start, 0.0);
  EXPECT_DOUBLE_EQ(t->step, 0.48828125);
  EXPECT_EQ(t->label, L"t");
  EXPECT_EQ(t->unit, kMillisecond);
  EXPECT_EQ(frf.GetResultSetB()->GetAbscissa(), t);
}

// A second point on the same ratio of sample rate to band: 32768 / 12800 = 2.56, as 2048 / 800 is.
// The frequency step is 12800 / 3200 = 4 Hz and does not depend on the sample rate.
TEST(DataBufferFresp, TimeAxisOfAFasterRecord) {
  FrespFixture f(0, 3200, 12800.0f);  // sampled at 32768 Hz
  DataBufferFresp& frf = f.Make();
  frf.UpdateSignalUnits(false);
  EXPECT_DOUBLE_EQ(frf.GetResultSetA()->GetAbscissa()->step, 1000.0 / 32768.0);
  EXPECT_DOUBLE_EQ(frf.GetInputASet()->GetAbscissa()->step, 4.0);
}

TEST(DataBufferFresp, AMissingSensorHasNoUnit) {
  FrespFixture f;
  DataBufferFresp& frf = f.Make();
  // Only the numerator's sensor exists. Looking up the second must yield a default Unit rather
  // than read past the list, both for the response and for result set B.
  f.SetSensors({m7100::kUnitNewton});
  frf.UpdateSignalUnits(false);
  EXPECT_EQ(frf.GetInputASet()->GetUnit()->GetDenominatorUnit(), Unit());
  EXPECT_EQ(frf.GetResultSetB()->GetUnit()->GetDenominatorUnit(), Unit());
}

TEST(DataBufferFresp, TheTransformChainGoesFromRealImaginaryAndBack) {
  FrespFixture f;
  DataBufferFresp& frf = f.Make();
  // Equal units on both sides keep the view transform from converting, so the expected numbers
  // below are plain magnitudes and phases.
  f.SetSensors({m7100::kUnitGAcc, m7100::kUnitGAcc});
  frf.UpdateSignalUnits(false);
  frf.UpdateTransforms();
  Fill(frf.GetInputAValues(3), {3.0, 0.0, -1.0});
  Fill(frf.GetInputBValues(3), {4.0, 2.0, 0.0});

  // Output A is the magnitude and output B the phase in degrees: 3 + 4i gives 5 at 53.13, 2i gives
  // 2 at 90, and -1 gives 1 at 180, which needs the signs of both parts and not just their
  // quotient.
  ExpectNear(Values(frf.GetTransformOutputA()), {5.0, 2.0, 1.0});
  ExpectNear(Values(frf.GetTransformOutputB()), {53.13010235415598, 90.0, 180.0});
  EXPECT_EQ(frf.GetMainSignalSet(), frf.GetTransformOutputA());
  // Same units on both sides: the views show the response as it is.
  ExpectNear(Values(frf.GetViewOutput()), {5.0, 2.0, 1.0});
  ExpectNear(Values(frf.GetPhaseViewOutput()), {53.13010235415598, 90.0, 180.0});
  // The way back from magnitude and phase must restore the signs too: magnitude 1 at 180 degrees
  // is -1 again.
  ExpectNear(Values(frf.GetRealImagOutputA()), {3.0, 0.0, -1.0});
  ExpectNear(Values(frf.GetRealImagOutputB()), {4.0, 2.0, 0.0});

  // New values reach the outputs.
  Fill(frf.GetInputAValues(3), {0.0, 1.0, 1.0});
  Fill(frf.GetInputBValues(3), {-1.0, 1.0, 0.0});
  ExpectNear(Values(frf.GetTransformOutputA()), {1.0, std::sqrt(2.0), 1.0});
  ExpectNear(Values(frf.GetPhaseViewOutput()), {-90.0, 45.0, 0.0});

  // The item's mode word 2 shows the response in decibels.
  f.buffer->GetItem().node.measurement.evalSettings.words6and7[1] = 2;
  // The display mode is taken over when the transforms are updated, so this call must follow the
  // change of the item.
  frf.UpdateTransforms();
  // Decibels of a magnitude are 20 * log10(m) with reference 1. For the root of 2 that equals 10 *
  // log10(2), about 3.01, and magnitude 1 gives 0.
  ExpectNear(Values(frf.GetViewOutput()), {0.0, 10.0 * std::log10(2.0), 0.0});
  EXPECT_EQ(frf.UpdateViewTransform()->GetOutput().GetUnit()->GetMode(), 2);

  // Phases from 0 to 360 degrees when the display asks for them.
  frf.SetDisplayOptions(true, 0);
  frf.UpdateTransforms();
  // Only the negative phase moves: -90 + 360 = 270, while 45 and 0 stay.
  ExpectNear(Values(frf.GetPhaseViewOutput()), {270.0, 45.0, 0.0});
}

TEST(DataBufferFresp, AForceAndResponsePairTakesTheViewUnitsFromTheFrfFormat) {
  // One FRF format code with the view units expected for a force and acceleration pair. Codes 0
  // and 1 keep the sensors' units, 2 and 3 turn the response into velocity and displacement, and 5
  // puts velocity over force.
  struct Case {
    std::uint32_t code;
    Unit numerator;
    Unit denominator;
  };
  for (const Case& c : {Case{0, m7100::kUnitNewton, m7100::kUnitGAcc}, Case{1, m7100::kUnitNewton, m7100::kUnitGAcc},
                        Case{2, m7100::kUnitNewton, m7100::kUnitMmPerS},
                        Case{3, m7100::kUnitNewton, m7100::kUnitMicrometer},
                        Case{5, m7100::kUnitMmPerS, m7100::kUnitNewton}}) {
    SCOPED_TRACE(c.code);
    FrespFixture f;
    // Written to the item before Make(), so the buffer is created with this format.
    f.item.node.measurement.evalSettings.words18to20[0] = c.code;
    DataBufferFresp& frf = f.Make();
    f.SetSensors({m7100::kUnitNewton, m7100::kUnitGAcc});
    frf.UpdateSignalUnits(false);
    frf.UpdateTransforms();
    const auto& view = frf.GetViewOutput()->GetUnit();
    EXPECT_EQ(view->GetNumeratorUnit(), c.numerator);
    EXPECT_EQ(view->GetDenominatorUnit(), c.denominator);
    // The spectrum displays: RMS by default, decibels against the unit's reference.
    const auto& spectrumB = frf.GetFrfViewOutputB()->GetUnit();
    EXPECT_EQ(spectrumB->GetDenominatorUnit(), c.denominator);
    // Detector 3 belongs to the default amplitude mode; the block after the loop sets mode 1 and
    // expects detector 1.
    EXPECT_EQ(spectrumB->GetDetector(), 3);
    EXPECT_EQ(spectrumB->GetScale(), c.denominator.GetDbReference());
    // The two spectrum displays split the view's pair: this one shows the numerator's quantity,
    // the B display the denominator's. With code 5 that is mm/s here and newton there.
    EXPECT_EQ(frf.GetFrfViewOutput()->GetUnit()->GetDenominatorUnit(), c.numerator);
  }

  // Two accelerometers have no unit source: the FRF format changes nothing.
  FrespFixture f;
  f.item.node.measurement.evalSettings.words18to20[0] = 2;
  f.item.node.measurement.evalSettings.amplitudeMode = 1;
  DataBufferFresp& frf = f.Make();
  f.SetSensors({m7100::kUnitGAcc, m7100::kUnitGAcc});
  frf.UpdateSignalUnits(false);
  frf.UpdateTransforms();
  // Code 2 would give mm/s here if it were applied. The amplitude mode below still takes effect,
  // so it does not depend on the unit source.
  EXPECT_EQ(frf.GetViewOutput()->GetUnit()->GetDenominatorUnit(), m7100::kUnitGAcc);
  EXPECT_EQ(frf.GetFrfViewOutput()->GetUnit()->GetDetector(), 1);
}

TEST(DataBufferFresp, ResultSetsFollowTheDisplayCode) {
  FrespFixture f;
  DataBufferFresp& frf = f.Make();
  // A reference into the buffer's own item. GetResultSignalSets() reads the code at each call, so
  // no update call is needed between the assignments.
  std::uint32_t& code = f.buffer->GetItem().node.measurement.evalSettings.words1to5[0];
  code = 6;
  // The vectors compare pointers in order, so both the choice of sets and their sequence are
  // fixed: code 6 gives the two time sets, 7 the two spectrum displays, and 0 the five response
  // sets.
  EXPECT_EQ(frf.GetResultSignalSets(), (std::vector<SignalSet*>{frf.GetResultSetA(), frf.GetResultSetB()}));
  code = 7;
  EXPECT_EQ(frf.GetResultSignalSets(), (std::vector<SignalSet*>{frf.GetFrfViewOutput(), frf.GetFrfViewOutputB()}));
  code = 0;
  EXPECT_EQ(frf.GetResultSignalSets(),
            (std::vector<SignalSet*>{frf.GetRealImagOutputA(), frf.GetRealImagOutputB(), frf.GetViewOutput(),
                                     frf.GetPhaseViewOutput(), frf.GetInputCSet()}));
  EXPECT_EQ(frf.GetSignalSets(),
            (std::vector<SignalSet*>{frf.GetInputASet(), frf.GetInputBSet(), frf.GetTransformOutputA(),
                                     frf.GetTransformOutputB(), frf.GetInputCSet()}));
  EXPECT_EQ(frf.GetInputCSet()->GetName(), L"Coh");
  EXPECT_EQ(frf.GetInputASet()->GetName(), L"Re");
  EXPECT_EQ(frf.GetInputBSet()->GetName(), L"Im");
  EXPECT_TRUE(frf.IsFrequencyResponse());
  EXPECT_TRUE(frf.HasValueArray());
  // Returns true even for a path that does not exist, so the result does not tell a caller that a
  // reference was loaded.
  EXPECT_TRUE(frf.LoadReference(L"/nonexistent"));
}

TEST(DataBufferFresp, PasHasNoSecondSpectrum) {
  FrespFixture f(kEstimatorPas);
  DataBufferFresp& pas = f.Make();
  ASSERT_NE(dynamic_cast<m7100::DataBufferPas*>(&pas), nullptr);
  // This kind has no fourth result set. Its accessor gives set C again, and the value accessor
  // gives null, so code writing through GetResultDValues() has to check the pointer.
  EXPECT_EQ(pas.GetResultSetD(), pas.GetResultSetC());
  EXPECT_EQ(pas.GetResultDValues(5), nullptr);
  EXPECT_EQ(pas.GetFrfViewOutputB(), pas.GetViewOutput());

  f.SetSensors({m7100::kUnitGAcc, m7100::kUnitMmPerS});
  pas.UpdateSignalUnits(false);
  pas.UpdateTransforms();
  // The sensors are used differently here: the first gives the units of result sets A and C and of
  // the spectrum display, the second gives the unit of the main view.
  EXPECT_EQ(pas.GetResultSetA()->GetUnit()->GetDenominatorUnit(), m7100::kUnitGAcc);
  EXPECT_EQ(pas.GetResultSetC()->GetUnit(), pas.GetResultSetA()->GetUnit());
  EXPECT_EQ(pas.GetViewOutput()->GetUnit()->GetDenominatorUnit(), m7100::kUnitMmPerS);
  EXPECT_EQ(pas.GetFrfViewOutput()->GetUnit()->GetDenominatorUnit(), m7100::kUnitGAcc);
  EXPECT_EQ(pas.GetInputASet()->GetAbscissa()->step, 2.0);
  EXPECT_EQ(pas.GetResultSetB()->GetAbscissa()->label, L"t");

  Fill(pas.GetInputAValues(2), {0.0, -2.0});
  Fill(pas.GetInputBValues(2), {1.0, 0.0});
  ExpectNear(Values(pas.GetTransformOutputA()), {1.0, 2.0});
  ExpectNear(Values(pas.GetPhaseViewOutput()), {90.0, 180.0});
}

TEST(DataBufferFresp, ResizeSignalSetsTakesTheBlockLengthOfTheLineCount) {
  // n counts values, one more than the lines because the value at 0 Hz is included; block is the
  // expected length of the time sets.
  struct Case {
    std::uint32_t estimator;
    int n;
    std::size_t block;
  };
  // n - 1 lines round up to 25 * 2^k lines with 64 * 2^k samples.
  for (const Case& c : {Case{0, 101, 256}, Case{0, 102, 512}, Case{0, 1, 64}, Case{kEstimatorPas, 801, 2048}}) {
    SCOPED_TRACE(c.n);
    FrespFixture f(c.estimator);
    DataBufferFresp& fresp = f.Make();
    // Old values of another length, which the resize must replace with zeros and not keep.
    fresp.GetResultAValues(3)[0] = 7.0;
    fresp.GetResultCValues(3)[1] = 7.0;
    // Asking for n values sets the length of the input set, from which ResizeSignalSets() derives
    // the others. It has to come first.
    fresp.GetInputAValues(c.n);
    fresp.ResizeSignalSets();
    for (SignalSet* time : {fresp.GetResultSetA(), fresp.GetResultSetB()})
      EXPECT_EQ(time->GetValueVector(0), std::vector<double>(c.block, 0.0));
    // For the estimator without a fourth set, D is C, so the loop checks the same set twice.
    for (SignalSet* spectrum : {fresp.GetResultSetC(), fresp.GetResultSetD()})
      EXPECT_EQ(spectrum->GetValueVector(0), std::vector<double>(static_cast<std::size_t>(c.n), 0.0));
  }
}

TEST(DataBufferFresp, OldRecordsHoldTriples) {
  FrespFixture f(0, 2);
  DataBufferFresp& frf = f.Make();
  const std::uint32_t n = frf.GetLiveHeader().valueCount;
  ASSERT_EQ(n, 3u);
  Fill(frf.GetInputAValues(3), {1.0, 2.0, 3.0});
  Fill(frf.GetInputBValues(3), {4.0, 5.0, 6.0});
  Fill(frf.GetInputCValues(3), {0.5, 0.25, 0.125});
  auto old = m7100::DataBufferOld::Create(kMeasFrf, kMeasStat);
  ASSERT_NE(old, nullptr);
  ASSERT_TRUE(frf.ExportToOld(*old));
  // Three triples of three doubles: 3 * 24 = 72 bytes. Value i of part p (0 real, 1 imaginary, 2
  // coherence) stands at 24 * i + 8 * p, so the last coherence is at 64.
  ASSERT_EQ(old->GetDataSize(), 72u);
  EXPECT_EQ(old->GetDouble(24), 2.0);   // triple 1: real
  EXPECT_EQ(old->GetDouble(32), 5.0);   // imaginary
  EXPECT_EQ(old->GetDouble(64), 0.125);  // triple 2: coherence

  FrespFixture g(0, 2);
  DataBufferFresp& back = g.Make();
  ASSERT_TRUE(back.ImportFromOld(*old));
  EXPECT_EQ(back.GetInputASet()->GetValueVector(0), (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(back.GetInputCSet()->GetValueVector(0), (std::vector<double>{0.5, 0.25, 0.125}));
  EXPECT_EQ(back.GetLiveHeader().valueCount, 3u);

  // A result set without values gives zero triples.
  FrespFixture h(0, 2);
  DataBufferFresp& partial = h.Make();
  Fill(partial.GetInputAValues(3), {1.0, 2.0, 3.0});
  Fill(partial.GetInputBValues(3), {4.0, 5.0, 6.0});
  // Only the coherence is missing, yet the whole record becomes zero and the export still
  // succeeds. The record holds the first export's triples at this point, so the zeros must really
  // be written.
  ASSERT_TRUE(partial.ExportToOld(*old));
  for (std::size_t offset = 0; offset < 72; offset += 8) EXPECT_EQ(old->GetDouble(offset), 0.0) << offset;

  auto other = m7100::DataBufferOld::Create(kMeasSpectrum, kMeasStat);
  // Both directions refuse a record of another measurement type.
  EXPECT_FALSE(frf.ExportToOld(*other));
  EXPECT_FALSE(frf.ImportFromOld(*other));
}

TEST(DataBufferFresp, TimeViewIsCopiedBetweenResponsesOnly) {
  FrespFixture f;
  DataBufferFresp& a = f.Make();
  FrespFixture g;
  DataBufferFresp& b = g.Make();
  // Gives the time view 200 records and makes the cursor and trigger below differ from their
  // defaults, so that a copy can be told from an untouched view.
  a.GetTimeView().Reset(200, 0.5, 0.0);
  a.GetTimeView().SetCursor(12);
  a.SetTimeTrigger(4);
  a.GetView().SetCursor(9);
  b.CopyViewFrom(&a);
  EXPECT_EQ(b.GetTimeView().GetCursor(), 12);
  EXPECT_EQ(b.GetTimeView().GetRecordCount(), 200);
  EXPECT_EQ(b.GetTimeTrigger(), 4);
  EXPECT_EQ(b.GetView().GetCursor(), 9);

  ProjectItem spectrumItem;
  spectrumItem.MakeMeasurement();
  ASSERT_TRUE(spectrumItem.node.measurement.definition.SetType(kMeasSpectrum));
  auto spectrum = m7100::CreateDataBufferForItem(&spectrumItem, nullptr);
  FrespFixture h;
  DataBufferFresp& c = h.Make();
  // A spectrum buffer has no time view to copy, and null is accepted as well. After both calls the
  // time view is still empty and the trigger still at its initial -1.
  c.CopyViewFrom(spectrum.get());
  c.CopyViewFrom(nullptr);
  EXPECT_EQ(c.GetTimeView().GetRecordCount(), 0);
  EXPECT_EQ(c.GetTimeTrigger(), -1);
  EXPECT_EQ(c.GetView().GetCursor(), 0);
}

TEST(DataBufferFresp, AStoredRecordSizesTheInputSetsAndTakesItsSensors) {
  pm::test::TempDir dir;
  FrespFixture f(0, 100);
  DataBufferFresp& writer = f.Make();
  f.SetSensors({m7100::kUnitNewton, m7100::kUnitGAcc});
  const int n = static_cast<int>(writer.GetLiveHeader().valueCount);
  ASSERT_EQ(n, 101);
  // All three input sets get n values before the record is written, and the marker value goes into
  // the last one, so a length short by one would lose it.
  double* re = writer.GetInputAValues(n);
  writer.GetInputBValues(n);
  writer.GetInputCValues(n);
  re[100] = 42.0;
  writer.GetResultAValues(256);
  ASSERT_TRUE(writer.OpenOutputFile(dir.wpath()));
  MeasHeader header = writer.GetLiveHeader();
  header.itemId = f.item.id;
  header.time.dwLowDateTime = 1000;
  ASSERT_TRUE(writer.NewData(header, true, false));
  ASSERT_TRUE(writer.CloseOutputFile());

  FrespFixture g(0, 100);
  DataBufferFresp& reader = g.Make();
  ASSERT_TRUE(reader.OpenFile(dir.wpath(), L""));
  ASSERT_TRUE(reader.SelectRecord(0));
  EXPECT_EQ(reader.GetArrayLength(), 101);
  EXPECT_EQ(reader.GetInputASet()->GetValueVector(0)[100], 42.0);
  // Result set A comes back as zeros in the length that follows from the record: 101 values are
  // 100 lines, hence 256 samples.
  EXPECT_EQ(reader.GetResultSetA()->GetValueVector(0), std::vector<double>(256, 0.0));
  EXPECT_EQ(reader.GetResultSetD()->GetValueVector(0).size(), 101u);
  // No sensors were set on the reading fixture, so the newton can only come from the stored
  // record.
  EXPECT_EQ(reader.GetInputASet()->GetUnit()->GetNumeratorUnit(), m7100::kUnitNewton);
}

TEST(DataBufferFresp, ARecordClaimingMoreValuesThanItsPayloadIsRefused) {
  pm::test::TempDir dir;
  FrespFixture f(0, 10);
  DataBufferFresp& writer = f.Make();
  const int n = static_cast<int>(writer.GetLiveHeader().valueCount);
  ASSERT_EQ(n, 11);
  ASSERT_TRUE(writer.OpenOutputFile(dir.wpath()));
  for (int k = 0; k < 2; ++k) {
    // Record k holds k + 0.5 * i in each set. The last value of record 0 is therefore 5.0, which
    // the final check reads back.
    for (double* values : {writer.GetInputAValues(n), writer.GetInputBValues(n), writer.GetInputCValues(n)})
      for (int i = 0; i < n; ++i) values[i] = k + 0.5 * i;
    MeasHeader header = writer.GetLiveHeader();
    header.itemId = f.item.id;
    header.time.dwLowDateTime = 1000 + k;
    ASSERT_TRUE(writer.NewData(header, true, false));
  }
  ASSERT_TRUE(writer.CloseOutputFile());

  // The second record is its 131-byte header and 24 * 11 payload bytes at the end.
  const std::string path = dir.File("Data_00003.bin");
  std::string bytes = pm::test::ReadFileBytes(path);
  // Counted from the end of the file, so the position does not depend on what precedes the last
  // record.
  const std::size_t header = bytes.size() - 131 - 24 * 11;
  // Still positive as a signed 32-bit number, so a test for negative counts would let it through.
  // At 24 bytes a value it claims about 51.5 GB.
  const std::uint32_t huge = 0x7FFFFFF0u;
  // Overwrites the value count inside the header. The bytes are copied because the position need
  // not be aligned for a 32-bit write.
  std::memcpy(&bytes[header + 53], &huge, 4);
  pm::test::WriteFileBytes(path, bytes);

  FrespFixture g(0, 10);
  DataBufferFresp& reader = g.Make();
  ASSERT_TRUE(reader.OpenFile(dir.wpath(), L""));
  ASSERT_EQ(reader.GetIndex().Count(), 2);
  // The index still lists both records; the false count is noticed when the record is selected.
  // The failure leaves the buffer without data but usable, as selecting record 0 afterwards shows.
  EXPECT_FALSE(reader.SelectRecord(1));
  EXPECT_FALSE(reader.HasData());
  ASSERT_TRUE(reader.SelectRecord(0));
  EXPECT_EQ(reader.GetInputCSet()->GetValueVector(0).size(), 11u);
  EXPECT_EQ(reader.GetInputCSet()->GetValueVector(0)[10], 5.0);
}

}  // namespace
