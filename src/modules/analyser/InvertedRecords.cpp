/*
 * Replaces the complex values in a measurement's data file by their inverse magnitudes. The whole
 * file is read into memory, indexed into records, checked, changed in that memory and then saved
 * in one go, so an early return leaves the file as it was. Bytes outside the changed arrays, such
 * as headers and the records of other items, are written back as they were read.
 */
#include "modules/analyser/InvertedRecords.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/fs/SafeSave.h"
#include "core/io/StreamFile.h"
#include "core/io/StreamMem.h"
#include "core/log/Logger.h"
#include "files/DataFileIndex.h"

namespace {

constexpr std::size_t kDoubleSize = 8;

bool IsMissing(double x) { return !std::isfinite(x) || std::fabs(x) >= DBL_MAX; }

// The stored doubles are little-endian.
double ReadDouble(const BYTE* p) {
  std::uint64_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, p, sizeof bits);
  } else {
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  }
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void WriteDouble(BYTE* p, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &bits, sizeof bits);
  } else {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<BYTE>(bits >> (8 * i));
  }
}

inline void InvertPair(double& re, double& im) {
  if (IsMissing(re) || IsMissing(im)) {
    const double missing = IsMissing(re) ? re : im;
    re = missing;
    im = missing;
    return;
  }
  if (re == 0.0 && im == 0.0) return;
  // 1/m at the phase of (re, im): (re, im) / m^2, without the angle's round trip.
  const double squared = re * re + im * im;
  if (std::isnormal(squared)) {
    // For (3, 4) the square is 25 and the result (0.12, 0.16): magnitude 0.2 instead of 5, with
    // signs and ratio kept.
    const double inverse = 1.0 / squared;
    re *= inverse;
    im *= inverse;
    return;
  }
  // Too large or too small to square: the same through the magnitude.
  const double magnitude = std::hypot(re, im);
  // Dividing twice avoids the square: at 1e200 it would overflow to infinity, while 1e200 / 1e200
  // / 1e200 gives 1e-200.
  re = re / magnitude / magnitude;
  im = im / magnitude / magnitude;
}

bool ReadWholeFile(m7100::StreamFile& file, std::vector<BYTE>& bytes) {
  const std::int64_t size = file.Size();
  // The stream calls take 32-bit byte counts, so a file that needs more is refused before the cast
  // could cut its size.
  if (size < 0 || static_cast<std::uint64_t>(size) > 0xFFFFFFFFu) return false;
  bytes.resize(static_cast<std::size_t>(size));
  return file.SeekBegin(0) && (bytes.empty() || file.Read(bytes.data(), static_cast<std::uint32_t>(size)));
}

}  // namespace

void InvertComplexPair(double& re, double& im) { InvertPair(re, im); }

InvertRecordsResult InvertRecordsOfFile(const std::wstring& path, const MeasDef& def, std::uint32_t itemId) {
  std::vector<BYTE> bytes;
  {
    // The stream ends with this block, before the save replaces the file.
    m7100::StreamFile file;
    if (!file.OpenRead(path.c_str()) || !ReadWholeFile(file, bytes)) return InvertRecordsResult::kReadFailed;
  }
  DataFileIndex index;
  if (!bytes.empty()) {
    m7100::StreamMem stream;
    if (!stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) return InvertRecordsResult::kReadFailed;
    // A record of another item ends the walk; any other stop is a damaged file.
    if (!index.Load(stream, def, {}, {}, itemId) && index.LastStop() != DataFileStop::ForeignItem) {
      return index.LastStopReachedEnd() ? InvertRecordsResult::kCountsDontFit : InvertRecordsResult::kReadFailed;
    }
  }
  std::vector<const DataFileIndexEntry*> records;
  for (const DataFileIndexEntry& entry : index.Entries()) records.push_back(&entry);
  // Sorted by file offset, so that index 0 below is the first record in the file whatever order
  // the index keeps.
  std::sort(records.begin(), records.end(),
            [](const DataFileIndexEntry* a, const DataFileIndexEntry* b) { return a->headerOffset < b->headerOffset; });
  // Every record is checked before anything changes.
  for (const DataFileIndexEntry* record : records) {
    // 2ull makes the product 64-bit, so a huge value count cannot wrap round and pass the check.
    // Three values need 2 * 3 * 8 = 48 bytes.
    const std::uint64_t arrays = 2ull * record->header.valueCount * kDoubleSize;
    if (record->payloadOffset < 0 || arrays > record->header.payloadSize ||
        static_cast<std::uint64_t>(record->payloadOffset) + arrays > bytes.size()) {
      MainLog.WriteLog(Logger::kDefaultLevel, L"record at %lld: %u values do not fit", record->headerOffset,
                       record->header.valueCount);
      return InvertRecordsResult::kCountsDontFit;
    }
  }
  // Starts at 1 because the first record stays as it is. With one record or none nothing changes,
  // yet the file is still saved.
  for (std::size_t r = 1; r < records.size(); ++r) {
    const std::size_t n = records[r]->header.valueCount;
    BYTE* real = bytes.data() + records[r]->payloadOffset;
    // The imaginary array follows the real one directly: with 3 values it starts 24 bytes into the
    // payload.
    BYTE* imaginary = real + n * kDoubleSize;
    for (std::size_t i = 0; i < n; ++i) {
      double re = ReadDouble(real + i * kDoubleSize);
      double im = ReadDouble(imaginary + i * kDoubleSize);
      InvertPair(re, im);
      WriteDouble(real + i * kDoubleSize, re);
      WriteDouble(imaginary + i * kDoubleSize, im);
    }
  }
  SafeSaveOptions options;
  options.keepBackup = true;
  return SafeSaveFileWith(path, bytes.data(), bytes.size(), options) == SafeSaveResult::Saved
             ? InvertRecordsResult::kInverted
             : InvertRecordsResult::kWriteFailed;
}
