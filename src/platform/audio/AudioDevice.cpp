/*
 * Keeps the installed backend in one atomic pointer, where null stands for ALSA. The pointer is
 * not owned, so an installed backend must live until it is replaced.
 */
#include "platform/audio/AudioDevice.h"

#include <atomic>

namespace pm {

namespace {

std::atomic<AudioBackend*> g_backend{nullptr};

}  // namespace

AudioBackend* SetAudioBackend(AudioBackend* backend) {
  AudioBackend* previous = g_backend.exchange(backend);
  return previous != nullptr ? previous : &AlsaAudioBackend();
}

AudioBackend& CurrentAudioBackend() {
  AudioBackend* backend = g_backend.load();
  return backend != nullptr ? *backend : AlsaAudioBackend();
}

}  // namespace pm
