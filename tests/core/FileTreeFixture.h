#pragma once
// Folder trees for the file-layer tests, made and read with the C++ library (not with
// the code under test), and a listener that records what it was told.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/TempDir.h"
#include "core/fs/LongProcessListener.h"

namespace pm::test {

// Relative path -> content; a path ending in "/" is a folder.
using Tree = std::map<std::string, std::string>;

inline void MakeTree(const std::string& root, const Tree& tree) {
  std::filesystem::create_directories(root);
  for (const auto& [path, content] : tree) {
    const std::string full = root + "/" + path;
    if (path.ends_with('/')) {
      std::filesystem::create_directories(full);
    } else {
      std::filesystem::create_directories(std::filesystem::path(full).parent_path());
      WriteFileBytes(full, content);
    }
  }
}

// What is under root, links left out of the walk but listed as "name@".
inline Tree ReadTree(const std::string& root) {
  Tree tree;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string rel = std::filesystem::relative(it->path(), root).string();
    if (it->is_symlink()) {
      tree[rel + "@"] = "";
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      tree[rel + "/"] = "";
    } else {
      tree[rel] = ReadFileBytes(it->path().string());
    }
  }
  return tree;
}

inline bool PathThere(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

class RecordingListener : public m7100::ILongProcessListener {
 public:
  void OnProgress() override {
    ++calls;
    sums.push_back(done.load() + currentItem.load());
    if (onProgress) onProgress(*this);
  }

  int calls = 0;
  std::vector<std::uint64_t> sums;  // done + current item at each report
  std::function<void(RecordingListener&)> onProgress;
};

}  // namespace pm::test
