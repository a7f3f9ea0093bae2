#pragma once
// A sanitizer build runs the programs several times slower than the optimised one, the thread
// checker about twice as slow as the address checker: tests that pause or wait in real time for
// a program or an engine's thread stretch those times with it. A bound costs time only when
// something fails.

namespace pm::test {

#if defined(__SANITIZE_THREAD__)
inline constexpr int kSlowdown = 8;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowdown = 4;
#else
inline constexpr int kSlowdown = 1;
#endif

}  // namespace pm::test
