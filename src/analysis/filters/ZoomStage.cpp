/*
 * Shifts a band of a real signal down to 0 Hz and decimates the result as two separate real
 * signals. Init ties the stage to a parent and prepares one head per part, Build extends both
 * chains to the requested rate, and Process fills the heads' blocks and runs the chains. Process
 * reads the parent's current output, so the parent has to be processed first.
 */
#include "analysis/filters/ZoomStage.h"

#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// The head keeps a raw pointer into block, so block must have its final size before this call and
// must not be reallocated while the head is in use.
void SetHead(FilterStage& head, FilterStage* from, std::vector<double>& block, double centre) {
  head.InheritSpec(from);
  head.output = block.data();
  head.length = static_cast<int>(block.size());
  head.spec.zoom = true;
  head.spec.zoomCentre = centre;
  head.spec.zoomRate = from->spec.rate;
}

}  // namespace

ZoomStage::~ZoomStage() { FreeBuffers(); }

void ZoomStage::FreeBuffers() {
  realChain.Clear();
  imagChain.Clear();
  realBlock.clear();
  imagBlock.clear();
  signal.clear();
  tone.clear();
}

bool ZoomStage::Init(FilterStage* from, double centre) {
  FreeBuffers();
  // The comparisons are negated so that a centre that is not a number, for which every comparison
  // is false, is refused too.
  if (!from || from->spec.rate <= 0 || !(centre >= 0.0) || !(centre / from->spec.rate < 0.5)) return false;
  parent = from;
  blockLength = from->length;
  const auto n = static_cast<std::size_t>(blockLength > 0 ? blockLength : 0);
  realBlock.assign(n, 0.0);
  imagBlock.assign(n, 0.0);
  signal.assign(n, Ipp64fc{0.0, 0.0});
  tone.assign(n, Ipp64fc{0.0, 0.0});
  SetHead(realHead, from, realBlock, centre);
  SetHead(imagHead, from, imagBlock, centre);
  relativeFrequency = centre / from->spec.rate;
  // The tone starts a quarter turn in, so its first value is i and the conjugate -i: a first
  // sample x becomes 0 in the real part and -x in the imaginary part.
  phase = kHalfPi;
  realChain.SetHead(&realHead);
  imagChain.SetHead(&imagHead);
  return true;
}

bool ZoomStage::Build(const FilterRequest& request, FilterStage*& realOut, FilterStage*& imagOut) {
  FilterRequest zoomed = request;
  // Both the target rate and the low-pass follow the zoom rate; they are changed in a copy, so the
  // caller's request stays as it was.
  zoomed.rate = request.zoomRate;
  zoomed.lowPass = static_cast<float>(request.zoomRate);
  FilterStage* re = nullptr;
  FilterStage* im = nullptr;
  if (!realChain.Build(zoomed, re) || !imagChain.Build(zoomed, im)) return false;
  realOut = re;
  imagOut = im;
  return true;
}

void ZoomStage::Process() {
  ippsRealToCplx_64f(parent->output, nullptr, signal.data(), blockLength);
  // The call moves phase on to the end of the block, which keeps the tone continuous from one
  // block to the next.
  ippsTone_Direct_64fc(tone.data(), blockLength, 1.0, relativeFrequency, &phase, ippAlgHintNone);
  ippsConj_64fc_I(tone.data(), blockLength);
  ippsMul_64fc_I(tone.data(), signal.data(), blockLength);
  ippsCplxToReal_64fc(signal.data(), realBlock.data(), imagBlock.data(), blockLength);
  realChain.ProcessAll();
  imagChain.ProcessAll();
}
