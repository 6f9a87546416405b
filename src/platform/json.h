// JSON helpers over nlohmann/json.
//
// Game code reads texts it did not write (stored records, authored tables,
// settings overrides), so nothing here throws at the caller: parsing answers
// with the value or with a reason that names the line and column. Records
// whose field order matters (the save record, event lines) use OrderedJson;
// dumping is always compact and replaces invalid UTF-8 instead of throwing.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace cf {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The parsed value, or nullopt with `error` set ("line 1, column 7: unexpected end of input").
std::optional<OrderedJson> ParseOrderedJson(std::string_view text, std::string* error = nullptr);
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

// Compact text ("{"a":1,"b":[true]}"); never throws.
std::string DumpCompact(const OrderedJson& value);
std::string DumpCompact(const Json& value);

// The JSON kind as a word for messages ("a string", "an integer", "null").
std::string KindName(const OrderedJson& value);
std::string KindName(const Json& value);

// Whole number that fits the 32-bit range (integers only, no fractions).
bool IsInt32(const OrderedJson& value);
bool IsInt32(const Json& value);

// Reads a whole file; nullopt with `error` when it cannot be opened or read.
std::optional<std::string> ReadTextFile(const std::string& path, std::string* error = nullptr);

}  // namespace cf
