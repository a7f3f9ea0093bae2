/*
 * Checks how a processor's Setup accepts or refuses a measurement, using an instrument with two
 * boards and sensors that each test adjusts. Buffer builds a definition and its data buffer,
 * AcSensorAt shapes the sensors, and Run calls Setup on a new processor and keeps the status and
 * error texts for the assertions. The status tells which check refused: 2 ranges, 3 channels, 4
 * calibration, 5 sensor positions, 6 trigger, 10 a null buffer, and 0 is success. The context
 * points at the fixture's own instrument, globals and limits, so these have to be changed before
 * Run. The last tests call the calibration functions directly, without Setup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "boards/BoardTestHelpers.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "common/TempDir.h"
#include "projects/ProjectRecorder.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferFresp.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/sensors/Sensors.h"
#include "datamodel/units/Unit.h"
#include "engine/DataProcessor.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMessages.h"
#include "platform/base/TextCodec.h"
#include "StubProcessor.h"

namespace {

using m7100::DataBuffer;

// Makes the context writable for tests that call a calibration function without running Setup
// first.
class SetupProcessor : public pm::test::StubProcessor {
 public:
  using DataProcessor::context_;
};

// Two physical boards at one multiplexer position, sensors that a test changes.
class SetupTest : public ::testing::Test {
 protected:
  SetupTest() {
    // Tests compare error texts word for word, so the text tables have to be bound before any
    // Setup runs.
    g_TextsMessages.BindTexts();
    g_TextsMeasDlg.BindTexts();  // the measurement type names
    instrument.InitCnt(2, 2);
    // Eight channels are spread over two boards: the tests rely on channels 0 and 1 sharing a
    // board and on 0 and 5 lying on different ones.
    limits.acChannelCount = 8;
    limits.dcChannelCount = 8;
    limits.boardCount = 2;
    // The context holds pointers, so a later change to the instrument, the globals or the limits
    // reaches the next Setup without rebuilding it.
    context.instrument = &instrument;
    context.globals = &globals;
    context.limits = &limits;
  }

  // A second channel of 255 means that there is none, and the definition's second channel is then
  // left as the type's default.
  std::unique_ptr<DataBuffer> Buffer(MeasType type, std::uint8_t first, std::uint8_t second = 255) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 12;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(type));
    EXPECT_TRUE(def.SetChannel(&first));
    if (second != 255) {
      EXPECT_TRUE(def.SetSecondChannel(&second));
    }
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  void AcSensorAt(int n, m7100::Unit unit, float position = 0.0f, float sensitivity = 100.0f) {
    // Starts from the sensor already in place, so fields that are not parameters here keep their
    // values.
    AcSensor sensor = *instrument.GetAcSensor(n);
    sensor.unit = unit;
    sensor.position = position;
    sensor.sensitivity = sensitivity;
    instrument.SetAcSensor(n, &sensor);
  }

  // Each call replaces the processor, so nothing carries over from an earlier case, and the new
  // one stays in the fixture for inspection. Setup reports through the shared status and errors;
  // only errors is cleared here, while status starts at 99 so that a first Setup that never wrote
  // it could not pass for success.
  bool Run(DataBuffer* buffer, bool checkRanges = true) {
    errors.clear();
    processor = std::make_unique<SetupProcessor>();
    return processor->Setup(context, buffer, nullptr, status, errors, nullptr, nullptr, checkRanges);
  }

  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> out;
    for (const CString& e : errors) {
      out.emplace_back(e.GetString());
    }
    return out;
  }

  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  ProcessorSetupContext context;
  std::unique_ptr<SetupProcessor> processor;
  std::uint32_t status = 99;
  std::vector<CString> errors;
};

// Two faults are planted, and status 3 with a single text shows that the channel check runs first
// and ends the setup before the calibration could add its own text.
TEST_F(SetupTest, ChannelsOnTwoBoardsAreRefusedBeforeAnyOtherCheck) {
  AcSensorAt(0, m7100::kUnitPascal);  // would fail the calibration
  auto buffer = Buffer(kMeasOrbit, 0, 5);
  EXPECT_FALSE(Run(buffer.get()));
  EXPECT_EQ(status, 3u);
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"incorrect channels"}));
  EXPECT_EQ(processor->GetOutputBuffer(), nullptr);
}

TEST_F(SetupTest, ARecordWithoutTheChannelNamesIt) {
  // The source kind is switched without opening a record, so there is no channel to be found.
  instrument.boards[0].sourceKind = kSourceRecord;
  auto buffer = Buffer(kMeasTime, 2);
  EXPECT_FALSE(Run(buffer.get()));
  EXPECT_EQ(status, 3u);
  ASSERT_FALSE(errors.empty());
  // The text counts channels from 1: index 2 is reported as channel 3.
  EXPECT_EQ(std::wstring(errors[0].GetString()), L"Record does not contain ac channel 3");
}

// A speed input of a record replay needs the record open; which AC channels the record
// holds does not matter.
TEST_F(SetupTest, AReplayServesSpeedInputsWhileItsRecordIsOpen) {
  pm::test::TempDir dir;
  ASSERT_EQ(CreateRecorderProject(dir.wpath(), L"Ch2"), m7100::NoError);
  {
    // The inner scope destroys this recorder before the player opens the same project further
    // down.
    m7100::ProjectRecorder project;
    ASSERT_EQ(project.Open(dir.wpath(), L"Ch2"), m7100::NoError);
    RecordingSetup setup = pm::test::MakeStream(0b0100);  // AC channel 2 only
    setup.channels.tachoOn = 1;
    ASSERT_EQ(project.StartRecording(setup, FILETIME{}, 60), m7100::NoError);
    const std::vector<BYTE> frame = pm::test::MakeFrame(setup);
    ASSERT_TRUE(project.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size())));
    project.Finish(RecorderTail());
  }
  instrument.InitCnt(1, 1);
  limits.boardCount = 1;
  instrument.SetMathSource();
  // The kind is set directly on the boards, which bypasses SetRecSource and so leaves them as
  // replays without a record.
  for (BoardConfig& board : instrument.boards) board.sourceKind = kSourceRecord;  // no record open
  auto buffer = Buffer(kMeasSpeed, 0);
  EXPECT_FALSE(Run(buffer.get()));
  EXPECT_EQ(status, 3u);
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"incorrect channels"}));

  ASSERT_TRUE(instrument.SetRecSource(dir.wpath(), L"Ch2", RecordPlayer::kFromBeginning));
  // Channel 0 is absent from the record, so the run below shows that a speed input with that
  // number is not looked up among the AC channels.
  ASSERT_FALSE(instrument.boards[0].IsChannelUsed(0));
  // The result is ignored because another check may still refuse; the only claim here is that the
  // channel check no longer does.
  Run(buffer.get());
  EXPECT_NE(status, 3u);
  for (const std::wstring& text : Texts()) EXPECT_NE(text, L"incorrect channels");
  // The temporary directory goes away at the end of this body while the instrument lives on in the
  // fixture, so the replay is ended first.
  instrument.SetHwSource();
}

TEST_F(SetupTest, AWrongUnitFailsTheCalibration) {
  AcSensorAt(1, m7100::kUnitPascal);
  auto buffer = Buffer(kMeasTime, 1);
  EXPECT_FALSE(Run(buffer.get()));
  EXPECT_EQ(status, 4u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(std::wstring(errors[0].GetString()).find(L"is not available for sensor unit"), std::wstring::npos);
}

// Unlike a channel error, a range error does not stop the checks: the calibration still runs and
// adds its text. The status stays at 2, the range error, and the texts follow the order of the
// checks.
TEST_F(SetupTest, ABadRangeAndAWrongUnitGiveStatusTwoWithBothTexts) {
  AcSensorAt(1, m7100::kUnitPascal);
  auto buffer = Buffer(kMeasTime, 1);
  const std::int32_t samples = 3;
  ASSERT_TRUE(buffer->GetMeasDef().SetSampleCount(&samples));
  EXPECT_FALSE(Run(buffer.get()));
  EXPECT_EQ(status, 2u);
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Samples: invalid value",
                                                L"time in mm/s is not available for sensor unit (Pa-ch2)"}));
}

// Averaging a waveform passes only with trigger mode 4, the tacho. Trigger control is less strict:
// it refuses free run (mode 0) but accepts the external trigger (mode 1).
TEST_F(SetupTest, TriggerRules) {
  struct Case {
    const char* name;
    std::uint8_t triggered;
    std::uint32_t averages;
    std::uint32_t mode;
    std::uint32_t status;
  };
  const Case cases[] = {
      // Synchronous averaging needs the tacho.
      {"averaged in free run", 0, 4, 0, 6},
      {"averaged with an external trigger", 0, 4, 1, 6},
      {"averaged behind the tacho", 0, 4, 4, 0},
      {"trigger controlled in free run", 1, 1, 0, 6},
      {"trigger controlled with an external trigger", 1, 1, 1, 0},
  };
  // An acceleration sensor can serve the waveform's velocity by one integration, so the
  // calibration passes and only the trigger rules decide the status.
  AcSensorAt(0, m7100::kUnitGAcc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = Buffer(kMeasTime, 0);
    MeasDef& def = buffer->GetMeasDef();
    ASSERT_TRUE(def.SetTriggerControl(&c.triggered));
    const std::int32_t revolutions = 4;  // a trigger-controlled record counts revolutions
    // Under trigger control the sample count is read as revolutions, so the default count has to
    // be replaced; otherwise a range error could hide the trigger result.
    if (c.triggered != 0) {
      ASSERT_TRUE(def.SetSampleCount(&revolutions));
    }
    ASSERT_TRUE(def.SetAverageCount(&c.averages));
    instrument.boards[0].run.trigger = c.mode;
    Run(buffer.get());
    EXPECT_EQ(status, c.status);
    if (c.status == 6) {
      ASSERT_EQ(errors.size(), 1u);
      const std::wstring text = errors[0].GetString();
      // Two rules share status 6, so either text is accepted: one for the missing trigger, one for
      // averaging without the tacho.
      EXPECT_TRUE(text == L"Trigger required" || text.find(L"can be averaged only with tacho trigger") != std::wstring::npos)
          << pm::WideToUtf8(text);
    }
  }
}

// A DC channel serves as the gap input if its sensitivity equals that of the AC sensor, or if DC
// inputs are read in mA, where the two may differ. A refused gap input gives -1 and a warning, but
// the setup itself still succeeds.
TEST_F(SetupTest, GapInputsOfADisplacementWaveform) {
  struct Case {
    const char* name;
    float dcSensitivity;
    bool inMa;
    int gap;
    bool warned;
  };
  const Case cases[] = {
      {"same sensor", 8.0f, false, 2, false},
      {"other sensitivity", 4.0f, false, -1, true},
      {"other sensitivity, input in mA", 4.0f, true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    globals.dcInputInMa = c.inMa;
    AcSensor ac = *instrument.GetAcSensor(0);
    ac.unit = m7100::kUnitMicrometer;
    ac.sensitivity = 8.0f;
    ac.position = 45.0f;
    // The AC sensor names DC channel 2 as its gap source. Unit and position agree on both sides,
    // so only the sensitivity and the mA option vary between the cases.
    ac.dcGapChannel = 2;
    instrument.SetAcSensor(0, &ac);
    DcSensor dc = *instrument.GetDcSensor(2);
    dc.unit = m7100::kUnitMicrometer;
    dc.sensitivity = c.dcSensitivity;
    dc.offset = 0.0f;
    dc.position = 45.0f;
    instrument.SetDcSensor(2, &dc);
    auto buffer = Buffer(kMeasTime, 0);
    buffer->GetMeasDef().settings.time.unit = m7100::kUnitMicrometer;
    std::vector<CString> warnings;
    processor = std::make_unique<SetupProcessor>();
    // Setup is called directly here because Run passes no list for the warnings.
    ASSERT_TRUE(processor->Setup(context, buffer.get(), nullptr, status, errors, &warnings, nullptr));
    EXPECT_EQ(processor->gapInputs[0], c.gap);
    EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
    if (c.gap >= 0) {
      // The gap value of the header: DC value x factor + offset, at the start.
      class GapModul : public ProcessorModul {
       public:
        void GetStreamTime(FILETIME& time, std::uint32_t& index) const override {
          time = FILETIME{};
          index = 0;
        }
        std::uint32_t GetBlockIndex() const override { return 0; }
        const ModulBlockStatus& GetBlockStatus() const override { return status; }
        // Only channel 2 delivers a voltage, so a gap value read from any other channel would come
        // out as 0.
        double GetDcValue(int channel) const override { return channel == 2 ? 80.0 : 0.0; }
        double GetSpeedAt(std::uint32_t) const override { return 0.0; }
        DataBuffer* FindBuffer(std::uint32_t) const override { return nullptr; }
        ModulBlockStatus status;
      } modul;
      processor->StartMeasurement(&modul);
      // The same sensor gives 80 / 8 = 10. In mA it is 80 / 4 / 250 = 0.08, the 250 being the
      // input resistor. The DC offset is 0 and adds nothing.
      const double expected = 80.0 / c.dcSensitivity / (c.inMa ? 250.0 : 1.0);
      EXPECT_FLOAT_EQ(processor->GetHeader().aux1, static_cast<float>(expected));
    }
  }
}

// An orbit needs two directions that span a plane: 0 and 90 degrees do, while 20 degrees apart is
// too close and 10 against 190 lies on one line. An undefined position gets a text of its own,
// under the same status 5.
TEST_F(SetupTest, SensorPositionsOfAnOrbit) {
  struct Case {
    float a;
    float b;
    std::uint32_t status;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0.0f, 90.0f, 0, nullptr},
      {0.0f, 20.0f, 5, L"Positions of sensors A = 0\u00b0 and B = 20\u00b0 do not enable orbit graph."},
      {10.0f, 190.0f, 5, L"Positions of sensors A = 10\u00b0 and B = 190\u00b0 do not enable orbit graph."},
      {kSensorNoValue, 90.0f, 5, L"Positions of sensors are not defined."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b);
    AcSensorAt(0, m7100::kUnitGAcc, c.a);
    AcSensorAt(1, m7100::kUnitGAcc, c.b);
    auto buffer = Buffer(kMeasOrbit, 0, 1);
    EXPECT_EQ(Run(buffer.get()), c.status == 0);
    EXPECT_EQ(status, c.status);
    if (c.text != nullptr) {
      EXPECT_EQ(Texts(), (std::vector<std::wstring>{c.text}));
    }
  }
}

TEST_F(SetupTest, SuccessfulSetupFillsTheHeader) {
  AcSensorAt(0, m7100::kUnitGAcc, 0.0f);
  instrument.boards[0].run.trigger = 4;
  globals.anglesCounting = true;
  auto buffer = Buffer(kMeasTime, 0);
  ASSERT_TRUE(Run(buffer.get())) << (errors.empty() ? std::string() : std::string(errors[0].GetLength(), '?'));
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(processor->GetOutputBuffer(), buffer.get());
  MeasHeader::Bytes bytes;
  processor->GetHeader().ToBytes(bytes);
  // Bytes that are not set below must be zero, so the final comparison also catches a field that
  // Setup fills unexpectedly.
  MeasHeader::Bytes expected{};
  expected[0] = 12;
  expected[20] = 4;
  expected[49] = 13;
  const std::uint32_t count = processor->GetValueCount();
  ASSERT_GT(count, 0u);
  for (int i = 0; i < 4; ++i) {
    // The value count is stored with its low byte first: 1024 (0x400) would give 0, 4, 0, 0 in
    // bytes 53 to 56.
    expected[53 + i] = static_cast<BYTE>(count >> (8 * i));
  }
  expected[103] = 1;
  expected[127] = 1;
  EXPECT_EQ(bytes, expected);
}

// The current module for one test; the one before comes back however the test ends.
struct ModuleScope {
  const std::int32_t saved = GetCurrentModule();
  ~ModuleScope() { SetCurrentModule(saved); }
};

// The header's angle-counting bit tells the graphs how the phases were computed: not at all in the module that
// computes them without the option (12), whatever the option says.
TEST_F(SetupTest, TheHeaderCountsAnglesOnlyWhereThePhasesDo) {
  struct Case {
    bool option;
    std::int32_t module;
    bool counting;
  };
  // Has to stand before the first SetCurrentModule, since it saves the module it finds when it is
  // constructed.
  const ModuleScope scope;
  AcSensorAt(0, m7100::kUnitGAcc, 0.0f);
  for (const Case& c : {Case{true, 0, true}, Case{true, 12, false}, Case{false, 0, false}, Case{false, 12, false}}) {
    SCOPED_TRACE(::testing::Message() << c.option << " in module " << c.module);
    SetCurrentModule(c.module);
    globals.anglesCounting = c.option;
    auto buffer = Buffer(kMeasTime, 0);
    ASSERT_TRUE(Run(buffer.get()));
    EXPECT_EQ(processor->GetHeader().GetAnglesCounting(), c.counting);
  }
}

// The same holds for the buffer's live phase view: a response shown in another quantity than measured (force
// over velocity from an accelerometer) turns its phase by 90 degrees in the sense the angles are counted.
TEST_F(SetupTest, TheLivePhaseViewCountsAnglesOnlyWhereThePhasesDo) {
  const ModuleScope scope;
  AcSensorAt(0, m7100::kUnitNewton);
  AcSensorAt(1, m7100::kUnitGAcc);
  // Sets up a force and acceleration response, writes one known value into it and returns the
  // phase that the live view shows for the first line. The lambda returns a value, so it can use
  // EXPECT only: a failing ASSERT needs a function that returns void.
  auto phaseShown = [&](bool option, std::int32_t module) {
    SetCurrentModule(module);
    globals.anglesCounting = option;
    auto buffer = Buffer(kMeasFrf, 0, 1);
    buffer->GetItem().node.measurement.evalSettings.words18to20[0] = 2;  // force over velocity
    buffer->GetMeasDef().settings.frf.highFrequency = 800.0f;
    buffer->GetMeasDef().settings.frf.lines = 400;
    EXPECT_TRUE(Run(buffer.get())) << status;
    EXPECT_TRUE(processor->PrepareAll(nullptr, 0));
    auto& frf = dynamic_cast<m7100::DataBufferFresp&>(*buffer);
    // The value 1 + 0i has no phase of its own, so whatever the view shows is the turn added by
    // the change of quantity.
    frf.GetInputAValues(1)[0] = 1.0;  // real and imaginary part: phase 0 as measured
    frf.GetInputBValues(1)[0] = 0.0;
    return frf.GetPhaseViewOutput()->Update(0).GetValueVector(0).at(0);
  };
  const double counting = phaseShown(true, 0);
  const double notCounting = phaseShown(false, 0);
  // If the option made no difference the comparison below would hold for any module, so the test
  // stops here in that case.
  ASSERT_NE(counting, notCounting);
  // Module 12 with the option on has to show the same phase as module 0 with the option off.
  EXPECT_EQ(phaseShown(true, 12), notCounting);
}

TEST_F(SetupTest, IntegrationNeedsABandAboveItsLimit) {
  struct Case {
    float low;
    std::uint32_t status;
  };
  limits.lowFrequencyOneIntegration = 5.0f;
  AcSensorAt(0, m7100::kUnitGAcc);  // acceleration into the waveform's velocity: one integration
  // With the limit at 5 Hz a band from 2 Hz is refused, while one from exactly 5 Hz passes: the
  // limit itself is allowed.
  for (const Case& c : {Case{2.0f, 4}, Case{5.0f, 0}, Case{10.0f, 0}}) {
    SCOPED_TRACE(c.low);
    auto buffer = Buffer(kMeasTime, 0);
    // The test depends on velocity being the default unit; with an acceleration waveform there
    // would be no integration to refuse.
    ASSERT_EQ(buffer->GetMeasDef().GetUnitOrDefault(), m7100::kUnitMmPerS);
    ASSERT_TRUE(buffer->GetMeasDef().SetLowFrequency(&c.low));
    EXPECT_EQ(Run(buffer.get()), c.status == 0);
    EXPECT_EQ(status, c.status);
    if (c.status == 4) {
      ASSERT_EQ(errors.size(), 1u);
      // rfind with position 0 looks only at the start of the text, so this compares the beginning
      // and leaves the rest open.
      EXPECT_EQ(std::wstring(errors[0].GetString()).rfind(L"integration is not valid for Fmin 2", 0), 0u)
          << pm::WideToUtf8(errors[0].GetString());
    }
  }
  // The same band without integration passes.
  AcSensorAt(0, m7100::kUnitMmPerS);
  auto buffer = Buffer(kMeasTime, 0);
  const float low = 2.0f;
  ASSERT_TRUE(buffer->GetMeasDef().SetLowFrequency(&low));
  EXPECT_TRUE(Run(buffer.get()));
}

// saveStreamSpeed alone decides whether the place has a speed. A set speedValueFlag turns the
// preset into 0 although the board still holds 24.5. The measuring time is taken over in all three
// cases.
TEST_F(SetupTest, MeasuringPlaceSpeedFlagPresetAndTimeComeFromTheBoard) {
  struct Case {
    std::uint8_t saveSpeed;
    std::uint8_t presetFlag;
    bool placeSpeed;
    double preset;
  };
  AcSensorAt(0, m7100::kUnitMmPerS);
  BoardConfig& board = instrument.boards[0];
  board.speedValue = 24.5;
  board.measTime = 3.25;
  for (const Case& c : {Case{1, 0, true, 24.5}, Case{0, 0, false, 24.5}, Case{1, 1, true, 0.0}}) {
    SCOPED_TRACE(testing::Message() << int(c.saveSpeed) << int(c.presetFlag));
    board.setup.saveStreamSpeed = c.saveSpeed;
    board.speedValueFlag = c.presetFlag;
    auto buffer = Buffer(kMeasTime, 0);
    ASSERT_TRUE(Run(buffer.get()));
    EXPECT_EQ(processor->HasPlaceSpeed(), c.placeSpeed);
    // Exact comparison is fine here: 24.5, 0 and 3.25 have exact binary representations.
    EXPECT_EQ(processor->GetSpeedPreset(), c.preset);
    EXPECT_EQ(processor->GetBoardMeasTime(), 3.25);
  }
}

TEST_F(SetupTest, BadDefinitionsFailWithTheirStatus) {
  struct Case {
    const char* name;
    std::uint8_t channel;
    std::int32_t samples;  // 0 keeps the default
    std::uint32_t status;
    const wchar_t* first;  // the first text, or null
  };
  const Case cases[] = {
      {"a channel beyond the instrument", 40, 0, 3, L"incorrect channels"},
      {"no values", 0, -1, 2, nullptr},
  };
  AcSensorAt(0, m7100::kUnitMmPerS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = Buffer(kMeasTime, c.channel);
    if (c.samples != 0) {
      const std::int32_t none = 0;
      // The -1 in the table only marks the case; the value written is 0. It goes straight into the
      // settings, so the setter has no part in the outcome and Setup itself meets the bad count.
      buffer->GetMeasDef().settings.time.sampleCount = none;
    }
    EXPECT_FALSE(Run(buffer.get()));
    EXPECT_EQ(status, c.status);
    ASSERT_FALSE(errors.empty());
    if (c.first != nullptr) {
      EXPECT_EQ(std::wstring(errors[0].GetString()), c.first);
    }
    // A refused definition must not leave the buffer bound to the processor.
    EXPECT_EQ(processor->GetOutputBuffer(), nullptr);
  }
}

// An overall value in the ultrasonic band, as the program fixes the inner measurements of an ultrasound
// measurement: beyond the band a user may set, yet measurable when the definition is the program's own; the
// checks of the board stay.
TEST_F(SetupTest, AFixedDefinitionIsNotHeldToTheRangesOfUserSettings) {
  // The band of 30 to 50 kHz fails the range check for a user's definition (status 2) and passes
  // once checkRanges is false. The last case keeps the check off but gives the sensor the wrong
  // unit, and the calibration still refuses it with status 4.
  struct Case {
    const char* name;
    bool checkRanges;
    m7100::Unit sensorUnit;
    std::uint32_t status;
  };
  const Case cases[] = {
      {"a user's definition", true, m7100::kUnitPascal, 2},
      {"a fixed definition", false, m7100::kUnitPascal, 0},
      {"a fixed definition on a sensor of another unit", false, m7100::kUnitMmPerS, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcSensorAt(0, c.sensorUnit);
    auto buffer = Buffer(kMeasStat, 0);
    StatSettings& stat = buffer->GetMeasDef().settings.stat;
    stat.lowFrequency = 30000.0f;
    stat.highFrequency = 50000.0f;
    stat.unit = m7100::kUnitPascal;
    EXPECT_EQ(Run(buffer.get(), c.checkRanges), c.status == 0);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(processor->GetOutputBuffer(), c.status == 0 ? buffer.get() : nullptr);
  }
}

TEST_F(SetupTest, NullBufferIsReportedAsAnAssertion) {
  EXPECT_FALSE(Run(nullptr));
  EXPECT_EQ(status, 10u);
  // The text is compared in full, its number 601 included, so a change to that message in the
  // processor has to be made here as well.
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"null params, file: DataProcessor, line: 601"}));
}

TEST_F(SetupTest, AcCalibrationFallsBackToMillivoltTimesSensitivity) {
  SetupProcessor p;
  AcSensor sensor;
  sensor.unit = m7100::kUnitPascal;
  sensor.sensitivity = 25.0f;
  double factor = 0.0;
  double offset = 0.0;
  // Starts at 7, a value the call must overwrite, so the 0 expected below is known to have been
  // written.
  int order = 7;
  ASSERT_TRUE(p.GetAcCalibration(m7100::kUnitMillivolt, sensor, factor, offset, order, false, false));
  EXPECT_DOUBLE_EQ(factor, 25.0);
  EXPECT_EQ(order, 0);
  // Integration only where the definition allows it.
  sensor.unit = m7100::kUnitGAcc;
  EXPECT_FALSE(p.GetAcCalibration(m7100::kUnitMmPerS, sensor, factor, offset, order, false, false));
  // Differs from the refused call above only in the first of the two flags, which allows
  // integration; g to mm/s then takes one step, hence order 1.
  EXPECT_TRUE(p.GetAcCalibration(m7100::kUnitMmPerS, sensor, factor, offset, order, true, false));
  EXPECT_EQ(order, 1);
}

// The factor is the reciprocal of the sensitivity, 1 / 2 = 0.5, and for inputs in mA it is divided
// by the resistor as well: 0.5 / 250 = 0.002. A resistor of 0 or below is ignored. A sensitivity
// that is zero, infinite or not a number is refused.
TEST_F(SetupTest, DcCalibrationInMilliamps) {
  struct Case {
    bool inMa;
    double resistor;
    float sensitivity;
    bool ok;
    double factor;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {false, 250.0, 2.0f, true, 0.5},
      {true, 250.0, 2.0f, true, 0.5 / 250.0},
      {true, 0.0, 2.0f, true, 0.5},
      {true, -3.0, 2.0f, true, 0.5},
      {false, 250.0, -4.0f, true, -0.25},  // a negative sensitivity stays allowed
      {false, 250.0, 0.0f, false, nan},    // would be an infinite factor
      {false, 250.0, std::numeric_limits<float>::quiet_NaN(), false, nan},
      {false, 250.0, std::numeric_limits<float>::infinity(), false, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inMa << " " << c.resistor << " " << c.sensitivity);
    SetupProcessor p;
    globals.dcInputInMa = c.inMa;
    globals.dcInputResistor = c.resistor;
    // Setup does not run in this test, so the context that the calibration reads its mA option and
    // resistor from is filled by hand.
    p.context_.globals = &globals;
    DcSensor sensor;
    // The sensor has the unit that is asked for, so no unit conversion enters the factor.
    sensor.unit = m7100::kUnitBar;
    sensor.sensitivity = c.sensitivity;
    sensor.offset = 0.0f;
    double factor = 0.0;
    double offset = 0.0;
    EXPECT_EQ(p.GetDcCalibration(m7100::kUnitBar, sensor, factor, offset), c.ok);
    // Refused cases carry NaN as their expected factor, which compares equal to nothing, so the
    // factor is checked only after success.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(factor, c.factor);
      EXPECT_TRUE(std::isfinite(factor));
    }
  }
}

}  // namespace
