#pragma once
// Turns a record kept in one file by older instruments (a version word 2, 3 or 4, an old
// header, then the board frames with their head first) into a record folder of the same
// name: "header" (version 5), "data" (the frames unchanged, from the first valid head
// on) and "preview" (one frame of floats per block: speed, DC values, AC minimum and
// maximum). The folder is built under "<name>_tmpNN.tmp" with the marker "error.kt9" (a
// name that the repair listing removes whatever stage it reached), and the old file is
// kept as "<name>_backNN".
//
// The old file leaves its name under "<name>.old" first, the new folder takes the name
// still marked, and only there is it declared complete; then the old file takes its
// backup name. Recover (called at the start of every conversion and by the record list)
// puts right what a kill left: beside a whole converted folder the old file takes its
// backup name; where the name is empty, or holds a folder still marked, the old file
// comes back under it. The old file is set aside with its companion marker (see
// core/fs/FileOps.h): a "<name>.old" or "<name>.bck" without one is the user's own file.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/pulses/PulseSpeedMeter.h"
#include "core/log/Ret.h"
#include "platform/base/FileFind.h"
#include "platform/base/WinTypes.h"
#include "projects/LongProcess.h"
#include "projects/RecorderHeader.h"

namespace m7100 {
class Stream;
}

class RecConverter : public m7100::LongProcess {
 public:
  RecConverter(const std::wstring& folder, const std::wstring& name, m7100::ILongProcessListener* listener);

  // 0 converted or cancelled (the old file then stays as it was); 14 when the work
  // folder or its marker cannot be made; 22 when the file is no old record, its header
  // is damaged, a file cannot be written, or the new folder cannot take the name (the
  // old file is then back under it). The work folder goes on every failure.
  int Run() override;

  // Frames from the first valid head on into "data", their preview frames into
  // "preview"; false when a write failed.
  bool ConvertStream(const RecorderHeader& header, m7100::Stream& old, m7100::Stream& data, m7100::Stream& preview);
  // Checks the head at the block's start and fills the preview frame; false for a bad head.
  bool DecodeFrame();

  // What a kill in the middle of the swap of names left, for one record.
  static void Recover(const std::wstring& folder, const std::wstring& name);
  // The folder's repair listing (ListFolderRepair), with what a kill in a swap of names
  // left put right first.
  static m7100::Ret ListRepaired(std::vector<WIN32_FIND_DATAW>& listing, const std::wstring& folder);

 private:
  int Convert(const std::wstring& temporary);
  int WriteHeader(const std::wstring& temporary, m7100::Stream& old, std::uint32_t version, RecorderHeader& header);
  // The first valid head from the stream's position on: true with the stream placed there.
  bool FindFirstHead(m7100::Stream& old);
  void PrepareFrame(const RecorderHeader& header);
  int PutInPlace(const std::wstring& temporary);
  // Deletes the work folder and returns the code.
  int Abandon(const std::wstring& temporary, int code);
  bool Cancelled() const;
  void Advance(std::uint64_t bytes);

  std::wstring folder_;
  std::wstring name_;

  RecordingSetup setup_;
  std::int64_t blockBytes_ = 0;
  std::vector<BYTE> block_;
  std::vector<float> frame_;
  int speedSlot_ = -1;
  int dcSlot_[4] = {-1, -1, -1, -1};
  int acSlot_[4] = {-1, -1, -1, -1};  // the minimum; the maximum follows
  double acFactor_[4] = {};
  PulseSpeedMeter meter_;
};
