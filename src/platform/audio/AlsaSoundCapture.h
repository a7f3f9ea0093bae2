#pragma once
// The ALSA sound-card input (any PCM name: "default", "plughw:n", "null").

#include <memory>

#include "platform/audio/SoundCapture.h"

namespace pm {

std::unique_ptr<SoundCapture> CreateAlsaSoundCapture();

}  // namespace pm
