#pragma once
// The hot loops over long spectra run their lanes side by side only when the compiler may
// assume that floating-point operations do not trap (the program never enables traps):
// enclose them in
//   #pragma GCC push_options
//   #pragma GCC optimize("no-trapping-math", "tree-vectorize")
//   ...
//   #pragma GCC pop_options
// and mark each such function PM_VECTOR_CLONES, which compiles it twice, for AVX2 and for
// the baseline processor, the running processor picking one at load time. Inside them,
// no std::min, std::max or other library templates: they keep the options of their own
// header and stay calls. An inline function of another header is inlined only when it holds
// no floating-point operation (m7100::IsUndefined tests bit patterns for that reason).
// PM_WIDE_VECTOR_CLONES adds a third clone, for AVX-512, to loops
// bound by division, whose vector instructions take about as long for eight lanes as for two.
// PM_TEMPLATE_VECTOR_CLONES marks a function template: clang cannot clone templates, so
// there it compiles once, for the baseline processor.

// Not under ThreadSanitizer: it instruments the load-time resolver that picks the clone,
// which then runs before the sanitizer's runtime is ready and crashes the program. Not with
// clang before 15 (the fuzz build's compiler): it gives the clones' resolver a name of its
// own, so that a call from another file finds no function at link time.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !(defined(__clang__) && __clang_major__ < 15)
#define PM_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#define PM_WIDE_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define PM_VECTOR_CLONES
#define PM_WIDE_VECTOR_CLONES
#endif
#if defined(__clang__)
#define PM_TEMPLATE_VECTOR_CLONES
#else
#define PM_TEMPLATE_VECTOR_CLONES PM_VECTOR_CLONES
#endif
