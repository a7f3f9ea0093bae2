#pragma once
// A buffer of doubles that fills up to its capacity: appending copies what still fits,
// and it is full when the fill count reaches the capacity.

#include <cstdint>
#include <vector>

class FillCountBuffer {
 public:
  // Frees the old storage; capacity n (0 for n below 0), fill count 0.
  void Allocate(int n);
  // Copies as many of the n values as still fit; returns how many.
  int Append(const double* values, int n);
  void Clear() { fill_ = 0; }
  // For writers that fill the storage themselves.
  void SetFill(int fill);

  bool IsFull() const { return fill_ >= static_cast<int>(values_.size()); }
  int GetFill() const { return fill_; }
  int GetCapacity() const { return static_cast<int>(values_.size()); }
  double* Data() { return values_.data(); }
  const double* Data() const { return values_.data(); }

 private:
  std::vector<double> values_;
  int fill_ = 0;
};
