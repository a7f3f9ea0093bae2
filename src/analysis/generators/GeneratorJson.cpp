/*
 * Gives the generator kinds one way to read and write tree members. Every read goes through
 * GeneratorMember, which turns a missing member into a null value; scalar readers then keep the
 * caller's value, while list and child readers check the type and throw. Child trees go to
 * CreateGenerator, whose LoadParams calls come back here, so reading a nested tree is a recursion
 * between the two.
 */
#include "analysis/generators/GeneratorJson.h"

#include <json/value.h>

#include "analysis/generators/GeneratorFactory.h"
#include "core/fs/UtilsError.h"
#include "core/io/JsonLayer.h"
#include "core/text/TextConversion.h"

const Json::Value& GeneratorMember(const Json::Value& tree, const char* key) {
  // Indexing a value that is neither an object nor null by key is an error in jsoncpp, so such
  // trees are answered with the shared null value.
  if (!tree.isObject()) return Json::Value::nullSingleton();
  return tree[key];
}

// The value passed in doubles as the default: when the member is missing or has another type, it
// stays as it was.
void ReadGeneratorDouble(const Json::Value& tree, const char* key, double& value) {
  JsonGetDouble(GeneratorMember(tree, key), value);
}

void ReadGeneratorInt(const Json::Value& tree, const char* key, std::int32_t& value) {
  JsonGetInt(GeneratorMember(tree, key), value);
}

void ReadGeneratorText(const Json::Value& tree, const char* key, std::string& value) {
  JsonGetString(GeneratorMember(tree, key), value);
}

// The result refers into the tree, or to the shared null value, so the tree has to outlive its
// use.
const Json::Value& ReadGeneratorList(const Json::Value& tree, const char* key) {
  const Json::Value& list = GeneratorMember(tree, key);
  if (!list.isNull() && !list.isArray()) ThrowGeneratorTypeError(key);
  return list;
}

GeneratorPtr ReadChildGenerator(const Json::Value& tree, const char* key) {
  const Json::Value& child = GeneratorMember(tree, key);
  if (!child.isNull() && !child.isObject()) ThrowGeneratorTypeError(key);
  return CreateGenerator(child);
}

std::vector<GeneratorPtr> ReadGeneratorChildren(const Json::Value& tree, const char* key) {
  const Json::Value& list = ReadGeneratorList(tree, key);
  std::vector<GeneratorPtr> children;
  for (const Json::Value& element : list) {
    // Checked here so that the error names the list member; CreateGenerator's own error could not.
    // A null element passes and becomes a silent child, which keeps the later children at their
    // positions.
    if (!element.isNull() && !element.isObject()) ThrowGeneratorTypeError(key);
    children.push_back(CreateGenerator(element));
  }
  return children;
}

void WriteGeneratorChildren(Json::Value& tree, const char* key, const std::vector<GeneratorPtr>& children) {
  Json::Value& list = WriteGeneratorList(tree, key);
  for (const GeneratorPtr& child : children) {
    Json::Value element(Json::objectValue);
    // Each child writes its own type and parameters, and children with children recurse, so the
    // whole subtree is saved.
    child->SaveParams(element);
    list.append(std::move(element));
  }
}

void ThrowGeneratorTypeError(const char* key) {
  CString text;
  text.Format(L"Generator: member \"%s\" has the wrong JSON type", Utf8ToText(key));
  throw utils::UtilsError(text, CString());
}

void WriteGeneratorType(Json::Value& tree, const char* type) { tree["type"] = type; }

void WriteGeneratorDouble(Json::Value& tree, const char* key, double value) { JsonSetDouble(tree[key], value); }

void WriteGeneratorInt(Json::Value& tree, const char* key, std::int32_t value) { JsonSetInt(tree[key], value); }

void WriteGeneratorText(Json::Value& tree, const char* key, const std::string& value) {
  JsonSetString(tree[key], value);
}

void WriteChildGenerator(Json::Value& tree, const char* key, const Generator& child) {
  Json::Value& member = tree[key];
  // Replacing the member first removes whatever an earlier save left there, such as parameters of
  // another kind.
  member = Json::Value(Json::objectValue);
  child.SaveParams(member);
}

Json::Value& WriteGeneratorList(Json::Value& tree, const char* key) {
  Json::Value& list = tree[key];
  // Clearing the list keeps a second save into the same tree from appending to the first. The
  // first append turns the null into an array, and a list left null reads back as empty through
  // ReadGeneratorList.
  list = Json::Value();
  return list;
}
