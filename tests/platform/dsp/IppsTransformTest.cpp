#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/dsp/ipps.h"

namespace {

constexpr double kPi = 3.141592653589793;
using Complex = std::complex<double>;

// Plain DFT, X[k] = sum of x[n] exp(-j 2 pi k n / N), twiddles from k n mod N to keep the angles exact.
std::vector<Complex> PlainDft(const std::vector<Complex>& x, int sign = -1) {
  // The table holds one full turn, so the product k * i is reduced modulo n before the lookup:
  // with n = 8, k = 3 and i = 5 it is 15, entry 7. Nothing is scaled here; sign +1 gives the
  // unscaled inverse, and callers apply the factor they expect.
  const std::size_t n = x.size();
  std::vector<Complex> twiddle(n);
  for (std::size_t m = 0; m < n; ++m) twiddle[m] = std::polar(1.0, sign * 2.0 * kPi * m / n);
  std::vector<Complex> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    Complex sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += x[i] * twiddle[(k * i) % n];
    out[k] = sum;
  }
  return out;
}

Complex DftBin(const std::vector<double>& x, std::size_t k) {
  const std::size_t n = x.size();
  long double re = 0.0L, im = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    const long double angle = -2.0L * 3.14159265358979323846264338327950288L * ((k * i) % n) / n;
    re += x[i] * std::cos(angle);
    im += x[i] * std::sin(angle);
  }
  return {static_cast<double>(re), static_cast<double>(im)};
}

std::vector<double> TestSignal(int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i)
    x[i] = std::sin(0.37 * i) + 0.5 * std::cos(1.9 * i + 0.3) + 0.25 * ((i * 7919) % 13 - 6) / 6.0 + 0.125;
  return x;
}

std::vector<Complex> ToComplex(const std::vector<double>& x) { return {x.begin(), x.end()}; }

// Checks a CCS output against the plain DFT divided by N, and that nothing past it was written.
void ExpectCcs(const std::vector<double>& x, const std::vector<double>& ccs, double tolerance) {
  // The ccs vector must hold one value more than the packing, set to 777.0 before the transform
  // ran; a vector of just the packed size would be read past its end.
  const int n = static_cast<int>(x.size());
  const std::vector<Complex> reference = PlainDft(ToComplex(x));
  // There are n / 2 + 1 lines of two doubles each. With n = 8 that is 5 lines and 10 doubles, with
  // n = 7 it is 4 lines and 8 doubles, so the marker sits at index 10 or 8.
  const int count = n % 2 == 0 ? n + 2 : n + 1;
  for (int k = 0; k <= n / 2; ++k) {
    EXPECT_NEAR(ccs[2 * k], reference[k].real() / n, tolerance) << "line " << k << " of " << n;
    EXPECT_NEAR(ccs[2 * k + 1], reference[k].imag() / n, tolerance) << "line " << k << " of " << n;
  }
  EXPECT_EQ(ccs[count], 777.0) << "written past the CCS packing";
}

// Runs the whole cycle of set-up, buffer, transform and free for one signal. The checks are EXPECT
// and not ASSERT because a fatal gtest assertion returns without a value, which a function
// returning a vector cannot do.
std::vector<double> DftForward(const std::vector<double>& x, Ipp8u* buffer = nullptr, bool useBuffer = true) {
  IppsDFTSpec_R_64f* spec = nullptr;
  EXPECT_EQ(ippsDFTInitAlloc_R_64f(&spec, static_cast<int>(x.size()), IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast),
            ippStsNoErr);
  int size = 0;
  EXPECT_EQ(ippsDFTGetBufSize_R_64f(spec, &size), ippStsNoErr);
  // With useBuffer false and no buffer given, own stays null and the transform runs without a work
  // buffer. Otherwise a block is allocated only when the caller passed none.
  Ipp8u* own = useBuffer && !buffer ? ippsMalloc_8u(size) : buffer;
  // An even length fills n + 2 values and leaves one marker; an odd length fills n + 1 and leaves
  // two.
  std::vector<double> out(x.size() + 3, 777.0);
  EXPECT_EQ(ippsDFTFwd_RToCCS_64f(x.data(), out.data(), spec, own), ippStsNoErr);
  // Frees only the block allocated above; a buffer from the caller remains the caller's.
  if (own != buffer) ippsFree(own);
  ippsDFTFree_R_64f(spec);
  return out;
}

}  // namespace

TEST(IppsTransform, RealFftOfEightSamplesMatchesPlainDftScaledAndPacked) {
  const std::vector<double> x = {1.0, 2.0, 0.0, -1.0, 3.0, 0.5, -2.0, 4.0};
  IppsFFTSpec_R_64f* spec = nullptr;
  // The FFT takes the order, not the length: 3 stands for 2^3 = 8 samples.
  ASSERT_EQ(ippsFFTInitAlloc_R_64f(&spec, 3, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
  int size = 0;
  ASSERT_EQ(ippsFFTGetBufSize_R_64f(spec, &size), ippStsNoErr);
  Ipp8u* buffer = ippsMalloc_8u(size);
  // Five lines take 10 doubles, and the eleventh is the marker that ExpectCcs reads at index 10.
  std::vector<double> out(11, 777.0);
  ASSERT_EQ(ippsFFTFwd_RToCCS_64f(x.data(), out.data(), spec, buffer), ippStsNoErr);
  // Line 0 is the mean (7.5 / 8); line 4 is the alternating sum / 8 = (1 - 2 + 0 + 1 + 3 - 0.5 - 2 - 4) / 8.
  EXPECT_DOUBLE_EQ(out[0], 0.9375);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_DOUBLE_EQ(out[8], -0.4375);
  EXPECT_EQ(out[9], 0.0);
  ExpectCcs(x, out, 1e-14);
  EXPECT_EQ(x, (std::vector<double>{1.0, 2.0, 0.0, -1.0, 3.0, 0.5, -2.0, 4.0})) << "input changed";
  ippsFree(buffer);
  ippsFFTFree_R_64f(spec);

  // The DFT of the same length gives the same packing and scaling.
  const std::vector<double> dft = DftForward(x);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(dft[i], out[i], 1e-15) << i;
}

TEST(IppsTransform, RealDftOfOtherLengthsMatchesPlainDft) {
  for (const int n : {1, 2, 6, 15, 100, 6400}) {
    const std::vector<double> x = TestSignal(n);
    ExpectCcs(x, DftForward(x), 1e-13);
  }
}

TEST(IppsTransform, RealDftOf196608SamplesMatchesSummedBinsAndParseval) {
  // This is 3 * 65536, not a power of two, so it needs the DFT calls.
  const int n = 196608;
  const std::vector<double> x = TestSignal(n);
  const std::vector<double> ccs = DftForward(x);
  // A sample of lines, as each one costs a full pass over the signal. It takes in both ends, N/4 =
  // 49152, N/3 = 65536 and the neighbours 65535 and 98303, where an index off by one would show.
  for (std::size_t k : {0u, 1u, 2u, 3u, 7u, 100u, 1023u, 4096u, 9999u, 12345u, 19173u, 30000u, 49152u, 65535u,
                        65536u, 80000u, 98303u, 98304u}) {
    const Complex reference = DftBin(x, k);
    EXPECT_NEAR(ccs[2 * k], reference.real() / n, 1e-12) << "line " << k;
    EXPECT_NEAR(ccs[2 * k + 1], reference.imag() / n, 1e-12) << "line " << k;
  }
  EXPECT_EQ(ccs[n + 2], 777.0);
  // Parseval with the 1/N scaling: sum x^2 / N = |c0|^2 + 2 sum |ck|^2 (0 < k < N/2) + |c N/2|^2.
  long double energy = 0.0L;
  for (const double v : x) energy += static_cast<long double>(v) * v;
  // The energy sum covers the lines that were not compared one by one: a wrong magnitude in a
  // single line would upset the balance.
  long double lines = 0.0L;
  for (int k = 0; k <= n / 2; ++k) {
    const long double power = static_cast<long double>(ccs[2 * k]) * ccs[2 * k] +
                              static_cast<long double>(ccs[2 * k + 1]) * ccs[2 * k + 1];
    lines += (k == 0 || k == n / 2) ? power : 2.0L * power;
  }
  EXPECT_NEAR(static_cast<double>(lines), static_cast<double>(energy / n), 1e-12 * static_cast<double>(energy / n));
}

TEST(IppsTransform, RealTransformRunsInPlaceAndWithoutWorkBuffer) {
  const std::vector<double> x = TestSignal(64);
  const std::vector<double> expected = DftForward(x);
  // Exact equality: leaving out the work buffer may not change a single value, the marker at the
  // end included.
  EXPECT_EQ(DftForward(x, nullptr, false), expected);

  IppsFFTSpec_R_64f* spec = nullptr;
  ASSERT_EQ(ippsFFTInitAlloc_R_64f(&spec, 6, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
  std::vector<double> inPlace = x;
  // The 64 samples turn into 33 lines, 66 doubles, so the vector has to grow before the transform
  // writes over its own input. The resize comes before data() is taken because it may move the
  // storage.
  inPlace.resize(66);
  ASSERT_EQ(ippsFFTFwd_RToCCS_64f(inPlace.data(), inPlace.data(), spec, nullptr), ippStsNoErr);
  for (int i = 0; i < 66; ++i) EXPECT_NEAR(inPlace[i], expected[i], 1e-15) << i;
  ippsFFTFree_R_64f(spec);
}

TEST(IppsTransform, ComplexFftOnSplitArraysWithEachScalingFlag) {
  // A scaling flag with the factors it puts on the plain sums in each direction.
  struct Case {
    int flag;
    double forwardScale, inverseScale;
  };
  const int order = 5;
  const int n = 32;
  // The two factors multiply to 1/32 for the first three flags, so forward then inverse returns
  // the signal; with IPP_FFT_NODIV_BY_ANY the product is 1 and the round trip would return 32
  // times the signal.
  const Case cases[] = {{IPP_FFT_DIV_FWD_BY_N, 1.0 / n, 1.0},
                        {IPP_FFT_DIV_INV_BY_N, 1.0, 1.0 / n},
                        {IPP_FFT_DIV_BY_SQRTN, 1.0 / std::sqrt(32.0), 1.0 / std::sqrt(32.0)},
                        {IPP_FFT_NODIV_BY_ANY, 1.0, 1.0}};
  const std::vector<double> re = TestSignal(n);
  std::vector<double> im(n);
  // Real and imaginary parts that are unrelated give a spectrum without conjugate symmetry, so
  // swapped arrays or a wrong sign in the exponent change the values compared below.
  for (int i = 0; i < n; ++i) im[i] = std::cos(0.77 * i * i);
  std::vector<Complex> z(n);
  for (int i = 0; i < n; ++i) z[i] = {re[i], im[i]};
  const std::vector<Complex> forward = PlainDft(z, -1);
  // Both directions start from the same z; the inverse is not fed the forward result, so an error
  // in one direction cannot cancel an error in the other.
  const std::vector<Complex> inverse = PlainDft(z, +1);

  for (const Case& c : cases) {
    IppsFFTSpec_C_64f* spec = nullptr;
    ASSERT_EQ(ippsFFTInitAlloc_C_64f(&spec, order, c.flag, ippAlgHintFast), ippStsNoErr);
    int size = 0;
    ASSERT_EQ(ippsFFTGetBufSize_C_64f(spec, &size), ippStsNoErr);
    Ipp8u* buffer = ippsMalloc_8u(size);
    std::vector<double> outRe(n), outIm(n);
    ASSERT_EQ(ippsFFTFwd_CToC_64f(re.data(), im.data(), outRe.data(), outIm.data(), spec, buffer), ippStsNoErr);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(outRe[k], forward[k].real() * c.forwardScale, 1e-13) << "flag " << c.flag << " line " << k;
      EXPECT_NEAR(outIm[k], forward[k].imag() * c.forwardScale, 1e-13) << "flag " << c.flag << " line " << k;
    }
    ASSERT_EQ(ippsFFTInv_CToC_64f(re.data(), im.data(), outRe.data(), outIm.data(), spec, buffer), ippStsNoErr);
    // The in-place call overwrites its arrays, so it works on copies; re and im are needed again
    // for the next flag.
    std::vector<double> ioRe = re, ioIm = im;
    ASSERT_EQ(ippsFFTInv_CToC_64f_I(ioRe.data(), ioIm.data(), spec, nullptr), ippStsNoErr);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(outRe[k], inverse[k].real() * c.inverseScale, 1e-13) << "flag " << c.flag << " value " << k;
      EXPECT_NEAR(outIm[k], inverse[k].imag() * c.inverseScale, 1e-13) << "flag " << c.flag << " value " << k;
      // In place without a buffer must match separate arrays with a buffer exactly, so no
      // tolerance is used.
      EXPECT_EQ(ioRe[k], outRe[k]);
      EXPECT_EQ(ioIm[k], outIm[k]);
    }
    ippsFree(buffer);
    ippsFFTFree_C_64f(spec);
  }
}

TEST(IppsTransform, ComplexForwardThenInverseGivesTheSignalBack) {
  const int order = 12;
  const int n = 1 << order;
  IppsFFTSpec_C_64f* spec = nullptr;
  ASSERT_EQ(ippsFFTInitAlloc_C_64f(&spec, order, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
  const std::vector<double> re = TestSignal(n);
  // The imaginary part is the real signal reversed, so the two parts come back as different arrays
  // and an exchange would be noticed.
  std::vector<double> im(re.rbegin(), re.rend());
  std::vector<double> specRe(n), specIm(n);
  ASSERT_EQ(ippsFFTFwd_CToC_64f(re.data(), im.data(), specRe.data(), specIm.data(), spec, nullptr), ippStsNoErr);
  // The inverse runs in place, so from here on specRe and specIm hold the recovered signal and no
  // longer the spectrum. No rescaling is needed because the forward pass has already divided by N.
  ASSERT_EQ(ippsFFTInv_CToC_64f_I(specRe.data(), specIm.data(), spec, nullptr), ippStsNoErr);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(specRe[i], re[i], 1e-13) << i;
    EXPECT_NEAR(specIm[i], im[i], 1e-13) << i;
  }
  ippsFFTFree_C_64f(spec);
}

TEST(IppsTransform, BadArgumentsFailWithoutTouchingOutputs) {
  IppsFFTSpec_R_64f* fftR = nullptr;
  IppsFFTSpec_C_64f* fftC = nullptr;
  IppsDFTSpec_R_64f* dftR = nullptr;
  // Each set-up here has one bad argument. An order of 40 would mean 2^40 samples, more than a
  // 32-bit int length can count.
  EXPECT_EQ(ippsFFTInitAlloc_R_64f(&fftR, -1, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsFftOrderErr);
  EXPECT_EQ(ippsFFTInitAlloc_R_64f(&fftR, 40, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsFftOrderErr);
  EXPECT_EQ(ippsFFTInitAlloc_C_64f(&fftC, 3, 3, ippAlgHintFast), ippStsFftFlagErr);
  EXPECT_EQ(ippsFFTInitAlloc_R_64f(&fftR, 3, 0, ippAlgHintFast), ippStsFftFlagErr);
  EXPECT_EQ(ippsDFTInitAlloc_R_64f(&dftR, 0, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsSizeErr);
  EXPECT_EQ(ippsDFTInitAlloc_R_64f(&dftR, -5, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsSizeErr);
  EXPECT_EQ(ippsDFTInitAlloc_R_64f(nullptr, 8, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNullPtrErr);
  // A failed set-up must leave the caller's pointer as it was, here null.
  EXPECT_EQ(fftR, nullptr);
  EXPECT_EQ(fftC, nullptr);
  EXPECT_EQ(dftR, nullptr);

  // The -1 is a marker: it must still be there after the three failed size queries.
  int size = -1;
  EXPECT_EQ(ippsFFTGetBufSize_R_64f(nullptr, &size), ippStsNullPtrErr);
  EXPECT_EQ(ippsDFTGetBufSize_R_64f(nullptr, &size), ippStsNullPtrErr);
  EXPECT_EQ(ippsFFTGetBufSize_C_64f(nullptr, &size), ippStsNullPtrErr);
  EXPECT_EQ(size, -1);

  // The 5.0 values in b serve as the marker for the failing transforms below, and b is compared as
  // a whole once they have all run.
  std::vector<double> a(10, 1.0), b(10, 5.0);
  EXPECT_EQ(ippsFFTFwd_RToCCS_64f(a.data(), b.data(), nullptr, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippsDFTFwd_RToCCS_64f(a.data(), b.data(), nullptr, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippsFFTFwd_CToC_64f(a.data(), a.data(), b.data(), b.data(), nullptr, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippsFFTInv_CToC_64f_I(b.data(), b.data(), nullptr, nullptr), ippStsNullPtrErr);
  // From here the specs are valid, so a null data pointer is the only thing left that can cause
  // the error.
  ASSERT_EQ(ippsDFTInitAlloc_R_64f(&dftR, 8, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
  EXPECT_EQ(ippsDFTFwd_RToCCS_64f(nullptr, b.data(), dftR, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippsDFTFwd_RToCCS_64f(a.data(), nullptr, dftR, nullptr), ippStsNullPtrErr);
  ASSERT_EQ(ippsFFTInitAlloc_C_64f(&fftC, 3, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
  EXPECT_EQ(ippsFFTFwd_CToC_64f(a.data(), nullptr, b.data(), b.data(), fftC, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(b, std::vector<double>(10, 5.0));
  ippsDFTFree_R_64f(dftR);
  ippsFFTFree_C_64f(fftC);
  // Freeing nothing is harmless.
  EXPECT_EQ(ippsFFTFree_R_64f(nullptr), ippStsNoErr);
  EXPECT_EQ(ippsFFTFree_C_64f(nullptr), ippStsNoErr);
  EXPECT_EQ(ippsDFTFree_R_64f(nullptr), ippStsNoErr);
}

TEST(IppsTransform, SpecsOfOneLengthShareWorkAcrossThreads) {
  // Specs are made, used and freed from several threads at once; each keeps working while others of the same
  // length come and go.
  const std::vector<double> x = TestSignal(1000);
  const std::vector<double> expected = DftForward(x);
  IppsDFTSpec_R_64f* kept = nullptr;
  ASSERT_EQ(ippsDFTInitAlloc_R_64f(&kept, 1000, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
  // Each thread counts in its own element, so no lock is needed; the counts are read after the
  // join.
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The index t is captured by value because the loop goes on changing it. The rest is captured
    // by reference, which holds because the threads are joined before those variables go away.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 25; ++round) {
        IppsDFTSpec_R_64f* spec = nullptr;
        // Odd rounds use length 1000, the length of the kept spec; even rounds use 999 + t, so the
        // four threads take 999, 1000, 1001 and 1002. Set-ups and frees of the same length and of
        // neighbouring ones therefore overlap.
        if (ippsDFTInitAlloc_R_64f(&spec, round % 2 ? 1000 : 999 + t, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast) !=
            ippStsNoErr) {
          ++failures[t];
          continue;
        }
        std::vector<double> out(1002);
        // The transform runs on the kept spec, which all threads share, and not on the one just
        // made. Each thread writes to its own output and passes no work buffer, so the spec is the
        // object they have in common.
        if (ippsDFTFwd_RToCCS_64f(x.data(), out.data(), kept, nullptr) != ippStsNoErr) ++failures[t];
        for (int i = 0; i < 1002; ++i)
          if (std::fabs(out[i] - expected[i]) > 1e-15) ++failures[t];
        ippsDFTFree_R_64f(spec);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
  // The kept spec may go only after the join, since the threads use it until their last round.
  ippsDFTFree_R_64f(kept);
}

TEST(IppsTransform, SampleBuffersStartWhereTheSimdPlansRun) {
  // The program keeps its samples in ippsMalloc_8u blocks, vectors and new[] arrays; each must start at the
  // boundary FFTW's SIMD code wants, or every transform on it would fall back to the slow plan.
  for (const int bytes : {1, 8, 24, 1000, 4096, 1 << 20}) {
    Ipp8u* block = ippsMalloc_8u(bytes);
    EXPECT_TRUE(pm::IsSimdAligned(block)) << bytes;
    ippsFree(block);
  }
  for (const std::size_t n : {1u, 2u, 3u, 17u, 1000u, 65536u, 196608u}) {
    std::vector<double> vector(n);
    // The rows are copies of one prototype, and each allocates its own block, so this also covers
    // several blocks that are live at once.
    std::vector<std::vector<double>> rows(3, std::vector<double>(n));
    const std::unique_ptr<double[]> array(new double[n]);
    EXPECT_TRUE(pm::IsSimdAligned(vector.data())) << n;
    for (const std::vector<double>& row : rows) EXPECT_TRUE(pm::IsSimdAligned(row.data())) << n;
    EXPECT_TRUE(pm::IsSimdAligned(array.get())) << n;
  }
  // The counterpart to the checks above: one double further on is 8 bytes past the boundary, and
  // the check must be able to say no.
  std::vector<double> vector(4);
  EXPECT_FALSE(pm::IsSimdAligned(vector.data() + 1));  // a block that starts at an odd double does not
}

TEST(IppsTransform, AlignedArraysRunTheSimdPlanAndOthersTheUnalignedOneWithTheSameResult) {
  // Where the input and output of one run start, and the plan that must be chosen. In the table
  // the SIMD plan is expected only when both ends are aligned; a shift of one double on either
  // side is enough to lose it. In place, the input offset decides and outOffset is not used.
  struct Placement {
    int inOffset, outOffset;  // in doubles from the start of a vector
    bool inPlace;
    pm::TransformPlan plan;
  };
  const Placement placements[] = {
      {0, 0, false, pm::TransformPlan::kSimd},      {1, 0, false, pm::TransformPlan::kUnaligned},
      {0, 1, false, pm::TransformPlan::kUnaligned}, {1, 1, false, pm::TransformPlan::kUnaligned},
      {0, 0, true, pm::TransformPlan::kSimd},       {1, 1, true, pm::TransformPlan::kUnaligned},
  };
  for (const int n : {1024, 1000, 63}) {
    const std::vector<double> x = TestSignal(n);
    const std::size_t packed = static_cast<std::size_t>(n / 2 + 1) * 2;
    // A power of two shares no bit with its predecessor: 1024 & 1023 is 0, while 1000 & 999 is
    // 992.
    const bool power = (n & (n - 1)) == 0;
    IppsFFTSpec_R_64f* fft = nullptr;
    IppsDFTSpec_R_64f* dft = nullptr;
    if (power) {
      // The order 10 is fixed and fits 1024 alone, so another power of two in the list above would
      // need its order worked out.
      ASSERT_EQ(ippsFFTInitAlloc_R_64f(&fft, 10, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
    } else {
      ASSERT_EQ(ippsDFTInitAlloc_R_64f(&dft, n, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
    }
    std::vector<double> first;
    for (const Placement& p : placements) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " in +" << p.inOffset << " out +" << p.outOffset
                                        << (p.inPlace ? " in place" : ""));
      // Four spare values cover the in-place run at offset 1: the packed output takes up to n + 2
      // doubles and then ends at n + 3.
      std::vector<double> in(static_cast<std::size_t>(n) + 4, 0.0);
      std::vector<double> out(packed + 4, 777.0);
      std::copy(x.begin(), x.end(), in.begin() + p.inOffset);
      double* src = in.data() + p.inOffset;
      double* dst = p.inPlace ? src : out.data() + p.outOffset;
      const IppStatus status = power ? ippsFFTFwd_RToCCS_64f(src, dst, fft, nullptr)
                                     : ippsDFTFwd_RToCCS_64f(src, dst, dft, nullptr);
      ASSERT_EQ(status, ippStsNoErr);
      // Asked straight after the transform, before another one can run.
      EXPECT_EQ(pm::LastTransformPlan(), p.plan);
      std::vector<double> result(dst, dst + packed);
      // Out of place, the value after the packing is carried along so ExpectCcs can check it. In
      // place the spare values are 0.0 and not markers, so 777.0 is supplied to satisfy that
      // check.
      result.push_back(p.inPlace ? 777.0 : dst[packed]);
      // The first placement, aligned on both sides, is checked against the plain DFT and then
      // becomes the reference that the other placements must match to 1e-15.
      if (first.empty()) {
        ExpectCcs(x, result, 1e-13);
        first = result;
        continue;
      }
      for (std::size_t i = 0; i < packed; ++i) EXPECT_NEAR(result[i], first[i], 1e-15) << i;
      if (!p.inPlace) {
        EXPECT_EQ(dst[packed], 777.0) << "written past the CCS packing";
      }
    }
    // One of the two pointers is null for every length; freeing null returns ippStsNoErr.
    ippsFFTFree_R_64f(fft);
    ippsDFTFree_R_64f(dft);
  }

  // The complex transforms copy into their aligned work buffer: wherever the split arrays start, the SIMD
  // plan runs.
  const int order = 6;
  const int n = 1 << order;
  IppsFFTSpec_C_64f* spec = nullptr;
  ASSERT_EQ(ippsFFTInitAlloc_C_64f(&spec, order, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
  // One extra sample lets the real part start at index 1 and the imaginary part at index 0, so the
  // two input arrays differ in alignment.
  const std::vector<double> signal = TestSignal(n + 1);
  std::vector<double> outRe(n + 1), outIm(n + 1);
  // The work buffer is passed 8 bytes past its start, so it is misaligned as well, and the SIMD
  // plan must still be the one that runs. The original pointer is kept for ippsFree.
  Ipp8u* buffer = ippsMalloc_8u(4096);
  ASSERT_EQ(ippsFFTFwd_CToC_64f(signal.data() + 1, signal.data(), outRe.data() + 1, outIm.data() + 1, spec,
                                buffer + 8),
            ippStsNoErr);
  EXPECT_EQ(pm::LastTransformPlan(), pm::TransformPlan::kSimd);
  std::vector<Complex> z(n);
  // Rebuilds the input as the transform saw it, with the same shift of one sample between the
  // parts.
  for (int i = 0; i < n; ++i) z[i] = {signal[i + 1], signal[i]};
  const std::vector<Complex> reference = PlainDft(z);
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(outRe[k + 1], reference[k].real() / n, 1e-14) << k;
    EXPECT_NEAR(outIm[k + 1], reference[k].imag() / n, 1e-14) << k;
  }
  ippsFree(buffer);
  ippsFFTFree_C_64f(spec);
}

namespace {

// The packed output of a real transform of x set up with the hint (the FFT for powers of two), or empty when
// the set-up failed.
std::vector<double> RealForward(const std::vector<double>& x, IppHintAlgorithm hint) {
  // The signal must hold at least one sample. The order is found by doubling, so 8192 samples give
  // 13.
  const int n = static_cast<int>(x.size());
  std::vector<double> out(x.size() + 3, 777.0);
  IppStatus status = ippStsNoErr;
  if ((n & (n - 1)) == 0) {
    IppsFFTSpec_R_64f* spec = nullptr;
    int order = 0;
    while ((1 << order) < n) ++order;
    if (ippsFFTInitAlloc_R_64f(&spec, order, IPP_FFT_DIV_FWD_BY_N, hint) != ippStsNoErr) return {};
    status = ippsFFTFwd_RToCCS_64f(x.data(), out.data(), spec, nullptr);
    // The spec is freed before the status is looked at, so a failed transform does not leak it.
    ippsFFTFree_R_64f(spec);
  } else {
    IppsDFTSpec_R_64f* spec = nullptr;
    if (ippsDFTInitAlloc_R_64f(&spec, n, IPP_FFT_DIV_FWD_BY_N, hint) != ippStsNoErr) return {};
    status = ippsDFTFwd_RToCCS_64f(x.data(), out.data(), spec, nullptr);
    ippsDFTFree_R_64f(spec);
  }
  return status == ippStsNoErr ? out : std::vector<double>{};
}

}  // namespace

// A set-up without a hint is immediate (it is not measured) and gives the measured transform's values, for the
// FFT and the DFT, lengths of the calibration blocks included.
TEST(IppsTransform, AnImmediateSetUpGivesTheMeasuredTransformsValues) {
  // The first two lengths are powers of two and take the FFT calls; the others take the DFT calls,
  // among them 12289, which is prime and cannot be split into smaller factors.
  for (const int n : {32768, 1 << 13, 33000, 4097, 12289}) {
    SCOPED_TRACE(::testing::Message() << "n " << n);
    const std::vector<double> x = TestSignal(n);
    const std::vector<double> immediate = RealForward(x, ippAlgHintNone);
    const std::vector<double> measured = RealForward(x, ippAlgHintFast);
    ASSERT_FALSE(immediate.empty());
    ASSERT_FALSE(measured.empty());
    const double largest = *std::max_element(measured.begin(), measured.end(),
                                             [](double a, double b) { return std::abs(a) < std::abs(b); });
    for (std::size_t i = 0; i < measured.size(); ++i) {
      ASSERT_NEAR(immediate[i], measured[i], 1e-12 * std::abs(largest)) << "value " << i;
    }
    const std::size_t count = static_cast<std::size_t>(n % 2 == 0 ? n + 2 : n + 1);
    EXPECT_EQ(immediate[count], 777.0) << "written past the CCS packing";
  }
  // The short ones against the plain DFT as well.
  for (const int n : {64, 63}) ExpectCcs(TestSignal(n), RealForward(TestSignal(n), ippAlgHintNone), 1e-13);
}

// Measurements set their transforms up again each time they start: the plans of a length stay made across the
// specs of every kind that use them, so a second round of set-ups makes none, and gives the same values bit for
// bit. Lengths no other test of this program uses, so the first round is what makes their plans.
TEST(IppsTransform, PlansOutliveTheirSpecsAndAreMadeOncePerLengthKindAndAlignment) {
  constexpr int kOrder = 11;
  constexpr int kDftLength = 3000;
  const std::vector<double> x = TestSignal(kDftLength);
  // Indexed by round and then by kind: real FFT, real DFT, complex FFT.
  std::vector<double> rounds[2][3];
  int made[2] = {};
  for (int round = 0; round < 2; ++round) {
    // The counter also includes plans made by tests that ran earlier, so only the difference over
    // a round says anything.
    const int before = pm::TransformPlansMade();
    IppsFFTSpec_R_64f* fft = nullptr;
    IppsDFTSpec_R_64f* dft = nullptr;
    IppsFFTSpec_C_64f* complex = nullptr;
    ASSERT_EQ(ippsFFTInitAlloc_R_64f(&fft, kOrder, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
    ASSERT_EQ(ippsDFTInitAlloc_R_64f(&dft, kDftLength, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
    ASSERT_EQ(ippsFFTInitAlloc_C_64f(&complex, kOrder, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast), ippStsNoErr);
    std::vector<double>& real = rounds[round][0];
    std::vector<double>& any = rounds[round][1];
    std::vector<double>& split = rounds[round][2];
    real.assign((1 << kOrder) + 2, 0.0);
    any.assign(kDftLength + 2, 0.0);
    // One block of 4096 doubles: the first 2048 take the real parts, the rest the imaginary parts.
    split.assign(2 << kOrder, 0.0);
    ASSERT_EQ(ippsFFTFwd_RToCCS_64f(x.data(), real.data(), fft, nullptr), ippStsNoErr);
    ASSERT_EQ(ippsDFTFwd_RToCCS_64f(x.data(), any.data(), dft, nullptr), ippStsNoErr);
    ASSERT_EQ(ippsFFTFwd_CToC_64f(x.data(), x.data() + 1, split.data(), split.data() + (1 << kOrder), complex,
                                  nullptr),
              ippStsNoErr);
    // All three specs are gone before the second round begins, so plans found again there cannot
    // be held by a live spec.
    ippsFFTFree_R_64f(fft);
    ippsDFTFree_R_64f(dft);
    ippsFFTFree_C_64f(complex);
    made[round] = pm::TransformPlansMade() - before;
  }
  // The real lengths each a SIMD and an unaligned plan, the complex one a forward and an inverse plan.
  EXPECT_EQ(made[0], 6);
  EXPECT_EQ(made[1], 0);
  // The sizes are compared first because memcmp reads the same number of bytes from both.
  // Comparing bytes is stricter than ==, which would take 0.0 and -0.0 as equal.
  for (int kind = 0; kind < 3; ++kind) {
    ASSERT_EQ(rounds[0][kind].size(), rounds[1][kind].size());
    EXPECT_EQ(std::memcmp(rounds[0][kind].data(), rounds[1][kind].data(), rounds[0][kind].size() * sizeof(double)),
              0)
        << "kind " << kind;
  }
}
