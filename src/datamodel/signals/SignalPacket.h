#pragma once
// The values of one channel of a signal set with their cached characteristics. Shared
// between the set that holds them and the sets that read them through a link.

#include <memory>
#include <vector>

#include "datamodel/signals/SignalCharacteristics.h"

namespace m7100 {

class SignalPacket {
 public:
  SignalPacket(int channel, std::shared_ptr<SignalCharacteristics> characteristics);
  ~SignalPacket();
  SignalPacket(const SignalPacket&) = delete;
  SignalPacket& operator=(const SignalPacket&) = delete;

  // Stores the characteristics (the placeholder kind for null) and makes this packet
  // their owner; the previous ones are let go (they no longer describe these values).
  void SetCharacteristics(std::shared_ptr<SignalCharacteristics> characteristics);
  const std::shared_ptr<SignalCharacteristics>& GetCharacteristics() const { return characteristics_; }

  int channel;
  std::vector<double> values;

 private:
  void Release();

  std::shared_ptr<SignalCharacteristics> characteristics_;
};

}  // namespace m7100
