// The running median: the window's values kept in two ordered halves, so that each step inserts one value,
// removes one and reads the middle in logarithmic time.
#include <cmath>
#include <iterator>
#include <new>
#include <set>
#include <vector>

#include "platform/dsp/ipps.h"

namespace {

// A total order in which NaN lies above every number, so that a NaN in the data cannot break the sets.
struct NanLast {
  bool operator()(double a, double b) const { return std::isnan(b) ? !std::isnan(a) : a < b; }
};

class MedianWindow {
 public:
  void Insert(double x) {
    if (lower_.empty() || !NanLast()(*lower_.rbegin(), x)) {
      lower_.insert(x);
    } else {
      upper_.insert(x);
    }
    Balance();
  }

  void Erase(double x) {
    if (!lower_.empty() && !NanLast()(*lower_.rbegin(), x)) {
      lower_.erase(lower_.find(x));
    } else {
      upper_.erase(upper_.find(x));
    }
    Balance();
  }

  double Median() const {
    if (lower_.size() > upper_.size()) {
      return *lower_.rbegin();
    }
    return 0.5 * (*lower_.rbegin() + *upper_.begin());
  }

 private:
  // The lower half holds the middle value of an odd count: it is never smaller than the upper half and at
  // most one larger.
  void Balance() {
    if (lower_.size() > upper_.size() + 1) {
      auto last = std::prev(lower_.end());
      upper_.insert(*last);
      lower_.erase(last);
    } else if (upper_.size() > lower_.size()) {
      auto first = upper_.begin();
      lower_.insert(*first);
      upper_.erase(first);
    }
  }

  std::multiset<double, NanLast> lower_;
  std::multiset<double, NanLast> upper_;
};

}  // namespace

IppStatus ippsFilterMedian_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len, int maskSize) {
  if (pSrc == nullptr || pDst == nullptr) {
    return ippStsNullPtrErr;
  }
  if (len <= 0) {
    return ippStsSizeErr;
  }
  if (maskSize <= 0) {
    return ippStsMaskSizeErr;
  }
  const IppStatus result = maskSize % 2 == 0 ? ippStsEvenMedianMaskSize : ippStsNoErr;
  const int half = (maskSize - 1) / 2;
  try {
    // The source is read ahead of and behind the position written, so an in-place call reads a copy.
    std::vector<double> copy;
    const double* src = pSrc;
    if (pSrc == pDst) {
      copy.assign(pSrc, pSrc + len);
      src = copy.data();
    }
    MedianWindow window;
    const int firstEnd = half < len - 1 ? half : len - 1;
    for (int j = 0; j <= firstEnd; ++j) {
      window.Insert(src[j]);
    }
    for (int i = 0; i < len; ++i) {
      pDst[i] = window.Median();
      if (i + 1 + half < len) {
        window.Insert(src[i + 1 + half]);
      }
      if (i - half >= 0) {
        window.Erase(src[i - half]);
      }
    }
  } catch (const std::bad_alloc&) {
    return ippStsMemAllocErr;
  }
  return result;
}
