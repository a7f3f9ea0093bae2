/*
 * Keeps one chain in thread-local storage, so trees built on different threads don't see each
 * other. Level and Resume change it only for their own scope.
 */
#include "analysis/generators/GeneratorNesting.h"

#include <algorithm>

namespace {

GeneratorNesting::Chain& ThreadChain() {
  thread_local GeneratorNesting::Chain chain;
  return chain;
}

}  // namespace

const GeneratorNesting::Chain& GeneratorNesting::Current() { return ThreadChain(); }

bool GeneratorNesting::IsFileOpen(const std::wstring& path) {
  const std::vector<std::wstring>& files = ThreadChain().files;
  return std::find(files.begin(), files.end(), path) != files.end();
}

GeneratorNesting::Level::Level(const std::wstring& file) : hasFile_(!file.empty()) {
  Chain& chain = ThreadChain();
  ++chain.depth;
  // An empty name adds depth but no file; hasFile_ makes the destructor pop only what was pushed.
  if (hasFile_) chain.files.push_back(file);
}

GeneratorNesting::Level::~Level() {
  Chain& chain = ThreadChain();
  --chain.depth;
  // Only the last file is removed, so levels must end in reverse order.
  if (hasFile_) chain.files.pop_back();
}

GeneratorNesting::Resume::Resume(const Chain& chain) : saved_(ThreadChain()) { ThreadChain() = chain; }

GeneratorNesting::Resume::~Resume() { ThreadChain() = std::move(saved_); }
