/*
 * Exports records one after another, each read block by block, its 24-bit counts scaled and
 * encoded into a WAV file. For each record the geometry and channels are settled first, then block
 * 0 shows where head and samples lie, and an automatic range reads all blocks once for the peak
 * before the converting pass. Both passes decode through WalkBlock, so they see the same samples,
 * and both need the offsets FindSampleOffset leaves in the members. Cancelling ends a pass with
 * NoError, so callers ask Cancelled() as well as looking at the code.
 */
#include "records/RecordConverter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "datamodel/units/Unit.h"
#include "records/ExportFile.h"
#include "records/RecordChecks.h"
#include "records/WavExportSettings.h"
#include "settings/InstrumentGlobals.h"

namespace {

// The millivolts of one 24-bit count.
constexpr double kMvPerCount = WavSampleFormat::kRecordFullScale / 8388607.0;
// The automatic range puts the largest value here, below full scale.
constexpr double kAutoRangePeak = 12000.0;
// Any range type other than these two is automatic, and so is a fixed range whose value is not
// above 0.
constexpr std::int32_t kFixedRange = 0;
constexpr std::int32_t kNativeRange = 1;

// Low byte first. Shifting up by 8 puts the sign bit of the count at bit 31, and the signed shift
// back spreads it: FF FF FF becomes FFFFFF00, then -1.
std::int32_t Sample24(const BYTE* p) {
  const auto raw = static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
  return static_cast<std::int32_t>(raw << 8) >> 8;
}

}  // namespace

RecordConverter::RecordConverter(const std::wstring& sourceFolder, const std::wstring& targetFolder,
                                 const std::vector<std::wstring>& names, m7100::ILongProcessListener* listener)
    : LongProcess(listener),
      sourceFolder_(sourceFolder),
      targetFolder_(targetFolder),
      names_(names),
      format_(WavSampleFormat::ForRecord(static_cast<std::int32_t>(GetInstrumentGlobals().wavEncoding))) {
  const WavExportSettings& settings = GetWavExportSettings();
  // A channel the settings hold no factor for keeps gain 1.
  for (std::size_t c = 0; c < gains_.size(); ++c) gains_[c] = c < settings.factors.size() ? settings.factors[c] : 1.0;
  rangeType_ = settings.rangeType;
  rangeValue_ = settings.rangeValue;
  mixer_ = settings.mixer;
}

RecordConverter::~RecordConverter() { Reset(); }

bool RecordConverter::Cancelled() const { return listener_ != nullptr && listener_->cancel.load(); }

int RecordConverter::Run() {
  if (listener_ != nullptr) {
    std::uint64_t total = 0;
    for (const std::wstring& name : names_) AddPathSize(total, JoinPath3(sourceFolder_, name, kRecorderDataFileName));
    // An automatic range reads every block twice, so the total doubles. The condition has to match
    // the choice of range in ConvertToWav, or the progress ends short of or beyond its total.
    const bool automatic = rangeType_ != kNativeRange && !(rangeType_ == kFixedRange && rangeValue_ > 0.0);
    listener_->Init(automatic ? total * 2 : total);
    listener_->OnProgress();
  }
  // Stays the result when no name in the list has data.
  int code = m7100::Unknown;
  for (const std::wstring& name : names_) {
    if (!RecorderHasData(sourceFolder_, name)) continue;
    code = ConvertToWav(name);
    // Asked before the code is looked at, so a cancelled job returns NoError even if the record
    // failed at the same moment.
    if (Cancelled()) return m7100::NoError;
    if (code != m7100::NoError) return code;
  }
  return code;
}

// clear alone would keep the capacity, and a block may take up to 64 MiB. The settings and
// clipped_ stay, as they belong to the whole job.
void RecordConverter::Reset() {
  record_.Close();
  block_.clear();
  block_.shrink_to_fit();
  wavBlock_.clear();
  wavBlock_.shrink_to_fit();
}

int RecordConverter::OpenRecord(const std::wstring& name) {
  RecorderHeader header;
  const m7100::Ret read = ReadRecorderHeaderFile(sourceFolder_, name, header);
  if (read != m7100::NoError) return read;
  // Checked before the record is opened, and again below on the header the record itself holds,
  // because the members are filled from that one.
  if (!CheckRecordGeometry(header.recordingSetup, JoinPath(sourceFolder_, name))) return m7100::Conversion;
  const m7100::Ret opened = record_.Open(sourceFolder_, name);
  if (opened != m7100::NoError) return opened;
  const RecordingSetup& setup = record_.GetHeader().recordingSetup;
  if (!CheckRecordGeometry(setup, JoinPath(sourceFolder_, name))) return m7100::Conversion;
  blockBytes_ = setup.BlockBytes();
  blockCount_ = record_.BlockCount();
  acCount_ = setup.AcChannelCount();
  groups_ = setup.groupsPerBlock;
  for (unsigned c = 0; c < 4; ++c) {
    on_[c] = setup.IsAcChannelOn(c);
    slots_[c] = setup.channelNumbers[c];
  }
  return m7100::NoError;
}

// Channels are added in ascending number, the order in which DecodeBlock writes them. The mixer
// adds its single channel even when no input is chosen, so the caller must test chosen_ too.
void RecordConverter::ChooseChannels(std::vector<WavChannelInfo>& channels) {
  const RecordingSetup& setup = record_.GetHeader().recordingSetup;
  if (mixer_) channels.emplace_back(0.0, 1.0, m7100::kUnitMillivolt);
  for (unsigned c = 0; c < 4; ++c) {
    chosen_[c] = on_[c] && gains_[c] != 0.0;
    if (chosen_[c] && !mixer_) channels.emplace_back(0.0, setup.acSensors[c].sensitivity, setup.acSensors[c].unit);
  }
}

int RecordConverter::ReadBlock() {
  const m7100::Ret read = record_.ReadData(block_.data(), static_cast<std::uint32_t>(blockBytes_));
  if (read != m7100::NoError) return read;
  if (listener_ != nullptr) listener_->Advance(static_cast<std::uint64_t>(blockBytes_));
  return m7100::NoError;
}

// The head may close the block or open it; the end is tried first. A head at the end puts the
// samples at offset 0, one at the start puts them right behind it.
int RecordConverter::FindSampleOffset() {
  if (m7100::ProjectRecorder::IsValidBlockHead(block_.data() + blockBytes_ - kRecorderBlockHeadBytes)) {
    headOffset_ = blockBytes_ - kRecorderBlockHeadBytes;
    sampleOffset_ = 0;
  } else if (m7100::ProjectRecorder::IsValidBlockHead(block_.data())) {
    headOffset_ = 0;
    sampleOffset_ = kRecorderBlockHeadBytes;
  } else {
    return m7100::Conversion;
  }
  return m7100::NoError;
}

template <class Sample>
void RecordConverter::WalkBlock(Sample&& sample) const {
  // A group is 8 samples of 3 bytes per channel that is on, then one tacho byte: with two channels
  // on, 8 * 2 * 3 + 1 = 49 bytes. A channel that is off takes no bytes and its entry in raw stays
  // 0.
  const BYTE* p = block_.data() + sampleOffset_;
  std::array<std::int32_t, 4> raw{};
  for (std::int64_t g = 0; g < groups_; ++g) {
    for (int i = 0; i < 8; ++i) {
      for (int c : slots_) {
        if (!on_[c]) continue;
        raw[c] = Sample24(p);
        p += 3;
      }
      sample(raw);
    }
    ++p;  // the tacho bits
  }
}

// When cancelled it returns NoError with the peak of only the blocks read so far, which the caller
// must not use.
int RecordConverter::ScanPeak(double& peak) {
  peak = 0.0;
  if (!record_.SeekDataBlock(0)) return m7100::Read;
  for (std::int64_t b = 0; b < blockCount_; ++b) {
    if (Cancelled()) return m7100::NoError;
    const int read = ReadBlock();
    if (read != m7100::NoError) return read;
    if (!m7100::ProjectRecorder::IsValidBlockHead(block_.data() + headOffset_)) return m7100::Conversion;
    WalkBlock([&](const std::array<std::int32_t, 4>& raw) {
      double sum = 0.0;
      for (unsigned c = 0; c < 4; ++c) {
        if (!chosen_[c]) continue;
        const double mv = raw[c] * kMvPerCount * gains_[c];
        sum += mv;
        if (!mixer_) peak = std::max(peak, std::fabs(mv));
      }
      // The mix is judged by its sum, since that is what gets encoded: 5000 and -4000 mV give a
      // peak of 1000 mixed, but 5000 as separate channels.
      if (mixer_) peak = std::max(peak, std::fabs(sum));
    });
  }
  return m7100::NoError;
}

int RecordConverter::DecodeBlock(ExportFile& file) {
  if (!m7100::ProjectRecorder::IsValidBlockHead(block_.data() + headOffset_)) return m7100::Conversion;
  // Per channel the sample steps of one count: millivolts, gain and J folded together.
  std::array<double, 4> steps{};
  for (unsigned c = 0; c < 4; ++c) steps[c] = kMvPerCount * gains_[c] * j_ / format_.GetStep();
  BYTE* out = wavBlock_.data();
  const int bytes = format_.GetBytesPerSample();
  WalkBlock([&](const std::array<std::int32_t, 4>& raw) {
    double sum = 0.0;
    for (unsigned c = 0; c < 4; ++c) {
      if (!chosen_[c]) continue;
      if (mixer_) {
        sum += raw[c] * steps[c];
      } else {
        format_.EncodeSteps(raw[c] * steps[c], out, clipped_);
        out += bytes;
      }
    }
    // The sum stays in floating point and is encoded once, so the limits of the sample range apply
    // to the mix and not to its parts.
    if (mixer_) {
      format_.EncodeSteps(sum, out, clipped_);
      out += bytes;
    }
  });
  if (out - wavBlock_.data() != wavBlockBytes_) return m7100::Conversion;
  if (!file.Stream().Write(wavBlock_.data(), static_cast<std::uint32_t>(wavBlockBytes_))) return m7100::Write;
  return m7100::NoError;
}

std::wstring RecordConverter::TargetOf(const std::wstring& name) const {
  return JoinPath(targetFolder_, name + L".wav");
}

// Returns before Finish leave the export uncompleted, so a failed or cancelled record never
// reaches the renaming of a whole file.
int RecordConverter::ConvertToWav(const std::wstring& name) {
  Reset();
  const int opened = OpenRecord(name);
  if (opened != m7100::NoError) return opened;

  std::vector<WavChannelInfo> channels;
  ChooseChannels(channels);
  // A WAV file without a channel is refused by its readers, and a mix of no channel is
  // silence: nothing is written.
  if (channels.empty() || std::none_of(chosen_.begin(), chosen_.end(), [](bool chosen) { return chosen; })) {
    MainLog.WriteLog(0, L"Wav export of %s: no channel chosen (every gain 0 or no AC channel on)", name);
    return m7100::NoData;
  }
  wavChannels_ = static_cast<std::uint32_t>(channels.size());
  // For example 3 bytes, 2 channels and 10 groups of 8 samples make 480 bytes.
  wavBlockBytes_ = format_.GetBytesPerSample() * static_cast<std::int64_t>(wavChannels_) * groups_ * 8;
  const std::uint64_t total = static_cast<std::uint64_t>(wavBlockBytes_) * static_cast<std::uint64_t>(blockCount_);
  const std::uint64_t length = WavHeader::HeaderBytes(wavChannels_) + total;
  // WAV sizes are 32-bit fields. Refusing longer files here also keeps the later cast of total
  // from cutting it off.
  if (length > std::numeric_limits<std::uint32_t>::max() || !CheckFreeSpaceFor(length, targetFolder_)) {
    MainLog.WriteLog(0, L"Wav export of %s: %llu bytes do not fit", name, static_cast<unsigned long long>(length));
    return m7100::NoSpace;
  }

  const std::wstring target = TargetOf(name);
  // A kept target counts as success, so Run goes on to the next record.
  if (FileExists(target) && !(overwrite_ && overwrite_(name))) {
    MainLog.WriteLog(0, L"Exists, not overwritten: %s", target);
    return m7100::NoError;
  }
  ExportFile file(target);
  if (!file.Create()) return m7100::FileDescriptor;
  const m7100::Ret data = record_.OpenDataForRead();
  if (data != m7100::NoError) return data;

  block_.assign(static_cast<std::size_t>(blockBytes_), 0);
  wavBlock_.assign(static_cast<std::size_t>(wavBlockBytes_), 0);
  // Block 0 tells where the samples start; it is read again with the others.
  const m7100::Ret first = record_.ReadData(block_.data(), static_cast<std::uint32_t>(blockBytes_));
  if (first != m7100::NoError) return first;
  const int located = FindSampleOffset();
  if (located != m7100::NoError) return located;

  double channelScale = WavSampleFormat::kRecordFullScale;
  j_ = 1.0;
  if (rangeType_ == kFixedRange && rangeValue_ > 0.0) {
    // Volts to millivolts: a range of 1.5 gives 1500 mV and J = 13800 / 1500 = 9.2, so a 1500 mV
    // sample lands on full scale.
    channelScale = rangeValue_ * 1000.0;
    j_ = WavSampleFormat::kRecordFullScale / channelScale;
  } else if (rangeType_ != kNativeRange) {
    double peak = 0.0;
    const int scanned = ScanPeak(peak);
    if (scanned != m7100::NoError || Cancelled()) return scanned;
    // A peak of 3000 mV gives J = 4 and a scale of 13800 / 4 = 3450 mV. A silent record would
    // divide by 0, so it keeps the native scale.
    if (peak > 0.0) {
      j_ = kAutoRangePeak / peak;
      channelScale = WavSampleFormat::kRecordFullScale / j_;
    }
  }
  // The channels were built with scale 0 because the range was not known yet; the header stores
  // the scale and so has to wait for the scan.
  for (WavChannelInfo& info : channels) info.scale = channelScale;

  WavHeader header;
  header.Init(static_cast<std::uint32_t>(record_.GetHeader().recordingSetup.GetSampleRate()),
              static_cast<std::uint32_t>(total), channels, format_);
  header.Write(file.Stream());
  if (file.Stream().GetError() != 0) return m7100::Write;

  // Reading block 0, and the scan if there was one, moved the position on.
  if (!record_.SeekDataBlock(0)) return m7100::Read;
  for (std::int64_t b = 0; b < blockCount_; ++b) {
    if (Cancelled()) return m7100::NoError;
    const int read = ReadBlock();
    if (read != m7100::NoError) return read;
    const int decoded = DecodeBlock(file);
    if (decoded != m7100::NoError) {
      MainLog.WriteLog(0, L"Wav export of %s: block %lld not converted (%d)", name, static_cast<long long>(b), decoded);
      return decoded;
    }
  }
  const m7100::Ret finished = file.Finish();
  Reset();
  return finished;
}
