#pragma once
// A job that converts one source into one target, and the factory that makes one for
// each pair of a list conversion.

#include <cstdint>
#include <memory>
#include <string>

#include "projects/LongProcess.h"

namespace m7100 {

class Converter : public LongProcess {
 public:
  Converter(const std::wstring& source, const std::wstring& target, ILongProcessListener* listener)
      : LongProcess(listener), source_(source), target_(target) {}

  // The amount of work of Run in the unit its done count grows in (for example the size
  // of the source file).
  virtual std::uint64_t GetWorkSize() = 0;

  const std::wstring& GetSource() const { return source_; }
  const std::wstring& GetTarget() const { return target_; }

 protected:
  std::wstring source_;
  std::wstring target_;
};

class ConverterCreator {
 public:
  virtual ~ConverterCreator() = default;
  virtual std::shared_ptr<Converter> Create(const std::wstring& source, const std::wstring& target,
                                            ILongProcessListener* listener) = 0;
};

}  // namespace m7100
