#pragma once
// The growth of the value arrays of a data buffer (the kinds' Allocate): arrays only
// grow, and a record either gets all the room it needs or leaves them as they were.

#include <array>
#include <cstddef>
#include <exception>
#include <vector>

namespace m7100 {

// One array and the elements it must hold.
template <class T>
struct ArrayNeed {
  std::vector<T>& array;
  std::size_t size;
};
// Written out, since not every compiler deduces the arguments of an aggregate.
template <class T>
ArrayNeed(std::vector<T>&, std::size_t) -> ArrayNeed<T>;

// Grows each array that holds fewer elements than it needs (none shrinks). When the
// memory cannot be had, the arrays that grew go back to their sizes and the answer is
// false.
template <class... T>
bool GrowArrays(ArrayNeed<T>... needs) {
  const std::array<std::size_t, sizeof...(T)> before = {needs.array.size()...};
  try {
    ((needs.array.size() < needs.size ? needs.array.resize(needs.size) : void()), ...);
    return true;
  } catch (const std::exception&) {
  }
  std::size_t i = 0;
  (needs.array.resize(before[i++]), ...);  // smaller again: nothing to allocate
  return false;
}

}  // namespace m7100
