#pragma once
// Reading and writing the members of generator parameter trees. Nothing here lets a
// jsoncpp exception out: a tree that is not an object reads as empty, and a member whose
// JSON type cannot hold what the kind keeps there (a list that is not an array, a child
// tree that is not an object) throws a utils::UtilsError naming the member.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/generators/Generator.h"

namespace Json {
class Value;
}

// The member, or a null value when it is missing or the tree is not an object.
const Json::Value& GeneratorMember(const Json::Value& tree, const char* key);

// Each stores only a value of its JSON type (a number, an integer, a string).
void ReadGeneratorDouble(const Json::Value& tree, const char* key, double& value);
void ReadGeneratorInt(const Json::Value& tree, const char* key, std::int32_t& value);
void ReadGeneratorText(const Json::Value& tree, const char* key, std::string& value);

// The member as a list: null (no elements) when missing or null, else it must be an array.
const Json::Value& ReadGeneratorList(const Json::Value& tree, const char* key);
// CreateGenerator of the member; a missing member gives silence.
GeneratorPtr ReadChildGenerator(const Json::Value& tree, const char* key);

// CreateGenerator of each element of the list member, in order; every element must be an
// object (or null).
std::vector<GeneratorPtr> ReadGeneratorChildren(const Json::Value& tree, const char* key);
void WriteGeneratorChildren(Json::Value& tree, const char* key, const std::vector<GeneratorPtr>& children);

[[noreturn]] void ThrowGeneratorTypeError(const char* key);

void WriteGeneratorType(Json::Value& tree, const char* type);
void WriteGeneratorDouble(Json::Value& tree, const char* key, double value);
void WriteGeneratorInt(Json::Value& tree, const char* key, std::int32_t value);
void WriteGeneratorText(Json::Value& tree, const char* key, const std::string& value);
void WriteChildGenerator(Json::Value& tree, const char* key, const Generator& child);
// The member made null, for a list filled by appending: an empty list stays null.
Json::Value& WriteGeneratorList(Json::Value& tree, const char* key);
