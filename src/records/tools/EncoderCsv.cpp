/*
 * Turns decoded sample blocks into semicolon-separated text and writes it through an export file
 * object. Begin creates that object, notes which channels are on and writes the two heading lines;
 * WriteBlock then relies on the same flags, so that every row has the columns of the heading.
 * Finish or Discard ends the work and releases the file object.
 */
#include "records/tools/EncoderCsv.h"

#include <charconv>

#include "boards/FrameDecoder.h"
#include "core/log/Ret.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "platform/base/TextCodec.h"
#include "records/ExportFile.h"
#include "texts/UnitTexts.h"

namespace Tools {
namespace {

// std::to_chars ignores the locale, so the decimal sign is a point everywhere; 0.1234567 becomes
// "0.123457;". Six digits with sign and exponent, as in "-1.23457e+308", fit easily into the 32
// characters.
void AppendNumber(std::string& out, double value) {
  char text[32];
  // The general form with six significant digits: what a stream prints by default.
  const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 6);
  out.append(text, result.ptr);
  out += ';';
}

void AppendColumn(std::string& out, const char* kind, int slot, const m7100::Unit& unit) {
  out += kind;
  out += std::to_string(slot);
  out += '[';
  out += pm::WideToUtf8(FormatUnit(&unit).GetString());
  out += "];";
}

}  // namespace

EncoderCsv::EncoderCsv() = default;
EncoderCsv::~EncoderCsv() = default;

int EncoderCsv::Begin(const std::wstring& target, const RecordingSetup& setup) {
  file_ = std::make_unique<ExportFile>(target);
  if (!file_->Create()) return m7100::FileDescriptor;
  for (unsigned c = 0; c < 4; ++c) {
    ac_[c] = setup.IsAcChannelOn(c);
    dc_[c] = setup.IsDcChannelOn(c);
  }
  tacho_ = setup.IsTachoOn(0);
  std::string head = "fs:" + std::to_string(setup.GetSampleRate()) + ";\r\n";
  // All AC columns come before the DC columns, with the tacho last. WriteBlock must append its
  // values in this same order.
  for (int c = 0; c < 4; ++c)
    if (ac_[c]) AppendColumn(head, "AC", c + 1, setup.acSensors[c].unit);
  for (int c = 0; c < 4; ++c)
    if (dc_[c]) AppendColumn(head, "DC", c + 1, setup.dcSensors[c].unit);
  if (tacho_) head += "TRIG;";
  head += "\r\n";
  return file_->Stream().Write(head.data(), static_cast<std::uint32_t>(head.size())) ? m7100::NoError : m7100::Write;
}

int EncoderCsv::WriteBlock(const FrameDecoder& block) {
  if (!file_) return m7100::Write;
  const std::int32_t n = block.GetBlockLength();
  const double* samples[4] = {};
  // A null pointer marks a channel that is off, and the row loop skips it.
  for (int c = 0; c < 4; ++c) samples[c] = ac_[c] ? block.GetSamples(c) : nullptr;
  const BYTE* marks = block.GetTachoFlags();
  // Clearing the member instead of making a new string lets its memory serve the next block too.
  text_.clear();
  for (std::int32_t i = 0; i < n; ++i) {
    for (int c = 0; c < 4; ++c)
      if (samples[c] != nullptr) AppendNumber(text_, samples[c][i]);
    // There is one DC value per block, so it repeats on each of the block's rows.
    for (int c = 0; c < 4; ++c)
      if (dc_[c]) AppendNumber(text_, block.GetDcValue(c));
    if (tacho_) text_ += marks[i] != 0 ? "1;" : "0;";
    text_ += "\r\n";
  }
  return file_->Stream().Write(text_.data(), static_cast<std::uint32_t>(text_.size())) ? m7100::NoError
                                                                                      : m7100::Write;
}

int EncoderCsv::Finish() {
  if (!file_) return 1;
  const m7100::Ret finished = file_->Finish();
  // Without the file object a later WriteBlock or second Finish reports failure, and a later
  // Discard does nothing.
  file_.reset();
  return finished == m7100::NoError ? 0 : 1;
}

void EncoderCsv::Discard() {
  if (file_) file_->Discard();
  file_.reset();
}

}  // namespace Tools
