/*
 * Hashes the text's bytes with OpenSSL's EVP MD5 and writes each digest byte as two lower-case hex
 * digits, high nibble first. A failure in context creation, init, update or final gives an empty
 * string.
 */
#include "platform/foundation/Digest.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace pf {

std::string md5Hex(const std::string& utf8) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), utf8.data(), utf8.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        return {};
    }
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string hex;
    // MD5 yields 16 bytes, so the result is 32 characters.
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(hexDigits[digest[i] >> 4]);
        hex.push_back(hexDigits[digest[i] & 0x0F]);
    }
    return hex;
}

} // namespace pf
