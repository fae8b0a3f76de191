#include "persistence/md5.hpp"

// MD5 through libcrypto's one-call digest rather than EVP: EVP brings the providers, the
// error tables and their hundreds of kilobytes of pointers into the program, which every start
// paid to relocate although the digest itself needs none of it. That call is part of the
// 1.1.1 interface, still provided, and outside the providers, so a FIPS-only configuration
// does not take it away either.
#define OPENSSL_API_COMPAT 10101
#include <openssl/md5.h>

#include <stdexcept>

namespace hm {

std::string Md5Sum(std::string_view text) {
    unsigned char digest[MD5_DIGEST_LENGTH];
    if (!MD5(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest))
        throw std::runtime_error("MD5 is not available from the crypto library");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * MD5_DIGEST_LENGTH);
    for (const unsigned char byte : digest) {
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 0x0f]);
    }
    return hex;
}

}  // namespace hm
