/*
 * Copies the per-channel fault flags of a decoded board block into the status that data processors
 * read.
 */
#include "engine/ProcessorModul.h"

#include "boards/BoardBlockView.h"

ModulBlockStatus BlockStatusOf(const BoardBlockView& view) {
  // Stops the build if the two channel counts drift apart.
  static_assert(BoardBlockView::kChannels == kModulChannels);
  ModulBlockStatus status;
  for (int c = 0; c < kModulChannels; ++c) {
    status.overload[c] = view.acOverload[static_cast<std::size_t>(c)];
    status.channelFault[c] = view.icpError[static_cast<std::size_t>(c)];
    status.dcFault[c] = view.dcOverload[static_cast<std::size_t>(c)];
  }
  return status;
}
