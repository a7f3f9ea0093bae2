/*
 * Gives a stage its parent's signal description and the block it writes.
 */
#include "analysis/filters/FilterStage.h"

void FilterStage::InheritSpec(FilterStage* from) {
  parent = from;
  if (!from) return;
  spec = from->spec;
  delay = from->delay;
  ratioNum = from->ratioNum;
  ratioDen = from->ratioDen;
}

void FilterStage::AllocateOutput(int n) {
  block_.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
  output = block_.data();
  length = n;
}

// length keeps its value, so a null output is the sign that the block is gone.
void FilterStage::FreeOutput() {
  block_.clear();
  block_.shrink_to_fit();
  output = nullptr;
}
