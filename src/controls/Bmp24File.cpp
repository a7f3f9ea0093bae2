/*
 * Converts between 24-bit BMP files, whose rows usually run bottom-up, and an image in memory
 * whose rows always run top-down. Reading takes the fixed 54 header bytes, has CheckHeaders
 * compare them with the file size, and only then allocates and reads the pixels. Writing checks
 * the image, builds headers and flipped rows in memory, then writes the three parts in file order.
 * Both directions rely on Bmp24Stride for the row length.
 */
#include "controls/Bmp24File.h"

#include <cstring>

#include "platform/base/KernelObject.h"
#include "platform/base/WinFile.h"

namespace pm {

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;

// Puts the value together byte by byte, lowest first, so neither the alignment of the pointer nor
// the byte order of the machine matters. The bytes 54, 0, 0, 0 give 54.
std::uint32_t Read32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Closes the handle on every path out.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (IsOpen()) CloseHandle(handle_);
  }
  // The object owns the handle; a copy would close it a second time.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so both are tested.
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// ReadFile also succeeds when the file ends early, so the byte count has to be compared as well.
bool ReadExactly(HANDLE file, void* buffer, std::uint32_t bytes) {
  DWORD done = 0;
  return ReadFile(file, buffer, bytes, &done, nullptr) && done == bytes;
}

bool WriteExactly(HANDLE file, const void* buffer, std::uint32_t bytes) {
  DWORD done = 0;
  return WriteFile(file, buffer, bytes, &done, nullptr) && done == bytes;
}

bool Fail(std::wstring& error, const wchar_t* reason) {
  error = reason;
  return false;
}

// Checks the two headers; sets width, height (absolute), whether rows run bottom-up,
// and the pixel offset.
bool CheckHeaders(const std::uint8_t* head, std::uint64_t fileSize, Bmp24Image& image, bool& bottomUp,
                  std::uint32_t& offset, std::wstring& error) {
  // The caller must supply all 54 header bytes, as fields are read here without a length check.
  if (head[0] != 'B' || head[1] != 'M') return Fail(error, L"not a BMP file");
  offset = Read32(head + 10);
  const std::uint8_t* info = head + kFileHeaderBytes;
  if (Read32(info) < kInfoHeaderBytes) return Fail(error, L"unknown info header");
  const std::int32_t width = static_cast<std::int32_t>(Read32(info + 4));
  const std::int32_t height = static_cast<std::int32_t>(Read32(info + 8));
  if (Read16(info + 12) != 1 || Read16(info + 14) != 24 || Read32(info + 16) != 0)
    return Fail(error, L"not an uncompressed 24-bit picture");
  // Compared as 64-bit values so that the most negative height has an absolute value.
  const std::int64_t w = width < 0 ? -std::int64_t(width) : width;
  const std::int64_t h = height < 0 ? -std::int64_t(height) : height;
  if (w == 0 || h == 0 || w > kBmp24MaxSide || h > kBmp24MaxSide) return Fail(error, L"bad picture size");
  // An offset within the file keeps the subtraction in the size check below from wrapping round.
  if (offset < kBmp24HeaderBytes || offset > fileSize) return Fail(error, L"bad pixel data offset");
  // Both factors are capped, so the product fits easily into 64 bits.
  const std::uint64_t needed = std::uint64_t(Bmp24Stride(static_cast<int>(w))) * std::uint64_t(h);
  // Keeps the later buffer no larger than the data in the file. At the largest size, 16384 x
  // 16384, the need is 805306368 bytes, so the 32-bit product in ReadBmp24File cannot overflow.
  if (needed > fileSize - offset) return Fail(error, L"pixel data cut short");
  image.width = static_cast<int>(w);
  image.height = static_cast<int>(h);
  bottomUp = height > 0;
  return true;
}

}  // namespace

std::uint32_t Bmp24Stride(int width) {
  // Adding 3 and clearing the two lowest bits rounds up: width 5 needs 15 bytes, 18 becomes 16;
  // width 4 needs 12 and stays at 12.
  return width <= 0 ? 0 : (static_cast<std::uint32_t>(width) * 3u + 3u) & ~3u;
}

bool ReadBmp24File(const std::wstring& path, Bmp24Image& image, std::wstring& error) {
  // The caller's image is emptied at once and filled only at the end, so every failure leaves it
  // empty.
  image = Bmp24Image();
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file.IsOpen() || !GetFileSizeEx(file.Get(), &size)) return Fail(error, L"cannot open the file");
  const std::uint64_t fileSize = static_cast<std::uint64_t>(size.QuadPart);
  std::uint8_t head[kBmp24HeaderBytes];
  if (fileSize < kBmp24HeaderBytes || !ReadExactly(file.Get(), head, kBmp24HeaderBytes))
    return Fail(error, L"header cut short");
  Bmp24Image read;
  bool bottomUp = true;
  std::uint32_t offset = 0;
  if (!CheckHeaders(head, fileSize, read, bottomUp, offset, error)) return false;
  const std::uint32_t stride = Bmp24Stride(read.width);
  const std::uint32_t bytes = stride * static_cast<std::uint32_t>(read.height);
  LARGE_INTEGER position{};
  position.QuadPart = offset;
  read.rows.resize(bytes);
  if (!SetFilePointerEx(file.Get(), position, nullptr, FILE_BEGIN) || !ReadExactly(file.Get(), read.rows.data(), bytes))
    return Fail(error, L"pixel data cut short");
  if (bottomUp) {
    std::vector<std::uint8_t> row(stride);
    // Swaps rows from the outside inwards to get top-down order. With three rows, 0 and 2 change
    // places and row 1 stays.
    for (int top = 0, bottom = read.height - 1; top < bottom; ++top, --bottom) {
      std::uint8_t* a = read.rows.data() + std::size_t(top) * stride;
      std::uint8_t* b = read.rows.data() + std::size_t(bottom) * stride;
      std::memcpy(row.data(), a, stride);
      std::memcpy(a, b, stride);
      std::memcpy(b, row.data(), stride);
    }
  }
  image = std::move(read);
  return true;
}

bool WriteBmp24File(const std::wstring& path, const Bmp24Image& image) {
  const std::uint32_t stride = Bmp24Stride(image.width);
  // The buffer must have exactly stride x height bytes, because the copy loop below trusts these
  // sizes.
  if (image.width <= 0 || image.height <= 0 || image.width > kBmp24MaxSide || image.height > kBmp24MaxSide ||
      image.rows.size() != std::size_t(stride) * std::size_t(image.height))
    return false;
  const std::uint32_t imageBytes = stride * static_cast<std::uint32_t>(image.height);
  std::uint8_t fileHeader[kFileHeaderBytes] = {'B', 'M'};
  Put32(fileHeader + 2, imageBytes + kBmp24HeaderBytes);
  Put32(fileHeader + 10, kBmp24HeaderBytes);
  // Fields not set below stay 0, among them the compression field, where 0 means uncompressed.
  std::uint8_t info[kInfoHeaderBytes] = {};
  Put32(info, kInfoHeaderBytes);
  Put32(info + 4, static_cast<std::uint32_t>(image.width));
  // A positive height marks the rows as bottom-up, which the flipped copy below has to match.
  Put32(info + 8, static_cast<std::uint32_t>(image.height));
  Put16(info + 12, 1);
  Put16(info + 14, 24);
  Put32(info + 20, imageBytes);
  std::vector<std::uint8_t> pixels(imageBytes);
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(pixels.data() + std::size_t(image.height - 1 - y) * stride,
                image.rows.data() + std::size_t(y) * stride, stride);
  }
  // Opened only now, because CREATE_ALWAYS empties an existing file; an image refused above leaves
  // that file untouched.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.IsOpen() && WriteExactly(file.Get(), fileHeader, kFileHeaderBytes) &&
         WriteExactly(file.Get(), info, kInfoHeaderBytes) && WriteExactly(file.Get(), pixels.data(), imageBytes);
}

}  // namespace pm
