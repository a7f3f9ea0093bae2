#include "datamodel/signals/SignalPacket.h"

namespace m7100 {

SignalPacket::SignalPacket(int channelId, std::shared_ptr<SignalCharacteristics> characteristics)
    : channel(channelId) {
  SetCharacteristics(std::move(characteristics));
}

SignalPacket::~SignalPacket() { Release(); }

void SignalPacket::SetCharacteristics(std::shared_ptr<SignalCharacteristics> characteristics) {
  if (!characteristics) characteristics = std::make_shared<SignalCharacteristics>();
  if (characteristics == characteristics_) return;
  Release();
  characteristics_ = std::move(characteristics);
  characteristics_->SetOwner(this);
}

// Characteristics that outlive their packet (held by a graph) must not point at it.
void SignalPacket::Release() {
  if (characteristics_ && characteristics_->GetOwner() == this) characteristics_->SetOwner(nullptr);
}

}  // namespace m7100
