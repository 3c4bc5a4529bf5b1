/*
 * Turns bytes into text one at a time, so a multibyte character comes out as several \xNN groups.
 */
#include "escaped_bytes.h"

#include <stdio.h>

namespace rumo::testing {

std::string escaped(std::string_view bytes) {
  std::string text;
  for (const unsigned char c : bytes) {
    if (c == '\x1b') {
      text += "\\e";
    } else if (c == '\\') {
      text += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      text += static_cast<char>(c);
    } else {
      // Backslash, x, two digits and the NUL: 0x0A fills it as \x0A.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return text;
}

}  // namespace rumo::testing
