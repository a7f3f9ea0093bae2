/*
 * Checks the holders of the old record layout, which DataBufferOld::Create picks by type number,
 * against literal sizes and byte offsets. A holder joins an element count and a capacity with one
 * packed payload block. Allocate sets the count, while GetByte, GetDouble and GetData address the
 * block by byte offset, not by element. Some kinds own their block from creation and keep it; the
 * variable ones have none until Allocate and lose it again in Clear. The stream test moves the
 * same block through a StreamMem, with the holder's payload size deciding how many bytes are
 * needed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "buffers/DataBufferOld.h"
#include "core/io/StreamMem.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/StaticValues.h"

namespace {

using m7100::DataBufferOld;

// The holder class the factory picks, by name, with its payload size right after
// creation (variable kinds start empty).
struct CreateCase {
  std::uint32_t type;
  // The second argument of Create. The rows of type 35 show its effect: 4 gives the spectrum
  // holder, 9 the order holder with 176 bytes, and 35 none.
  std::uint32_t inner;
  const std::type_info* holder;  // null: no holder
  std::uint32_t size;
  // Not derivable from the size: the holder of type 34 starts with count 1 but no payload bytes.
  std::uint32_t count;
};

TEST(DataBufferOldCreate, PicksTheHolderOfTheTypeWithItsSize) {
  const CreateCase cases[] = {
      {1, 1, &typeid(m7100::DataBufferOldStatic), 8, 1},
      {2, 1, &typeid(m7100::DataBufferOldTime), 0, 0},
      {3, 1, &typeid(m7100::DataBufferOldOrbit), 0, 0},
      {4, 1, &typeid(m7100::DataBufferOldSpec), 0, 0},
      {5, 1, nullptr, 0, 0},
      {6, 1, &typeid(m7100::DataBufferOldStatic), 8, 1},
      {7, 1, &typeid(m7100::DataBufferOldTime), 0, 0},
      {8, 1, nullptr, 0, 0},
      {9, 1, &typeid(m7100::DataBufferOldOrda), 176, 11},
      {10, 1, &typeid(m7100::DataBufferOldAps), 16, 1},
      {11, 1, &typeid(m7100::DataBufferOldFresp), 0, 0},
      {13, 1, &typeid(m7100::DataBufferOldSpec), 0, 0},
      {14, 1, &typeid(m7100::DataBufferOldTime), 0, 0},
      {16, 1, &typeid(m7100::DataBufferOldGaps), 16, 1},
      {18, 1, &typeid(m7100::DataBufferOldBinary), 1, 1},
      {19, 1, &typeid(m7100::DataBufferOldOctave), 0, 0},
      {22, 1, &typeid(m7100::DataBufferOldCeps), 0, 0},
      {23, 1, &typeid(m7100::DataBufferOldKovan), 79, 1},
      {24, 1, &typeid(m7100::DataBufferOldPhaseShift), 24, 1},
      {25, 1, nullptr, 0, 0},
      {26, 1, nullptr, 0, 0},
      {27, 1, &typeid(m7100::DataBufferOldStatic2), 16, 1},
      {28, 1, &typeid(m7100::DataBufferOldFOrbit), 352, 11},
      {29, 1, &typeid(m7100::DataBufferOldSpec), 0, 0},
      {30, 1, nullptr, 0, 0},
      {31, 1, nullptr, 0, 0},
      {32, 1, &typeid(m7100::DataBufferOldMca), 56, 1},
      {33, 1, &typeid(m7100::DataBufferOldAps), 16, 1},
      {34, 4, &typeid(m7100::DataBufferOldBytes), 0, 1},
      {35, 4, &typeid(m7100::DataBufferOldSpec), 0, 0},
      {35, 9, &typeid(m7100::DataBufferOldOrda), 176, 11},
      {35, 35, nullptr, 0, 0},  // would wrap itself without end
      {37, 4, &typeid(m7100::DataBufferOldStaticTrend), 236, 1},
      {43, 1, &typeid(m7100::DataBufferOldSpec), 0, 0},
      {46, 1, &typeid(m7100::DataBufferOldStatic), 8, 1},
      {0, 1, nullptr, 0, 0},
      {47, 1, nullptr, 0, 0},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " inner " + std::to_string(c.inner));
    const auto holder = DataBufferOld::Create(c.type, c.inner);
    // A row without a holder ends here, because the checks below dereference the result.
    if (!c.holder) {
      EXPECT_EQ(holder, nullptr);
      continue;
    }
    ASSERT_NE(holder, nullptr);
    // typeid of the dereferenced pointer gives the dynamic type, so a class derived from the
    // expected one fails as well, which a dynamic_cast would accept.
    EXPECT_EQ(typeid(*holder), *c.holder);
    EXPECT_EQ(holder->GetDataSize(), c.size);
    EXPECT_EQ(holder->GetCount(), c.count);
    EXPECT_EQ(holder->flag, 0);
  }
}

TEST(DataBufferOldCreate, FixedBlocksStartAsTheCurrentKindsClearThem) {
  const auto kovan = DataBufferOld::Create(23, 0);
  ASSERT_NE(kovan, nullptr);
  // The 79 bytes are 70 zero bytes, an undefined double at 70 to 77 and a zero byte at 78. ASSERT
  // stops at the first wrong byte instead of reporting up to 70.
  for (std::size_t i = 0; i < 70; ++i) ASSERT_EQ(kovan->GetByte(i), 0) << i;
  EXPECT_EQ(kovan->GetDouble(70), m7100::UndefinedValue());
  EXPECT_EQ(kovan->GetByte(78), 0);

  const auto mca = DataBufferOld::Create(32, 0);
  ASSERT_NE(mca, nullptr);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(mca->GetByte(i), 0);

  const auto trend = DataBufferOld::Create(37, 19);
  ASSERT_NE(trend, nullptr);
  StaticValues stored;
  stored.live.value = 1.0;  // overwritten by the holder's record
  // Had Unpack left the record alone, the 1.0 set above would survive and the comparison with a
  // default record would fail.
  stored.Unpack(trend->GetData());
  EXPECT_EQ(stored, StaticValues());
  // Spot checks of the packed layout: slot 1 minimum +inf at 29, warning 2.0 at 220.
  EXPECT_EQ(trend->GetDouble(29), std::numeric_limits<double>::infinity());
  EXPECT_EQ(trend->GetDouble(37), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(trend->GetDouble(188), m7100::UndefinedValue());
  EXPECT_EQ(trend->GetDouble(220), 2.0);
  EXPECT_EQ(trend->GetDouble(228), 4.0);
}

TEST(DataBufferOldAllocate, FixedKindsTakeOnlyOneAndOrderKindsIgnoreIt) {
  m7100::DataBufferOldStatic single;
  // The request for two is dropped without shrinking or emptying the holder: it keeps its one
  // 8-byte value.
  single.Allocate(2);
  EXPECT_EQ(single.GetCount(), 1u);
  EXPECT_EQ(single.GetCapacity(), 1u);
  EXPECT_EQ(single.GetDataSize(), 8u);

  m7100::DataBufferOldOrda orda;
  // Order kinds have 11 elements whatever is asked: 11 x 16 = 176 bytes here, 11 x 32 = 352 for
  // the filtered orbit below.
  orda.Allocate(5);
  EXPECT_EQ(orda.GetCount(), 11u);
  EXPECT_EQ(orda.GetCapacity(), 11u);
  EXPECT_EQ(orda.GetDataSize(), 176u);

  m7100::DataBufferOldFOrbit forbit;
  forbit.Allocate(20);
  forbit.Clear();  // fixed kinds keep their block
  EXPECT_EQ(forbit.GetCount(), 11u);
  EXPECT_EQ(forbit.GetDataSize(), 352u);
}

TEST(DataBufferOldAllocate, VariableKindsGrowNeverShrinkAndClearFrees) {
  m7100::DataBufferOldTime time;
  time.Allocate(10);
  EXPECT_EQ(time.GetCapacity(), 10u);
  EXPECT_EQ(time.GetDataSize(), 90u);
  // The payload size follows the count, not the capacity: 9 bytes an element give 90 for ten and
  // 36 for four, while the block keeps room for ten.
  time.Allocate(4);
  EXPECT_EQ(time.GetCount(), 4u);
  EXPECT_EQ(time.GetCapacity(), 10u);
  EXPECT_EQ(time.GetDataSize(), 36u);
  time.Clear();
  EXPECT_EQ(time.GetCount(), 0u);
  EXPECT_EQ(time.GetCapacity(), 0u);
  EXPECT_EQ(time.GetDataSize(), 0u);
  EXPECT_EQ(time.GetData(), nullptr);

  m7100::DataBufferOldOctave octave;
  octave.Allocate(33);
  // Three leading doubles (24 bytes) come on top of the 33 counted values, so 288 bytes in all.
  EXPECT_EQ(octave.GetDataSize(), 8u * 33 + 24);
}

TEST(DataBufferOldAllocate, ACountBeyondThe32BitPayloadLeavesTheHolderEmpty) {
  m7100::DataBufferOldFresp fresp;
  // A valid block comes first, so the refused request has something to drop: the holder must end
  // empty, not with its former three elements.
  fresp.Allocate(3);
  fresp.Allocate(0xFFFFFFFFu);  // 24 x count does not fit a record's size word
  EXPECT_EQ(fresp.GetCount(), 0u);
  EXPECT_EQ(fresp.GetDataSize(), 0u);
  EXPECT_EQ(fresp.GetData(), nullptr);
}

TEST(DataBufferOldLayout, OrbitChannelBFollowsTheChannelAElements) {
  m7100::DataBufferOldOrbit orbit;
  orbit.Allocate(3);
  // Each element is a status byte and a double, 9 bytes. Three of channel A fill 0 to 26, three of
  // channel B 27 to 53.
  EXPECT_EQ(orbit.GetDataSize(), 54u);
  // Channel-B element 0 begins at 27: status byte, then its double at 28.
  orbit.SetByte(27, 0x5A);
  orbit.SetDouble(28, -1.5);
  const BYTE* data = orbit.GetData();
  EXPECT_EQ(data[27], 0x5A);
  // The double -1.5 is 0xBFF8000000000000, stored with its lowest byte first.
  const unsigned char minusOnePointFive[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0xBF};
  EXPECT_EQ(std::memcmp(data + 28, minusOnePointFive, 8), 0);
}

TEST(DataBufferOldStream, ReadsAndWritesThePayloadAndFailsOnAShortStream) {
  m7100::DataBufferOldAps aps;
  unsigned char bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(i + 1);
  m7100::StreamMem in;
  ASSERT_TRUE(in.Attach(bytes, sizeof bytes));
  // ExportData fills the holder from the stream; WriteData below is the opposite direction.
  ASSERT_TRUE(aps.ExportData(in));
  EXPECT_EQ(std::memcmp(aps.GetData(), bytes, 16), 0);

  unsigned char out[16] = {};
  m7100::StreamMem outStream;
  ASSERT_TRUE(outStream.Attach(out, sizeof out));
  ASSERT_TRUE(aps.WriteData(outStream));
  EXPECT_EQ(std::memcmp(out, bytes, 16), 0);

  m7100::DataBufferOldPhaseShift three;  // 24 bytes from a 16-byte stream
  m7100::StreamMem shortStream;
  ASSERT_TRUE(shortStream.Attach(bytes, sizeof bytes));
  // A short stream must show in both places: the return value and the stream's own error state.
  EXPECT_FALSE(three.ExportData(shortStream));
  EXPECT_NE(shortStream.GetError(), 0);
}

}  // namespace
