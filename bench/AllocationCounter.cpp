/*
 * Routes global new and delete through malloc and free while raising two counters, one for the
 * whole program and one for the calling thread. The counts only rise, as delete leaves them alone,
 * so a caller takes the difference of two readings.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> g_allocations{0};
thread_local long long t_allocations = 0;

void* Allocate(std::size_t size) {
  // Relaxed order is enough, as the total guards no other data; a request counts even if malloc
  // then fails.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  ++t_allocations;
  // A zero-byte new must still yield a non-null pointer, which malloc(0) need not give.
  return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

long long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

long long ThreadAllocationCount() { return t_allocations; }

// g++ cannot see that these replacements pair malloc with free and warns at every inlined
// delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
