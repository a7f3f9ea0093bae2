#pragma once
// Pictures of a measuring place (camera or thermal images): the paths of the record's
// image files, which lie beside the data file.

#include <string>
#include <vector>

#include "buffers/DataBuffer.h"

namespace m7100 {

class DataBufferImage : public DataBuffer {
 public:
  DataBufferImage();

  std::vector<std::wstring>& GetImages() { return images_; }
  const std::vector<std::wstring>& GetImages() const { return images_; }

  // -- records and payloads --

  // No payload in the data file: the images are copied beside it (1 when done).
  std::uint64_t WriteData(Stream& stream) override;
  // The record is written when its images were copied (WriteData's 1).
  bool IsPayloadWritten(std::uint64_t expected, std::uint64_t written) const override;
  // The record's images from its image folder.
  bool ReadRecord(int index) override;
  void ClearValues() override;

  // -- values and trends --

  // -- conditions, references and durations --

 protected:
  std::vector<std::wstring> images_;
};

}  // namespace m7100
