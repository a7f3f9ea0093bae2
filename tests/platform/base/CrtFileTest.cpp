#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "FileFixture.h"
#include "platform/base/CrtFile.h"
#include "platform/base/LastError.h"

namespace {

class CrtFile : public pm::test::FileFixture {
 protected:
  std::string ReadStream(FILE* f) {
    std::string out;
    char buf[1000];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    return out;
  }
};

// The Windows runtime's text mode: LF is written as CR LF, CR LF is read as LF.
TEST_F(CrtFile, TextModeTranslatesLineEndsBinaryModeDoesNot) {
  FILE* f = _wfsopen(W("text").c_str(), L"w", _SH_DENYWR);
  ASSERT_NE(f, nullptr);
  std::fputs("line 1\nline 2\n", f);
  ASSERT_EQ(std::fclose(f), 0);
  EXPECT_EQ(Read("text"), "line 1\r\nline 2\r\n");

  f = _wfopen(W("bin").c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  std::fputs("a\nb\r\n", f);
  ASSERT_EQ(std::fclose(f), 0);
  EXPECT_EQ(Read("bin"), "a\nb\r\n");

  Write("in", "a\r\nb\rc\r\r\n\n");
  f = _wfsopen(W("in").c_str(), L"rt", _SH_DENYNO);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadStream(f), "a\nb\rc\r\n\n");  // a lone CR stays
  std::fclose(f);
  f = _wfopen(W("in").c_str(), L"rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadStream(f), "a\r\nb\rc\r\r\n\n");
  std::fclose(f);
}

TEST_F(CrtFile, TextReadingAcrossBufferBoundaries) {
  // Lines of every length from 0 to 600 put CR LF pairs at every offset of the
  // stream's blocks, including a CR as the last byte of a block.
  std::string onDisc, expected;
  for (int len = 0; len <= 600; ++len) {
    const std::string line(static_cast<std::size_t>(len), static_cast<char>('a' + len % 26));
    onDisc += line + "\r\n";
    expected += line + "\n";
  }
  Write("big", onDisc);
  FILE* f = _wfopen(W("big").c_str(), L"r");
  ASSERT_NE(f, nullptr);
  std::string got;
  for (int c; (c = std::fgetc(f)) != EOF;) got += static_cast<char>(c);
  std::fclose(f);
  EXPECT_EQ(got, expected);
  // Block reads of odd sizes as well.
  f = _wfopen(W("big").c_str(), L"r");
  ASSERT_NE(f, nullptr);
  got.clear();
  char buf[4097];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) got.append(buf, n);
  std::fclose(f);
  EXPECT_EQ(got, expected);
}

TEST_F(CrtFile, ModesCreateTruncateAndAppend) {
  Write("f", "old\r\n");
  FILE* f = _wfopen(W("f").c_str(), L"a");
  ASSERT_NE(f, nullptr);
  std::fputs("more\n", f);
  std::fclose(f);
  EXPECT_EQ(Read("f"), "old\r\nmore\r\n");

  f = _wfopen(W("f").c_str(), L"a+b");  // reads from the start, writes at the end
  ASSERT_NE(f, nullptr);
  char c = 0;
  ASSERT_EQ(std::fread(&c, 1, 1, f), 1u);
  EXPECT_EQ(c, 'o');
  std::fseek(f, 0, SEEK_SET);
  std::fputs("end", f);
  std::fclose(f);
  EXPECT_EQ(Read("f"), "old\r\nmore\r\nend");

  f = _wfopen(W("f").c_str(), L"w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(Read("f"), "");
}

// Writes of an appending stream go to the end wherever it stands, and the position it
// reports is where they went: counted from the end, buffered bytes included.
TEST_F(CrtFile, AppendingStreamReportsItsPositionFromTheEnd) {
  Write("f", "0123456789");
  FILE* f = _wfopen(W("f").c_str(), L"ab");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::ftell(f), 10);  // standing at the end from the start
  ASSERT_EQ(std::fwrite("abc", 1, 3, f), 3u);
  EXPECT_EQ(std::ftell(f), 13);  // still in the buffer
  EXPECT_EQ(std::fseek(f, 2, SEEK_SET), 0);
  EXPECT_EQ(std::ftell(f), 2);
  ASSERT_EQ(std::fwrite("xy", 1, 2, f), 2u);
  EXPECT_EQ(std::ftell(f), 15);
  ASSERT_EQ(std::fflush(f), 0);
  EXPECT_EQ(std::ftell(f), 15);
  std::fclose(f);
  EXPECT_EQ(Read("f"), "0123456789abcxy");

  // Reading and appending: reads start at the beginning, a write still goes to the end.
  f = _wfopen(W("f").c_str(), L"a+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::ftell(f), 0);
  char c = 0;
  ASSERT_EQ(std::fread(&c, 1, 1, f), 1u);
  EXPECT_EQ(c, '0');
  EXPECT_EQ(std::fseek(f, 0, SEEK_CUR), 0);
  ASSERT_EQ(std::fwrite("!", 1, 1, f), 1u);
  EXPECT_EQ(std::ftell(f), 16);
  std::fclose(f);

  // Text mode: a line end costs two bytes in the file.
  f = _wfopen(W("f").c_str(), L"a");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::ftell(f), 16);
  std::fputs("z\n", f);
  ASSERT_EQ(std::fflush(f), 0);
  EXPECT_EQ(std::ftell(f), 19);
  std::fclose(f);
  EXPECT_EQ(Read("f"), "0123456789abcxy!z\r\n");
}

TEST_F(CrtFile, OpenFailuresSetErrnoAndTheLastError) {
  struct Case {
    std::wstring path;
    const wchar_t* mode;
    int shareFlag;
    int err;
    DWORD lastError;
  };
  MakeDir("dir");
  const Case cases[] = {
      {W("missing"), L"r", _SH_DENYNO, ENOENT, ERROR_FILE_NOT_FOUND},
      {W("nodir/x"), L"w", _SH_DENYNO, ENOENT, ERROR_PATH_NOT_FOUND},
      {W("dir"), L"r", _SH_DENYNO, EACCES, ERROR_ACCESS_DENIED},
      {W("x"), L"q", _SH_DENYNO, EINVAL, ERROR_INVALID_PARAMETER},
      {W("x"), L"w", 0x99, EINVAL, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    errno = 0;
    SetLastError(0);
    EXPECT_EQ(_wfsopen(c.path.c_str(), c.mode, c.shareFlag), nullptr) << pm::WideToUtf8(c.path);
    EXPECT_EQ(errno, c.err) << pm::WideToUtf8(c.path);
    EXPECT_EQ(GetLastError(), c.lastError) << pm::WideToUtf8(c.path);
  }
  EXPECT_FALSE(Exists("x"));
}

TEST_F(CrtFile, StreamsTakePartInSharing) {
  Write("log", "");
  FILE* f = _wfsopen(W("log").c_str(), L"a", _SH_DENYWR);
  ASSERT_NE(f, nullptr);
  pm::test::FileHandle writer(pm::test::Open(W("log"), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
  EXPECT_FALSE(writer.valid());
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  pm::test::FileHandle reader(pm::test::Open(W("log"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
  EXPECT_TRUE(reader.valid());
  EXPECT_FALSE(DeleteFileW(W("log").c_str()));  // the runtime never shares deleting
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  std::fclose(f);
  reader.Close();
  EXPECT_TRUE(DeleteFileW(W("log").c_str()));
}

TEST_F(CrtFile, HooksFailOpeningReadingAndWriting) {
  Write("f", "abc");
  pm::FailCall("_wfsopen", 1, ERROR_NOT_READY);
  EXPECT_EQ(_wfsopen(W("f").c_str(), L"r", _SH_DENYNO), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  pm::FailCall("_wfopen", 1, ERROR_ACCESS_DENIED);
  errno = 0;
  EXPECT_EQ(_wfopen(W("f").c_str(), L"r"), nullptr);
  EXPECT_EQ(errno, EACCES);

  // A full disc shows when the stream's buffer goes to the file.
  FILE* f = _wfsopen(W("out").c_str(), L"w", _SH_DENYWR);
  ASSERT_NE(f, nullptr);
  pm::FailCall("fwrite", 1, ERROR_DISK_FULL);
  std::fputs("line\n", f);
  EXPECT_EQ(std::fflush(f), EOF);
  EXPECT_TRUE(std::ferror(f));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(Read("out"), "");
  std::fclose(f);

  f = _wfopen(W("f").c_str(), L"rb");
  ASSERT_NE(f, nullptr);
  pm::FailCall("fread", 1, ERROR_NOT_READY);
  char buf[4];
  EXPECT_EQ(std::fread(buf, 1, 3, f), 0u);
  EXPECT_TRUE(std::ferror(f));
  std::fclose(f);
}

TEST_F(CrtFile, DescriptorBelowAStream) {
  FILE* f = _wfopen(W("f").c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  const int fd = _fileno(f);
  ASSERT_GE(fd, 0);
  std::fputs("abcd", f);
  std::fflush(f);
  struct stat st;
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, 4);
  std::fclose(f);
  EXPECT_EQ(_fileno(stdout), 1);
  EXPECT_EQ(_fileno(nullptr), -1);
}

TEST_F(CrtFile, AccessTest) {
  Write("f", "x");
  Write("ro", "x");
  MakeReadOnly("ro");
  MakeDir("dir");
  Link(P("gone"), "dangling");
  struct Case {
    std::string name;
    int mode;
    int result;
    int err;
  };
  const Case cases[] = {
      {"f", 0, 0, 0},        {"f", 6, 0, 0},        {"dir", 0, 0, 0},   {"dangling", 0, 0, 0},
      {"ro", 4, 0, 0},       {"ro", 2, -1, EACCES}, {"missing", 0, -1, ENOENT},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(_waccess(W(c.name).c_str(), c.mode), c.result) << c.name << " " << c.mode;
    if (c.result != 0) {
      EXPECT_EQ(errno, c.err) << c.name << " " << c.mode;
    }
  }
}

}  // namespace
