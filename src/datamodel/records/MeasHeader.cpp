/*
 * Moves a measurement header between its fields and a fixed block of little-endian bytes, and
 * carries channel status from one header to another. Write, Read and the comparison all go through
 * that block, so ToBytes and FromBytes define both the stored layout and what equality means. The
 * two must list the same fields at the same offsets. Times are stored as one 64-bit number.
 */
#include "datamodel/records/MeasHeader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/io/Stream.h"
#include "datamodel/records/RecordStatus.h"

namespace {

// Little-endian field cursor over the stored block.
class Packer {
 public:
  explicit Packer(MeasHeader::Bytes& bytes) : bytes_(bytes) {}
  // The type of the field decides how many bytes are written, so changing a field's type would run
  // into the next offset or leave a gap. Offsets are not checked against the block size.
  template <class T>
  void Put(std::size_t offset, T value) {
    unsigned char raw[sizeof(T)];
    // Copied bytewise because many offsets, such as 25 or 41, are not aligned for their type.
    std::memcpy(raw, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    std::memcpy(bytes_.data() + offset, raw, sizeof(T));
  }

 private:
  MeasHeader::Bytes& bytes_;
};

class Unpacker {
 public:
  explicit Unpacker(const MeasHeader::Bytes& bytes) : bytes_(bytes) {}
  template <class T>
  void Get(std::size_t offset, T& value) const {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, bytes_.data() + offset, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    std::memcpy(&value, raw, sizeof(T));
  }

 private:
  const MeasHeader::Bytes& bytes_;
};

void SetBit(std::uint32_t& word, std::uint32_t bit, bool on) {
  if (on)
    word |= bit;
  else
    word &= ~bit;
}

}  // namespace

std::uint64_t FileTimeToU64(const FILETIME& time) {
  // The high half is widened before the shift; shifting a 32-bit value by 32 is undefined.
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME U64ToFileTime(std::uint64_t value) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(value);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return time;
}

void MeasHeader::Clear() { *this = MeasHeader(); }

void MeasHeader::SetAnglesCounting(bool on) {
  // The arithmetic is done in int, hence the cast back; the other option bits stay as they are.
  options = static_cast<BYTE>(on ? (options | 1) : (options & ~1));
}

void MeasHeader::SetOverload(int position, bool on) { SetBit(status, m7100::OverloadBit(position), on); }

void MeasHeader::SetIcpError(int position, bool on) { SetBit(status, m7100::IcpErrorBit(position), on); }

// Takes over the status of channel from in source as that of channel to here. With clear false the
// other channel's bits survive, so two channels can be merged by a first call with clear and a
// second without. Source bits outside the channel mask are added in both cases.
void MeasHeader::RemapChannelStatus(const MeasHeader& source, int from, int to, bool clear) {
  std::uint32_t word = clear ? 0 : status;
  word |= source.status & ~m7100::kStatusChannelMask;
  // SetBit also removes the bit when the source channel has no error, so an old error at the
  // target position does not linger.
  SetBit(word, m7100::IcpErrorBit(to), m7100::IsIcpError(from, source.status));
  SetBit(word, m7100::OverloadBit(to), m7100::IsOverload(from, source.status));
  // The status is written last, so source may be this same header.
  status = word;
}

void MeasHeader::CopyRemapChannels(const MeasHeader& source, int from, int to, bool clear) {
  time = source.time;
  measTime = source.measTime;
  proc20 = source.proc20;
  averagesShort = source.averagesShort;
  proc25 = source.proc25;
  speed = source.speed;
  proc49 = source.proc49;
  RemapChannelStatus(source, from, to, clear);
  // The aux values are copied just when the channel keeps its position: 0 to 0 takes aux1, 1 to 1
  // takes aux2, and a move from 0 to 1 leaves both untouched.
  if (from == to && from == 0) aux1 = source.aux1;
  if (from == to && from == 1) aux2 = source.aux2;
}

void MeasHeader::ToBytes(Bytes& bytes) const {
  Packer p(bytes);
  p.Put(0, itemId);
  p.Put(4, FileTimeToU64(time));
  p.Put(12, FileTimeToU64(measTime));
  p.Put(20, proc20);
  p.Put(24, averagesShort);
  p.Put(25, proc25);
  p.Put(29, defFlag);
  p.Put(30, channel1Flag);
  p.Put(31, channel2Flag);
  p.Put(32, proc32);
  p.Put(36, proc36);
  p.Put(40, proc40);
  p.Put(41, speed);
  p.Put(49, proc49);
  p.Put(53, valueCount);
  p.Put(57, payloadSize);
  p.Put(61, status);
  p.Put(65, aux1);
  p.Put(69, aux2);
  p.Put(73, abscissaStart);
  p.Put(81, proc81);
  p.Put(82, proc82);
  p.Put(86, kloxLayout);
  p.Put(87, averages);
  p.Put(91, lineFrequency);
  p.Put(95, proc95);
  p.Put(99, secondsDone);
  p.Put(103, options);
  std::memcpy(bytes.data() + 104, proc104, sizeof(proc104));
  p.Put(120, proc120);
  p.Put(124, proc124);
  p.Put(126, proc126);
  p.Put(127, linear);
}

void MeasHeader::FromBytes(const Bytes& bytes) {
  Unpacker u(bytes);
  // The times pass through a 64-bit value so that the byte swap on big-endian machines covers both
  // halves at once.
  std::uint64_t t = 0;
  u.Get(0, itemId);
  u.Get(4, t);
  time = U64ToFileTime(t);
  u.Get(12, t);
  measTime = U64ToFileTime(t);
  u.Get(20, proc20);
  u.Get(24, averagesShort);
  u.Get(25, proc25);
  u.Get(29, defFlag);
  u.Get(30, channel1Flag);
  u.Get(31, channel2Flag);
  u.Get(32, proc32);
  u.Get(36, proc36);
  u.Get(40, proc40);
  u.Get(41, speed);
  u.Get(49, proc49);
  u.Get(53, valueCount);
  u.Get(57, payloadSize);
  u.Get(61, status);
  u.Get(65, aux1);
  u.Get(69, aux2);
  u.Get(73, abscissaStart);
  u.Get(81, proc81);
  u.Get(82, proc82);
  u.Get(86, kloxLayout);
  u.Get(87, averages);
  u.Get(91, lineFrequency);
  u.Get(95, proc95);
  u.Get(99, secondsDone);
  u.Get(103, options);
  std::memcpy(proc104, bytes.data() + 104, sizeof(proc104));
  u.Get(120, proc120);
  u.Get(124, proc124);
  u.Get(126, proc126);
  u.Get(127, linear);
}

bool MeasHeader::Write(m7100::Stream& stream) const {
  Bytes bytes{};
  ToBytes(bytes);
  return stream.Write(bytes.data(), kSize);
}

bool MeasHeader::Read(m7100::Stream& stream) {
  Bytes bytes{};
  // Reading into a local block first leaves the header unchanged when the stream fails.
  if (!stream.Read(bytes.data(), kSize)) return false;
  FromBytes(bytes);
  return true;
}

// Comparing stored bytes makes floating-point fields equal by bit pattern: 0.0 and -0.0 differ,
// while a NaN equals one with the same bits. Both blocks start zeroed, so a byte that no field
// covers cannot cause a difference.
bool MeasHeader::operator==(const MeasHeader& other) const {
  Bytes a{};
  Bytes b{};
  ToBytes(a);
  other.ToBytes(b);
  return a == b;
}
