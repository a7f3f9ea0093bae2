#pragma once
// Picture files: PNG (libpng), JPEG (libjpeg), GIF (giflib; read only, its first frame)
// and uncompressed BMP (our own reader and writer, every size and offset checked against
// the bytes present) into and out of a pm::Surface. Decoded pictures larger than
// Surface::kMaxSide on a side are refused. Enhanced metafiles are recognised and not
// decoded (one log line).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"

namespace pm {

class Surface;

enum class ImageFormat { Unknown, Png, Jpeg, Bmp, Gif, Emf };

enum class ImageError {
  None,
  NotFound,     // the file cannot be opened
  Unsupported,  // a format we recognise but do not decode (EMF) or an unknown one
  Corrupt,      // truncated data, a header that lies about sizes or offsets
  TooLarge,     // a side above Surface::kMaxSide (or no memory for the pixels)
  WriteFailed,  // the file could not be written
};

// Format by the leading bytes.
ImageFormat DetectImageFormat(std::string_view bytes);
// Format by the name's extension (case-insensitive: .png .jpg .jpeg .bmp .dib .gif .emf).
ImageFormat ImageFormatFromName(std::wstring_view path);

// Decodes a picture into the surface (left empty on failure). The header is checked
// against the bytes before any picture memory is had: a picture larger than its file
// can hold (PNG rows past deflate's greatest ratio, JPEG blocks without one bit each, GIF
// pixels past what 12-bit LZW codes can carry) is Corrupt, and so is a picture whose data
// are cut or damaged, libjpeg's warnings and a GIF colour index outside its table
// included. Arithmetic-coded JPEG is Unsupported.
ImageError DecodeImage(std::string_view bytes, Surface& out);
// The whole file at a Windows-style or Linux path, read through the platform's file calls:
// NotFound when it cannot be opened, TooLarge above maxBytes (or above what any
// decodable picture needs), Corrupt when it cannot be read completely. Nothing is logged.
ImageError ReadImageFileBytes(const std::wstring& path, std::uint64_t maxBytes, std::string& bytes);
// Reads and decodes the file at a Windows-style or Linux path. Failures other than
// NotFound are logged once through the platform log sink.
ImageError LoadImageFile(const std::wstring& path, Surface& out);

// The facts of a BMP file's file and info headers.
struct BmpHeader {
  std::uint32_t pixelOffset = 0;
  std::uint32_t infoSize = 0;
  int width = 0;
  int height = 0;        // the absolute value of the stored height
  bool topDown = false;  // a negative stored height
  int bitCount = 0;
  std::uint32_t stride = 0;  // bytes of one stored row, padded to 4
  std::uint64_t PixelBytes() const { return std::uint64_t(stride) * std::uint64_t(height); }
};
inline constexpr std::size_t kBmpHeadBytes = 54;  // file header and the 40-byte info header

// Reads the headers from `head`, the first bytes (at least kBmpHeadBytes of them, else
// Corrupt) of a BMP file of `fileSize` bytes, and checks them against that size: one
// plane, no compression, 24 or 32 bits (else Unsupported), width and height from 1 to
// Surface::kMaxSide (else TooLarge; 0 or a negative width Corrupt), the pixels after
// both headers and stride x height bytes of them inside the file (else Corrupt).
ImageError ParseBmpHeader(std::string_view head, std::uint64_t fileSize, BmpHeader& header);
// Reads an uncompressed 24-bit BMP file (any other bit count is Unsupported) into the
// surface, bottom-up or top-down: only the headers and stride x height pixel bytes from
// the pixel offset are read. Failures other than NotFound are logged once.
ImageError ReadBmp24File(const std::wstring& path, Surface& out);

// Encoders. Alpha is kept by PNG only; JPEG and BMP store the colours over black.
bool EncodePng(const Surface& image, std::string& out);
bool EncodeJpeg(const Surface& image, int quality, std::string& out);
bool EncodeBmp24(const Surface& image, std::string& out);
// Writes in the given format (Unknown: by the file name's extension, PNG when there is none).
ImageError SaveImageFile(const Surface& image, const std::wstring& path, ImageFormat format = ImageFormat::Unknown,
                         int jpegQuality = 90);

}  // namespace pm

// Enhanced metafiles are not played here: opening one logs a line and fails, so that
// callers take their "no picture" path.
struct HENHMETAFILE__;
using HENHMETAFILE = HENHMETAFILE__*;
HENHMETAFILE GetEnhMetaFileW(const wchar_t* path);
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
