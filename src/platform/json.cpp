#include "platform/json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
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

// Reads the plain texts the game ships and stores (ASCII strings without
// escapes, numbers in JSON's own grammar) straight into the DOM builder that
// nlohmann's parser feeds, so the document is the one it would build. At
// anything else (an escape, a byte above 127, a number out of range, any
// fault) it gives up and the text is parsed again by nlohmann, whose answer,
// value or error text, stands. nlohmann's lexer copies each character into a
// token buffer and each number into another; the content tables are mostly
// numbers, and reading them was most of a cold start.
template <class Sax>
class PlainReader {
 public:
  PlainReader(std::string_view text, Sax& sax) : p_(text.data()), end_(text.data() + text.size()), sax_(sax) {}
  bool Read() {
    Skip();
    if (!Value()) return false;
    Skip();
    return p_ == end_;
  }

 private:
  using string_t = std::string;
  void Skip() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool Value() {
    if (p_ >= end_) return false;
    switch (*p_) {
      case '{':
        return Container<'}'>();
      case '[':
        return Container<']'>();
      case '"': {
        string_t v;
        return String(v) && sax_.string(v);
      }
      case 't':
        return Word("true") && sax_.boolean(true);
      case 'f':
        return Word("false") && sax_.boolean(false);
      case 'n':
        return Word("null") && sax_.null();
      default:
        return Number();
    }
  }
  template <char kClose>
  bool Container() {
    constexpr bool kObject = kClose == '}';
    ++p_;
    if (!(kObject ? sax_.start_object(std::size_t(-1)) : sax_.start_array(std::size_t(-1)))) return false;
    Skip();
    if (p_ < end_ && *p_ == kClose) {
      ++p_;
      return kObject ? sax_.end_object() : sax_.end_array();
    }
    for (;;) {
      Skip();
      if constexpr (kObject) {
        string_t key;
        if (p_ >= end_ || *p_ != '"' || !String(key) || !sax_.key(key)) return false;
        Skip();
        if (p_ >= end_ || *p_ != ':') return false;
        ++p_;
        Skip();
      }
      if (!Value()) return false;
      Skip();
      if (p_ >= end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != kClose) return false;
      ++p_;
      return kObject ? sax_.end_object() : sax_.end_array();
    }
  }
  bool String(string_t& out) {
    const char* from = ++p_;
    for (; p_ < end_; ++p_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.assign(from, p_);
        ++p_;
        return true;
      }
      if (c < 0x20 || c > 0x7e || c == '\\') return false;
    }
    return false;
  }
  bool Word(std::string_view w) {
    if (std::size_t(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }
  bool Digits() {
    if (p_ >= end_ || !Digit(*p_)) return false;
    while (p_ < end_ && Digit(*p_)) ++p_;
    return true;
  }
  bool Number() {
    const char* from = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ < end_ && *p_ == '0')
      ++p_;
    else if (!Digits())
      return false;
    bool fraction = false;
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      fraction = true;
      if (!Digits()) return false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      fraction = true;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!Digits()) return false;
    }
    // The values nlohmann's strtoll / strtoull / strtod give, which round
    // correctly: from_chars rounds the same, in any locale, without copying
    // the token (where the library lacks it for doubles, strtod on a copy;
    // a decimal point other than '.' in the C locale stops it short).
    const char* to = p_;
    if (!fraction && negative) {
      long long v = 0;
      const auto r = std::from_chars(from, to, v);
      return r.ec == std::errc() && r.ptr == to && sax_.number_integer(v);
    }
    if (!fraction) {
      unsigned long long v = 0;
      const auto r = std::from_chars(from, to, v);
      return r.ec == std::errc() && r.ptr == to && sax_.number_unsigned(v);
    }
    double v = 0;
#if defined(__cpp_lib_to_chars)
    const auto r = std::from_chars(from, to, v);
    if (r.ec != std::errc() || r.ptr != to) return false;
#else
    token_.assign(from, to);
    char* stop = nullptr;
    v = std::strtod(token_.c_str(), &stop);
    if (stop != token_.c_str() + token_.size()) return false;
#endif
    // nlohmann refuses a number too large for a double.
    return std::isfinite(v) && sax_.number_float(v, noText_);
  }

  const char* p_;
  const char* end_;
  Sax& sax_;
  string_t token_;
  string_t noText_;  // the DOM keeps the value, not its text
};

template <class J>
std::optional<J> ParseAs(std::string_view text, std::string* error) {
  if (std::string where = FindExcessiveNesting(text); !where.empty()) {
    if (error) *error = where + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return std::nullopt;
  }
  {
    J plain;
    QuietDomBuilder<J> builder(plain);
    if (PlainReader<QuietDomBuilder<J>>(text, builder).Read()) return plain;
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
