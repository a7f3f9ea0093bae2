/*
 * Checks the store that keeps reference blocks in one file, and the blocks themselves. A store
 * file starts with an 8-byte offset to its index, followed by the blocks and then the index
 * entries. Blocks are added first and WriteIndex ends the writing; a reader opens the file, gets
 * the index and seeks to a block by id. The block tests write values, spectra and deliberately odd
 * blocks, then read them through ReferenceValue and ReferenceSpectrum. Each block has a header, an
 * optional definition and sensor chunk, and its values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/io/StreamFile.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/sensors/Sensors.h"
#include "files/Reference.h"
#include "files/ReferenceStore.h"

namespace {

MeasDef MakeDef(MeasType type) {
  MeasDef def;
  // EXPECT and not ASSERT, because the fatal form can only be used in functions that return void.
  EXPECT_TRUE(def.SetType(type));
  return def;
}

template <class T>
std::string Bytes(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Copies the bytes out, since offsets such as 53 are not aligned for T. A value that would reach
// past the end comes back as zero, so a file that is too short fails the comparison instead of
// reading outside the string.
template <class T>
T At(const std::string& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// Writes a block by hand through a file stream; returns the file's bytes.
template <class Fill>
std::string WriteBlock(const pm::test::TempDir& dir, const char* name, Fill fill) {
  m7100::StreamFile file;
  // Widens the name character by character, which is right for the plain ASCII names used here.
  const std::wstring path = dir.WFile(std::wstring(name, name + std::strlen(name)));
  EXPECT_TRUE(file.Create(path.c_str()));
  fill(file);
  // Closed before the file is read back by its path, so the stream is done with it.
  file.Close();
  return pm::test::ReadFileBytes(dir.File(name));
}

}  // namespace

TEST(ReferenceStore, BlocksAreIndexedInAscendingIdOrder) {
  pm::test::TempDir dir;
  const std::wstring path = dir.WFile(L"references");
  const FILETIME time = U64ToFileTime(1234567);
  MeasDef def = MakeDef(kMeasStat);
  {
    // The inner block ends this store's life before the file is examined and opened again.
    ReferenceStore store;
    ASSERT_TRUE(store.Create(path.c_str()));
    m7100::Stream* seven = store.BeginBlock(7);
    ASSERT_NE(seven, nullptr);
    ASSERT_TRUE(WriteReferenceValue(*seven, 7.5, time, 1450.0, &def));
    EXPECT_EQ(store.BeginBlock(7), nullptr);  // one block per id
    m7100::Stream* three = store.BeginBlock(3);
    ASSERT_NE(three, nullptr);
    ASSERT_TRUE(WriteReferenceValue(*three, 3.25, time, 0.0, &def));
    ASSERT_TRUE(store.WriteIndex());
    EXPECT_EQ(store.BeginBlock(9), nullptr);  // closed
  }
  const std::string bytes = pm::test::ReadFileBytes(dir.File("references"));
  const std::uint64_t indexOffset = At<std::uint64_t>(bytes, 0);
  // Two entries of 12 bytes each, a 4-byte id and an 8-byte block offset. The second entry
  // therefore starts at 12 and its offset at 16.
  ASSERT_EQ(bytes.size(), indexOffset + 24);
  EXPECT_EQ(At<std::uint32_t>(bytes, indexOffset), 3u);
  EXPECT_EQ(At<std::uint32_t>(bytes, indexOffset + 12), 7u);
  EXPECT_EQ(At<std::uint64_t>(bytes, indexOffset + 16), 8u);  // id 7 was written first

  ReferenceStore store;
  ASSERT_TRUE(store.Open(path.c_str()));
  ASSERT_EQ(store.Index().size(), 2u);
  EXPECT_EQ(store.Index().at(7), 8u);
  // Both blocks hold one value and the same definition, so they are equally long and the second
  // starts halfway between offset 8 and the index.
  EXPECT_EQ(store.Index().at(3), (indexOffset - 8) / 2 + 8);
  EXPECT_EQ(store.SeekBlock(4), nullptr);

  struct Case {
    std::uint32_t id;
    double value;
    double number;
  };
  // Id 7 comes first although the index lists 3 before it: SeekBlock finds each block by its id,
  // independent of the order of reading.
  for (const Case& c : {Case{7, 7.5, 1450.0}, Case{3, 3.25, 0.0}}) {
    m7100::Stream* stream = store.SeekBlock(c.id);
    ASSERT_NE(stream, nullptr);
    m7100::ReferenceValue value;
    ASSERT_TRUE(value.Read(*stream, nullptr));
    EXPECT_EQ(value.value, c.value);
    EXPECT_EQ(value.header.speed, c.number);
    EXPECT_EQ(FileTimeToU64(value.header.time), 1234567u);
    EXPECT_EQ(FileTimeToU64(value.header.measTime), 1234567u);
    EXPECT_EQ(value.header.linear, 1);
    EXPECT_TRUE(value.def == def);
  }
  store.Close();
  // Close ends access to the blocks, but the index already loaded stays in memory.
  EXPECT_EQ(store.SeekBlock(7), nullptr);
  EXPECT_EQ(store.Index().size(), 2u);
}

TEST(ReferenceStore, DamagedAndEdgeIndexes) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    std::size_t entries;
  };
  // One complete index entry: id 4 with its block at offset 8.
  const std::string entry = Bytes<std::uint32_t>(4) + Bytes<std::uint64_t>(8);
  const Case cases[] = {
      {"only the index offset", Bytes<std::uint64_t>(8), true, 0},
      {"index offset past the end", Bytes<std::uint64_t>(1000) + std::string(20, 'x'), true, 0},
      {"index offset at the end", Bytes<std::uint64_t>(28) + std::string(20, 'x'), true, 0},
      {"one entry", Bytes<std::uint64_t>(8) + entry, true, 1},
      {"repeated id", Bytes<std::uint64_t>(8) + entry + entry, true, 1},
      {"entry cut short", Bytes<std::uint64_t>(8) + entry + entry.substr(0, 7), false, 0},
      {"no index offset", std::string(5, '\0'), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pm::test::TempDir dir;
    pm::test::WriteFileBytes(dir.File("references"), c.bytes);
    ReferenceStore store;
    // An index offset at or past the end means an empty index, not a failure. An entry cut short
    // does fail, and the complete one before it is dropped too: those 27 bytes are 8 for the
    // offset, 12 for a full entry and 7 of the next.
    EXPECT_EQ(store.Open(dir.WFile(L"references").c_str()), c.ok);
    EXPECT_EQ(store.Index().size(), c.entries);
  }
  pm::test::TempDir dir;
  ReferenceStore store;
  EXPECT_FALSE(store.Open(dir.WFile(L"references").c_str()));

  // A block offset outside the file is no block.
  pm::test::WriteFileBytes(dir.File("references"),
                           Bytes<std::uint64_t>(8) + Bytes<std::uint32_t>(4) + Bytes<std::uint64_t>(500));
  // The entry is complete, so opening succeeds although 500 lies far outside the 20-byte file; the
  // offset is refused only when the block is sought.
  ASSERT_TRUE(store.Open(dir.WFile(L"references").c_str()));
  EXPECT_EQ(store.SeekBlock(4), nullptr);
}

TEST(Reference, SpectrumBlocksRoundTripInBothWidths) {
  pm::test::TempDir dir;
  MeasDef def = MakeDef(kMeasSpectrum);
  const int count = def.GetValueCount();
  ASSERT_GT(count, 0);
  std::vector<double> doubles(static_cast<std::size_t>(count));
  std::vector<float> floats(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    doubles[static_cast<std::size_t>(i)] = 0.1 * i;
    floats[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(i);
  }
  const FILETIME time = U64ToFileTime(99);
  const std::string wide = WriteBlock(dir, "Ref_00001.bin", [&](m7100::Stream& s) {
    EXPECT_TRUE(WriteReferenceDoubles(s, doubles, time, 3.0, &def));
  });
  // A block takes 131 bytes besides the definition and the values. Only the last term differs
  // between the widths, 8 bytes a value here and 4 for floats.
  EXPECT_EQ(wide.size(), 131 + def.ChunkSize() + 8u * static_cast<std::uint32_t>(count));
  EXPECT_EQ(At<std::uint32_t>(wide, 53), static_cast<std::uint32_t>(count));
  EXPECT_EQ(wide[29], 1);
  EXPECT_EQ(wide[30], 0);
  EXPECT_EQ(wide[31], 0);
  const std::string narrow = WriteBlock(dir, "narrow.bin", [&](m7100::Stream& s) {
    EXPECT_TRUE(WriteReferenceFloats(s, floats, time, 3.0, &def));
  });
  EXPECT_EQ(narrow.size(), 131 + def.ChunkSize() + 4u * static_cast<std::uint32_t>(count));

  m7100::StreamFile file;
  ASSERT_TRUE(file.OpenRead(dir.WFile(L"Ref_00001.bin").c_str()));
  m7100::ReferenceSpectrum spectrum;
  ASSERT_TRUE(spectrum.Read(file, nullptr));
  ASSERT_NE(spectrum.values, nullptr);
  EXPECT_EQ(spectrum.values[count - 1], 0.1 * (count - 1));
  ASSERT_TRUE(file.OpenRead(dir.WFile(L"narrow.bin").c_str()));
  // The caller chooses the read method that fits the stored width. Either way the values are held
  // as doubles, and 0.5 * 3 = 1.5 is exact in both types.
  ASSERT_TRUE(spectrum.ReadFloat(file, nullptr));
  EXPECT_EQ(spectrum.values[3], 1.5);

  // Missing definition or too few values: nothing is written.
  m7100::StreamFile out;
  ASSERT_TRUE(out.Create(dir.WFile(L"none.bin").c_str()));
  // The arguments are checked before the first byte goes out, which is why the file is still empty
  // after three refusals.
  EXPECT_FALSE(WriteReferenceDoubles(out, doubles, time, 0.0, nullptr));
  EXPECT_FALSE(WriteReferenceDoubles(out, std::vector<double>(2), time, 0.0, &def));
  EXPECT_FALSE(WriteReferenceDefinition(out, time, 0.0, nullptr));
  EXPECT_EQ(out.Size(), 0);
}

TEST(Reference, HandWrittenBlocks) {
  pm::test::TempDir dir;
  MeasDef dcDef = MakeDef(kMeasDc);
  MeasDef spectrumDef = MakeDef(kMeasSpectrum);
  MeasDef speedDef = MakeDef(kMeasSpeed);
  // The two flags tell the reader what stands between the header and the values: first the
  // definition, then the first channel's sensor chunk. A block written by hand has to keep that
  // order.
  auto header = [](std::uint32_t count, bool withDef, bool channel1) {
    MeasHeader h;
    h.valueCount = count;
    h.defFlag = withDef ? 1 : 0;
    h.channel1Flag = channel1 ? 1 : 0;
    return h;
  };

  // A DC block with the first channel's sensor chunk passed over before the value.
  WriteBlock(dir, "dc.bin", [&](m7100::Stream& s) {
    header(1, true, true).Write(s);
    dcDef.Write(s);
    DcSensor().WriteChunk(s);
    s.WriteDouble(42.5);
  });
  // A spectrum block of value count 0.
  WriteBlock(dir, "empty.bin", [&](m7100::Stream& s) {
    header(0, true, false).Write(s);
    spectrumDef.Write(s);
  });
  // A value count far beyond the file.
  WriteBlock(dir, "huge.bin", [&](m7100::Stream& s) {
    // 0x40000000 doubles would take 2^33 bytes, a product whose low 32 bits are all zero. A size
    // check done in 32 bits would see 0 and let the count through.
    header(0x40000000u, true, false).Write(s);
    spectrumDef.Write(s);
    s.WriteDouble(1.0);
  });
  // No definition: the fallback's.
  WriteBlock(dir, "nodef.bin", [&](m7100::Stream& s) {
    header(2, false, false).Write(s);
    s.WriteDouble(1.0);
    s.WriteDouble(2.0);
  });
  // A channel flag on a definition that is neither AC nor DC.
  WriteBlock(dir, "speed.bin", [&](m7100::Stream& s) {
    header(1, true, true).Write(s);
    speedDef.Write(s);
    s.WriteDouble(1.0);
  });

  m7100::StreamFile file;
  m7100::ReferenceValue value;
  ASSERT_TRUE(file.OpenRead(dir.WFile(L"dc.bin").c_str()));
  ASSERT_TRUE(value.Read(file, nullptr));
  EXPECT_EQ(value.value, 42.5);
  EXPECT_TRUE(value.def == dcDef);

  m7100::ReferenceSpectrum spectrum;
  ASSERT_TRUE(file.OpenRead(dir.WFile(L"empty.bin").c_str()));
  // A count of 0 is a valid spectrum: the read succeeds and leaves no value array.
  ASSERT_TRUE(spectrum.Read(file, nullptr));
  EXPECT_EQ(spectrum.header.valueCount, 0u);
  EXPECT_EQ(spectrum.values, nullptr);

  ASSERT_TRUE(file.OpenRead(dir.WFile(L"huge.bin").c_str()));
  EXPECT_FALSE(spectrum.Read(file, nullptr));
  EXPECT_EQ(file.GetError(), m7100::StructSizeError);
  EXPECT_EQ(spectrum.values, nullptr);

  ASSERT_TRUE(file.OpenRead(dir.WFile(L"nodef.bin").c_str()));
  EXPECT_FALSE(spectrum.Read(file, nullptr));
  // The failed read has already consumed the header, so the stream goes back to the start before
  // the second try with a fallback definition.
  ASSERT_TRUE(file.SeekBegin(0));
  ASSERT_TRUE(spectrum.Read(file, &spectrumDef));
  EXPECT_TRUE(spectrum.def == spectrumDef);
  EXPECT_EQ(spectrum.values[1], 2.0);

  ASSERT_TRUE(file.OpenRead(dir.WFile(L"speed.bin").c_str()));
  // The flag announces a sensor chunk, but a speed definition does not say whether it is an AC or
  // a DC one, so the read is refused.
  EXPECT_FALSE(value.Read(file, nullptr));
}
