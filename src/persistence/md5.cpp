#include "persistence/md5.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace hm {

std::string Md5Sum(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1 ||
        length != 16) {
        // Only a crypto library without MD5 (a FIPS-only build) gets here; every integrity
        // value would be wrong, so stop loudly instead of quietly unverifying all progress.
        throw std::runtime_error("MD5 is not available from the crypto library");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0f]);
    }
    return hex;
}

}  // namespace hm
