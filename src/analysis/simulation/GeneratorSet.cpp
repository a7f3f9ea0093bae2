/*
 * Moves a board's optional generators between memory and a JSON tree or file, and readies them for
 * running. The file methods add reading, writing and error wrapping around the tree methods, which
 * use the same keys for loading and saving. Loading makes new generators without preparing them,
 * so Prepare comes after it.
 */
#include "analysis/simulation/GeneratorSet.h"

#include <json/value.h>

#include <string>

#include "analysis/generators/GeneratorFactory.h"
#include "core/fs/UtilsError.h"
#include "core/io/JsonLayer.h"
#include "core/text/TextConversion.h"

namespace {

constexpr char kTachoKey[] = "TACHO";

std::string ChannelKey(const char* kind, int channel) { return kind + std::to_string(channel + 1); }

void ReplaceFrom(const Json::Value& root, const std::string& key, GeneratorPtr& slot) {
  slot.reset();
  // On a const tree an absent key reads as null and is not inserted, so absent and null members
  // both leave the slot empty.
  const Json::Value& member = root[key];
  if (!member.isNull()) slot = CreateGenerator(member);
}

void SaveInto(Json::Value& root, const std::string& key, const GeneratorPtr& generator) {
  // Tested first, because the lookup below would insert a null member for an input without a
  // generator.
  if (!generator) return;
  Json::Value& member = root[key];
  member = Json::Value(Json::objectValue);
  generator->SaveParams(member);
}

}  // namespace

void GeneratorSet::LoadGeneratorFile(const std::wstring& path) {
  Json::Value root;
  try {
    std::string errors;
    const m7100::Ret ret = JsonLoadFile(path.c_str(), root, errors, true);
    if (ret == m7100::CompatibilityError) throw utils::UtilsError(Utf8ToText(errors.c_str()), CString());
    utils::ThrowIfError(ret);
    if (!root.isObject()) throw utils::UtilsError(L"Generator: the file is not a JSON object", CString());
  } catch (const utils::UtilsErrorUserAbort&) {
    throw;
  } catch (const utils::UtilsError& e) {
    throw utils::UtilsError::Wrap(L"SignalSourceGenerator: Error while loading generator file " + CString(path),
                                  CString(), e);
  }
  // Reached only with a JSON object in hand, so a file that fails to load has not touched the
  // generators.
  LoadFromTree(root);
}

void GeneratorSet::SaveGeneratorFile(const std::wstring& path) const {
  Json::Value root(Json::objectValue);
  SaveToTree(root);
  try {
    utils::ThrowIfError(JsonSaveFile(path.c_str(), root));
  } catch (const utils::UtilsErrorUserAbort&) {
    throw;
  } catch (const utils::UtilsError& e) {
    throw utils::UtilsError::Wrap(L"SignalSourceGenerator: Error while writing generator file " + CString(path),
                                  CString(), e);
  }
}

void GeneratorSet::LoadFromTree(const Json::Value& root) {
  // Anything but an object counts as an empty tree, which drops all generators; JsonCpp does not
  // allow a key lookup in an array, for example.
  const Json::Value& tree = root.isObject() ? root : Json::Value::nullSingleton();
  for (int c = 0; c < kPacketAcChannels; ++c) ReplaceFrom(tree, ChannelKey("AC", c), ac[c]);
  for (int c = 0; c < kPacketDcChannels; ++c) ReplaceFrom(tree, ChannelKey("DC", c), dc[c]);
  ReplaceFrom(tree, kTachoKey, tacho);
}

void GeneratorSet::SaveToTree(Json::Value& root) const {
  for (int c = 0; c < kPacketAcChannels; ++c) SaveInto(root, ChannelKey("AC", c), ac[c]);
  for (int c = 0; c < kPacketDcChannels; ++c) SaveInto(root, ChannelKey("DC", c), dc[c]);
  SaveInto(root, kTachoKey, tacho);
}

// The two rates must fit the packet size: 48000 samples per second in packets of 100 groups of 8
// samples make 60 packets per second.
void GeneratorSet::Prepare(double sampleRate, double packetsPerSecond) {
  for (const GeneratorPtr& generator : ac)
    if (generator) generator->Prepare(sampleRate, nullptr);
  for (const GeneratorPtr& generator : dc)
    if (generator) generator->Prepare(packetsPerSecond, nullptr);
  if (tacho) tacho->Prepare(sampleRate, nullptr);
}

void GeneratorSet::Clear() {
  for (GeneratorPtr& generator : ac) generator.reset();
  for (GeneratorPtr& generator : dc) generator.reset();
  tacho.reset();
}
