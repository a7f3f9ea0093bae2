#pragma once
// The tree check that runs after every load of a route's items: a list already in tree
// order passes untouched; any other is rebuilt depth first from its one root or
// rejected. Ids must be unique; parent links may form cycles in a damaged file, so every
// walk is bounded and the rebuild takes each item at most once.

#include "core/log/Ret.h"
#include "projects/ProjectAnalyser.h"

class ScriptTreeBuilder {
 public:
  ScriptTreeBuilder(m7100::ProjectAnalyser::ItemList& items, m7100::ProjectAnalyser::IdIndex& index)
      : items_(items), index_(index) {}

  // 0 (the list in tree order, the index rebuilt when the order changed); 30 for a
  // duplicate id or items the root does not reach; 9 for a second root; 16 for none.
  // On failure the list is left as it was.
  m7100::Ret Validate();

 private:
  bool IsInTreeOrder() const;

  m7100::ProjectAnalyser::ItemList& items_;
  m7100::ProjectAnalyser::IdIndex& index_;
  std::map<std::uint32_t, std::size_t> positions_;  // id to position in the loaded list
};
