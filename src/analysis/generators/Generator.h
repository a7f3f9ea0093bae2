#pragma once
// A signal generator: one double per NextSample call at the sample rate fixed by the last
// Prepare. Every kind is described by a parameter tree, a JSON object with a "type" member
// and the kind's parameters (LoadParams reads it, SaveParams writes it back); combinations
// and the modulated kinds hold child generators, so one channel's signal is a tree.
//
// Generators take no lock: a tree is used by one thread at a time.

#include <memory>

namespace Json {
class Value;
}

class Generator {
 public:
  Generator() = default;
  virtual ~Generator() = default;
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;

  virtual bool IsNul() const { return false; }
  // Starts a run at the rate (Hz): resets every running state. The parent, when given, is
  // the generator that this one modulates; an integrating sine takes its frequency.
  virtual void Prepare(double rate, Generator* parent) = 0;
  // The n-th call after Prepare gives the value of sample n - 1.
  virtual double NextSample() = 0;
  virtual double GetFrequency() const { return 0.0; }
  virtual double GetPhase() const { return 0.0; }
  // Writes "type" and every parameter of the kind into the tree.
  virtual void SaveParams(Json::Value& tree) const = 0;
  // Takes every parameter of the tree that has its type; others keep their value.
  virtual void LoadParams(const Json::Value& tree) = 0;
};

using GeneratorPtr = std::shared_ptr<Generator>;
