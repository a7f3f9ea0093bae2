#pragma once
// The flat payload of one record in the layout older data files used, chosen by the
// measurement type alone. Old data files are converted record by record through it, and
// the on-line data cells keep their values in it. Current buffers copy their values to
// and from the holder of their type (DataBuffer::ExportToOld, ImportFromOld).
//
// Payloads are bytes in the stored layout (little-endian, doubles of 8 bytes); the
// element helpers read and write them field by field.

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/base/WinTypes.h"

namespace m7100 {

class Stream;

class DataBufferOld {
 public:
  DataBufferOld() = default;
  virtual ~DataBufferOld();
  DataBufferOld(const DataBufferOld&) = delete;
  DataBufferOld& operator=(const DataBufferOld&) = delete;

  // Variable kinds: takes the count and grows the block when the count exceeds the
  // capacity (contents not kept). Single-record kinds accept only 1; the order kinds
  // ignore the call.
  virtual void Allocate(std::uint32_t count) = 0;
  // Variable kinds free their block (count and capacity 0); fixed kinds keep theirs.
  virtual void Clear() = 0;
  virtual BYTE* GetData() = 0;
  virtual std::uint32_t GetDataSize() const = 0;

  // The holder for a measurement type; null for types without an old layout.
  static std::unique_ptr<DataBufferOld> Create(std::uint32_t type, std::uint32_t innerType);

  // Reads the payload (GetDataSize bytes) from the stream; false with the stream's code
  // when the stream holds fewer bytes.
  bool ExportData(Stream& stream);
  // Writes the payload.
  bool WriteData(Stream& stream);

  std::uint32_t GetCount() const { return count_; }
  std::uint32_t GetCapacity() const { return capacity_; }
  const BYTE* GetDataConst() const { return const_cast<DataBufferOld*>(this)->GetData(); }

  // Fields of the payload at a byte offset; the caller keeps offsets inside GetDataSize.
  double GetDouble(std::size_t offset) const;
  void SetDouble(std::size_t offset, double value);
  BYTE GetByte(std::size_t offset) const { return GetDataConst()[offset]; }
  void SetByte(std::size_t offset, BYTE value) { GetData()[offset] = value; }

  // The hold-back flag of an on-line cell.
  BYTE flag = 0;

 protected:
  std::uint32_t capacity_ = 0;
  std::uint32_t count_ = 0;
};

// A payload of fixed size. Single-record kinds take Allocate (1) only; the order kinds
// (Count > 1) ignore Allocate.
template <std::uint32_t Size, std::uint32_t Count = 1>
class DataBufferOldFixed : public DataBufferOld {
 public:
  static constexpr std::uint32_t kSize = Size;
  DataBufferOldFixed() {
    capacity_ = Count;
    count_ = Count;
  }
  void Allocate(std::uint32_t count) override {
    if (Count == 1 && count == 1) capacity_ = count_ = 1;
  }
  void Clear() override {}
  BYTE* GetData() override { return data_.data(); }
  std::uint32_t GetDataSize() const override { return Size; }

 private:
  std::array<BYTE, Size> data_{};
};

// A payload of count elements of ElementSize bytes after Extra leading bytes.
template <std::uint32_t ElementSize, std::uint32_t Extra = 0>
class DataBufferOldVariable : public DataBufferOld {
 public:
  static constexpr std::uint32_t kElementSize = ElementSize;
  static constexpr std::uint32_t kExtra = Extra;
  // The largest count whose payload size fits the 32-bit size of a record.
  static constexpr std::uint32_t kMaxCount = (0xFFFFFFFFu - Extra) / ElementSize;

  // A count above kMaxCount, or one whose block cannot be had, leaves the holder empty.
  void Allocate(std::uint32_t count) override {
    if (count > kMaxCount) {
      Clear();
      return;
    }
    if (count > capacity_) {
      data_.reset();
      capacity_ = 0;
      count_ = 0;
      data_.reset(new (std::nothrow) BYTE[std::size_t{count} * ElementSize + Extra]());
      if (!data_) return;
      capacity_ = count;
    }
    count_ = count;
  }
  void Clear() override {
    data_.reset();
    capacity_ = 0;
    count_ = 0;
  }
  BYTE* GetData() override { return data_.get(); }
  std::uint32_t GetDataSize() const override { return data_ ? count_ * ElementSize + Extra : 0; }

 private:
  std::unique_ptr<BYTE[]> data_;
};

class DataBufferOldStatic final : public DataBufferOldFixed<8> {};
class DataBufferOldStatic2 final : public DataBufferOldFixed<16> {};
class DataBufferOldBinary final : public DataBufferOldFixed<1> {};
class DataBufferOldAps final : public DataBufferOldFixed<16> {};
class DataBufferOldGaps final : public DataBufferOldFixed<16> {};
class DataBufferOldPhaseShift final : public DataBufferOldFixed<24> {};
// Three pairs of doubles and one double.
class DataBufferOldMca final : public DataBufferOldFixed<56> {};
// Bytes 70 to 77 a double, byte 78 a flag.
class DataBufferOldKovan final : public DataBufferOldFixed<79> {};
// 11 pairs (amplitude, phase).
class DataBufferOldOrda final : public DataBufferOldFixed<176, 11> {};
// 11 groups (amplitude A, phase A, amplitude B, phase B).
class DataBufferOldFOrbit final : public DataBufferOldFixed<352, 11> {};
// The static-values record in its packed 236-byte layout.
class DataBufferOldStaticTrend final : public DataBufferOldFixed<236> {};

// Elements (status byte, double sample).
class DataBufferOldTime final : public DataBufferOldVariable<9> {};
// n elements (status byte, double) of channel A, then n of channel B.
class DataBufferOldOrbit final : public DataBufferOldVariable<18> {};
class DataBufferOldSpec final : public DataBufferOldVariable<8> {};
class DataBufferOldCeps final : public DataBufferOldVariable<8> {};
// Three overall values, then n bands.
class DataBufferOldOctave final : public DataBufferOldVariable<8, 24> {};
// n triples of doubles.
class DataBufferOldFresp final : public DataBufferOldVariable<24> {};
// n elements (double A, double B, status byte): the KLOX layout, which no measurement
// type selects; a KLOX conversion provides this holder itself.
class DataBufferOldKlox final : public DataBufferOldVariable<17> {};

// A byte vector of any length (the density record's serialised histogram).
class DataBufferOldBytes final : public DataBufferOld {
 public:
  DataBufferOldBytes() {
    capacity_ = 1;
    count_ = 1;
  }
  void Allocate(std::uint32_t count) override {
    if (count == 1) capacity_ = count_ = 1;
  }
  void Clear() override {}
  BYTE* GetData() override { return bytes_.data(); }
  std::uint32_t GetDataSize() const override { return static_cast<std::uint32_t>(bytes_.size()); }
  std::vector<BYTE>& Bytes() { return bytes_; }

 private:
  std::vector<BYTE> bytes_;
};

}  // namespace m7100
