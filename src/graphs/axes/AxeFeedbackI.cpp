/*
 * Keeps the group free of null axes and, on each change, points every member's feedback at this
 * object.
 */
#include "graphs/axes/AxeFeedbackI.h"

#include "graphs/axes/Axe.h"

void AxeFeedbackI::SetAxes(Axe* a, Axe* b, Axe* c, Axe* d, Axe* e, Axe* f) {
  axes_.clear();
  AddAxes(a, b, c, d, e, f);
}

void AxeFeedbackI::AddAxes(Axe* a, Axe* b, Axe* c, Axe* d, Axe* e, Axe* f) {
  for (Axe* axis : {a, b, c, d, e, f})
    if (axis != nullptr) axes_.push_back(axis);
  for (Axe* axis : axes_) axis->SetFeedback(this);
}
