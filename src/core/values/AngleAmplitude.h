#pragma once
// Phase angles and amplitudes of vibration vectors: wrapping an angle into one turn,
// integrating or differentiating an amplitude-phase pair, rounding, and growing the
// per-run value lists of the advanced balancer. Values holding the no-value marker
// (m7100::IsUndefined) pass through unchanged.

#include <cstddef>
#include <vector>

#include "core/values/ValueFunctions.h"

// The angle in degrees brought into (-180, 180].
double WrapAngle180(double angle);

// The angle in degrees brought into [0, 360); undefined values stay.
double WrapAngle360(double angle);

// 90 degrees per integration step, negative when the sense is false; 0 for orders
// outside -2..2.
double IntegrationPhaseShift(int order, bool sense);

// Integrates (order 1, 2) or differentiates (order -1, -2) a vector at the angular
// frequency omega. Order 0 changes nothing. An omega that is no value or not above the
// smallest normal double makes both values no value (false). Another order only wraps
// the phase (false).
bool IntegrateAmplPhase(double& amplitude, double& phase, double omega, int order, bool sense);

// Half away from zero.
int RoundToInt(double x);
// Toward zero. Like RoundToInt, values beyond int are held at the nearer end and NaN
// gives 0.
int TruncToInt(double x);
int RoundMul(unsigned count, double x);

// Growing the balancer's lists so that an index exists: a list that is not longer than
// the index grows to index + 1 elements; a longer one is left alone (never shrunk), and
// so is a negative index.
//
// Value pairs (status word, first value, second value) are made as Pair(first, second)
// with a status word of 0; value triples as Triple{0, first, second, third}.
template <class Pair>
void ResizeRunList(std::vector<Pair>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) < list.size()) return;
  list.resize(static_cast<std::size_t>(index) + 1, Pair(m7100::UndefinedValue(), 0.0));
}

template <class Triple>
void ResizeTripleList(std::vector<Triple>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) < list.size()) return;
  const double none = m7100::UndefinedValue();
  list.resize(static_cast<std::size_t>(index) + 1, Triple{0, none, none, none});
}

template <class T>
void ResizeListOfLists(std::vector<std::vector<T>>& lists, int index) {
  if (index < 0 || static_cast<std::size_t>(index) < lists.size()) return;
  lists.resize(static_cast<std::size_t>(index) + 1);
}

template <class Triple>
void ResizeTripleGrid(std::vector<std::vector<Triple>>& lists, int index, int innerIndex) {
  if (index < 0) return;
  ResizeListOfLists(lists, index);
  ResizeTripleList(lists[static_cast<std::size_t>(index)], innerIndex);
}
