#include "platform/json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <type_traits>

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

// Builds the document through nlohmann's SAX interface with its DOM builder
// told not to throw, keeping the parse error it reports: the web build
// compiles without exception catching (a throw there ends the program), so
// bad text must come back as an error on every build, not as a throw.
template <class J>
class QuietDomBuilder {
 public:
  explicit QuietDomBuilder(J& result) : dom_(result, false) {}
  using number_integer_t = typename J::number_integer_t;
  using number_unsigned_t = typename J::number_unsigned_t;
  using number_float_t = typename J::number_float_t;
  using string_t = typename J::string_t;
  using binary_t = typename J::binary_t;
  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return dom_.start_object(n); }
  bool key(string_t& v) { return dom_.key(v); }
  bool end_object() { return dom_.end_object(); }
  bool start_array(std::size_t n) { return dom_.start_array(n); }
  bool end_array() { return dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    if constexpr (std::is_same_v<Exception, nlohmann::json::parse_error>)
      reason_ = ShortReason(ex);
    else
      reason_ = ex.what();
    return false;
  }
  const std::string& reason() const { return reason_; }

 private:
  nlohmann::detail::json_sax_dom_parser<J> dom_;
  std::string reason_;
};

template <class J>
std::optional<J> ParseAs(std::string_view text, std::string* error) {
  if (std::string where = FindExcessiveNesting(text); !where.empty()) {
    if (error) *error = where + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return std::nullopt;
  }
  J result;
  QuietDomBuilder<J> builder(result);
  // A failed parse leaves `result` half built: only the parser's answer counts.
  if (!J::sax_parse(text.begin(), text.end(), &builder)) {
    if (error) *error = builder.reason().empty() ? "not valid JSON" : builder.reason();
    return std::nullopt;
  }
  return result;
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
  // Every content file passes through here before it is parsed, so the scan
  // keeps to the brackets; where it stops is worked out only on a refusal.
  const char* s = text.data();
  const std::size_t n = text.size();
  int depth = 0;
  for (std::size_t i = 0; i < n;) {
    switch (s[i++]) {
      case '"':
        while (i < n) {
          const char d = s[i++];
          if (d == '\\')
            ++i;  // the escaped character, whatever it is
          else if (d == '"')
            break;
        }
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) {
          const std::size_t at = i - 1;
          const std::string_view before = text.substr(0, at);
          const std::size_t lastBreak = before.rfind('\n');
          const std::size_t line = 1 + std::size_t(std::count(before.begin(), before.end(), '\n'));
          const std::size_t column = lastBreak == std::string_view::npos ? at + 1 : at - lastBreak;
          return "line " + std::to_string(line) + ", column " + std::to_string(column);
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return "";
}

}  // namespace cf
