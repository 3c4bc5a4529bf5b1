/*
 * Reduces a codeset name to one spelling, then looks that up whole in a fixed list for each
 * family.
 */
#include "platform/screen/codeset.h"

#include <algorithm>
#include <string>

namespace rumo {
namespace {

// "ANSI_X3.4-1968" becomes "ANSIX3.41968": the dot stays.
std::string normalized(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return key;
}

bool one_of(const std::string& key, std::initializer_list<std::string_view> names) {
  return std::ranges::find(names, key) != names.end();
}

}  // namespace

Codeset classify_codeset(std::string_view name) {
  const std::string key = normalized(name);
  // Names listed here must be in capitals without "-" or "_", or they never match.
  if (one_of(key, {"UTF8", "ANSIX3.41968", "ASCII", "USASCII"})) return Codeset::kUtf8;
  if (one_of(key, {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J", "MSKANJI"})) return Codeset::kShiftJis;
  if (one_of(key, {"EUCJP", "EUCJPMS"})) return Codeset::kEucJp;
  return Codeset::kOther;
}

}  // namespace rumo
