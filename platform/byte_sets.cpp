#include "platform/byte_sets.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>

namespace {

// The provider and hash handles, each released by its own owner.
class CryptContext {
public:
    CryptContext()
    {
        // A verify-only context needs no key container, so it works for any user.
        if (!CryptAcquireContextA(&handle_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
            handle_ = 0;
    }
    ~CryptContext()
    {
        if (handle_)
            CryptReleaseContext(handle_, 0);
    }
    CryptContext(const CryptContext&) = delete;
    CryptContext& operator=(const CryptContext&) = delete;
    HCRYPTPROV get() const { return handle_; }

private:
    HCRYPTPROV handle_ = 0;
};

class CryptHash {
public:
    CryptHash(HCRYPTPROV provider, ALG_ID algorithm)
    {
        if (!provider || !CryptCreateHash(provider, algorithm, 0, 0, &handle_))
            handle_ = 0;
    }
    ~CryptHash()
    {
        if (handle_)
            CryptDestroyHash(handle_);
    }
    CryptHash(const CryptHash&) = delete;
    CryptHash& operator=(const CryptHash&) = delete;
    HCRYPTHASH get() const { return handle_; }

private:
    HCRYPTHASH handle_ = 0;
};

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
    static const CryptContext provider;
    CryptHash hash(provider.get(), CALG_MD5);
    if (!hash.get())
        return Text();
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
