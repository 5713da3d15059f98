#pragma once
// Text made safe to stand in an address.
#include <string>
#include <string_view>

namespace lb {

// RFC 3986 unreserved characters stay; everything else becomes %XX (the form SigV4 signs).
std::string UriEncode(std::string_view s, bool keepSlash);
// A local path as a file:// address: a data folder may hold spaces or any script.
std::string FileUrl(std::string_view absolutePath);

}  // namespace lb
