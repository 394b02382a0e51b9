#include "platform/byte_sets.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>

#include "platform/handles.h"

namespace {

// A verify-only context needs no key container, so it works for any user.
UniqueCryptProvider AcquireVerifyContext()
{
    UniqueCryptProvider provider;
    if (!CryptAcquireContextA(provider.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        provider.release();
    return provider;
}

}  // namespace

ByteSet BytesRight(const ByteSet& bytes, int n)
{
    if (n <= 0)
        return ByteSet();
    if (size_t(n) >= bytes.size())
        return bytes;
    return ByteSet(bytes.end() - n, bytes.end());
}

std::vector<ByteSet> SplitBytes(const ByteSet& bytes, const ByteSet& delimiter)
{
    std::vector<ByteSet> pieces;
    if (bytes.empty())
        return pieces;
    if (delimiter.empty()) {
        pieces.push_back(bytes);
        return pieces;
    }
    auto start = bytes.begin();
    for (;;) {
        auto at = std::search(start, bytes.end(), delimiter.begin(), delimiter.end());
        if (at == bytes.end())
            break;
        pieces.emplace_back(start, at);
        start = at + ptrdiff_t(delimiter.size());
    }
    if (start != bytes.end())
        pieces.emplace_back(start, bytes.end());
    return pieces;
}

ByteSet ToBytes(const Text& text)
{
    const char* data = text.c_str();
    return ByteSet(data, data + std::char_traits<char>::length(data));
}

Text Md5Hex(const ByteSet& bytes)
{
    // Acquiring a provider costs far more than hashing a skin pack; one serves the process.
    static const UniqueCryptProvider provider = AcquireVerifyContext();
    UniqueCryptHash hash;
    if (!provider || !CryptCreateHash(provider.get(), CALG_MD5, 0, 0, hash.put())) {
        hash.release();  // nothing was made
        return Text();
    }
    // CryptHashData takes a DWORD length; a larger set goes in slices.
    const size_t slice = 1u << 30;
    for (size_t done = 0; done < bytes.size(); done += slice) {
        const DWORD length = DWORD(std::min(slice, bytes.size() - done));
        if (!CryptHashData(hash.get(), bytes.data() + done, length, 0))
            return Text();
    }
    BYTE digest[16];
    DWORD digestSize = sizeof digest;
    if (!CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &digestSize, 0) || digestSize != sizeof digest)
        return Text();
    static const char hexDigits[] = "0123456789abcdef";
    Text hex;
    for (BYTE b : digest) {
        hex += hexDigits[b >> 4];
        hex += hexDigits[b & 0xF];
    }
    return hex;
}
