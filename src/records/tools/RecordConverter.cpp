/*
 * Exports one stored record by replaying it and passing each decoded block to an encoder. Run
 * wraps Convert, so that any error code after the work has started leads to the encoder's Discard
 * in a single place. Convert settles the overwrite question, checks the record, then calls Begin,
 * WriteBlock for each block and Finish, in that order. The creator pairs each converter with a
 * fresh encoder, which also supplies the target's file name.
 */
#include "records/tools/RecordConverter.h"

#include <vector>

#include "boards/FrameDecoder.h"
#include "boards/RecordPlayer.h"
#include "core/fs/FileOps.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "records/RecordChecks.h"

namespace Tools {
namespace {

// Both slash kinds separate, so "a/b\\c" gives "c"; a path without any is returned whole.
std::wstring LastElement(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderPart(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// Only the last extension goes: "rec.1.csv" becomes "rec.1". A name whose only dot comes first,
// such as ".csv", stays whole instead of becoming empty.
std::wstring WithoutExtension(const std::wstring& name) {
  const std::size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::wstring OverwriteName(const std::wstring& target) { return WithoutExtension(LastElement(target)); }

RecordConverter::RecordConverter(const std::wstring& source, const std::wstring& target, std::uint32_t options,
                                 std::shared_ptr<Encoder> encoder, m7100::ILongProcessListener* listener)
    : Converter(source, target, listener), options_(options), encoder_(std::move(encoder)) {}

std::uint64_t RecordConverter::GetWorkSize() {
  std::uint64_t size = 0;
  AddPathSize(size, JoinPath(source_, L"data"));
  return size;
}

int RecordConverter::Run() {
  if (!encoder_) return m7100::Unknown;
  const int code = Convert();
  // This also runs when Convert fails before Begin, so an encoder's Discard must cope with nothing
  // having been opened.
  if (code != m7100::NoError) encoder_->Discard();
  return code;
}

int RecordConverter::Convert() {
  // The question is asked only when the target exists. A refusal returns NoError before the
  // encoder has begun, so it does not count as a failure.
  if (FileExists(target_) && !(overwrite_ && overwrite_(OverwriteName(target_)))) {
    MainLog.WriteLog(0, L"Exists, not overwritten: %s", target_);
    return m7100::NoError;
  }
  RecordPlayer player;
  const std::wstring folder = FolderPart(source_);
  const std::wstring name = LastElement(source_);
  RecorderHeader header;
  if (ReadRecorderHeaderFile(folder, name, header) != m7100::NoError) return m7100::Read;
  // The header's geometry is checked before the player opens the record. The setup that the player
  // then reports is checked again below, because that one determines the block size and the
  // decoding.
  if (!CheckRecordGeometry(header.recordingSetup, source_)) return m7100::Conversion;
  if (!player.OpenRecord(folder, name) || !player.StartReplay(0)) return m7100::Read;
  const RecordingSetup& setup = player.GetReplaySetup();
  if (!CheckRecordGeometry(setup, source_)) return m7100::Conversion;

  const int begun = encoder_->Begin(target_, setup);
  if (begun != m7100::NoError) return begun;
  FrameDecoder decoder;
  if (!decoder.Setup(setup, player.IsHeadAtStart(), false, false)) return m7100::Conversion;
  const auto bytes = static_cast<std::uint32_t>(setup.BlockBytes());
  std::vector<BYTE> block(bytes, 0);
  const std::int64_t blocks = player.BlockCount();
  for (std::int64_t b = 0; b < blocks; ++b) {
    if (!player.ReadBlock(block.data(), bytes)) return m7100::Read;
    // The head is checked before decoding, so a damaged block ends the export and none of its
    // samples reach the encoder.
    if (decoder.CheckHead(block.data()) != 0) {
      MainLog.WriteLog(0, L"Export of %s: block %lld has no valid head", source_, static_cast<long long>(b));
      return m7100::Conversion;
    }
    decoder.Decode(block.data());
    const int written = encoder_->WriteBlock(decoder);
    if (written != m7100::NoError) return written;
    // Cancelling is looked at after a block has been written, so the file ends on a whole block.
    // Returning NoError keeps Run from discarding it.
    if (listener_ != nullptr && listener_->cancel.load()) {
      // What was written so far is kept.
      encoder_->Finish();
      return m7100::NoError;
    }
    if (listener_ != nullptr) listener_->Advance(bytes);
  }
  return encoder_->Finish();
}

std::shared_ptr<m7100::Converter> RecordConverterCreator::Create(const std::wstring& source, const std::wstring& target,
                                                                 m7100::ILongProcessListener* listener) {
  // A null result means that no converter could be made, either for want of an encoder factory or
  // because the factory gave no encoder.
  if (!encoders_) return nullptr;
  std::shared_ptr<Encoder> encoder = encoders_->Create();
  if (!encoder) return nullptr;
  auto converter = std::make_shared<RecordConverter>(source, encoder->MakeFileName(target), options_, encoder, listener);
  converter->SetOverwriteQuestion(overwrite_);
  return converter;
}

}  // namespace Tools
