/*
 * Checks how chunks are read and written: records that open with a 32-bit length which counts
 * itself, so that a reader can stop at the end or skip to it. Bytes lays out the input by hand,
 * MemOver puts a stream over it, and the tests compare the values, the position and the error code
 * the stream keeps. Sample is a record that grew by two fields; its two readers are run on both
 * layouts. The parameterized tests repeat this on memory, file and buffered file streams. The
 * global allocation functions are replaced for the whole program to measure the largest request.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/io/Chunk.h"
#include "core/io/StreamFile.h"
#include "core/io/StreamFileBuffered.h"
#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

// The largest single request to the global allocator, so that a test can show that a
// damaged count was refused before anything was allocated for it.
namespace {
// Constant-initialized, so it is ready before the first allocation, even one made while other
// globals are being set up.
std::atomic<std::size_t> g_largestAllocation{0};
}  // namespace

void* operator new(std::size_t size) {
  std::size_t seen = g_largestAllocation.load();
  // A failed exchange reloads seen with the current maximum, so the loop ends once size is stored
  // or a request at least as large is on record.
  while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
  }
  // malloc(0) may return null, which operator new must not do, so one byte is requested instead.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Every form that the matching deletes below free must come from malloc too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Going through the throwing form counts this request too.
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
// The replacement pair of the allocation above: new takes from malloc, so delete frees.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using m7100::Stream;
using m7100::StreamMem;

// Little-endian bytes written out by hand, independent of the code under test.
class Bytes {
 public:
  Bytes& U8(std::uint8_t v) {
    s_ += static_cast<char>(v);
    return *this;
  }
  // Lowest byte first, whatever the byte order of the machine: 0x12345678 becomes 78 56 34 12.
  Bytes& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
  Bytes& F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
  }
  // Takes a std::string so that zero bytes survive. Callers with such bytes must pass the length,
  // since a bare literal would end at the first zero.
  Bytes& Raw(const std::string& raw) {
    s_ += raw;
    return *this;
  }
  Bytes& Fill(std::size_t n, char c = '\x55') {
    s_.append(n, c);
    return *this;
  }
  const std::string& str() const { return s_; }
  std::size_t size() const { return s_.size(); }

 private:
  std::string s_;
};

// A memory stream over its own copy of some bytes.
class MemOver {
 public:
  // The stream is attached in the body because data_ is declared after s and is not built before
  // then. The stream works on the bytes of data_ itself, so data_ must not change while s is in
  // use.
  explicit MemOver(const std::string& bytes) : data_(bytes) {
    if (data_.empty()) return;
    s.Attach(data_.data(), static_cast<std::uint32_t>(data_.size()));
  }
  StreamMem s;

 private:
  std::string data_;
};

// A record in two versions: version 1 stores id and gain; version 2 appends a name and
// a level. Both readers start from the defaults.
struct Sample {
  // The defaults differ from zero and from the values the tests write, so a field left alone can
  // be told from one that was read.
  std::uint32_t id = 7;
  double gain = 1.5;
  std::wstring name = L"none";
  std::int32_t level = -1;
};

// The size is declared up front and counts the length word: 4 + 4 + 8 = 16. The fields go straight
// to the stream, and End compares the position reached with the declared size.
bool WriteSampleV1(Stream& s, const Sample& r) {
  ChunkWriter w;
  return w.Begin(s, 4 + 4 + 8) && s.WriteU32(r.id) && s.WriteDouble(r.gain) && w.End();
}

// The size depends on the text: with the name "name" it is 4 + 4 + 8 + 12 + 4 = 32. New fields
// must follow the old ones, or ReadSampleV1 would take them for id and gain.
bool WriteSampleV2(Stream& s, const Sample& r) {
  ChunkWriter w;
  return w.Begin(s, 4 + 4 + 8 + ChunkSizeOfWString(r.name) + 4) && s.WriteU32(r.id) && s.WriteDouble(r.gain) &&
         w.WriteWString(r.name) && s.WriteI32(r.level) && w.End();
}

// The reset comes first, so a field missing from the chunk gets its default and not the value of
// the record read into r before.
bool ReadSampleV1(Stream& s, Sample& r) {
  r = Sample{};
  ChunkReader c;
  return c.Begin(s) && c.ReadU32(r.id) && c.ReadDouble(r.gain) && c.End();
}

// On a version 1 chunk the last two reads start at the chunk's end. They succeed and change
// nothing, so the chain still reaches End.
bool ReadSampleV2(Stream& s, Sample& r) {
  r = Sample{};
  ChunkReader c;
  return c.Begin(s) && c.ReadU32(r.id) && c.ReadDouble(r.gain) && c.ReadWString(r.name) && c.ReadI32(r.level) &&
         c.End();
}

// ---- the documented layout cases, on a memory stream

TEST(ChunkReading, EmptyChunkLeavesEveryFieldAtItsDefault) {
  // Length 4 covers the length word alone. The word behind it belongs to whatever follows, and the
  // position 4 shows that it was not consumed.
  MemOver m(Bytes().U32(4).U32(0xDEADBEEF).str());
  Sample r;
  ASSERT_TRUE(ReadSampleV2(m.s, r));
  EXPECT_EQ(r.id, 7u);
  EXPECT_EQ(r.gain, 1.5);
  EXPECT_EQ(r.name, L"none");
  EXPECT_EQ(r.level, -1);
  EXPECT_EQ(m.s.Tell(), 4);
}

TEST(ChunkReading, LongerChunkIsSkippedToItsEnd) {
  // 40 = 4 length + 4 id + 8 gain + 24 unknown bytes. The reader knows the first 16, and End must
  // seek over the rest to where 0xABCD starts.
  MemOver m(Bytes().U32(40).U32(11).F64(2.5).U32(99).Fill(20).U32(0xABCD).str());
  Sample r;
  ASSERT_TRUE(ReadSampleV1(m.s, r));
  EXPECT_EQ(r.id, 11u);
  EXPECT_EQ(r.gain, 2.5);
  EXPECT_EQ(m.s.Tell(), 40);
}

TEST(ChunkReading, FieldStartingAtTheEndKeepsItsDefault) {
  // The chunk ends at 4 + 8 = 12, exactly where the second double starts. Its bytes exist in the
  // data but lie outside the chunk, so they must not be used.
  MemOver m(Bytes().U32(12).F64(3.25).F64(8.0).str());
  double first = -1, second = -1;
  ChunkReader c;
  ASSERT_TRUE(c.Begin(m.s));
  ASSERT_TRUE(c.ReadDouble(first));
  ASSERT_TRUE(c.ReadDouble(second));
  ASSERT_TRUE(c.End());
  EXPECT_EQ(first, 3.25);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(m.s.Tell(), 12);
}

TEST(ChunkReading, FieldRunningPastTheEndIsReadWholeThenEndFailsWith20) {
  // The double starts at 4, inside a chunk that ends at 10, and runs to 12. Its start decides, so
  // it is read whole; End then finds the position past 10, fails and moves back to 10.
  MemOver m(Bytes().U32(10).F64(6.5).U32(0).str());
  double value = 0;
  ChunkReader c;
  ASSERT_TRUE(c.Begin(m.s));
  ASSERT_TRUE(c.ReadDouble(value));
  EXPECT_EQ(value, 6.5);
  EXPECT_FALSE(c.End());
  EXPECT_EQ(m.s.GetError(), m7100::StructSizeError);
  EXPECT_EQ(m.s.Tell(), 10);
}

TEST(ChunkReading, LengthsBelowFourFailAtEndWith20) {
  for (std::uint32_t length : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(length);
    // Begin accepts these lengths. With length 2 the position behind the length word, 4, is
    // already past the end, so End fails and goes back to 2, inside the length word.
    MemOver m(Bytes().U32(length).U32(5).U32(6).str());
    std::uint32_t field = 42;
    ChunkReader c;
    ASSERT_TRUE(c.Begin(m.s));
    EXPECT_EQ(c.Length(), length);
    EXPECT_TRUE(c.ReadU32(field));
    EXPECT_EQ(field, 42u);  // the length word already reaches past the end
    EXPECT_FALSE(c.End());
    EXPECT_EQ(m.s.GetError(), m7100::StructSizeError);
    EXPECT_EQ(m.s.Tell(), length);
  }
}

TEST(ChunkReading, BeginAtTheEndOfTheDataIsEof) {
  MemOver m(Bytes().U32(8).U32(0).str());
  ASSERT_TRUE(m.s.SeekEnd(0));
  ChunkReader c;
  EXPECT_FALSE(c.Begin(m.s));
  EXPECT_EQ(m.s.GetError(), m7100::Eof);

  // Two of the four length bytes give Eof as well: until a length has been read, there is no chunk
  // whose size could be wrong.
  MemOver partial(Bytes().U8(8).U8(0).str());
  ChunkReader p;
  EXPECT_FALSE(p.Begin(partial.s));
  EXPECT_EQ(partial.s.GetError(), m7100::Eof);
}

TEST(ChunkReading, DataEndingInsideAFieldIs20) {
  // The chunk claims 16 bytes; the data stops two bytes into the double.
  MemOver m(Bytes().U32(16).U32(3).U8(1).U8(2).str());
  Sample r;
  // Inside a chunk, running out of data means that its length is wrong, hence StructSizeError and
  // not Eof. id was stored before the failure; the half-read double is dropped.
  EXPECT_FALSE(ReadSampleV1(m.s, r));
  EXPECT_EQ(r.id, 3u);
  EXPECT_EQ(r.gain, 1.5);
  EXPECT_EQ(m.s.GetError(), m7100::StructSizeError);
}

TEST(ChunkReading, TypedFieldsBytesAndEnumerations) {
  enum class Kind : std::int32_t { A = 1, B = 2, C = -5 };
  // The sizes add up to 35, in the order of the reads below. The flag byte is 2, to show that a
  // true bool need not be stored as 1, and the 64-bit values come low word first.
  MemOver m(Bytes()
                .U32(4 + 1 + 1 + 2 + 4 + 4 + 8 + 8 + 3)
                .U8(0xFE)
                .U8(2)
                .U8(0x34)
                .U8(0x12)
                .I32(-5)
                .U32(0x3F800000)  // 1.0f
                .U32(0xFFFFFFFF)
                .U32(0x7FFFFFFF)  // i64 0x7FFFFFFF_FFFFFFFF
                .U32(1)
                .U32(2)  // u64 0x00000002_00000001
                .U8('a')
                .U8('b')
                .U8('c')
                .str());
  std::uint8_t u8 = 0;
  bool flag = false;
  std::uint16_t u16 = 0;
  Kind kind = Kind::A;
  float f = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  std::uint8_t run[3] = {};
  ChunkReader c;
  ASSERT_TRUE(c.Begin(m.s));
  ASSERT_TRUE(c.ReadU8(u8) && c.ReadBool(flag) && c.ReadU16(u16) && c.ReadEnum(kind) && c.ReadFloat(f) &&
              c.ReadI64(i64) && c.ReadU64(u64) && c.ReadByteRun(run, 3) && c.End());
  EXPECT_EQ(u8, 0xFE);
  EXPECT_TRUE(flag);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(kind, Kind::C);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(i64, INT64_MAX);
  EXPECT_EQ(u64, 0x0000000200000001ull);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(run), 3), "abc");
}

TEST(ChunkReading, ByteRunStopsAtTheChunkEnd) {
  // Length 6 leaves two bytes after the length word. Unlike a double, a run is cut at the chunk's
  // end: x and y are stored, z and w stay unread, and the call succeeds.
  MemOver m(Bytes().U32(6).U8('x').U8('y').U8('z').U8('w').str());
  std::uint8_t run[4] = {'-', '-', '-', '-'};
  ChunkReader c;
  ASSERT_TRUE(c.Begin(m.s));
  ASSERT_TRUE(c.ReadByteRun(run, 4));
  ASSERT_TRUE(c.End());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(run), 4), "xy--");
}

TEST(ChunkReading, RawReadIgnoresTheChunkEnd) {
  // ReadRaw reads from 4 to 8 although the chunk ends at 4. The overrun shows up in End, so a
  // caller of ReadRaw must mind the length itself.
  MemOver m(Bytes().U32(4).Raw("tail").str());
  char raw[4];
  ChunkReader c;
  ASSERT_TRUE(c.Begin(m.s));
  ASSERT_TRUE(c.ReadRaw(raw, 4));
  EXPECT_EQ(std::string(raw, 4), "tail");
  EXPECT_FALSE(c.End());
  EXPECT_EQ(m.s.GetError(), m7100::StructSizeError);
}

TEST(ChunkReading, FailureOtherThanEofKeepsTheStreamsCode) {
  pm::test::TempDir dir;
  const std::wstring path = pm::Utf8ToWide(dir.File("f"));
  pm::test::WriteFileBytes(dir.File("f"), Bytes().U32(12).F64(1.0).str());
  pm::FaultScope faults;
  m7100::StreamFile s;
  ASSERT_TRUE(s.OpenRead(path.c_str()));
  ChunkReader c;
  ASSERT_TRUE(c.Begin(s));
  // Set after Begin, so that the length word is read normally and the fault meets the double.
  // Running out of data becomes StructSizeError inside a chunk, but a real read error must come
  // through unchanged.
  pm::FailCall("_read", 1, ERROR_ACCESS_DENIED);
  double value = 0;
  EXPECT_FALSE(c.ReadDouble(value));
  EXPECT_EQ(s.GetError(), m7100::Read);
}

TEST(ChunkReading, WithoutAPositionFieldsFailQuietlyAndTheRestWith25) {
  pm::test::TempDir dir;
  const std::wstring path = pm::Utf8ToWide(dir.File("f"));
  pm::test::WriteFileBytes(dir.File("f"), Bytes().U32(12).F64(1.0).str());
  m7100::StreamFile s;
  ASSERT_TRUE(s.OpenRead(path.c_str()));
  ChunkReader c;
  ASSERT_TRUE(c.Begin(s));
  // The reader still works on s, which has no position from here on.
  s.Close();
  double value = 0;
  EXPECT_FALSE(c.ReadDouble(value));
  EXPECT_EQ(s.GetError(), m7100::NoError);
  EXPECT_FALSE(c.SkipNested());
  EXPECT_EQ(s.GetError(), m7100::Read);
  // The code is sticky: without the reset, the next check would be met by the code SkipNested
  // left.
  s.ResetError();
  EXPECT_FALSE(c.End());
  EXPECT_EQ(s.GetError(), m7100::Read);
  s.ResetError();
  ChunkReader again;
  EXPECT_FALSE(again.Begin(s));
  EXPECT_EQ(s.GetError(), m7100::Read);
}

// ---- nested chunks

TEST(ChunkNested, SkipByLength) {
  struct Case {
    std::uint32_t nested;
    bool ok;
    std::int64_t position;  // after SkipNested
  };
  // The nested length counts itself, so 12 moves from 4 to 16, and 4 ends right behind the length
  // word at 8. Length 0 passes as empty; 1 to 3 cannot cover their own length word and fail with
  // Read.
  const Case cases[] = {
      {0, true, 8}, {1, false, 8}, {2, false, 8}, {3, false, 8}, {4, true, 8}, {12, true, 16},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.nested);
    MemOver m(Bytes().U32(24).U32(k.nested).Fill(16).str());
    ChunkReader c;
    ASSERT_TRUE(c.Begin(m.s));
    EXPECT_EQ(c.SkipNested(), k.ok);
    EXPECT_EQ(m.s.Tell(), k.position);
    EXPECT_EQ(m.s.GetError(), k.ok ? m7100::NoError : m7100::Read);
  }
}

TEST(ChunkNested, OutsideTheChunkNothingIsSkipped) {
  // The outer chunk ends at 4, so the word 12 is not a nested length. The call succeeds, as for a
  // missing field, and the position stays.
  MemOver m(Bytes().U32(4).U32(12).Fill(8).str());
  ChunkReader c;
  ASSERT_TRUE(c.Begin(m.s));
  EXPECT_TRUE(c.SkipNested());
  EXPECT_EQ(m.s.Tell(), 4);
}

TEST(ChunkNested, LengthCutByTheEndOfTheDataIs20) {
  MemOver m(Bytes().U32(20).U8(9).U8(0).str());
  ChunkReader c;
  ASSERT_TRUE(c.Begin(m.s));
  EXPECT_FALSE(c.SkipNested());
  EXPECT_EQ(m.s.GetError(), m7100::StructSizeError);
}

TEST(ChunkNested, EmptyNestedWrittenAsTheLengthFourAlone) {
  unsigned char block[8] = {};
  StreamMem s;
  ASSERT_TRUE(s.Attach(block, 8));
  ChunkWriter w;
  ASSERT_TRUE(w.Begin(s, 8));
  ASSERT_TRUE(w.WriteEmptyNested());
  ASSERT_TRUE(w.End());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), Bytes().U32(8).U32(4).str());
}

// ---- texts

TEST(ChunkText, WideTextIsCountThenUtf16) {
  // A text takes 4 bytes for its count plus its content, without a terminator: 4 + 3 * 2 = 10 for
  // wide text, 4 + 5 = 9 for narrow text.
  EXPECT_EQ(ChunkSizeOfWString(L"abc"), 10u);
  EXPECT_EQ(ChunkSizeOfWString(L"\U0001F600"), 8u);  // one code point, two UTF-16 units
  EXPECT_EQ(ChunkSizeOfString("hello"), 9u);
  EXPECT_EQ(ChunkSizeOfString(""), 4u);

  unsigned char block[32] = {};
  StreamMem s;
  ASSERT_TRUE(s.Attach(block, sizeof block));
  ChunkWriter w;
  ASSERT_TRUE(w.Begin(s, 4 + 10 + 8 + 6));
  ASSERT_TRUE(w.WriteWString(L"abc"));
  ASSERT_TRUE(w.WriteWString(CString(L"\U0001F600")));
  ASSERT_TRUE(w.WriteString("hi"));
  ASSERT_TRUE(w.End());
  // The counts are in bytes, not characters: 6 for abc. The emoji is the surrogate pair D83D DE00,
  // stored low byte first.
  const std::string expected = Bytes()
                                   .U32(28)
                                   .U32(6)
                                   .Raw(std::string("a\0b\0c\0", 6))
                                   .U32(4)
                                   .Raw(std::string("\x3D\xD8\x00\xDE", 4))
                                   .U32(2)
                                   .Raw("hi")
                                   .str();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 28), expected);

  ASSERT_TRUE(s.Rewind());
  std::wstring a;
  CString b;
  CStringA c;
  ChunkReader r;
  ASSERT_TRUE(r.Begin(s) && r.ReadWString(a) && r.ReadWString(b) && r.ReadString(c) && r.End());
  EXPECT_EQ(a, L"abc");
  EXPECT_EQ(b, CString(L"\U0001F600"));
  EXPECT_EQ(c, CStringA("hi"));
}

TEST(ChunkText, FixedArraysCountUpToTheFirstZeroOrTheCapacity) {
  const wchar_t wide[5] = {L'a', L'b', 0, L'c', L'd'};
  // The zero at index 2 ends the text: 4 + 2 * 2 = 8. With capacity 1 the count stops earlier: 4 +
  // 2 = 6. The narrow array has no zero, so the capacity must bound the search.
  EXPECT_EQ(ChunkSizeOfWChars(wide, 5), 8u);
  EXPECT_EQ(ChunkSizeOfWChars(wide, 1), 6u);
  const char narrow[3] = {'x', 'y', 'z'};  // no terminator
  EXPECT_EQ(ChunkSizeOfChars(narrow, 3), 7u);
  EXPECT_EQ(ChunkSizeOfChars(narrow, 0), 4u);
  const std::wstring texts[3] = {L"", L"ab", L"xyz"};
  EXPECT_EQ(ChunkSizeOfWStrings(texts, 3), 4u + 8u + 10u);
}

TEST(ChunkText, ArraysOfWideTexts) {
  unsigned char block[64] = {};
  StreamMem s;
  ASSERT_TRUE(s.Attach(block, sizeof block));
  const CString texts[3] = {CString(L"one"), CString(L""), CString(L"three")};
  ChunkWriter w;
  ASSERT_TRUE(w.Begin(s, 4 + ChunkSizeOfWStrings(texts, 3)));
  ASSERT_TRUE(w.WriteWStrings(texts, 3));
  // Counts of 0 and below write nothing; one extra byte would make End fail against the declared
  // size.
  ASSERT_TRUE(w.WriteWStrings(texts, 0));
  ASSERT_TRUE(w.WriteWStrings(texts, -1));
  ASSERT_TRUE(w.End());

  ASSERT_TRUE(s.Rewind());
  CString back[3] = {CString(L"x"), CString(L"kept"), CString(L"y")};
  ChunkReader r;
  ASSERT_TRUE(r.Begin(s) && r.ReadWStrings(back, 3) && r.End());
  EXPECT_EQ(back[0], CString(L"one"));
  EXPECT_EQ(back[1], CString(L"kept"));  // a count of 0 leaves the text as it was
  EXPECT_EQ(back[2], CString(L"three"));
}

TEST(ChunkText, DamagedAndMissingCounts) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    int code;
    std::wstring text;
  };
  // The count is held against the chunk first, then against the data. 100 bytes from offset 8 end
  // at 108: past a chunk of 12 that is StructSizeError, while a chunk of 200 has room but the data
  // has not, hence Eof. 0xFFFFFFF0 ends at 0xFFFFFFF8, still within the claimed length, so it is
  // Eof too. An odd count of 3 gives one character and U+FFFD for the half one.
  const Case cases[] = {
      {"count 0", Bytes().U32(8).U32(0).str(), true, m7100::NoError, L"old"},
      {"count outside the chunk", Bytes().U32(4).U32(2).Raw(std::string("a\0", 2)).str(), true, m7100::NoError,
       L"old"},
      {"odd count", Bytes().U32(11).U32(3).Raw(std::string("a\0b", 3)).str(), true, m7100::NoError, L"a\uFFFD"},
      {"count past the chunk", Bytes().U32(12).U32(100).Fill(100).str(), false, m7100::StructSizeError, L"old"},
      {"count past the data", Bytes().U32(200).U32(100).Fill(10).str(), false, m7100::Eof, L"old"},
      {"count far beyond everything", Bytes().U32(0xFFFFFFFF).U32(0xFFFFFFF0).Fill(10).str(), false, m7100::Eof,
       L"old"},
      {"count cut by the end of the data", Bytes().U32(12).U8(4).str(), false, m7100::StructSizeError, L"old"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MemOver m(k.bytes);
    std::wstring text = L"old";
    ChunkReader r;
    ASSERT_TRUE(r.Begin(m.s));
    EXPECT_EQ(r.ReadWString(text), k.ok);
    EXPECT_EQ(m.s.GetError(), k.code);
    EXPECT_EQ(text, k.text);
  }
}

// ---- writing

TEST(ChunkWriting, DeclaredSizeMustMatch) {
  for (int written : {16, 20, 24}) {
    SCOPED_TRACE(written);
    unsigned char block[32] = {};
    StreamMem s;
    ASSERT_TRUE(s.Attach(block, sizeof block));
    ChunkWriter w;
    ASSERT_TRUE(w.Begin(s, 20));
    // The loop starts at 4 because the length word is already written: 16 stands for the length
    // and three words.
    for (int i = 4; i < written; i += 4) ASSERT_TRUE(s.WriteU32(static_cast<std::uint32_t>(i)));
    EXPECT_EQ(w.End(), written == 20);
    EXPECT_EQ(s.GetError(), written == 20 ? m7100::NoError : m7100::StructSizeError);
  }
}

TEST(ChunkWriting, NoPositionIs24) {
  // A stream that was not opened has no position. After the reset below, End must report this on
  // its own, without the code left by Begin.
  m7100::StreamFile closed;
  ChunkWriter w;
  EXPECT_FALSE(w.Begin(closed, 8));
  EXPECT_EQ(closed.GetError(), m7100::Write);
  closed.ResetError();
  EXPECT_FALSE(w.End());
  EXPECT_EQ(closed.GetError(), m7100::Write);
}

// ---- lists

struct LoopEntry {
  std::uint32_t channel = 0;
  double scale = 1.0;
};

// Unlike the Sample readers, this one does not reset e: it relies on ReadList to hand it elements
// with default values.
bool ReadLoopEntry(Stream& s, LoopEntry& e) {
  ChunkReader c;
  return c.Begin(s) && c.ReadU32(e.channel) && c.ReadDouble(e.scale) && c.End();
}

TEST(ChunkList, ChunkEndingEarlyYieldsDefaultElements) {
  // 24 = 4 length + 4 count + 16 for one entry, although the count says 3. The other two become
  // defaults; 0xFEEDFACE behind the chunk must not be taken as the length of a second entry.
  MemOver m(Bytes().U32(4 + 4 + 16).U32(3).U32(16).U32(5).F64(2.0).U32(0xFEEDFACE).str());
  std::vector<LoopEntry> list(7);
  ChunkReader c;
  ASSERT_TRUE(c.Begin(m.s));
  ASSERT_TRUE(c.ReadList(list, ReadLoopEntry));
  ASSERT_TRUE(c.End());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].channel, 5u);
  EXPECT_EQ(list[0].scale, 2.0);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(list[i].channel, 0u);
    EXPECT_EQ(list[i].scale, 1.0);
  }
  EXPECT_EQ(m.s.Tell(), 24);
}

TEST(ChunkList, CountsAndFailures) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    int code;
    std::size_t size;
  };
  // Missing entries become defaults, so a count of 0xFFFFFFFF would create billions of them if it
  // were not held against the bytes that exist. In the last case the first entry has length 2,
  // which its own End rejects. A failure leaves the list empty. So does a count outside the chunk,
  // though that succeeds; a text would keep its old content there.
  const Case cases[] = {
      {"count outside the chunk", Bytes().U32(4).U32(2).str(), true, m7100::NoError, 0},
      {"huge count in a chunk ending after it", Bytes().U32(8).U32(0xFFFFFFFF).U32(12).str(), false,
       m7100::StructSizeError, 0},
      {"count above the chunk's bytes", Bytes().U32(12).U32(0xFFFFFFFF).U32(0).str(), false,
       m7100::StructSizeError, 0},
      {"count above the data", Bytes().U32(0xFFFFFFFF).U32(1000000).Fill(40).str(), false, m7100::StructSizeError,
       0},
      {"count cut by the end of the data", Bytes().U32(16).U8(1).str(), false, m7100::StructSizeError, 0},
      {"element cut by the end of the data", Bytes().U32(100).U32(2).U32(16).U32(1).str(), false,
       m7100::StructSizeError, 0},
      {"damaged element", Bytes().U32(40).U32(2).U32(2).Fill(30).str(), false, m7100::StructSizeError, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MemOver m(k.bytes);
    std::vector<LoopEntry> list(3);
    ChunkReader c;
    ASSERT_TRUE(c.Begin(m.s));
    EXPECT_EQ(c.ReadList(list, ReadLoopEntry), k.ok);
    EXPECT_EQ(m.s.GetError(), k.code);
    EXPECT_EQ(list.size(), k.size);
  }
}

TEST(ChunkList, PlainList) {
  auto readWord = [](Stream& s, std::uint32_t& v) { return s.ReadU32(v); };
  {
    MemOver m(Bytes().U32(2).U32(10).U32(20).str());
    std::vector<std::uint32_t> list{1, 2, 3};
    ASSERT_TRUE(ReadPlainList(m.s, list, readWord));
    EXPECT_EQ(list, (std::vector<std::uint32_t>{10, 20}));
  }
  {
    // 0x40000000 elements of four bytes make 2^32, which wraps to 0 in 32-bit arithmetic. The
    // count must be refused even so.
    MemOver m(Bytes().U32(0x40000000).U32(10).str());
    std::vector<std::uint32_t> list{1};
    EXPECT_FALSE(ReadPlainList(m.s, list, readWord));
    EXPECT_EQ(m.s.GetError(), m7100::StructSizeError);
    EXPECT_TRUE(list.empty());
  }
  {
    MemOver m(Bytes().U8(1).str());
    std::vector<std::uint32_t> list{1};
    EXPECT_FALSE(ReadPlainList(m.s, list, readWord));
    EXPECT_EQ(m.s.GetError(), m7100::Eof);
    EXPECT_EQ(list.size(), 1u);  // the count could not be read: nothing changed
  }
  {
    // The second element is cut off. The first one is kept, whereas ReadList drops what it had
    // read, and with no chunk around the list the code stays Eof.
    MemOver m(Bytes().U32(2).U32(10).U8(1).str());
    std::vector<std::uint32_t> list;
    EXPECT_FALSE(ReadPlainList(m.s, list, readWord));
    EXPECT_EQ(m.s.GetError(), m7100::Eof);
    EXPECT_EQ(list, (std::vector<std::uint32_t>{10}));
  }
}

// ---- round trips on every kind of stream

enum class Kind { Memory, File, Buffered };

// GetParam() selects the kind of stream. Written and Over share the file "data", so Over replaces
// what Written left there. The reference from Over is valid until its next call, and a memory
// stream reads bytes_ directly.
class ChunkOnStreams : public ::testing::TestWithParam<Kind> {
 protected:
  // A stream reading the given bytes.
  Stream& Over(const std::string& bytes) {
    bytes_ = bytes;
    switch (GetParam()) {
      case Kind::Memory: {
        auto m = std::make_unique<StreamMem>();
        if (!bytes_.empty()) m->Attach(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
        stream_ = std::move(m);
        break;
      }
      case Kind::File: {
        pm::test::WriteFileBytes(dir_.File("data"), bytes);
        auto f = std::make_unique<m7100::StreamFile>();
        EXPECT_TRUE(f->OpenRead(Path().c_str()));
        stream_ = std::move(f);
        break;
      }
      case Kind::Buffered: {
        pm::test::WriteFileBytes(dir_.File("data"), bytes);
        auto f = std::make_unique<m7100::StreamFileBuffered>();
        EXPECT_TRUE(f->OpenRead(Path().c_str()));
        stream_ = std::move(f);
        break;
      }
    }
    return *stream_;
  }
  // Writes with a stream of the kind and gives the bytes written.
  template <class Fill>
  std::string Written(Fill fill) {
    switch (GetParam()) {
      case Kind::Memory: {
        // Limits what fill may write to 4096 bytes. Tell() then gives the part in use, and the
        // zeros behind it are cut off.
        std::string block(4096, '\0');
        StreamMem m;
        m.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
        EXPECT_TRUE(fill(static_cast<Stream&>(m)));
        return block.substr(0, static_cast<std::size_t>(m.Tell()));
      }
      case Kind::File: {
        m7100::StreamFile f;
        EXPECT_TRUE(f.Create(Path().c_str()));
        EXPECT_TRUE(fill(static_cast<Stream&>(f)));
        break;
      }
      case Kind::Buffered: {
        // f is destroyed on leaving this block, before the file is read below. The result depends
        // on that: bytes still in the stream's buffer would be missing.
        m7100::StreamFileBuffered f;
        EXPECT_TRUE(f.Create(Path().c_str()));
        EXPECT_TRUE(fill(static_cast<Stream&>(f)));
        break;
      }
    }
    return pm::test::ReadFileBytes(dir_.File("data"));
  }
  std::wstring Path() const { return pm::Utf8ToWide(dir_.File("data")); }

  pm::test::TempDir dir_;
  pm::FaultScope faults_;
  std::string bytes_;
  // Declared last and so destroyed first, before the bytes and the folder it reads from.
  std::unique_ptr<Stream> stream_;
};

TEST_P(ChunkOnStreams, OlderAndNewerChunksReadByBothVersions) {
  const Sample a{1, 0.5, L"ignored", 3};
  const Sample b{2, -4.0, L"Pump \u00e9 2", 77};
  const std::string bytes = Written([&](Stream& s) {
    return WriteSampleV1(s, a) && WriteSampleV2(s, b) && WriteSampleV2(s, a);
  });
  // The name of b has 8 characters, so v2b = 16 + 20 + 4 = 40. The first chunk takes 16 and the
  // third, with 7 characters, 38: 94 bytes in all.
  const std::size_t v1 = 16, v2b = 16 + ChunkSizeOfWString(b.name) + 4;
  ASSERT_EQ(bytes.size(), v1 + v2b + 16 + ChunkSizeOfWString(a.name) + 4);

  Stream& s = Over(bytes);
  Sample r;
  ASSERT_TRUE(ReadSampleV2(s, r));  // older chunk: later fields at their defaults
  EXPECT_EQ(r.id, 1u);
  EXPECT_EQ(r.gain, 0.5);
  EXPECT_EQ(r.name, L"none");
  EXPECT_EQ(r.level, -1);
  ASSERT_TRUE(ReadSampleV2(s, r));
  EXPECT_EQ(r.name, L"Pump \u00e9 2");
  EXPECT_EQ(r.level, 77);

  ASSERT_TRUE(s.Rewind());
  ASSERT_TRUE(ReadSampleV1(s, r));
  ASSERT_TRUE(ReadSampleV1(s, r));  // newer chunk: skipped to its end
  EXPECT_EQ(r.id, 2u);
  EXPECT_EQ(r.gain, -4.0);
  EXPECT_EQ(s.Tell(), static_cast<std::int64_t>(v1 + v2b));
  ASSERT_TRUE(ReadSampleV1(s, r));
  EXPECT_EQ(r.id, 1u);
  EXPECT_EQ(s.Tell(), s.Size());
  EXPECT_FALSE(ReadSampleV1(s, r));
  EXPECT_EQ(s.GetError(), m7100::Eof);
}

TEST_P(ChunkOnStreams, FileEndingMidFieldIs20) {
  const Sample b{2, -4.0, L"name", 77};
  std::string bytes = Written([&](Stream& s) { return WriteSampleV2(s, b); });
  bytes.resize(bytes.size() - 2);  // the level loses its last two bytes
  Stream& s = Over(bytes);
  Sample r;
  // The chunk claims 32 bytes and 30 are left. The name was read before the failure and stays;
  // level keeps the default set by the reader.
  EXPECT_FALSE(ReadSampleV2(s, r));
  EXPECT_EQ(r.name, L"name");
  EXPECT_EQ(r.level, -1);
  EXPECT_EQ(s.GetError(), m7100::StructSizeError);
}

// A byte run is read in one piece: data ending inside it still leaves the bytes that were
// there, the stream at the end and 20, as reading byte by byte did.
TEST_P(ChunkOnStreams, ByteRunCutByTheEndOfTheData) {
  Stream& s = Over(Bytes().U32(12).U8('a').U8('b').U8('c').str());
  std::uint8_t run[8] = {'-', '-', '-', '-', '-', '-', '-', '-'};
  ChunkReader c;
  ASSERT_TRUE(c.Begin(s));
  EXPECT_FALSE(c.ReadByteRun(run, 8));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(run), 8), "abc-----");
  EXPECT_EQ(s.GetError(), m7100::StructSizeError);
  EXPECT_EQ(s.Tell(), 7);
}

TEST_P(ChunkOnStreams, CountsFarBeyondTheFileFailBeforeAllocating) {
  Stream& s = Over(Bytes().U32(0xFFFFFFFF).U32(0x7FFFFFFF).U32(0xFFFFFFFE).Fill(64).str());
  ChunkReader c;
  ASSERT_TRUE(c.Begin(s));
  // Set back once the stream is open, so that its buffers and the copies of the bytes do not
  // count. A buffer for the text alone would then show as 0x7FFFFFFF bytes.
  g_largestAllocation = 0;
  std::string text = "kept";
  EXPECT_FALSE(c.ReadString(text));
  EXPECT_EQ(s.GetError(), m7100::Eof);
  EXPECT_EQ(text, "kept");
  s.ResetError();
  std::vector<LoopEntry> list;
  EXPECT_FALSE(c.ReadList(list, ReadLoopEntry));
  EXPECT_EQ(s.GetError(), m7100::StructSizeError);
  EXPECT_TRUE(list.empty());
  EXPECT_LT(g_largestAllocation.load(), 4096u);
}

TEST_P(ChunkOnStreams, StickyCodeSurvivesLaterSuccess) {
  // The double runs to 12 in a chunk of 10. End goes back to 10, so next takes F0 3F 04 00 as its
  // length: two bytes of the double and two of the word 4. That it reads at all is what counts.
  Stream& s = Over(Bytes().U32(10).F64(1.0).U32(4).Fill(4).str());
  double value = 0;
  ChunkReader c;
  ASSERT_TRUE(c.Begin(s) && c.ReadDouble(value));
  EXPECT_FALSE(c.End());
  ChunkReader next;
  ASSERT_TRUE(next.Begin(s));  // the following bytes still read
  EXPECT_EQ(s.GetError(), m7100::StructSizeError);
}

// A suite of its own, so that it can run without the memory stream. The tests of ChunkOnStreams
// are not inherited with the fixture.
class ChunkOnFiles : public ChunkOnStreams {};

TEST_P(ChunkOnFiles, DiscFullWhileWritingIs24) {
  std::unique_ptr<Stream> s;
  if (GetParam() == Kind::File) {
    auto f = std::make_unique<m7100::StreamFile>();
    ASSERT_TRUE(f->Create(Path().c_str()));
    pm::FailCall("_write", 3, ERROR_DISK_FULL);
    s = std::move(f);
  } else {
    auto f = std::make_unique<m7100::StreamFileBuffered>();
    ASSERT_TRUE(f->Create(Path().c_str()));
    pm::FailCall("fwrite", 1, ERROR_DISK_FULL);
    s = std::move(f);
  }
  // The text alone takes 80000 bytes, so a buffered stream has to write during the call, and the
  // error shows before the file is closed.
  const Sample big{1, 2.0, std::wstring(40000, L'x'), 3};  // beyond any stream buffer
  EXPECT_FALSE(WriteSampleV2(*s, big));
  EXPECT_EQ(s->GetError(), m7100::Write);
}

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  return info.param == Kind::Memory ? "Memory" : info.param == Kind::File ? "File" : "Buffered";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChunkOnStreams, ::testing::Values(Kind::Memory, Kind::File, Kind::Buffered), KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, ChunkOnFiles, ::testing::Values(Kind::File, Kind::Buffered), KindName);

}  // namespace
