// JSON helpers over nlohmann/json.
//
// Game code reads texts it did not write (stored records, authored tables,
// settings overrides), so nothing here throws at the caller: parsing answers
// with the value or with a reason that names the line and column. A text
// nested deeper than kMaxJsonDepth is refused before the parser sees it:
// nothing the game reads nests that deep, and the library's copies and
// comparisons of a document recurse once per level, so a few hundred
// thousand brackets would otherwise overflow the stack. Records
// whose field order matters (the save record, event lines) use OrderedJson;
// dumping is always compact and replaces invalid UTF-8 instead of throwing.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace cf {

inline constexpr int kMaxJsonDepth = 128;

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

// Size caps of the files the game reads (a cap suits what the file holds).
inline constexpr std::size_t kMaxContentFileBytes = 8u << 20;  // an authored table
inline constexpr std::size_t kMaxSettingsFileBytes = 1u << 20;
inline constexpr std::size_t kMaxStoreFileBytes = 4u << 20;
inline constexpr std::size_t kMaxScriptFileBytes = 16u << 20;

// Reads a whole regular file of at most `maxBytes`; nullopt with `error` when
// it cannot be opened or read, is not a regular file (a folder, a FIFO, a
// device such as /dev/zero) or is larger than the cap. Never blocks on a FIFO.
std::optional<std::string> ReadTextFile(const std::string& path, std::string* error = nullptr,
                                        std::size_t maxBytes = kMaxContentFileBytes);

// Where `text` first nests deeper than `maxDepth` arrays and objects ("line 1, column 130"),
// or "" when it does not. Brackets inside strings do not count.
std::string FindExcessiveNesting(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace cf
