#pragma once
// Forward transform of a real block into the packed form (length/2 + 1 complex values,
// interleaved), divided by the length: the FFT for powers of two, the DFT otherwise. The
// transform is made again only when the length changes. With angle counting on, every
// imaginary part of the result is negated.
//
// A measured set-up finds the fastest transform for a length, which takes up to seconds the
// first time the process meets the length; an immediate one is ready at once and gives the
// same values, a little slower. Threads that must not wait (the user interface) take that.

#include <memory>

class IppSpec;

class RealFft {
 public:
  enum class Setup { kMeasured, kImmediate };

  RealFft();
  explicit RealFft(Setup setup);
  ~RealFft();
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  void SetLength(int n);
  // False (out untouched) for n < 1 or when the transform cannot run. out needs n + 2
  // doubles.
  bool Transform(const double* in, double* out, int n);

  int GetLength() const { return length_; }
  bool UsesFft() const { return usesFft_; }
  // Transforms made so far (each length change makes one).
  int GetCreatedCount() const { return created_; }

 private:
  int length_ = 0;
  bool usesFft_ = false;
  int created_ = 0;
  Setup setup_ = Setup::kMeasured;
  std::unique_ptr<IppSpec> transform_;
};
