#pragma once
// Converts a balancer job of an older version (0 to 2, raw fixed-size records) into the
// current file: the new file is written under the job's name + ".tmp" and synced, the
// old one copied to its one backup ("_back" before the extension, then "01"; a backup of
// an earlier conversion is replaced), and the new file renamed over the old one. The job
// is the old one or the converted one at every instant; a failure at any step leaves
// the old job under its name and removes the temporary file.

#include <string>

#include "projects/LongProcess.h"

namespace m7100 {

class Stream;

class BalancerConverter : public LongProcess {
 public:
  BalancerConverter(const std::wstring& folder, const std::wstring& name, ILongProcessListener* listener);

  // 0 when converted or cancelled, 22 when the file is not converted.
  int Run() override;

 private:
  std::wstring folder_;
  std::wstring name_;
};

}  // namespace m7100

// The body of the conversion: the old file after its version word into the new file
// after its version word. False when the old settings cannot be read or mapped (a mode
// above 3) or anything cannot be written; a record cut short at the end of the old file
// ends the conversion normally. The listener (may be null) advances by the bytes read,
// and a cancel stops after the record in hand.
bool ConvertOldBalancerFile(m7100::Stream& oldStream, m7100::Stream& newStream,
                            m7100::ILongProcessListener* listener = nullptr);
// The old detector codes: 2 peak, 3 peak-to-peak, anything else RMS.
int MapOldBalancerDetector(std::uint32_t oldCode);
