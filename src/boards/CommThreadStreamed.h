#pragma once
// A link thread that receives a text stream: the bytes read and not yet consumed are kept
// as text, read one at a time so that a read never takes more than the next packet.

#include <array>
#include <cstring>
#include <string>

#include "boards/CommThread.h"

template <class Ch>
class CommThreadStreamed : public CommThread {
 public:
  static constexpr std::size_t kReadBufferBytes = 1024;

  explicit CommThreadStreamed(CommDev* device) : CommThread(device) {}

  // Reads single characters into the receive text until a read brings none, the
  // terminator has come, or the receive text holds maxText characters.
  void ReadChunk(Ch terminator, std::size_t maxText) {
    for (;;) {
      DWORD done = 0;
      if (!Read(readBuffer_.data(), sizeof(Ch), done) || done < sizeof(Ch)) return;
      Ch c;
      std::memcpy(&c, readBuffer_.data(), sizeof(Ch));
      received_.push_back(c);
      if (c == terminator || received_.size() >= maxText) return;
    }
  }

 protected:
  std::basic_string<Ch> received_;
  std::array<BYTE, kReadBufferBytes> readBuffer_{};
};
