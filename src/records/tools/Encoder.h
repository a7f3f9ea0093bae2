#pragma once
// A file format that stored records are exported into, block by block, and the factory
// that makes one encoder per exported record.

#include <memory>
#include <string>

class FrameDecoder;
struct RecordingSetup;

namespace Tools {

class Encoder {
 public:
  virtual ~Encoder() = default;
  // The target file's name for a base path (the format's extension added).
  virtual std::wstring MakeFileName(const std::wstring& base) = 0;
  // Opens the target and writes what comes before the samples: an m7100::Ret code.
  virtual int Begin(const std::wstring& target, const RecordingSetup& setup) = 0;
  // One decoded block of samples: an m7100::Ret code.
  virtual int WriteBlock(const FrameDecoder& block) = 0;
  // Ends the file and puts it under the target's name: 0, or 1 when it failed.
  virtual int Finish() = 0;
  // Drops what was begun; an older file under the target's name stays as it was.
  virtual void Discard() = 0;
};

class EncoderCreator {
 public:
  virtual ~EncoderCreator() = default;
  virtual std::shared_ptr<Encoder> Create() = 0;
};

}  // namespace Tools
