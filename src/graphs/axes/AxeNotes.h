#pragma once
// The abscissa values of one record of a data buffer with their texts, for tables that
// write one row per point (the CSV export): evenly spaced values (time, frequency,
// quefrency), octave band centres, or orders with an optional half order.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/CString.h"

namespace m7100 {
class DataBuffer;
}

class AxeNotes {
 public:
  AxeNotes(std::uint32_t count, const CString& title, const CString& unit) : count_(count), title_(title), unit_(unit) {}
  virtual ~AxeNotes() = default;
  virtual bool IsValid(std::uint32_t i) const = 0;
  virtual double GetValue(std::uint32_t i) const = 0;
  virtual CString GetText(std::uint32_t i) const = 0;

  std::uint32_t GetCount() const { return count_; }
  const CString& GetTitle() const { return title_; }
  const CString& GetUnit() const { return unit_; }

 protected:
  std::uint32_t count_;
  CString title_;
  CString unit_;
};

// start + i * step, six significant digits.
class AxeNotesCommon : public AxeNotes {
 public:
  AxeNotesCommon(std::uint32_t count, const CString& title, const CString& unit, double start, double step);
  bool IsValid(std::uint32_t i) const override { return i < count_; }
  double GetValue(std::uint32_t i) const override { return start_ + i * step_; }
  CString GetText(std::uint32_t i) const override;

 private:
  double start_;
  double step_;
};

// The centre frequencies of the bands of an octave analysis.
class AxeNotesOctave : public AxeNotes {
 public:
  AxeNotesOctave(std::uint32_t count, const CString& title, const CString& unit, int sampleRate, int bandsPerOctave);
  bool IsValid(std::uint32_t i) const override { return i < count_; }
  double GetValue(std::uint32_t i) const override;
  CString GetText(std::uint32_t i) const override;

 private:
  int bandsPerOctave_;
  std::vector<double> values_;
};

// Orders 1 ... count - 1, and the half order "1/2" at entry 0 when it is measured.
class AxeNotesOrda : public AxeNotes {
 public:
  AxeNotesOrda(std::uint32_t count, const CString& title, const CString& unit, bool hasHalf)
      : AxeNotes(count, title, unit), hasHalf_(hasHalf) {}
  bool IsValid(std::uint32_t i) const override { return i < count_ && (hasHalf_ || i != 0); }
  double GetValue(std::uint32_t i) const override { return i; }
  CString GetText(std::uint32_t i) const override;

 private:
  bool hasHalf_;
};

// The list for the buffer's abscissa kind (owned by the caller).
std::unique_ptr<AxeNotes> CreateAxeNotes(const m7100::DataBuffer& buffer);
