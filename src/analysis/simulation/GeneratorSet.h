#pragma once
// The generators of a simulated board's inputs: AC channels 1 to 4, DC channels 1 to 4
// and the tacho input, each optional, and the generator source file that holds them: a
// JSON object with the members "AC1" to "AC4", "DC1" to "DC4" and "TACHO", each a
// generator tree.

#include <array>
#include <string>

#include "analysis/generators/Generator.h"
#include "analysis/simulation/BoardPacketCodes.h"

class GeneratorSet {
 public:
  std::array<GeneratorPtr, kPacketAcChannels> ac;
  std::array<GeneratorPtr, kPacketDcChannels> dc;
  GeneratorPtr tacho;

  // Reads the file and replaces the generators key by key (AC, DC, then TACHO): each is
  // dropped, then made from the member when that is present and not null. A file that
  // cannot be read, is not valid JSON or not an object throws a utils::UtilsError
  // "SignalSourceGenerator: Error while loading generator file " and the path with the
  // cause inside, changing nothing. An error while making one key's generator is thrown
  // as it is: the keys before keep their new generators, that key has none, the keys
  // after keep theirs.
  void LoadGeneratorFile(const std::wstring& path);
  // A member for every input that has a generator. Failures throw a utils::UtilsError
  // "SignalSourceGenerator: Error while writing generator file " and the path.
  void SaveGeneratorFile(const std::wstring& path) const;
  void LoadFromTree(const Json::Value& root);
  void SaveToTree(Json::Value& root) const;

  // AC and tacho at the sample rate; DC at the packet rate, one value per packet.
  void Prepare(double sampleRate, double packetsPerSecond);
  void Clear();
};
