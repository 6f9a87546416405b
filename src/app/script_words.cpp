// The words of a driver script line and its number arguments: the part of
// the driver that reads what a script author (or anyone handing the game a
// script) wrote, kept apart from the app so it can be fuzzed on its own.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/driver.h"

namespace cf {

std::string Driver::ParseNumber(const std::string& text, double lo, double hi, double& out) {
  // Decimal digits, one sign in front, a point and an exponent: no blanks, no
  // hexadecimal, no "nan" or "inf" (strtod would take all of those).
  bool ok = !text.empty();
  for (std::size_t i = 0; ok && i < text.size(); ++i) {
    char c = text[i];
    bool afterE = i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E');
    ok = std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' ||
         (c == '-' && (i == 0 || afterE)) || (c == '+' && afterE);
  }
  double v = 0;
  if (ok) {
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    ok = end == text.c_str() + text.size() && std::isfinite(v);
  }
  if (!ok) return "'" + text + "' is not a number";
  if (v < lo || v > hi) {
    std::ostringstream os;
    os << "'" << text << "' is outside " << lo << " .. " << hi;
    return os.str();
  }
  out = v;
  return "";
}

std::string Driver::ParseWhole(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
  int64_t v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, v);
  if (text.empty() || ec != std::errc() || p != e) return "'" + text + "' is not a whole number";
  if (v < lo || v > hi) return "'" + text + "' is outside " + std::to_string(lo) + " .. " + std::to_string(hi);
  out = v;
  return "";
}

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  bool inQuote = false, have = false;
  for (char c : line) {
    if (inQuote) {
      if (c == '"')
        inQuote = false;
      else
        cur += c;
      continue;
    }
    if (c == '#') break;
    if (c == '"') {
      inQuote = true;
      have = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (have) words.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) words.push_back(cur);
  return words;
}

}  // namespace cf
