// The flash calibration block: its fields byte for byte, the write with its checksum and
// read-back on the software board, and the guards that keep non-finite or wrapped values
// out of it.

#include "calibration/CalibrationBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "boards/SoftwareBoardFixture.h"
#include "platform/base/Clock.h"
#include "core/fs/AppPaths.h"
#include "core/io/Config.h"

namespace {

using pm::SoftwareBoard;

// Checks the calibration block from three sides: the byte layout of its fields, the arithmetic
// that turns measured values into storable constants and steps, and the write and read-back
// through a simulated board's flash. A block is copied into a byte vector so that ranges can be
// compared, and its checksum is recomputed here independently of the code under test. The flash
// tests share a fixture that gives board 0 known contents and sets the same service word in the
// board and in the settings file.
std::vector<BYTE> Bytes(const CalibrationBlock& block) { return {block.Data(), block.Data() + CalibrationBlock::kBytes}; }

// Folds the first count bytes together with XOR. With count 527 this takes in bytes 0 to 526 and
// leaves out byte 527, which holds the checksum itself. The count must not exceed the vector's
// size.
BYTE XorOf(const std::vector<BYTE>& bytes, std::size_t count) {
  BYTE x = 0;
  for (std::size_t i = 0; i < count; ++i) x ^= bytes[i];
  return x;
}

TEST(CalibrationBlockTest, FieldsAreBigEndianAtTheirOffsets) {
  CalibrationBlock block;
  // The indexes used here fix the spacing of the fields: AC constant i lies at 10 + 4 * i, so
  // index 1 starts at byte 14, and DC offset i lies at 66 + 2 * i, so index 2 starts at byte 70.
  block.SetAc(1, 1.05263f);  // 0x3F86BC94
  block.SetDc(3, 2.0f);       // 0x40000000
  block.SetDcOffset(0, 1);
  block.SetDcOffset(2, -1);
  block.SetBattery(0.5f);     // 0x3F000000
  const std::vector<BYTE> b = Bytes(block);
  EXPECT_EQ(std::vector<BYTE>(b.begin() + 14, b.begin() + 18), (std::vector<BYTE>{0x3F, 0x86, 0xBC, 0x94}));
  EXPECT_EQ(std::vector<BYTE>(b.begin() + 62, b.begin() + 66), (std::vector<BYTE>{0x40, 0x00, 0x00, 0x00}));
  EXPECT_EQ(std::vector<BYTE>(b.begin() + 66, b.begin() + 68), (std::vector<BYTE>{0x00, 0x01}));
  // The offset -1 is stored as a 16-bit two's complement value, hence two bytes of 0xFF.
  EXPECT_EQ(std::vector<BYTE>(b.begin() + 70, b.begin() + 72), (std::vector<BYTE>{0xFF, 0xFF}));
  EXPECT_EQ(std::vector<BYTE>(b.begin() + 75, b.begin() + 79), (std::vector<BYTE>{0x3F, 0x00, 0x00, 0x00}));
  EXPECT_FLOAT_EQ(block.GetAc(1), 1.05263f);
  EXPECT_EQ(block.GetDcOffset(2), -1);
  EXPECT_EQ(block.GetBattery(), 0.5f);
  // The checksum is set by Seal, so the comparison has to follow it; a setter called afterwards
  // would need another Seal.
  block.Seal();
  EXPECT_EQ(block.Data()[527], XorOf(Bytes(block), 527));
}

TEST(CalibrationBlockTest, ConstantsAndOffsetsThatCannotBeStoredAreRefused) {
  // An accepted constant is reference / measured, for example 100 / 95 = 1.0526. The last row is
  // finite as a double, 7.4 / 1e-300 = 7.4e300, but far beyond the largest float (about 3.4e38),
  // so it has to be refused as well.
  struct Constant {
    double reference, measured;
    bool ok;
    float value;
  } constants[] = {{100.0, 95.0, true, 1.05263158f}, {100.0, 50.0, true, 2.0f},  {24.0, 24.0, true, 1.0f},
                   {100.0, 0.0, false, 0.0f},         {100.0, std::nan(""), false, 0.0f},
                   {100.0, std::numeric_limits<double>::infinity(), false, 0.0f},
                   {std::numeric_limits<double>::infinity(), 1.0, false, 0.0f},   {7.4, 1e-300, false, 0.0f}};
  for (const Constant& c : constants) {
    // The start value -7 is the result of no row, so it shows that a refused call leaves the
    // caller's variable as it was.
    float value = -7.0f;
    EXPECT_EQ(CalibrationConstant(c.reference, c.measured, value), c.ok) << c.reference << " / " << c.measured;
    EXPECT_EQ(value, c.ok ? c.value : -7.0f) << c.reference << " / " << c.measured;
  }
  // By the 24 V row one step is about 0.735 mV (24 / 32632). The range is that of a signed 16-bit
  // value: -24.1 V just reaches -32768, while 24.2 V would need about 32904 steps and is refused
  // instead of wrapping to a negative offset.
  struct Offset {
    double volts;
    bool ok;
    std::int16_t steps;
  } offsets[] = {{0.0011, true, 1},       {-0.0011, true, -1},       {0.0, true, 0},          {24.0, true, 32632},
                 {-24.1, true, -32768},   {24.2, false, 0},          {-24.2, false, 0},       {std::nan(""), false, 0},
                 {std::numeric_limits<double>::infinity(), false, 0}};
  for (const Offset& o : offsets) {
    std::int16_t steps = 77;
    EXPECT_EQ(DcOffsetSteps(o.volts, steps), o.ok) << o.volts;
    EXPECT_EQ(steps, o.ok ? o.steps : 77) << o.volts;
  }
}

class CalibrationFlashTest : public pm::test::SoftwareBoardFixture {
 protected:
  void SetUp() override {
    SoftwareBoardFixture::SetUp();
    Soft().AddBoard(0);
    // These seven bytes are the same as the hex text written to the settings below; a change to
    // one needs the same change to the other.
    Soft().SetServiceWord({1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(IniWrite(L"INSTRUMENT", L"flash service word", L"01020304050607", Settings()));
    std::vector<BYTE> flash(528);
    // The step of 7 gives neighbouring bytes different values and repeats only after 256 bytes, so
    // a field read or written at a shifted place shows up.
    for (std::size_t i = 0; i < flash.size(); ++i) flash[i] = static_cast<BYTE>(i * 7 + 1);
    Soft().SetFlash(flash);
  }
  void TearDown() override {
    IniWrite(L"INSTRUMENT", L"flash service word", L"", Settings());
    SoftwareBoardFixture::TearDown();
  }
  static const wchar_t* Settings() { return AppPaths::Get().SettingsFile.c_str(); }

  // The clock is declared before the scope that refers to it: members are built in this order and
  // destroyed in reverse.
  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
};

// Unchanged constants are written too: the checksum byte is set anyway; every other byte
// is carried.
TEST_F(CalibrationFlashTest, WritingSealsTheBlockAndReadsItBack) {
  const std::vector<BYTE> before = Soft().GetFlash();
  CalibrationBlock block;
  ASSERT_EQ(ReadCalibrationBlock(block), FlashResult::kOk);
  EXPECT_EQ(Bytes(block), before);
  ASSERT_EQ(WriteCalibrationConstants(block), FlashResult::kOk);
  std::vector<BYTE> expected = before;
  // For the fixture's pattern byte 527 changes from 106 to 42, so a write that left out the
  // checksum would fail here.
  expected[527] = XorOf(before, 527);
  EXPECT_EQ(Soft().GetFlash(), expected);

  block.SetAc(0, 1.05263f);
  ASSERT_EQ(WriteCalibrationConstants(block), FlashResult::kOk);
  const std::vector<BYTE> after = Soft().GetFlash();
  EXPECT_EQ(std::vector<BYTE>(after.begin() + 10, after.begin() + 14), (std::vector<BYTE>{0x3F, 0x86, 0xBC, 0x94}));
  EXPECT_EQ(after[527], XorOf(after, 527));
}

TEST_F(CalibrationFlashTest, FailuresOfTheFlashGiveTheirCodes) {
  CalibrationBlock block;
  ASSERT_EQ(ReadCalibrationBlock(block), FlashResult::kOk);
  // The write itself goes through and the damage shows only when the flash is read back, hence a
  // code of its own, distinct from that of a refused write.
  Soft().SetFault(0, SoftwareBoard::Fault::kCorruptFlash, 1, 200);
  EXPECT_EQ(WriteCalibrationConstants(block), FlashResult::kVerifyFailed);
  Soft().SetFault(0, SoftwareBoard::Fault::kRefusedWrite, 1);
  EXPECT_EQ(WriteCalibrationConstants(block), FlashResult::kWriteFailed);
  Soft().SetFault(0, SoftwareBoard::Fault::kAbsent);
  CalibrationBlock untouched;
  // The value 3.0 marks the block, so that a failed read can be seen to leave the caller's data
  // alone.
  untouched.SetAc(0, 3.0f);
  EXPECT_EQ(ReadCalibrationBlock(untouched), FlashResult::kReadFailed);
  EXPECT_EQ(untouched.GetAc(0), 3.0f);
  // The board is made to answer again first, so that the failure below comes from the changed
  // setting and not from the fault before it.
  Soft().ClearFault(0);
  IniWrite(L"INSTRUMENT", L"flash service word", L"", Settings());
  EXPECT_EQ(ReadCalibrationBlock(block), FlashResult::kReadFailed);
}

}  // namespace
