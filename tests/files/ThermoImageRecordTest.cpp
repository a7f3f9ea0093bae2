/*
 * Checks the file that a thermo image record is saved to, byte by byte. Each test fills a record,
 * saves it into a temporary folder and examines the result code and the file. The record's count,
 * not the number of values it holds, decides how many values are written, and saving adjusts the
 * held values to match.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/TempDir.h"
#include "core/log/Ret.h"
#include "files/ThermoImageRecord.h"
#include "platform/base/WinTypes.h"

namespace {

template <class T>
T At(const std::string& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

}  // namespace

TEST(ThermoImageRecord, DefaultRecordIs113BytesWithTheDocumentedLayout) {
  pm::test::TempDir dir;
  ThermoImageRecord record;
  ASSERT_EQ(record.SaveToFile(dir.WFile(L"a.thm").c_str()), m7100::NoError);
  const std::string bytes = pm::test::ReadFileBytes(dir.File("a.thm"));
  // The first word stands outside the length that follows it: 4 + 109 = 113. The chunk at 8 takes
  // 81 bytes and ends at 89, where the image part begins; its 24 bytes reach the end of a record
  // without values.
  ASSERT_EQ(bytes.size(), 113u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 0), 0xA100u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 4), 109u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 8), 81u);
  EXPECT_EQ(At<float>(bytes, 12), 0.95f);
  EXPECT_EQ(At<std::uint32_t>(bytes, 16), 0u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 20), 36u);  // unit chunk
  EXPECT_EQ(At<std::uint32_t>(bytes, 24), 10u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 28), 4u);
  EXPECT_EQ(bytes[56], 0);
  EXPECT_EQ(At<double>(bytes, 57), 273.15);
  EXPECT_EQ(At<double>(bytes, 65), 373.15);
  EXPECT_EQ(At<std::uint32_t>(bytes, 89), 24u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 93), 20u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 109), 0u);
}

TEST(ThermoImageRecord, CountDecidesTheValuesWritten) {
  struct Case {
    std::uint32_t count;
    std::size_t held;
    std::size_t size;
  };
  // With 4 bytes a value, 113 + 3 * 4 = 125 and 113 + 5 * 4 = 133. The first case holds more
  // values than its count, the second fewer.
  const Case cases[] = {{3, 5, 125}, {5, 3, 133}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    pm::test::TempDir dir;
    ThermoImageRecord record;
    record.emissivity = 0.5f;
    record.time.dwLowDateTime = 0x01020304;
    record.time.dwHighDateTime = 0x05060708;
    record.imageWord = 77;
    for (std::size_t i = 0; i < c.held; ++i) record.values.push_back(static_cast<float>(i + 1));
    record.count = c.count;
    ASSERT_EQ(record.SaveToFile(dir.WFile(L"b.thm").c_str()), m7100::NoError);
    const std::string bytes = pm::test::ReadFileBytes(dir.File("b.thm"));
    ASSERT_EQ(bytes.size(), c.size);
    EXPECT_EQ(At<std::uint32_t>(bytes, 4), 109 + 4 * c.count);
    EXPECT_EQ(At<std::uint32_t>(bytes, 89), 24 + 4 * c.count);
    EXPECT_EQ(At<float>(bytes, 12), 0.5f);
    // The low half of the time is stored first, so reading all 8 bytes as one little-endian number
    // puts the high half on top.
    EXPECT_EQ(At<std::uint64_t>(bytes, 97), 0x0506070801020304ULL);
    EXPECT_EQ(At<std::uint32_t>(bytes, 105), 77u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 109), c.count);
    for (std::uint32_t i = 0; i < c.count; ++i)
      EXPECT_EQ(At<float>(bytes, 113 + 4 * i), i < c.held ? static_cast<float>(i + 1) : 0.0f) << i;
    // Saving changes the record too: surplus values are dropped and missing ones added as zeros.
    EXPECT_EQ(record.values.size(), c.count);
  }
}

TEST(ThermoImageRecord, MissingFolderGives26AndCreatesNothing) {
  pm::test::TempDir dir;
  ThermoImageRecord record;
  // The missing parent folder is not made on the way.
  EXPECT_EQ(record.SaveToFile(dir.WFile(L"missing/c.thm").c_str()), m7100::FileDescriptor);
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// A count whose record would need a chunk length beyond 32 bits (4 + 81 + 4 + 20 + 4n) is refused before the
// file or the values are made: a wrapped length word would describe a record of another size.
TEST(ThermoImageRecord, ACountBeyondTheChunkLengthIsRefusedBeforeAnythingIsWritten) {
  // The length word is 109 + 4n. For 1073741796 it is 4294967293 and still fits; for 1073741797 it
  // is 4294967297, which would wrap to 1. The first count here is thus the smallest one refused.
  for (const std::uint32_t count : {1073741797u, 2000000000u, UINT32_MAX}) {
    SCOPED_TRACE(count);
    pm::test::TempDir dir;
    ThermoImageRecord record;
    record.count = count;
    EXPECT_EQ(record.SaveToFile(dir.WFile(L"big.thm").c_str()), m7100::StructSizeError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("big.thm")));
    EXPECT_TRUE(record.values.empty());
  }
}
