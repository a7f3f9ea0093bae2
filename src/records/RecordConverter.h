#pragma once
// Exports stored records (recorder folders) as ".wav" files in a target folder: the raw
// board samples of the chosen AC channels, each channel's millivolts multiplied by its
// gain and by the range's factor J, one WAV channel per record channel or all mixed into
// one. Gains, range and mixer are the "Wav Export" settings, the sample width the global
// "wav encoding"; both are taken when the job is built.
//
// Ranges: fixed (full scale = range.value volts, J = 13800 / (range.value * 1000)),
// native (J = 1, full scale 13800 mV) or automatic (a first pass finds the largest
// absolute value; J = 12000 / peak so that it ends at 12000/13800 of full scale; a silent
// record keeps J = 1).
//
// A long job run on a worker: it asks nothing itself. A target that exists is replaced
// only when the overwrite question set by the caller answers true; without one it is kept
// and logged. Every file is written whole under ".tmp" and renamed in (ExportFile).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boards/WavHeader.h"
#include "boards/WavSampleFormat.h"
#include "platform/base/WinTypes.h"
#include "projects/LongProcess.h"
#include "projects/ProjectRecorder.h"

class ExportFile;

class RecordConverter : public m7100::LongProcess {
 public:
  // True to overwrite the target of the name (the record's name).
  using OverwriteQuestion = std::function<bool(const std::wstring& name)>;

  RecordConverter(const std::wstring& sourceFolder, const std::wstring& targetFolder,
                  const std::vector<std::wstring>& names, m7100::ILongProcessListener* listener);
  ~RecordConverter() override;

  void SetOverwriteQuestion(OverwriteQuestion question) { overwrite_ = std::move(question); }

  // 0 when every record with data was exported (or skipped, or the job cancelled); 13
  // when no record of the list had data; else the first record's failure (22 a block
  // that does not match the setup or a damaged header, 23 a file over 4 GiB or a volume
  // short of it, 24 writing, 26 the file cannot be made, or the record layer's code).
  int Run() override;
  int ConvertToWav(const std::wstring& name);
  // The file a record of the name is exported to.
  std::wstring TargetOf(const std::wstring& name) const;

  // Whether any sample reached the limits of the sample range.
  bool IsClipped() const { return clipped_; }

 private:
  int OpenRecord(const std::wstring& name);
  void ChooseChannels(std::vector<WavChannelInfo>& channels);
  int ReadBlock();
  int FindSampleOffset();
  // The peak of the chosen channels' values (gains applied, J not) over all blocks.
  int ScanPeak(double& peak);
  int DecodeBlock(ExportFile& file);
  // Walks the groups of the block in the buffer, the channels of a sample in the slot
  // table's order, and calls sample(raw) once per sample with the 24-bit codes of the
  // channels that are on, at their channel numbers.
  template <class Sample>
  void WalkBlock(Sample&& sample) const;
  void Reset();
  bool Cancelled() const;

  std::wstring sourceFolder_;
  std::wstring targetFolder_;
  std::vector<std::wstring> names_;
  OverwriteQuestion overwrite_;
  bool clipped_ = false;

  // Settings as they stood when the job was built.
  std::array<double, 4> gains_{};
  std::int32_t rangeType_ = 1;
  double rangeValue_ = 1.5;
  bool mixer_ = false;
  WavSampleFormat format_;

  // The record being exported.
  m7100::ProjectRecorder record_;
  std::int64_t blockBytes_ = 0;
  std::int64_t blockCount_ = 0;
  int acCount_ = 0;
  std::int64_t groups_ = 0;
  std::array<bool, 4> on_{};
  std::array<bool, 4> chosen_{};
  std::array<int, 4> slots_{};  // the channel of each place in a sample
  std::uint32_t wavChannels_ = 0;
  std::int64_t wavBlockBytes_ = 0;
  double j_ = 1.0;
  std::int64_t sampleOffset_ = 0;
  std::int64_t headOffset_ = 0;
  std::vector<BYTE> block_;
  std::vector<BYTE> wavBlock_;
};
