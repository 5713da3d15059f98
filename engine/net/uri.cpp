/*
 * Percent-encodes text byte by byte, so one non-ASCII UTF-8 character becomes several escapes;
 * FileUrl keeps the slashes that separate folders.
 */
#include "engine/net/uri.h"

#include <cctype>

namespace lb {

std::string UriEncode(std::string_view s, bool keepSlash) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (keepSlash && c == '/')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first: a space, 0x20, gives %20.
      out += d[c >> 4];
      out += d[c & 15];
    }
  }
  return out;
}

std::string FileUrl(std::string_view absolutePath) { return "file://" + UriEncode(absolutePath, true); }

}  // namespace lb
