/*
 * Checks the helpers that open and close C text streams: LF in memory becomes CR LF on disc and
 * back, writing replaces old content, and failures come back as a null stream or a false close.
 * The files are checked as raw bytes, and only after the close, since text may sit in the stream's
 * buffer until then.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/TempDir.h"
#include "core/io/TextStreams.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

}  // namespace

TEST(TextStreams, LineEndsAreCrLfOnDiscAndNewlineInMemory) {
  TempDir dir;
  const std::wstring path = dir.WFile(L"list.txt");
  std::FILE* out = OpenTextWrite(path);
  ASSERT_NE(out, nullptr);
  std::fputs("first\nsecond\n", out);
  EXPECT_TRUE(CloseFile(out));
  EXPECT_EQ(ReadFileBytes(dir.File("list.txt")), "first\r\nsecond\r\n");

  std::FILE* in = OpenTextRead(path);
  ASSERT_NE(in, nullptr);
  char buffer[64] = {};
  const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, in);
  EXPECT_EQ(std::string(buffer, got), "first\nsecond\n");
  EXPECT_TRUE(CloseFile(in));
}

TEST(TextStreams, WritingEmptiesAnOldFile) {
  TempDir dir;
  WriteFileBytes(dir.File("old.txt"), "old content that is longer");
  std::FILE* out = OpenTextWrite(dir.WFile(L"old.txt"));
  ASSERT_NE(out, nullptr);
  std::fputs("new", out);
  EXPECT_TRUE(CloseFile(out));
  EXPECT_EQ(ReadFileBytes(dir.File("old.txt")), "new");
}

TEST(TextStreams, FailuresGiveNull) {
  TempDir dir;
  EXPECT_EQ(OpenTextRead(dir.WFile(L"missing.txt")), nullptr);
  EXPECT_EQ(OpenTextWrite(dir.WFile(L"missing/new.txt")), nullptr);
  EXPECT_EQ(OpenTextRead(L""), nullptr);
  // The bar is a character that Windows does not allow in file names.
  EXPECT_EQ(OpenTextWrite(dir.WFile(L"bad|name.txt")), nullptr);
  // Closing a null stream counts as success.
  EXPECT_TRUE(CloseFile(nullptr));
}

TEST(TextStreams, CloseReportsTextThatCouldNotBeWritten) {
  TempDir dir;
  pm::FaultScope faults;
  std::FILE* out = OpenTextWrite(dir.WFile(L"full.txt"));
  ASSERT_NE(out, nullptr);
  std::fputs("buffered until the close", out);
  // The short text is still in the buffer, so the write first fails inside CloseFile; its result
  // is what tells the caller.
  pm::FailCall("fwrite", 1, ERROR_DISK_FULL);
  EXPECT_FALSE(CloseFile(out));
}
