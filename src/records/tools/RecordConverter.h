#pragma once
// The walk through one stored record for a file export: the record is replayed block by
// block, each block's head checked, decoded and handed to the encoder, which writes the
// target file. One converter per record, made by RecordConverterCreator for the
// conversion job (m7100::Conversion) that runs them one after another.
//
// An existing target is replaced only when the overwrite question set by the caller
// answers true (the question runs on the job's thread; a page routes it to its dialog);
// without one it is kept and logged. The encoder writes under ".tmp": a failure leaves
// no new file and the old one whole; a cancel keeps the blocks written so far.

#include <functional>
#include <memory>
#include <string>

#include "projects/Converter.h"
#include "records/tools/Encoder.h"

namespace Tools {

// True to overwrite; the argument is the target's file name without folder and extension.
using OverwriteQuestion = std::function<bool(const std::wstring& name)>;
// The name the overwrite question gets for a target file.
std::wstring OverwriteName(const std::wstring& target);

class RecordConverter : public m7100::Converter {
 public:
  RecordConverter(const std::wstring& source, const std::wstring& target, std::uint32_t options,
                  std::shared_ptr<Encoder> encoder, m7100::ILongProcessListener* listener);

  void SetOverwriteQuestion(OverwriteQuestion question) { overwrite_ = std::move(question); }

  // 0 converted, declined or cancelled; 25 the record cannot be opened or a block read;
  // 22 a damaged header or block head; the encoder's codes (26, 24, 1).
  int Run() override;
  // The size of the record's "data" file.
  std::uint64_t GetWorkSize() override;

  std::uint32_t GetOptions() const { return options_; }

 private:
  int Convert();

  std::uint32_t options_;
  std::shared_ptr<Encoder> encoder_;
  OverwriteQuestion overwrite_;
};

class RecordConverterCreator : public m7100::ConverterCreator {
 public:
  explicit RecordConverterCreator(std::shared_ptr<EncoderCreator> encoders, std::uint32_t options = 0)
      : encoders_(std::move(encoders)), options_(options) {}

  void SetOverwriteQuestion(OverwriteQuestion question) { overwrite_ = std::move(question); }

  // A converter from the record folder to the encoder's file name of the target base.
  std::shared_ptr<m7100::Converter> Create(const std::wstring& source, const std::wstring& target,
                                           m7100::ILongProcessListener* listener) override;

 private:
  std::shared_ptr<EncoderCreator> encoders_;
  std::uint32_t options_;
  OverwriteQuestion overwrite_;
};

}  // namespace Tools
