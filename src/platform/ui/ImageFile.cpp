/*
 * Turns picture files into surfaces and surfaces back into picture files. A load reads the whole
 * file into memory, picks the decoder by the leading bytes and not by the name, and weighs the
 * size claimed in the header against the bytes at hand before the surface is created. When a
 * decode fails the surface is reset, so a caller gets a whole picture or an empty one.
 * ReadBmp24File takes a shorter way and reads just the header and the pixel rows. A save encodes
 * the picture completely in memory before the target file is created. The metafile calls at the
 * end play nothing and report that through the last error.
 */
#include "platform/ui/ImageFile.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/WinFile.h"
#include "platform/ui/Surface.h"

namespace pm {
namespace {

// Both sizes serve the parser as lower bounds and the encoder as the exact layout it writes: 14 +
// 40 puts the pixels of a saved file at offset 54.
constexpr std::size_t kBmpFileHeader = 14;
constexpr std::size_t kBmpInfoHeader = 40;
// The largest picture file read: the largest decodable picture with room for its headers.
constexpr std::uint64_t kMaxFileBytes = 4ULL * Surface::kMaxSide * Surface::kMaxSide + (1u << 20);

// Little-endian read without a bounds check: the caller must know that at + 4 bytes exist. Each
// char goes through unsigned char first, since a signed 0x80 or above would otherwise spread ones
// over the higher bytes. The bytes 36 00 00 00 (hex) give 54.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    (static_cast<unsigned char>(b[at + 1]) << 8));
}
// Lowest byte first, the order U32 reads back, whatever the byte order of the machine.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// The parameters are unsigned, so a signed size must be checked for negative values before it is
// converted. A zero side is refused as well as one above the limit.
bool SizeAccepted(std::uint64_t width, std::uint64_t height) {
  return width >= 1 && height >= 1 && width <= static_cast<std::uint64_t>(Surface::kMaxSide) &&
         height <= static_cast<std::uint64_t>(Surface::kMaxSide);
}

// ---- BMP ----

// Converts the stored rows (24 or 32 bits, as the header says) into the surface.
ImageError BmpPixelsToSurface(const char* pixels, const BmpHeader& h, Surface& out) {
  // The caller must have checked that stride * height bytes lie behind pixels; nothing here looks
  // at the length again.
  if (!out.Create(h.width, h.height)) return ImageError::TooLarge;
  const std::size_t bpp = static_cast<std::size_t>(h.bitCount / 8);
  for (int row = 0; row < h.height; ++row) {
    // Bottom-up files store the lowest row first: with a height of 3, stored row 0 goes to y = 2
    // and stored row 2 to y = 0.
    const int y = h.topDown ? row : h.height - 1 - row;
    // Each row starts at a multiple of the stride, not where the previous one stopped, because
    // padding may follow the last pixel.
    const auto* p = reinterpret_cast<const unsigned char*>(pixels + std::size_t(h.stride) * std::size_t(row));
    std::uint32_t* dst = out.Row(y);
    for (int x = 0; x < h.width; ++x, p += bpp) {
      // The file order is blue, green, red. The fourth byte of a 32-bit pixel is ignored and the
      // alpha set to 255, so a BMP always loads opaque.
      dst[x] = 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
    }
  }
  return ImageError::None;
}

ImageError DecodeBmp(std::string_view b, Surface& out) {
  BmpHeader header;
  // The whole file is in memory, so its length serves as both sizes; the pixel range the parser
  // accepts therefore lies inside b.
  const ImageError e = ParseBmpHeader(b, b.size(), header);
  if (e != ImageError::None) return e;
  return BmpPixelsToSurface(b.data() + header.pixelOffset, header, out);
}

// ---- PNG ----

// Deflate packs at most 1032 bytes into one: a picture whose rows could not come out of
// the file's bytes is damaged, however its header reads.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// PNG stores its numbers highest byte first, the reverse of what U32 reads. The caller vouches for
// the four bytes here too.
std::uint32_t Be32(std::string_view b, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// Checks the header libpng has accepted (IHDR is the first chunk, its fields at 16..28)
// against the file: the smallest form of its pixel rows must fit the compressed bytes.
ImageError CheckPngHeader(std::string_view bytes) {
  // 8 bytes of signature, 4 of chunk length, 4 of chunk type and 13 of header fields make 29.
  if (bytes.size() < 29) return ImageError::Corrupt;
  const std::uint64_t width = Be32(bytes, 16);
  const std::uint64_t height = Be32(bytes, 20);
  if (!SizeAccepted(width, height)) return ImageError::TooLarge;
  // Bits per channel, at offset 24 after the two sides; the colour type follows at 25.
  const unsigned depth = static_cast<unsigned char>(bytes[24]);
  unsigned channels = 1;  // grey and palette
  switch (static_cast<unsigned char>(bytes[25])) {
    case 2: channels = 3; break;  // RGB
    case 4: channels = 2; break;  // grey and alpha
    case 6: channels = 4; break;  // RGBA
    default: break;
  }
  // A lower bound: the filter byte of each row and the rounding of rows up to whole bytes are left
  // out. A 1000 x 1000 RGB picture at 8 bits gives 3,000,000 bytes, so a file shorter than 2907
  // bytes is refused. With both sides already limited the product cannot overflow 64 bits.
  const std::uint64_t leastRawBytes = width * height * depth * channels / 8;
  if (leastRawBytes > kMaxDeflateRatio * bytes.size()) return ImageError::Corrupt;
  return ImageError::None;
}

ImageError DecodePng(std::string_view bytes, Surface& out) {
  png_image image;
  // libpng expects the structure zeroed apart from the version, which must be set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return ImageError::Corrupt;
  // Runs before Create so that a tiny file claiming a huge picture costs no pixel memory.
  ImageError e = CheckPngHeader(bytes);
  if (e == ImageError::None && !out.Create(static_cast<int>(image.width), static_cast<int>(image.height)))
    e = ImageError::TooLarge;
  // From a successful begin call until finish_read, libpng holds state behind image, so leaving
  // early has to release it.
  if (e != ImageError::None) {
    png_image_free(&image);
    return e;
  }
  // Memory order B, G, R, A is 0xAARRGGBB on a little-endian machine: straight into the
  // surface's rows, then premultiplied in place.
  image.format = PNG_FORMAT_BGRA;
  // libpng converts palette, grey and 16-bit pictures to the chosen format here. It counts the row
  // stride in components, which are single bytes in this format. No background colour is needed
  // because the alpha channel is kept.
  if (png_image_finish_read(&image, nullptr, out.Row(0), out.Stride(), nullptr) == 0) {
    png_image_free(&image);
    return ImageError::Corrupt;
  }
  for (int y = 0; y < out.Height(); ++y) {
    std::uint32_t* row = out.Row(y);
    for (int x = 0; x < out.Width(); ++x) {
      const std::uint32_t p = row[x];
      const BYTE a = static_cast<BYTE>(p >> 24);
      // Opaque pixels are the same premultiplied or not, so they are skipped. For a
      // half-transparent red, 0x80FF0000, the red falls to about 0x80 to match its alpha.
      if (a != 255) row[x] = PremultipliedArgb(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), a);
    }
  }
  return ImageError::None;
}

// ---- JPEG ----

struct JpegError {
  // Must stay the first member: libjpeg only knows the address of mgr, and JpegFail casts that
  // address back to the whole JpegError to find the jump target.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Takes the place of libjpeg's own handler, which would end the process. It must not return, and
// the function that called setjmp must still be running. The jump runs no destructors, so no frame
// it leaves may own C++ objects.
void JpegFail(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(err->jump, 1);
}

// For encoding: warnings and trace messages are dropped, and only real errors stop the work,
// through JpegFail.
void JpegQuiet(j_common_ptr /*info*/, int /*level*/) {}

// libjpeg goes on after a warning, filling what it could not decode with grey: every
// warning that means lost or garbled picture data ends the decode as damaged. Those about
// markers the picture does not depend on are let through.
void JpegWarningFails(j_common_ptr info, int level) {
  // libjpeg passes -1 for a warning and 0 or more for trace output.
  if (level >= 0) return;  // trace messages
  switch (info->err->msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
    case JWRN_EXTRANEOUS_DATA:  // padding before a marker; damage inside a scan is a bad code
      return;
    // A file cut short ends up here: the memory source warns when it runs out of bytes and would
    // otherwise supply an end marker of its own.
    default: JpegFail(info);
  }
}

// Before any picture memory is had: arithmetic coding is not decoded (it can pack a
// picture into almost nothing, so the file says nothing of its size), and Huffman coding
// spends at least one bit on every block of a component, so the file must hold one bit
// for each block of its smallest component.
ImageError CheckJpegHeader(const jpeg_decompress_struct& info, std::size_t fileBytes) {
  // The block counts used below are filled in by jpeg_read_header, so this must run after it; it
  // must also run before jpeg_start_decompress, which can reserve memory for the whole picture in
  // a progressive file.
  if (!SizeAccepted(info.image_width, info.image_height)) return ImageError::TooLarge;
  if (info.arith_code) return ImageError::Unsupported;
  std::uint64_t fewestBlocks = ~std::uint64_t{0};
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    // Subsampled colour usually sets the minimum. In a 1600 x 1200 picture with colour halved both
    // ways, each colour component has 100 x 75 = 7500 blocks, so at least 938 bytes are asked for.
    fewestBlocks = std::min<std::uint64_t>(
        fewestBlocks, std::uint64_t{component.width_in_blocks} * std::uint64_t{component.height_in_blocks});
  }
  if (info.num_components < 1 || fewestBlocks > 8 * std::uint64_t{fileBytes}) return ImageError::Corrupt;
  return ImageError::None;
}

// Decodes into the surface's rows as blue, green, red, 0xFF: opaque ARGB words. The jump
// target holds no C++ objects: the surface lives in the caller's frame and the only
// other memory is libjpeg's.
ImageError DecodeJpeg(std::string_view bytes, Surface& out) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  // Both handlers have to be set after jpeg_std_error, which fills in the defaults, and before the
  // first call that can fail.
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegWarningFails;
  // Returns 0 when the target is set and 1 when JpegFail jumps back. On the jump libjpeg's memory
  // is freed here, while a half-filled surface is left to DecodeImage to reset.
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return ImageError::Corrupt;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  ImageError e = CheckJpegHeader(info, bytes.size());
  if (e == ImageError::None) {
    // Has to come after the header is read, which sets a default output colour space, and before
    // decompression starts. A source libjpeg cannot convert to this layout, such as CMYK, raises
    // an error and so comes back as Corrupt.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    // The loop below hands libjpeg surface rows directly, so anything but four bytes a pixel at
    // the full size would not match the surface's rows.
    if (info.output_components != 4 || info.output_width != info.image_width ||
        info.output_height != info.image_height)
      e = ImageError::Corrupt;
  }
  if (e == ImageError::None && !out.Create(static_cast<int>(info.output_width), static_cast<int>(info.output_height)))
    e = ImageError::TooLarge;
  if (e != ImageError::None) {
    jpeg_destroy_decompress(&info);
    return e;
  }
  // jpeg_read_scanlines advances output_scanline itself, which is what ends the loop.
  while (info.output_scanline < info.output_height) {
    auto* row = reinterpret_cast<JSAMPLE*>(out.Row(static_cast<int>(info.output_scanline)));
    if (jpeg_read_scanlines(&info, &row, 1) != 1) JpegFail(reinterpret_cast<j_common_ptr>(&info));
  }
  // Reads on to the end marker, so a file that breaks off after its last row can still fail here
  // through JpegWarningFails.
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return ImageError::None;
}

// ---- GIF ----

// An LZW code holds at most 12 bits and stands for at most 4096 pixels: a picture with
// more pixels than its bytes could so carry is damaged, however its header reads.
constexpr std::uint64_t kMaxGifPixelsPerByte = 4096 * 8 / 12 + 1;

// at never passes bytes.size(): GifRead takes at most what is left, and its subtraction depends on
// that.
struct GifInput {
  std::string_view bytes;
  std::size_t at = 0;
};

// The callback giflib reads through. At the end of the data it returns fewer bytes than asked,
// down to 0, which giflib takes as a read error; a negative count reads nothing.
int GifRead(GifFileType* gif, GifByteType* buffer, int count) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), in->bytes.size() - in->at);
  std::memcpy(buffer, in->bytes.data() + in->at, n);
  in->at += n;
  return static_cast<int>(n);
}

// Closing frees everything giflib holds for the file. Its error code is dropped because the result
// of the decode is settled by then.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// The transparent index of the control block of an extension (kept when it is another
// extension); false when the extension cannot be read.
bool ReadGifExtension(GifFileType& gif, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(&gif, &code, &block) == GIF_ERROR) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
    GraphicsControlBlock control;
    // block[0] holds the length of the sub-block and the fields start after it; giflib refuses a
    // control block of the wrong length. When the block names no transparent index,
    // TransparentColor is NO_TRANSPARENT_COLOR, so a later control block can also cancel an
    // earlier one.
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR) return false;
    transparent = control.TransparentColor;
  }
  // The remaining sub-blocks have to be read up to the terminator, where block becomes null;
  // otherwise the next record type would be taken from the middle of this extension.
  while (block != nullptr) {
    if (DGifGetExtensionNext(&gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// The frame whose descriptor has just been read, placed on the logical screen (the
// frame's own extent when the screen has no size); what it leaves uncovered and its
// transparent index are transparent. An index outside the colour table is damage.
ImageError GifFrameToSurface(GifFileType& gif, std::size_t fileBytes, int transparent, Surface& out) {
  const GifImageDesc& frame = gif.Image;
  // The frame's own colour table goes before the one of the whole file; a picture with neither
  // cannot be coloured.
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif.SColorMap;
  if (colours == nullptr || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
    return ImageError::Corrupt;
  // For a frame 100 wide at Left 20 on a screen without a width, the surface is 120 wide. The two
  // sides fall back independently.
  const std::uint64_t width = gif.SWidth > 0 ? static_cast<std::uint64_t>(gif.SWidth)
                                             : static_cast<std::uint64_t>(frame.Left) + frame.Width;
  const std::uint64_t height = gif.SHeight > 0 ? static_cast<std::uint64_t>(gif.SHeight)
                                               : static_cast<std::uint64_t>(frame.Top) + frame.Height;
  if (!SizeAccepted(width, height)) return ImageError::TooLarge;
  // Applied to the screen, which decides the memory, and to the frame, which decides the decoding
  // work. A 1000 x 1000 screen needs a file of at least 367 bytes at 2731 pixels a byte.
  const std::uint64_t most = kMaxGifPixelsPerByte * fileBytes;
  if (width * height > most || static_cast<std::uint64_t>(frame.Width) * frame.Height > most)
    return ImageError::Corrupt;
  // Filled with 0, fully transparent, since the frame may cover only part of the screen and
  // transparent pixels are simply not written.
  if (!out.Create(static_cast<int>(width), static_cast<int>(height), 0)) return ImageError::TooLarge;
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  // Interlaced rows come every 8th from row 0, every 8th from 4, every 4th from 2, every 2nd from 1.
  static constexpr int kInterlacedStart[] = {0, 4, 2, 1};
  static constexpr int kInterlacedStep[] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  // With a height of 10 the interlaced passes visit rows 0 and 8, then 4, then 2 and 6, then 1, 3,
  // 5, 7 and 9: each row once. A plain frame takes a single pass with step 1.
  for (int pass = 0; pass < passes; ++pass) {
    const int step = frame.Interlace ? kInterlacedStep[pass] : 1;
    for (int y = frame.Interlace ? kInterlacedStart[pass] : 0; y < frame.Height; y += step) {
      // Read even when the row falls below the screen: the lines come from one continuous code
      // stream, and skipping one would put the wrong data in the rows that follow.
      if (DGifGetLine(&gif, line.data(), frame.Width) == GIF_ERROR) return ImageError::Corrupt;
      const std::uint64_t screenY = static_cast<std::uint64_t>(frame.Top) + y;
      if (screenY >= height) continue;
      std::uint32_t* row = out.Row(static_cast<int>(screenY));
      for (int x = 0; x < frame.Width; ++x) {
        const int index = line[static_cast<std::size_t>(x)];
        // Tested before transparency and clipping, so a bad index fails the picture even where its
        // pixel would not have been drawn.
        if (index >= colours->ColorCount) return ImageError::Corrupt;
        const std::uint64_t screenX = static_cast<std::uint64_t>(frame.Left) + x;
        // Without transparency the value is negative and no index read from the line can equal it.
        if (index == transparent || screenX >= width) continue;
        const GifColorType& c = colours->Colors[index];
        row[screenX] = OpaqueArgb(RGB(c.Red, c.Green, c.Blue));
      }
    }
  }
  return ImageError::None;
}

// The first frame of the file (an animation shows its first frame), with the
// transparency of the control block before it.
ImageError DecodeGif(std::string_view bytes, Surface& out) {
  // Declared before gif, so it is destroyed after it; giflib keeps a pointer to it until the file
  // is closed.
  GifInput input{bytes};
  int error = 0;
  const GifFile gif(DGifOpen(&input, GifRead, &error));
  if (gif == nullptr) return ImageError::Corrupt;
  int transparent = NO_TRANSPARENT_COLOR;
  // Each turn reads one record or returns, and running out of data makes giflib report an error,
  // so a file without a frame ends the loop too.
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return ImageError::Corrupt;
    switch (type) {
      case EXTENSION_RECORD_TYPE:
        if (!ReadGifExtension(*gif, transparent)) return ImageError::Corrupt;
        break;
      case IMAGE_DESC_RECORD_TYPE:
        // Fills gif.Image and any colour table of the frame, which GifFrameToSurface reads; the
        // pixel lines follow directly in the stream.
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return ImageError::Corrupt;
        return GifFrameToSurface(*gif, bytes.size(), transparent, out);
      default:
        return ImageError::Corrupt;  // the trailer before any frame, or no record at all
    }
  }
}

// The row buffer, at least width * 3 bytes, is passed in rather than made here because the error
// jump would skip its destructor.
bool EncodeJpegRows(const Surface& image, int quality, unsigned char** buffer, unsigned long* size,
                    std::vector<unsigned char>& row) {
  jpeg_compress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegQuiet;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(image.Width());
  info.image_height = static_cast<JDIMENSION>(image.Height());
  // The input layout has to be set before jpeg_set_defaults, which chooses the stored colour space
  // from it.
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality is held to 1..100: 0 becomes 1 and 250 becomes 100. TRUE keeps the quantization values
  // within 8 bits, as baseline files need.
  jpeg_set_quality(&info, quality < 1 ? 1 : (quality > 100 ? 100 : quality), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const std::uint32_t* src = image.Row(static_cast<int>(info.next_scanline));
    for (int x = 0; x < image.Width(); ++x) {
      // Alpha is dropped and the stored premultiplied colour goes out unchanged, so partly
      // transparent pixels look as if laid over black.
      row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>((src[x] >> 16) & 0xFF);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>((src[x] >> 8) & 0xFF);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(src[x] & 0xFF);
    }
    unsigned char* p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  // Writes out what is still buffered and only then stores the final address and length in buffer
  // and size.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// A picture file opened for reading through the platform's file calls (and so their
// fault hooks); closed on every path out.
class InputFile {
 public:
  explicit InputFile(const std::wstring& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {
    LARGE_INTEGER size{};
    // A size that cannot be had leaves sized_ false, which keeps such a file apart from one that
    // is really 0 bytes long.
    if (IsOpen() && GetFileSizeEx(handle_, &size) && size.QuadPart >= 0) {
      size_ = static_cast<std::uint64_t>(size.QuadPart);
      sized_ = true;
    }
  }
  ~InputFile() {
    if (IsOpen()) CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opened and its size known.
  bool Usable() const { return IsOpen() && sized_; }
  std::uint64_t Size() const { return size_; }
  // Exactly `bytes` bytes from the offset (below 4 GiB: every caller caps its reads).
  bool ReadAt(std::uint64_t offset, char* buffer, std::size_t bytes) {
    // Each read sets its own position, so calls do not depend on their order. A short read, as at
    // the end of the file, counts as failure, though buffer may already be partly written.
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    DWORD done = 0;
    return bytes <= 0xFFFFFFFFu && SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN) &&
           (bytes == 0 || ReadFile(handle_, buffer, static_cast<DWORD>(bytes), &done, nullptr)) && done == bytes;
  }

 private:
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

  HANDLE handle_;
  std::uint64_t size_ = 0;
  bool sized_ = false;
};

// The TooLarge text spells out the limit that SizeAccepted takes from Surface::kMaxSide, so the
// two have to change together. The same text is logged when memory for the file runs out.
const wchar_t* ErrorText(ImageError e) {
  switch (e) {
    case ImageError::None: return L"no error";
    case ImageError::NotFound: return L"the file cannot be opened";
    case ImageError::Unsupported: return L"the picture format is not decoded";
    case ImageError::Corrupt: return L"the picture data is damaged or truncated";
    case ImageError::TooLarge: return L"the picture is larger than 16384 x 16384 pixels";
    case ImageError::WriteFailed: return L"the file cannot be written";
  }
  return L"unknown error";
}

}  // namespace

ImageError ParseBmpHeader(std::string_view b, std::uint64_t fileSize, BmpHeader& header) {
  // Reset first, so after any failure the caller sees a default header and no half-read fields.
  header = BmpHeader();
  // b may hold just the start of the file while fileSize is the whole length, which is how
  // ReadBmp24File calls this. The check on fileSize also keeps the subtraction below from
  // wrapping.
  if (b.size() < kBmpHeadBytes || fileSize < kBmpHeadBytes || b.substr(0, 2) != "BM") return ImageError::Corrupt;
  const std::uint32_t offBits = U32(b, 10);
  const std::uint32_t infoSize = U32(b, 14);
  // Longer info headers are accepted, but only fields within the first 40 bytes are used.
  if (infoSize < kBmpInfoHeader || infoSize > fileSize - kBmpFileHeader) return ImageError::Corrupt;
  const auto width = static_cast<std::int32_t>(U32(b, 18));
  const auto height = static_cast<std::int32_t>(U32(b, 22));
  const std::uint16_t planes = U16(b, 26);
  const std::uint16_t bits = U16(b, 28);
  const std::uint32_t compression = U32(b, 30);
  // Only uncompressed rows pass; a 32-bit file that describes its channels by bit masks has
  // another compression value and is Unsupported.
  if (planes != 1 || (bits != 24 && bits != 32) || compression != 0) return ImageError::Unsupported;
  // The pixels start after both headers and lie wholly inside the file.
  if (offBits < kBmpFileHeader + infoSize || offBits > fileSize) return ImageError::Corrupt;
  // 64-bit so that the most negative height has an absolute value.
  const std::int64_t w = width;
  const std::int64_t h = height < 0 ? -static_cast<std::int64_t>(height) : height;
  if (w <= 0 || h <= 0) return ImageError::Corrupt;
  if (!SizeAccepted(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) return ImageError::TooLarge;
  // Rows are padded to whole 4-byte units. Three pixels at 24 bits are 72 bits: (72 + 31) / 32 = 3
  // units, so 12 bytes, of which 3 are padding.
  const std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bits + 31) / 32) * 4;
  const std::uint64_t needed = stride * static_cast<std::uint64_t>(h);  // at most 2^32: no overflow in 64 bits
  // Written as a subtraction that cannot wrap, since offBits was found to be within the file. The
  // padding of the last row counts, so a file that leaves it out is refused.
  if (needed > fileSize - offBits) return ImageError::Corrupt;
  header.pixelOffset = offBits;
  header.infoSize = infoSize;
  header.width = static_cast<int>(w);
  header.height = static_cast<int>(h);
  header.topDown = height < 0;
  header.bitCount = bits;
  header.stride = static_cast<std::uint32_t>(stride);
  return ImageError::None;
}

// Goes by content alone. A match says only what the file claims to be; the decoder still has to
// check the rest. Input shorter than a signature just fails that test.
ImageFormat DetectImageFormat(std::string_view b) {
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return ImageFormat::Png;
  if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return ImageFormat::Jpeg;
  if (b.size() >= 2 && b.substr(0, 2) == "BM") return ImageFormat::Bmp;
  if (b.size() >= 4 && b.substr(0, 4) == "GIF8") return ImageFormat::Gif;
  if (b.size() >= 44 && U32(b, 0) == 1 && b.substr(40, 4) == " EMF") return ImageFormat::Emf;
  return ImageFormat::Unknown;
}

ImageFormat ImageFormatFromName(std::wstring_view path) {
  const std::size_t dot = path.find_last_of(L'.');
  const std::size_t slash = path.find_last_of(L"/\\");
  // A dot before the last separator belongs to a folder: "shots.png/view" has no extension and
  // gives Unknown.
  if (dot == std::wstring_view::npos || (slash != std::wstring_view::npos && dot < slash)) return ImageFormat::Unknown;
  std::wstring ext(path.substr(dot + 1));
  // Only ASCII letters are lowered, so the result does not depend on the locale.
  for (wchar_t& c : ext) c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
  if (ext == L"png") return ImageFormat::Png;
  if (ext == L"jpg" || ext == L"jpeg") return ImageFormat::Jpeg;
  if (ext == L"bmp" || ext == L"dib") return ImageFormat::Bmp;
  if (ext == L"gif") return ImageFormat::Gif;
  if (ext == L"emf") return ImageFormat::Emf;
  return ImageFormat::Unknown;
}

// Metafiles are recognised by DetectImageFormat but have no decoder, so they come back Unsupported
// just as unknown bytes do.
ImageError DecodeImage(std::string_view bytes, Surface& out) {
  out.Reset();
  ImageError e = ImageError::Unsupported;
  switch (DetectImageFormat(bytes)) {
    case ImageFormat::Png: e = DecodePng(bytes, out); break;
    case ImageFormat::Jpeg: e = DecodeJpeg(bytes, out); break;
    case ImageFormat::Bmp: e = DecodeBmp(bytes, out); break;
    case ImageFormat::Gif: e = DecodeGif(bytes, out); break;
    default: break;
  }
  if (e != ImageError::None) out.Reset();
  return e;
}

// A file that opens but has no readable size also counts as NotFound. The caller's limit can only
// tighten the general one, and bytes is empty after every failure.
ImageError ReadImageFileBytes(const std::wstring& path, std::uint64_t maxBytes, std::string& bytes) {
  bytes.clear();
  InputFile file(path);
  if (!file.Usable()) return ImageError::NotFound;
  if (file.Size() > maxBytes || file.Size() > kMaxFileBytes) return ImageError::TooLarge;
  try {
    bytes.resize(static_cast<std::size_t>(file.Size()));
  } catch (const std::bad_alloc&) {
    // Reported as TooLarge instead of letting the exception reach the caller.
    return ImageError::TooLarge;
  }
  if (!file.ReadAt(0, bytes.data(), bytes.size())) {
    bytes.clear();
    return ImageError::Corrupt;
  }
  return ImageError::None;
}

ImageError LoadImageFile(const std::wstring& path, Surface& out) {
  out.Reset();
  std::string bytes;
  ImageError e = ReadImageFileBytes(path, kMaxFileBytes, bytes);
  // A missing file is returned without a log line; the other failures are logged once below or,
  // for metafiles, by their own message.
  if (e == ImageError::NotFound) return e;
  if (e == ImageError::None) {
    if (DetectImageFormat(bytes) == ImageFormat::Emf) {
      PlatformLogSink::Write(L"Picture " + path + L" is a metafile picture; it is not decoded and not shown");
      return ImageError::Unsupported;
    }
    e = DecodeImage(bytes, out);
  }
  if (e != ImageError::None && e != ImageError::NotFound) {
    PlatformLogSink::Write(L"Picture " + path + L" not loaded: " + ErrorText(e));
  }
  return e;
}

ImageError ReadBmp24File(const std::wstring& path, Surface& out) {
  out.Reset();
  InputFile file(path);
  if (!file.Usable()) return ImageError::NotFound;
  // Only the head is read at first, so an unsuitable file is turned away before memory is taken
  // for its pixels.
  std::string head(kBmpHeadBytes, '\0');
  BmpHeader header;
  ImageError e = ImageError::Corrupt;
  if (file.Size() >= kBmpHeadBytes && file.ReadAt(0, head.data(), head.size()))
    e = ParseBmpHeader(head, file.Size(), header);
  if (e == ImageError::None && header.bitCount != 24) e = ImageError::Unsupported;
  std::string pixels;
  if (e == ImageError::None) {
    try {
      // This size rests on a header that ParseBmpHeader has already checked against the length of
      // the file.
      pixels.resize(static_cast<std::size_t>(header.PixelBytes()));
    } catch (const std::bad_alloc&) {
      e = ImageError::TooLarge;
    }
  }
  if (e == ImageError::None && !file.ReadAt(header.pixelOffset, pixels.data(), pixels.size())) e = ImageError::Corrupt;
  // The buffer begins with the first stored row, so no pixel offset is added here, unlike in
  // DecodeBmp.
  if (e == ImageError::None) e = BmpPixelsToSurface(pixels.data(), header, out);
  if (e != ImageError::None) {
    out.Reset();
    PlatformLogSink::Write(L"Picture " + path + L" not loaded: " + ErrorText(e));
  }
  return e;
}

bool EncodePng(const Surface& image, std::string& out) {
  out.clear();
  if (image.IsEmpty()) return false;
  const int w = image.Width();
  const int h = image.Height();
  // One pixel that is not fully opaque settles it, and both loops stop there.
  bool opaque = true;
  for (int y = 0; y < h && opaque; ++y) {
    const std::uint32_t* row = image.Row(y);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) != 255) {
        opaque = false;
        break;
      }
    }
  }
  // PNG stores colours not multiplied by alpha while the surface holds them premultiplied, so
  // every pixel passes through ArgbToColor and gets its alpha back.
  std::vector<std::uint32_t> straight(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = image.Row(y);
    std::uint32_t* dst = straight.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t a = row[x] >> 24;
      const COLORREF c = ArgbToColor(row[x]);
      dst[x] = (a << 24) | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
               (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
    }
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(w);
  png.height = static_cast<png_uint_32>(h);
  png.format = PNG_FORMAT_BGRA;
  std::vector<unsigned char> packed;
  const void* pixels = straight.data();
  // An opaque picture is written without an alpha channel, three bytes a pixel: 0xFF102030 is
  // packed as 30 20 10 (hex), blue first.
  if (opaque) {
    png.format = PNG_FORMAT_BGR;
    packed.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (std::size_t i = 0; i < straight.size(); ++i) {
      packed[i * 3] = static_cast<unsigned char>(straight[i] & 0xFF);
      packed[i * 3 + 1] = static_cast<unsigned char>((straight[i] >> 8) & 0xFF);
      packed[i * 3 + 2] = static_cast<unsigned char>((straight[i] >> 16) & 0xFF);
    }
    pixels = packed.data();
  }
  png_alloc_size_t size = 0;
  // With no buffer this call only works out the size; the second one writes. The row stride of 0
  // tells libpng that the rows follow each other without gaps.
  if (png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr) == 0) return false;
  out.resize(size);
  if (png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr) == 0) {
    out.clear();
    return false;
  }
  // The second call stores the number of bytes it really wrote, and out is cut to that.
  out.resize(size);
  return true;
}

bool EncodeJpeg(const Surface& image, int quality, std::string& out) {
  out.clear();
  if (image.IsEmpty()) return false;
  // Null and 0 make jpeg_mem_dest allocate the output itself and enlarge it as needed.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<unsigned char> row(static_cast<std::size_t>(image.Width()) * 3);
  const bool ok = EncodeJpegRows(image, quality, &buffer, &size, row);
  if (ok && buffer != nullptr) out.assign(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return ok && !out.empty();
}

bool EncodeBmp24(const Surface& image, std::string& out) {
  out.clear();
  if (image.IsEmpty()) return false;
  const std::uint32_t w = static_cast<std::uint32_t>(image.Width());
  const std::uint32_t h = static_cast<std::uint32_t>(image.Height());
  // For a 3 x 2 picture the stride is 12, the pixel data 24 bytes and the file 54 + 24 = 78 bytes.
  // At the largest surface size these values still fit 32 bits.
  const std::uint32_t stride = ((w * 24 + 31) / 32) * 4;
  const std::uint32_t pixelBytes = stride * h;
  const std::uint32_t offset = kBmpFileHeader + kBmpInfoHeader;
  out.reserve(offset + pixelBytes);
  out += "BM";
  // From here on the order of the calls is the file layout: the 14-byte file header, then the
  // 40-byte info header that starts with its own size.
  PutU32(out, offset + pixelBytes);
  PutU32(out, 0);
  PutU32(out, offset);
  PutU32(out, kBmpInfoHeader);
  PutU32(out, w);
  PutU32(out, h);  // positive: rows bottom-up
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, 0);  // BI_RGB
  PutU32(out, pixelBytes);
  PutU32(out, 3780);  // 96 dpi in pixels per metre
  PutU32(out, 3780);
  PutU32(out, 0);
  PutU32(out, 0);
  for (std::uint32_t row = 0; row < h; ++row) {
    // Stored row 0 is the bottom line of the picture, matching the positive height above.
    const std::uint32_t* src = image.Row(static_cast<int>(h - 1 - row));
    for (std::uint32_t x = 0; x < w; ++x) {
      out.push_back(static_cast<char>(src[x] & 0xFF));
      out.push_back(static_cast<char>((src[x] >> 8) & 0xFF));
      out.push_back(static_cast<char>((src[x] >> 16) & 0xFF));
    }
    // With a width of 3 this adds bytes 9 to 11, filling the row to its 12-byte stride.
    for (std::uint32_t pad = w * 3; pad < stride; ++pad) out.push_back('\0');
  }
  return true;
}

ImageError SaveImageFile(const Surface& image, const std::wstring& path, ImageFormat format, int jpegQuality) {
  // A name without a known extension leaves the format Unknown, and the switch then writes PNG.
  if (format == ImageFormat::Unknown) format = ImageFormatFromName(path);
  std::string bytes;
  bool ok = false;
  switch (format) {
    case ImageFormat::Jpeg: ok = EncodeJpeg(image, jpegQuality, bytes); break;
    case ImageFormat::Bmp: ok = EncodeBmp24(image, bytes); break;
    case ImageFormat::Gif:
    case ImageFormat::Emf: return ImageError::Unsupported;
    default: ok = EncodePng(image, bytes); break;
  }
  // An empty image ends here as well, because the encoders refuse it. The file has not been
  // touched yet, so an existing one keeps its contents.
  if (!ok) return ImageError::WriteFailed;
  // Through the platform's file calls, as the reads go, so that their fault hooks reach saves too.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ImageError::WriteFailed;
  DWORD done = 0;
  bool written = bytes.size() <= 0xFFFFFFFFu &&
                 WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
  // A failed close counts as a failed save, since written data may not have reached the file.
  if (!CloseHandle(file)) written = false;
  return written ? ImageError::None : ImageError::WriteFailed;
}

}  // namespace pm

HENHMETAFILE GetEnhMetaFileW(const wchar_t* path) {
  // Also guards the log line below, as a std::wstring cannot be built from a null pointer.
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  pm::PlatformLogSink::Write(L"Metafile " + std::wstring(path) + L" is not played; metafile pictures are not supported");
  // Set after the log line, so that file calls made while logging cannot replace the value the
  // caller reads.
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}

// Draws nothing and always returns FALSE; the last error tells a null handle from a call that is
// not supported.
BOOL PlayEnhMetaFile(HDC /*dc*/, HENHMETAFILE metafile, const RECT* /*rect*/) {
  SetLastError(metafile == nullptr ? ERROR_INVALID_HANDLE : ERROR_NOT_SUPPORTED);
  return FALSE;
}

// Any handle but null is accepted and nothing is released, since GetEnhMetaFileW never hands one
// out.
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  if (metafile == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
