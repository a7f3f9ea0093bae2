#pragma once
// A node of an expression tree: an owned operation and its children, held by value.
// Copying a node copies the whole subtree.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <vector>

namespace Lepton {

class Operation;

class ExprNode {
 public:
  // An empty place holder, to be assigned later.
  ExprNode();
  // Each constructor takes ownership of the operation, also when it throws because the
  // number of children differs from the operation's argument count.
  explicit ExprNode(Operation* operation);
  ExprNode(Operation* operation, ExprNode child);
  ExprNode(Operation* operation, ExprNode child1, ExprNode child2);
  ExprNode(Operation* operation, std::vector<ExprNode> children);
  ExprNode(const ExprNode& node);
  ExprNode(ExprNode&& node) noexcept;
  ExprNode& operator=(const ExprNode& node);
  ExprNode& operator=(ExprNode&& node) noexcept;
  ~ExprNode();

  // Structural comparison; the two children of a commutative operation may be crossed.
  bool operator!=(const ExprNode& node) const;
  bool operator==(const ExprNode& node) const { return !(*this != node); }
  // The same comparison, where two constants that both hold NaN may count as equal (the
  // stop test of the simplification needs that, as NaN never equals itself).
  static bool equal(const ExprNode& a, const ExprNode& b, bool nanConstantsEqual);

  // Equal nodes have equal hashes (the two children of a commutative operation count in
  // either order), so comparisons of large unequal trees end at once.
  std::size_t getHash() const { return hash_; }

  const Operation& getOperation() const { return *operation_; }
  bool hasOperation() const { return operation_ != nullptr; }
  const std::vector<ExprNode>& getChildren() const { return children_; }
  // Moves the children out of a node that is about to be discarded, so that rewriting a
  // deep tree does not copy its subtrees at every level.
  std::vector<ExprNode> takeChildren() { return std::move(children_); }

  // "(a)-(b)", "(x)^2", "max(a, b)", "2+(x)", a bare number or name.
  static void writeTo(std::ostream& stream, const ExprNode& node);

 private:
  // Checks the number of children and computes the hash.
  void finishConstruction();

  std::unique_ptr<Operation> operation_;
  std::vector<ExprNode> children_;
  std::size_t hash_ = 0;
};

}  // namespace Lepton
