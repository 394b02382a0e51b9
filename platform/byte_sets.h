// The runtime's byte-set operations: slicing, splitting and hashing counted byte arrays.
// Every position and length is in bytes; nothing here looks at a code page.
#pragma once

#include "platform/types.h"

#include <vector>

// The last n bytes (the whole set when n is at least its size, empty when n <= 0).
ByteSet BytesRight(const ByteSet& bytes, int n);

// The pieces of bytes between occurrences of delimiter, found from the start, left to
// right and without overlap: every occurrence ends a piece, so two adjacent occurrences,
// or one at the very start, give an empty piece. What follows the last occurrence is a
// piece only when it is not empty. An empty set, or an empty delimiter, gives no piece
// for an empty set and the whole set as one piece otherwise.
std::vector<ByteSet> SplitBytes(const ByteSet& bytes, const ByteSet& delimiter);

// The bytes of a text, up to (not including) its first zero byte.
ByteSet ToBytes(const Text& text);

// The MD5 digest of bytes as 32 lowercase hexadecimal characters, computed by the
// system's cryptographic provider; empty when the provider cannot be had.
Text Md5Hex(const ByteSet& bytes);
