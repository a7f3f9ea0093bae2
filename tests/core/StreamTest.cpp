/*
 * Pins down what the memory stream and the two file streams return, where they leave the position
 * and which error code they set. The memory tests share one ten-byte block. The FileStreams tests
 * run once for each file class, and two derived fixtures hold the behaviour in which those classes
 * differ. File tests work inside a TempDir and provoke system errors by naming the call that shall
 * fail. An error code stays until ResetError, so a test resets it wherever the next code must come
 * from the next call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/io/StreamFile.h"
#include "core/io/StreamFileBuffered.h"
#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

namespace {

using m7100::Stream;
using m7100::StreamFile;
using m7100::StreamFileBuffered;
using m7100::StreamMem;

// ---- memory stream

class MemStream : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each byte is its own offset as a digit, so text read back shows where it came from.
    for (int i = 0; i < 10; ++i) block_[i] = static_cast<unsigned char>('0' + i);
    ASSERT_TRUE(s_.Attach(block_, 10));
  }
  // The stream writes straight into this array, which lets tests check the result without reading
  // through the stream.
  unsigned char block_[10];
  StreamMem s_;
};

TEST_F(MemStream, WriteOverTheEndCopiesWhatFitsThenEvenAnEmptyReadFails) {
  ASSERT_TRUE(s_.SeekBegin(8));
  // From 8 only two of the four bytes fit: "ab" lands at offsets 8 and 9, the position stops at
  // 10, and the call still returns false. A false result therefore does not mean that nothing was
  // written.
  EXPECT_FALSE(s_.Write("abcd", 4));
  EXPECT_EQ(s_.GetError(), m7100::Eof);
  EXPECT_EQ(s_.Tell(), 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block_), 10), "01234567ab");

  // Cleared so that the Eof below must come from the empty read and not from the write above.
  s_.ResetError();
  char none;
  EXPECT_FALSE(s_.Read(&none, 0));
  EXPECT_EQ(s_.GetError(), m7100::Eof);
}

TEST_F(MemStream, ReadOverTheEndDeliversTheRest) {
  ASSERT_TRUE(s_.SeekBegin(7));
  // Zero-filled, so the three delivered bytes "789" are followed by a terminator and can be
  // compared as a string.
  char got[8] = {};
  EXPECT_FALSE(s_.Read(got, 8));
  EXPECT_EQ(std::string(got), "789");
  EXPECT_EQ(s_.Tell(), 10);
  EXPECT_EQ(s_.GetError(), m7100::Eof);
}

TEST_F(MemStream, Seeks) {
  struct Case {
    const char* what;
    int kind;  // 0 begin, 1 current (from 4), 2 end
    // 64 bits wide so that rows can hold offsets which a 32-bit cut would make valid: 2^32 + 2
    // would turn into 2. INT64_MAX added to the start of 4 would overflow a signed sum, and must
    // be refused as well.
    std::int64_t offset;
    bool ok;
    std::int64_t position;
  };
  // A target outside 0 to 10 fails with Eof and leaves the position at the end, even if it lay
  // before the start: "current -5" aims at 4 - 5 = -1 and ends at 10. The end itself, 10, is a
  // valid position.
  const Case cases[] = {
      {"end -3", 2, -3, true, 7},
      {"end +1", 2, 1, false, 10},
      {"end 0", 2, 0, true, 10},
      {"end -10", 2, -10, true, 0},
      {"end -11", 2, -11, false, 10},
      {"begin size", 0, 10, true, 10},
      {"begin past size", 0, 11, false, 10},
      {"begin negative", 0, -1, false, 10},
      {"begin beyond 32 bits", 0, (std::int64_t{1} << 32) + 2, false, 10},
      {"current -4", 1, -4, true, 0},
      {"current -5", 1, -5, false, 10},
      {"current +6", 1, 6, true, 10},
      {"current huge", 1, INT64_MAX, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s_.ResetError();
    // No row expects position 4, so a seek that does nothing cannot pass.
    ASSERT_TRUE(s_.SeekBegin(4));
    const bool ok = c.kind == 0 ? s_.SeekBegin(c.offset) : c.kind == 1 ? s_.SeekCurrent(c.offset) : s_.SeekEnd(c.offset);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(s_.Tell(), c.position);
    EXPECT_EQ(s_.GetError(), c.ok ? m7100::NoError : m7100::Eof);
  }
}

TEST(MemStreamEmpty, TransfersWithoutBlockFailWith24AndAttachRefusesNothing) {
  StreamMem s;
  char byte = 0;
  // With no block attached a read reports Write, the same code as a write, so the code does not
  // tell which direction failed.
  EXPECT_FALSE(s.Read(&byte, 1));
  EXPECT_EQ(s.GetError(), m7100::Write);
  s.ResetError();
  EXPECT_FALSE(s.Write(&byte, 1));
  EXPECT_EQ(s.GetError(), m7100::Write);

  s.ResetError();
  // Attach needs both a block and a size above zero; either one missing gives FileDescriptor and
  // leaves the stream empty.
  EXPECT_FALSE(s.Attach(nullptr, 10));
  EXPECT_EQ(s.GetError(), m7100::FileDescriptor);
  s.ResetError();
  EXPECT_FALSE(s.Attach(&byte, 0));
  EXPECT_EQ(s.GetError(), m7100::FileDescriptor);
  EXPECT_EQ(s.Size(), 0);
}

TEST_F(MemStream, AttachForgetsThePreviousBlockAndPosition) {
  // Moves off 0 first, as otherwise the later check for position 0 would pass without Attach
  // resetting anything.
  ASSERT_TRUE(s_.SeekBegin(6));
  unsigned char other[4] = {9, 8, 7, 6};
  ASSERT_TRUE(s_.Attach(other, 4));
  EXPECT_EQ(s_.Tell(), 0);
  EXPECT_EQ(s_.Size(), 4);
  std::uint8_t first = 0;
  ASSERT_TRUE(s_.ReadU8(first));
  EXPECT_EQ(first, 9);
  ASSERT_TRUE(s_.Detach());
  EXPECT_EQ(s_.Size(), 0);
  EXPECT_EQ(s_.Tell(), 0);
}

TEST_F(MemStream, TruncateKeepsTheBlockAndPullsThePositionBack) {
  ASSERT_TRUE(s_.SeekBegin(8));
  // On a memory stream Truncate only limits the position and leaves the size at 10. Position 8 is
  // pulled back to 5, a length of 9 then changes nothing, and -3 counts as 0.
  EXPECT_TRUE(s_.Truncate(5));
  EXPECT_EQ(s_.Tell(), 5);
  EXPECT_EQ(s_.Size(), 10);
  EXPECT_TRUE(s_.Truncate(9));
  EXPECT_EQ(s_.Tell(), 5);
  EXPECT_TRUE(s_.Truncate(-3));
  EXPECT_EQ(s_.Tell(), 0);
}

TEST_F(MemStream, ErrorCodeSticksUntilReset) {
  EXPECT_FALSE(s_.SeekBegin(11));
  ASSERT_TRUE(s_.Rewind());
  char got[3];
  // These three calls succeed, yet the Eof of the refused seek must survive them. GetError
  // therefore tells that something failed since the last reset, not whether the latest call did.
  ASSERT_TRUE(s_.Read(got, 3));
  ASSERT_TRUE(s_.Write("x", 1));
  ASSERT_TRUE(s_.SeekEnd(-1));
  EXPECT_EQ(s_.GetError(), m7100::Eof);
  s_.ResetError();
  EXPECT_EQ(s_.GetError(), m7100::NoError);
}

TEST(StreamFields, NumbersAreLittleEndianFieldByField) {
  // Exactly the sum of the field sizes, 1+1+2+4+4+8+8+4+8 = 40, so one padding byte between fields
  // would make a write fail.
  unsigned char block[40] = {};
  StreamMem s;
  ASSERT_TRUE(s.Attach(block, sizeof block));
  ASSERT_TRUE(s.WriteU8(0xAB));
  ASSERT_TRUE(s.WriteBool(true));
  ASSERT_TRUE(s.WriteU16(0x0102));
  ASSERT_TRUE(s.WriteU32(0x01020304u));
  ASSERT_TRUE(s.WriteI32(-2));
  ASSERT_TRUE(s.WriteU64(0x0102030405060708ull));
  ASSERT_TRUE(s.WriteI64(-1));
  ASSERT_TRUE(s.WriteFloat(1.0f));
  ASSERT_TRUE(s.WriteDouble(-2.0));
  ASSERT_EQ(s.Tell(), 40);
  // Low byte first in every field: 1.0f is 0x3F800000 and ends in 0x80, 0x3F, while -2.0 has only
  // its top byte 0xC0 set. A change here would make data written earlier unreadable.
  const unsigned char expected[40] = {0xAB, 0x01, 0x02, 0x01, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,
                                      0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0xC0};
  EXPECT_EQ(std::memcmp(block, expected, 40), 0);

  ASSERT_TRUE(s.Rewind());
  std::uint8_t u8 = 0;
  bool flag = false;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::int32_t i32 = 0;
  std::uint64_t u64 = 0;
  std::int64_t i64 = 0;
  float f = 0;
  double d = 0;
  // The bytes carry no type marks, so the reads must follow the order of the writes exactly.
  ASSERT_TRUE(s.ReadU8(u8) && s.ReadBool(flag) && s.ReadU16(u16) && s.ReadU32(u32) && s.ReadI32(i32) &&
              s.ReadU64(u64) && s.ReadI64(i64) && s.ReadFloat(f) && s.ReadDouble(d));
  EXPECT_EQ(u8, 0xAB);
  EXPECT_TRUE(flag);
  EXPECT_EQ(u16, 0x0102);
  EXPECT_EQ(u32, 0x01020304u);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(u64, 0x0102030405060708ull);
  EXPECT_EQ(i64, -1);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, -2.0);

  // A read that fails keeps the target.
  ASSERT_TRUE(s.SeekEnd(-2));
  // Two bytes are left for a four-byte read, and 77 shows whether a part of them reached the
  // variable.
  u32 = 77;
  EXPECT_FALSE(s.ReadU32(u32));
  EXPECT_EQ(u32, 77u);
}

// ---- file streams: the behaviour both share

template <class S>
class FileStreams : public ::testing::Test {
 protected:
  // TempDir paths are UTF-8 while the streams open wide names, hence the conversion.
  std::wstring W(const char* name) const { return pm::Utf8ToWide(dir_.File(name)); }
  // Reads the file without going through the tested stream, so bytes still buffered in a stream
  // are not seen until it flushes or closes.
  std::string Contents(const char* name) const { return pm::test::ReadFileBytes(dir_.File(name)); }
  void Put(const char* name, const std::string& bytes) const { pm::test::WriteFileBytes(dir_.File(name), bytes); }

  // Streams declared in a test body are destroyed before this member, so they are gone when the
  // directory object goes.
  pm::test::TempDir dir_;
  pm::FaultScope faults_;
};

using FileStreamTypes = ::testing::Types<StreamFile, StreamFileBuffered>;
// Each TYPED_TEST below is compiled once per class, with TypeParam as the stream. The fixture is
// then a dependent base class, so its members must be reached through this-> or the names are not
// found.
TYPED_TEST_SUITE(FileStreams, FileStreamTypes);

TYPED_TEST(FileStreams, ShortReadAtTheEndIsEof) {
  this->Put("five", "12345678901234");
  TypeParam s;
  ASSERT_TRUE(s.OpenRead(this->W("five").c_str()));
  // Leaves five of the 14 bytes for a read of eight.
  ASSERT_TRUE(s.SeekBegin(9));
  char got[8];
  EXPECT_FALSE(s.Read(got, 8));
  EXPECT_EQ(s.GetError(), m7100::Eof);
}

TYPED_TEST(FileStreams, SeekPastTheEndSucceeds) {
  this->Put("f", "abc");
  TypeParam s;
  ASSERT_TRUE(s.OpenRead(this->W("f").c_str()));
  // Unlike the memory stream, a file stream accepts a position beyond the end: SeekEnd(5) on three
  // bytes gives 8.
  EXPECT_TRUE(s.SeekBegin(100));
  EXPECT_EQ(s.Tell(), 100);
  EXPECT_TRUE(s.SeekEnd(5));
  EXPECT_EQ(s.Tell(), 8);
  EXPECT_EQ(s.GetError(), m7100::NoError);
}

TYPED_TEST(FileStreams, SeekBeforeTheStartFailsWith25) {
  this->Put("f", "abcdef");
  TypeParam s;
  ASSERT_TRUE(s.OpenRead(this->W("f").c_str()));
  ASSERT_TRUE(s.SeekBegin(2));
  // The target is 2 - 3 = -1. File streams report a refused seek as Read, where the memory stream
  // uses Eof.
  EXPECT_FALSE(s.SeekCurrent(-3));
  EXPECT_EQ(s.GetError(), m7100::Read);
  s.ResetError();
  EXPECT_FALSE(s.SeekEnd(-7));
  EXPECT_EQ(s.GetError(), m7100::Read);
  s.ResetError();
  EXPECT_FALSE(s.SeekBegin(-1));
  EXPECT_EQ(s.GetError(), m7100::Read);
}

TYPED_TEST(FileStreams, OpeningFailuresSet26AndTheCodeOutlivesLaterSuccess) {
  TypeParam s;
  EXPECT_FALSE(s.OpenRead(this->W("missing").c_str()));
  EXPECT_EQ(s.GetError(), m7100::FileDescriptor);
  EXPECT_FALSE(s.IsOpen());
  EXPECT_FALSE(s.OpenReadWrite(this->W("missing").c_str()));
  EXPECT_FALSE(s.OpenRead(this->W("no/such/folder").c_str()));

  // No reset before this, so the FileDescriptor code of the failed openings has to be there still
  // after Create and Write have succeeded.
  ASSERT_TRUE(s.Create(this->W("made").c_str()));
  EXPECT_TRUE(s.IsOpen());
  ASSERT_TRUE(s.Write("xyz", 3));
  EXPECT_EQ(s.GetError(), m7100::FileDescriptor);
  EXPECT_TRUE(s.Close());
  // Closing a stream that is already closed counts as success.
  EXPECT_TRUE(s.Close());
  EXPECT_EQ(this->Contents("made"), "xyz");
}

TYPED_TEST(FileStreams, CreateEmptiesReadWriteKeeps) {
  this->Put("f", "old contents");
  {
    // The inner block destroys the stream before the file is compared, since the buffered class
    // may hold the three bytes until then.
    TypeParam s;
    ASSERT_TRUE(s.OpenReadWrite(this->W("f").c_str()));
    ASSERT_TRUE(s.Write("NEW", 3));
  }
  EXPECT_EQ(this->Contents("f"), "NEW contents");
  {
    TypeParam s;
    ASSERT_TRUE(s.Create(this->W("f").c_str()));
    EXPECT_EQ(s.Size(), 0);
  }
  EXPECT_EQ(this->Contents("f"), "");
}

TYPED_TEST(FileStreams, OpenSucceedsAgainAfterAnOpenFile) {
  this->Put("a", "first");
  this->Put("b", "second");
  TypeParam s;
  ASSERT_TRUE(s.OpenRead(this->W("a").c_str()));
  ASSERT_TRUE(s.OpenRead(this->W("b").c_str()));  // closes "a" first
  char got[6];
  // "second" is one byte longer than "first", so this read would also fail if the old file were
  // still in use.
  ASSERT_TRUE(s.Read(got, 6));
  EXPECT_EQ(std::string(got, 6), "second");
}

TYPED_TEST(FileStreams, AFailingReadIs25) {
  this->Put("f", "abcdefgh");
  TypeParam s;
  ASSERT_TRUE(s.OpenRead(this->W("f").c_str()));
  // The unbuffered stream reads through _read, the buffered one through its FILE.
  pm::FailCall("_read", 1, ERROR_ACCESS_DENIED);
  pm::FailCall("fread", 1, ERROR_ACCESS_DENIED);
  char got[4];
  EXPECT_FALSE(s.Read(got, 4));
  EXPECT_EQ(s.GetError(), m7100::Read);
}

TYPED_TEST(FileStreams, PartsAreReadFromTheirOwnOffsets) {
  this->Put("f", "0123456789abcdef");
  TypeParam s;
  ASSERT_TRUE(s.OpenRead(this->W("f").c_str()));
  char a[4], b[3], c[2];
  // Each part gives offset, target and length. The offsets are deliberately out of order: 10 gives
  // "abcd", 0 gives "012" and 14 gives "ef".
  const Stream::Part parts[] = {{10, a, 4}, {0, b, 3}, {14, c, 2}};
  ASSERT_TRUE(s.ReadParts(parts));
  EXPECT_EQ(std::string(a, 4), "abcd");
  EXPECT_EQ(std::string(b, 3), "012");
  EXPECT_EQ(std::string(c, 2), "ef");
  EXPECT_EQ(s.GetError(), 0);

  // The second part would need offsets 14 to 17 of a 16-byte file; one short part makes the whole
  // call fail.
  const Stream::Part beyond[] = {{0, b, 3}, {14, a, 4}};
  EXPECT_FALSE(s.ReadParts(beyond));
  EXPECT_EQ(s.GetError(), m7100::Eof);

  // Both streams hand the parts to the system as one batch.
  TypeParam fresh;
  // A new stream is used because s still carries the Eof code from the previous check.
  ASSERT_TRUE(fresh.OpenRead(this->W("f").c_str()));
  pm::FailCall("ReadBatchAt", 1, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(fresh.ReadParts(parts));
  EXPECT_EQ(fresh.GetError(), m7100::Read);
}

TYPED_TEST(FileStreams, DiscFullOnALargeWriteIs24) {
  TypeParam s;
  ASSERT_TRUE(s.Create(this->W("full").c_str()));
  pm::FailCall("_write", 1, ERROR_DISK_FULL);
  pm::FailCall("fwrite", 1, ERROR_DISK_FULL);
  const std::vector<char> big(1 << 20, 'x');  // larger than any stream buffer
  // A block this large cannot wait in a buffer, so the error has to appear in Write itself and not
  // in a later Flush.
  EXPECT_FALSE(s.Write(big.data(), static_cast<std::uint32_t>(big.size())));
  EXPECT_EQ(s.GetError(), m7100::Write);
}

TYPED_TEST(FileStreams, TruncateCutsAndExtendsWithoutMovingThePosition) {
  this->Put("f", "0123456789");
  TypeParam s;
  ASSERT_TRUE(s.OpenReadWrite(this->W("f").c_str()));
  ASSERT_TRUE(s.SeekBegin(7));
  // The position stays at 7 although the file now ends at 4; Truncate on a file never moves it
  // here, unlike on a memory stream.
  EXPECT_TRUE(s.Truncate(4));
  EXPECT_EQ(s.Tell(), 7);
  EXPECT_EQ(s.Size(), 4);
  EXPECT_TRUE(s.Truncate(6));
  s.Close();
  // Growing from 4 to 6 adds zero bytes and does not bring back the old "45". The explicit length
  // keeps those zeros in the expected string.
  EXPECT_EQ(this->Contents("f"), std::string("0123\0\0", 6));
}

TYPED_TEST(FileStreams, TellFollowsEveryTransferAndSeek) {
  this->Put("f", "0123456789");
  TypeParam s;
  ASSERT_TRUE(s.OpenReadWrite(this->W("f").c_str()));
  EXPECT_EQ(s.Tell(), 0);
  char got[4];
  ASSERT_TRUE(s.Read(got, 3));
  EXPECT_EQ(s.Tell(), 3);
  ASSERT_TRUE(s.SeekCurrent(2));
  EXPECT_EQ(s.Tell(), 5);
  ASSERT_TRUE(s.Write("ab", 2));
  EXPECT_EQ(s.Tell(), 7);
  ASSERT_TRUE(s.SeekEnd(-1));
  EXPECT_EQ(s.Tell(), 9);
  // Only the byte at offset 9 is left. The read fails but still consumes it, so the position
  // becomes 10.
  EXPECT_FALSE(s.Read(got, 4));
  EXPECT_EQ(s.Tell(), 10);
  ASSERT_TRUE(s.SeekBegin(4));
  // A refused seek on a file keeps the position, whereas the memory stream goes to its end.
  EXPECT_FALSE(s.SeekCurrent(-10));
  EXPECT_EQ(s.Tell(), 4);
  ASSERT_TRUE(s.Read(got, 4));
  // Offsets 5 and 6 hold the "ab" written above, between the untouched 4 and 7.
  EXPECT_EQ(std::string(got, 4), "4ab7");
  EXPECT_EQ(s.Tell(), 8);
  ASSERT_TRUE(s.Rewind());
  EXPECT_EQ(s.Tell(), 0);
}

TYPED_TEST(FileStreams, TruncateOfAReadOnlyStreamFailsWithoutACode) {
  this->Put("f", "0123456789");
  TypeParam s;
  ASSERT_TRUE(s.OpenRead(this->W("f").c_str()));
  // The only sign of this failure is the return value: no error code is set, so a caller that
  // looks at GetError alone misses it.
  EXPECT_FALSE(s.Truncate(2));
  EXPECT_EQ(s.GetError(), m7100::NoError);
  EXPECT_EQ(this->Contents("f"), "0123456789");
}

// ---- unbuffered file stream

class FileStream : public FileStreams<StreamFile> {};

TEST_F(FileStream, OpenAppendCreatesAtZeroOrStandsAtTheEnd) {
  {
    StreamFile s;
    ASSERT_TRUE(s.OpenAppend(W("new").c_str()));
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_EQ(Contents("new"), "");
  }
  Put("old", "12345");
  StreamFile s;
  ASSERT_TRUE(s.OpenAppend(W("old").c_str()));
  // An existing file is opened with the position already behind its last byte, so the next write
  // extends it.
  EXPECT_EQ(s.Tell(), 5);
  ASSERT_TRUE(s.Write("67", 2));
  s.Close();
  EXPECT_EQ(Contents("old"), "1234567");
}

TEST_F(FileStream, OpenCreateKeepsOrMakes) {
  Put("old", "keep");
  StreamFile s;
  // An existing file keeps its four bytes and the position is 0, in contrast to OpenAppend. Only a
  // file that is absent is made, empty.
  ASSERT_TRUE(s.OpenCreate(W("old").c_str()));
  EXPECT_EQ(s.Size(), 4);
  EXPECT_EQ(s.Tell(), 0);
  ASSERT_TRUE(s.OpenCreate(W("new").c_str()));
  EXPECT_EQ(s.Size(), 0);
}

TEST_F(FileStream, ClosedStreamHasSizeZeroAndNoPosition) {
  StreamFile s;
  EXPECT_EQ(s.Size(), 0);
  // Size and Tell on a closed StreamFile leave the error code alone; -1 cannot be mistaken for a
  // real position.
  EXPECT_EQ(s.Tell(), -1);
  EXPECT_EQ(s.GetError(), m7100::NoError);
  // Asking a closed stream whether it is open sets FileDescriptor, so a mere query can change the
  // error state.
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.GetError(), m7100::FileDescriptor);
  s.ResetError();
  char byte;
  EXPECT_FALSE(s.Read(&byte, 1));
  EXPECT_EQ(s.GetError(), m7100::Read);
  // No reset in between: a later failure replaces the earlier code, here Read by Write and then
  // Write by Read.
  EXPECT_FALSE(s.Write(&byte, 1));
  EXPECT_EQ(s.GetError(), m7100::Write);
  EXPECT_FALSE(s.SeekBegin(0));
  EXPECT_EQ(s.GetError(), m7100::Read);
}

TEST_F(FileStream, TwoStreamsShareOneFile) {
  StreamFile writer;
  StreamFile reader;
  ASSERT_TRUE(writer.Create(W("shared").c_str()));
  ASSERT_TRUE(reader.OpenRead(W("shared").c_str()));
  ASSERT_TRUE(writer.Write("live", 4));
  // The reader sees the four bytes at once, before Commit, because this class keeps no buffer of
  // its own.
  EXPECT_EQ(reader.Size(), 4);
  char got[4];
  ASSERT_TRUE(reader.Read(got, 4));
  EXPECT_EQ(std::string(got, 4), "live");
  EXPECT_TRUE(writer.Commit());
}

TEST_F(FileStream, WriteFaultsOnEveryCallAreReported) {
  StreamFile s;
  ASSERT_TRUE(s.Create(W("f").c_str()));
  // The number selects which call fails: the first _write passes, the second fails, and the third
  // works again.
  pm::FailCall("_write", 2, ERROR_DISK_FULL);
  EXPECT_TRUE(s.WriteU32(1));
  EXPECT_FALSE(s.WriteU32(2));
  EXPECT_EQ(s.GetError(), m7100::Write);
  // The system's reason is still available after the failed write, next to the stream's own
  // coarser code.
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_TRUE(s.WriteU32(3));  // the disc has room again
  s.Close();
  // The failed value 2 leaves no gap: 3 follows directly after 1, so the position did not advance.
  EXPECT_EQ(Contents("f"), std::string("\1\0\0\0\3\0\0\0", 8));
}

TEST_F(FileStream, OpenFaultIs26) {
  pm::FailCall("_wsopen_s", 1, ERROR_ACCESS_DENIED);
  StreamFile s;
  EXPECT_FALSE(s.Create(W("f").c_str()));
  EXPECT_EQ(s.GetError(), m7100::FileDescriptor);
}

// ---- buffered file stream

class BufferedStream : public FileStreams<StreamFileBuffered> {};

TEST_F(BufferedStream, SizeIsWhatTheSystemKnows) {
  StreamFileBuffered s;
  ASSERT_TRUE(s.Create(W("f").c_str()));
  ASSERT_TRUE(s.Write("0123456789", 10));
  EXPECT_EQ(s.Size(), 0);  // still in the buffer
  // Size counts only what has reached the file. Code that needs the length including recent writes
  // has to flush first.
  ASSERT_TRUE(s.Flush());
  EXPECT_EQ(s.Size(), 10);
  EXPECT_EQ(s.Tell(), 10);
}

// Parts are read from the file with what is still in the buffer written first, and reading them moves
// neither the stream's position nor what its next read sees.
TEST_F(BufferedStream, PartsSeeBufferedWritesAndLeaveThePosition) {
  Put("f", "0123456789");
  StreamFileBuffered s;
  ASSERT_TRUE(s.OpenReadWrite(W("f").c_str()));
  char first[2];
  ASSERT_TRUE(s.Read(first, 2));  // the FILE has read ahead
  ASSERT_TRUE(s.SeekBegin(4));
  ASSERT_TRUE(s.Write("wx", 2));
  char a[4], b[2];
  // Offsets 3 to 6 span the two buffered bytes, so "3wx6" can only come out if they were written
  // to the file before the parts were read.
  const Stream::Part parts[] = {{3, a, 4}, {8, b, 2}};
  ASSERT_TRUE(s.ReadParts(parts));
  EXPECT_EQ(std::string(a, 4), "3wx6");
  EXPECT_EQ(std::string(b, 2), "89");
  // The write began at 4 and added two bytes; the parts at 3 and 8 must not show in the position.
  EXPECT_EQ(s.Tell(), 6);
  char next[2];
  // Would return old read-ahead or bytes behind the last part if reading parts disturbed the
  // buffer.
  ASSERT_TRUE(s.Read(next, 2));
  EXPECT_EQ(std::string(next, 2), "67");
  s.Close();
  EXPECT_EQ(Contents("f"), "0123wx6789");
}

TEST_F(BufferedStream, OpenAppendWritesAtTheEnd) {
  Put("log", "abc");
  StreamFileBuffered s;
  ASSERT_TRUE(s.OpenAppend(W("log").c_str()));
  EXPECT_EQ(s.Tell(), 3);
  ASSERT_TRUE(s.Write("def", 3));
  EXPECT_EQ(s.Tell(), 6);
  ASSERT_TRUE(s.Write("g", 1));
  EXPECT_EQ(s.Tell(), 7);
  // Wherever it is moved, the next write goes to the end, and so does the position.
  ASSERT_TRUE(s.SeekBegin(1));
  ASSERT_TRUE(s.Write("hi", 2));
  // The write goes to offset 7 in spite of the seek to 1, so the position is 7 + 2 = 9 and not 3.
  EXPECT_EQ(s.Tell(), 9);
  s.Close();
  EXPECT_EQ(Contents("log"), "abcdefghi");
  ASSERT_TRUE(s.OpenAppend(W("fresh").c_str()));
  s.Close();
  EXPECT_EQ(Contents("fresh"), "");
}

TEST_F(BufferedStream, ClosedStreamFailsWithoutTouchingAFile) {
  StreamFileBuffered s;
  struct Call {
    const char* name;
    bool (*call)(StreamFileBuffered&);
  };
  // Lambdas without captures convert to plain function pointers, which lets calls with different
  // arguments share one table. Seeks on a closed buffered stream give FileDescriptor, where a
  // closed StreamFile gives Read.
  const Call calls[] = {
      {"SeekBegin", [](StreamFileBuffered& x) { return x.SeekBegin(0); }},
      {"SeekCurrent", [](StreamFileBuffered& x) { return x.SeekCurrent(1); }},
      {"SeekEnd", [](StreamFileBuffered& x) { return x.SeekEnd(0); }},
      {"Rewind", [](StreamFileBuffered& x) { return x.Rewind(); }},
      {"Truncate", [](StreamFileBuffered& x) { return x.Truncate(0); }},
      {"Flush", [](StreamFileBuffered& x) { return x.Flush(); }},
      {"IsOpen", [](StreamFileBuffered& x) { return x.IsOpen(); }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    s.ResetError();
    EXPECT_FALSE(c.call(s));
    EXPECT_EQ(s.GetError(), m7100::FileDescriptor);
  }
  s.ResetError();
  // Size returns 0 and sets a code here, unlike Size on a closed StreamFile.
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.GetError(), m7100::FileDescriptor);
  s.ResetError();
  EXPECT_EQ(s.Tell(), -1);
  char byte = 0;
  EXPECT_FALSE(s.Write(&byte, 1));
  EXPECT_EQ(s.GetError(), m7100::Write);
  EXPECT_FALSE(s.Read(&byte, 1));
  EXPECT_EQ(s.GetError(), m7100::Read);
}

TEST_F(BufferedStream, DiscFullAtFlushOrCloseLeaves24) {
  {
    StreamFileBuffered s;
    ASSERT_TRUE(s.Create(W("a").c_str()));
    // Armed before the Write, which still succeeds: five bytes cause no fwrite yet, so the fault
    // strikes in Flush.
    pm::FailCall("fwrite", 1, ERROR_DISK_FULL);
    ASSERT_TRUE(s.Write("small", 5));  // only buffered so far
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(s.GetError(), m7100::Write);
  }
  pm::ResetFaults();
  StreamFileBuffered s;
  ASSERT_TRUE(s.Create(W("b").c_str()));
  ASSERT_TRUE(s.Write("small", 5));
  pm::FailCall("fwrite", 1, ERROR_DISK_FULL);
  // Close returns true even though the buffered bytes were lost. Only GetError reveals it, so a
  // writer has to check the code after closing.
  EXPECT_TRUE(s.Close());
  EXPECT_EQ(s.GetError(), m7100::Write);
}

TEST_F(BufferedStream, AWriterKeepsTheFileToItself) {
  StreamFileBuffered writer;
  ASSERT_TRUE(writer.Create(W("f").c_str()));
  StreamFileBuffered second;
  // While a buffered writer has the file open, even a reader is refused, though two StreamFile
  // objects can share one. Once the writer has closed, several readers may open it together.
  EXPECT_FALSE(second.OpenRead(W("f").c_str()));
  EXPECT_EQ(second.GetError(), m7100::FileDescriptor);
  writer.Close();
  StreamFileBuffered readerA;
  StreamFileBuffered readerB;
  EXPECT_TRUE(readerA.OpenRead(W("f").c_str()));
  EXPECT_TRUE(readerB.OpenRead(W("f").c_str()));
}

TEST_F(BufferedStream, OpenFaultIs26) {
  // This class opens through _wfopen_s, so the fault sits on a different call than for StreamFile.
  pm::FailCall("_wfopen_s", 1, ERROR_ACCESS_DENIED);
  StreamFileBuffered s;
  EXPECT_FALSE(s.Create(W("f").c_str()));
  EXPECT_EQ(s.GetError(), m7100::FileDescriptor);
}

}  // namespace
