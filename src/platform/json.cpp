#include "platform/json.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace cf {
namespace {

// nlohmann's parse_error text starts with "[json.exception.parse_error.101] parse error at ";
// keep the part that says where and why.
std::string ShortReason(const nlohmann::json::parse_error& e) {
  std::string what = e.what();
  const std::string marker = "parse error at ";
  if (auto p = what.find(marker); p != std::string::npos) return what.substr(p + marker.size());
  return what;
}

template <class J>
std::optional<J> ParseAs(std::string_view text, std::string* error) {
  try {
    return J::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    if (error) *error = ShortReason(e);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  }
  return std::nullopt;
}

template <class J>
std::string KindOf(const J& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "an integer";
    case nlohmann::json::value_t::number_float:
      return "a fractional number";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

template <class J>
bool FitsInt32(const J& v) {
  if (v.is_number_unsigned()) return v.template get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max());
  if (v.is_number_integer()) {
    int64_t i = v.template get<int64_t>();
    return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
  }
  return false;
}

}  // namespace

std::optional<OrderedJson> ParseOrderedJson(std::string_view text, std::string* error) {
  return ParseAs<OrderedJson>(text, error);
}
std::optional<Json> ParseJson(std::string_view text, std::string* error) { return ParseAs<Json>(text, error); }

std::string DumpCompact(const OrderedJson& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
std::string DumpCompact(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string KindName(const OrderedJson& value) { return KindOf(value); }
std::string KindName(const Json& value) { return KindOf(value); }
bool IsInt32(const OrderedJson& value) { return FitsInt32(value); }
bool IsInt32(const Json& value) { return FitsInt32(value); }

std::optional<std::string> ReadTextFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = std::string("cannot open: ") + std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "read error";
    return std::nullopt;
  }
  return ss.str();
}

}  // namespace cf
