#pragma once
// The 200 MB folder tree that the tree-copy benchmarks copy, made once per program in
// the temporary folder and removed at its end, and `cp -r` of it: the reference the
// copies of the platform and of the file operations are measured against.

#include <atomic>
#include <cstdint>
#include <string>

#include "core/fs/LongProcessListener.h"

namespace pm::bench {

class SourceTree {
 public:
  SourceTree();
  ~SourceTree();
  SourceTree(const SourceTree&) = delete;
  SourceTree& operator=(const SourceTree&) = delete;

  std::string source() const { return root_ + "/source"; }
  // Where a copy goes; not there between runs.
  std::string target() const { return root_ + "/target"; }
  static std::int64_t Bytes();

 private:
  std::string root_;
};

SourceTree& SharedSourceTree();
void RemoveTarget();
// `cp -r from to` through /bin/cp with an argument vector; true when it exited with 0.
bool CopyTreeWithCp(const std::string& from, const std::string& to);

// A progress sink that only counts its reports.
class CountingListener : public m7100::ILongProcessListener {
 public:
  void OnProgress() override { reports.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<long> reports{0};
};

}  // namespace pm::bench
