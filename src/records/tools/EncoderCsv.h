#pragma once
// Raw record samples as a CSV table: "fs:<rate>;", a row of column names ("AC<slot>[unit];"
// per AC channel on, "DC<slot>[unit];" per DC channel on, "TRIG;" for the tacho input),
// then one row per sample: the AC values in the sensors' units, the block's DC values,
// "1;" or "0;" for the tacho. Rows end with CR LF; no byte-order mark. Numbers as a
// stream prints a double by default (six significant digits).

#include <memory>
#include <string>

#include "records/tools/Encoder.h"

class ExportFile;

namespace Tools {

class EncoderCsv : public Encoder {
 public:
  EncoderCsv();
  ~EncoderCsv() override;

  std::wstring MakeFileName(const std::wstring& base) override { return base + L".csv"; }
  // 26 when the file cannot be made, 24 when the header rows cannot be written.
  int Begin(const std::wstring& target, const RecordingSetup& setup) override;
  // 24 when the stream has failed.
  int WriteBlock(const FrameDecoder& block) override;
  int Finish() override;
  void Discard() override;

 private:
  std::unique_ptr<ExportFile> file_;
  bool ac_[4] = {};
  bool dc_[4] = {};
  bool tacho_ = false;
  std::string text_;  // one block's rows
};

class EcoderCsvCreator : public EncoderCreator {
 public:
  std::shared_ptr<Encoder> Create() override { return std::make_shared<EncoderCsv>(); }
};

}  // namespace Tools
