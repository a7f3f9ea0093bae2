#pragma once
// Guards the creation of generator trees against unbounded recursion: trees nested deeper
// than kMaxDepth levels, and template or watched files that name a file already open
// above them. The chain of the tree being built (its depth and the files opened on the
// way down) is kept per thread while CreateGenerator runs; a watched-file generator keeps
// a copy of the chain it was made in, because it loads its file later, while sampling.

#include <string>
#include <vector>

class GeneratorNesting {
 public:
  static constexpr int kMaxDepth = 64;

  struct Chain {
    int depth = 0;
    std::vector<std::wstring> files;
  };

  // The chain of the calling thread.
  static const Chain& Current();
  static bool IsTooDeep() { return Current().depth >= kMaxDepth; }
  static bool IsFileOpen(const std::wstring& path);

  // One level down for the scope's lifetime, optionally opening a file.
  class Level {
   public:
    explicit Level(const std::wstring& file = std::wstring());
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    bool hasFile_;
  };

  // Replaces the thread's chain with a kept one for the scope's lifetime.
  class Resume {
   public:
    explicit Resume(const Chain& chain);
    ~Resume();
    Resume(const Resume&) = delete;
    Resume& operator=(const Resume&) = delete;

   private:
    Chain saved_;
  };
};
