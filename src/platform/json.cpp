#include "platform/json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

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
  if (std::string where = FindExcessiveNesting(text); !where.empty()) {
    if (error) *error = where + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return std::nullopt;
  }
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

std::optional<std::string> ReadTextFile(const std::string& path, std::string* error, std::size_t maxBytes) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(std::string("cannot open: ") + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::string("cannot read: ") + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("is a folder, not a file");
  if (!S_ISREG(st.st_mode)) return fail("is not a regular file (a device, a FIFO or a socket)");
  if (uint64_t(st.st_size) > maxBytes)
    return fail("is " + std::to_string(st.st_size) + " bytes, over the cap of " + std::to_string(maxBytes));
  std::string text;
  text.resize(std::size_t(st.st_size));
  std::size_t got = 0;
  // Read one byte past the size seen: a file that grows while we read is refused too.
  char extra = 0;
  for (;;) {
    char* dst = got < text.size() ? text.data() + got : &extra;
    std::size_t want = got < text.size() ? text.size() - got : 1;
    ssize_t n = ::read(fd, dst, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("read error: ") + std::strerror(errno));
    }
    if (n == 0) break;
    if (got >= text.size()) return fail("grew past " + std::to_string(text.size()) + " bytes while being read");
    got += std::size_t(n);
  }
  text.resize(got);
  return text;
}

std::string FindExcessiveNesting(std::string_view text, int maxDepth) {
  int depth = 0, line = 1, column = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    ++column;
    if (c == '\n') {
      ++line;
      column = 0;
    }
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return "line " + std::to_string(line) + ", column " + std::to_string(column);
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  return "";
}

}  // namespace cf
