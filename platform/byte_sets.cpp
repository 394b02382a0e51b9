/*
 * Helpers for byte sequences in memory: they take the tail of a sequence, split it at a delimiter,
 * turn text into bytes and compute an MD5 digest as lower-case hex. The functions do not depend on
 * one another, leave their input unchanged and return new values.
 */
#include "platform/byte_sets.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>


ByteSet BytesRight(const ByteSet& bytes, int n)
{
    if (n <= 0)
        return ByteSet();
    // Asking for more than there is returns the whole sequence, which also keeps the subtraction
    // below in range. From 1, 2, 3, 4 with n = 2 the result is 3, 4.
    if (size_t(n) >= bytes.size())
        return bytes;
    return ByteSet(bytes.end() - n, bytes.end());
}

std::vector<ByteSet> SplitBytes(const ByteSet& bytes, const ByteSet& delimiter)
{
    std::vector<ByteSet> pieces;
    if (bytes.empty())
        return pieces;
    // An empty delimiter would match at the start without moving forward, and the loop below would
    // not end.
    if (delimiter.empty()) {
        pieces.push_back(bytes);
        return pieces;
    }
    auto start = bytes.begin();
    for (;;) {
        auto at = std::search(start, bytes.end(), delimiter.begin(), delimiter.end());
        if (at == bytes.end())
            break;
        // Neighbouring delimiters give an empty piece, but one at the very end adds nothing:
        // "a,,b," split at "," gives "a", "" and "b".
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
    // The length runs to the first zero byte, so the terminator is left out and text after an
    // embedded zero is dropped.
    return ByteSet(data, data + std::char_traits<char>::length(data));
}

Text Md5Hex(const ByteSet& bytes)
{
    // The digest is computed here rather than through the system's crypto provider: a
    // skin pack is small, and acquiring a provider loads and starts a cryptographic
    // library (tens of milliseconds at start-up) to hash a few kilobytes.
    static const uint32_t sines[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
    };
    static const int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    auto block = [&](const unsigned char* data) {
        uint32_t m[16];
        // Words are assembled low byte first whatever the machine's byte order: the bytes 01 02 03
        // 04 become 0x04030201.
        for (int i = 0; i < 16; ++i)
            m[i] = uint32_t(data[4 * i]) | uint32_t(data[4 * i + 1]) << 8 | uint32_t(data[4 * i + 2]) << 16 |
                uint32_t(data[4 * i + 3]) << 24;
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        for (int i = 0; i < 64; ++i) {
            const int round = i / 16;
            uint32_t f;
            int g;
            if (round == 0) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (round == 1) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (round == 2) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // The sums are meant to wrap at 32 bits, which unsigned arithmetic guarantees.
            f += a + sines[i] + m[g];
            const int r = shifts[round][i % 4];
            a = d;
            d = c;
            c = b;
            // A left rotation. The shifts lie between 4 and 23, so neither shift count reaches 32,
            // which would be undefined.
            b += f << r | f >> (32 - r);
        }
        // Adding to the running state links each block to those before it, so blocks must be fed
        // in order.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    };
    const size_t whole = bytes.size() / 64 * 64;
    for (size_t done = 0; done < whole; done += 64)
        block(bytes.data() + done);
    // The rest, a one bit, zeros up to 56 bytes of a block, and the length in bits.
    unsigned char tail[128] = {};
    const size_t rest = bytes.size() - whole;
    std::copy(bytes.begin() + ptrdiff_t(whole), bytes.end(), tail);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 length bytes need 9 bytes after the rest. A rest of 55 just fills
    // one block; 56 needs a second. Empty input still gets one block.
    const size_t tailSize = rest < 56 ? 64 : 128;
    const uint64_t bits = uint64_t(bytes.size()) * 8;
    // The bit count is stored low byte first: 3 bytes of input are 24 bits, so the first length
    // byte is 0x18 and the others are 0.
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 8 + size_t(i)] = static_cast<unsigned char>(bits >> (8 * i));
    for (size_t done = 0; done < tailSize; done += 64)
        block(tail + done);
    static const char hexDigits[] = "0123456789abcdef";
    Text hex;
    for (uint32_t word : state)
        for (int i = 0; i < 4; ++i) {
            // Bytes are written low one first, so a state word of 0x67452301 would print as
            // "01234567".
            const unsigned b = (word >> (8 * i)) & 0xFF;
            hex += hexDigits[b >> 4];
            hex += hexDigits[b & 0xF];
        }
    return hex;
}
