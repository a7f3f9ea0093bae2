#pragma once
// The picture of a plane's run diagram for the balancing report: 4 x 4 inches at the
// display's resolution (384 x 384 pixels at 96 dpi), drawn by BalanceRunsPainter and
// encoded as PNG. The report's picture source.

#include <string>

namespace m7100 {
class ProjectBalancer;
}

// PNG bytes; empty for a plane index without a series or when the picture cannot be
// made (logged).
std::string MakeRunVectorsPicture(const m7100::ProjectBalancer& project, int plane);
