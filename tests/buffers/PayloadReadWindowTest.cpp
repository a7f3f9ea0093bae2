/*
 * Checks that seeking and reading through a window over an in-memory stream give the right bytes
 * wherever the range lies. The data is a formula of the offset, so each read is verified without
 * keeping a second copy to compare with.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "buffers/PayloadReadWindow.h"
#include "core/io/StreamMem.h"

namespace {

// Bytes whose value tells their offset: byte i holds i * 7 mod 251.
std::vector<unsigned char> Pattern(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 % 251);
  return bytes;
}

// The offset is the file position of data[0]. The pattern repeats after 251 bytes, so data taken
// from a wrong position shows up unless the error is a multiple of 251.
bool Matches(const unsigned char* data, std::size_t offset, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (data[i] != static_cast<unsigned char>((offset + i) * 7 % 251)) return false;
  }
  return true;
}

}  // namespace

TEST(PayloadReadWindow, ReadsAcrossWindowsAndBackwards) {
  // One and a half windows leave the second one partly filled. The fixed offset 1200000 below
  // needs 1200064 bytes, thus a window of at least 800043.
  const std::size_t size = PayloadReadWindow::kWindowBytes + PayloadReadWindow::kWindowBytes / 2;
  std::vector<unsigned char> file = Pattern(size);
  m7100::StreamMem memory;
  ASSERT_TRUE(memory.Attach(file.data(), static_cast<std::uint32_t>(file.size())));
  PayloadReadWindow window(memory);
  EXPECT_EQ(window.Size(), static_cast<std::int64_t>(size));

  unsigned char buffer[64];
  struct Read {
    std::int64_t offset;
    std::uint32_t count;
  };
  // Inside the first window, straddling its end, far on, back to the start, the last byte.
  const Read reads[] = {{0, 16}, {100, 64}, {PayloadReadWindow::kWindowBytes - 8, 16}, {1200000, 64}, {3, 5},
                        {static_cast<std::int64_t>(size) - 1, 1}};
  for (const Read& r : reads) {
    SCOPED_TRACE(r.offset);
    ASSERT_TRUE(window.SeekBegin(r.offset));
    ASSERT_TRUE(window.Read(buffer, r.count));
    EXPECT_TRUE(Matches(buffer, static_cast<std::size_t>(r.offset), r.count));
    EXPECT_EQ(window.Tell(), r.offset + r.count);
  }
  // Beyond the end: nothing read.
  ASSERT_TRUE(window.SeekBegin(static_cast<std::int64_t>(size) - 4));
  // Four bytes remain and eight are asked for, so the whole read reports failure.
  EXPECT_FALSE(window.Read(buffer, 8));
  EXPECT_FALSE(window.SeekBegin(-1));
  EXPECT_FALSE(window.Write(buffer, 1));
  EXPECT_FALSE(window.Truncate(0));
}
