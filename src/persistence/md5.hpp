#pragma once

#include <string>
#include <string_view>

namespace hm {

// MD5 digest of the bytes of `text` as 32 lower-case hexadecimal digits. Used for the integrity
// value of level records, not for security: the digest only makes casual edits of a best score
// show up as unverified.
std::string Md5Sum(std::string_view text);

}  // namespace hm
