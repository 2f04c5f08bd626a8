// Base64 (standard alphabet, padded, one line) for the component's text forms, over kep_security's coder.
#pragma once

#include <string>
#include <vector>

namespace qelt {

std::string base64Encode(const unsigned char* data, size_t len);
// False for any character outside the alphabet, a bad length or bad padding.
bool base64Decode(const std::string& text, std::vector<unsigned char>& out);

}  // namespace qelt
