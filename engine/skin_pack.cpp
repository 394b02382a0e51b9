/*
 * Splits a skin pack at the delimiter found at its own end, checks the header and digest pieces,
 * and hands over the remaining pieces as the parts. Unpack only adds the file reading, so the
 * checks can run on bytes in memory. Two further methods forward calls to bass.dll.
 */
#include "engine/skin_pack.h"

#include "platform/byte_sets.h"
#include "platform/dll_calls.h"
#include "platform/files.h"
#include "platform/text_ops.h"

namespace {

using BassInit = BOOL(WINAPI*)(int device, DWORD frequency, DWORD flags, HWND window, const GUID* deviceGuid);
using BassStreamFree = BOOL(WINAPI*)(DWORD handle);

ByteSet SkinPackHeader()
{
    ByteSet header = ToBytes("Skin_res");
    // The lowest byte goes first: 87345504 is 0x0534C960 and is appended as 60 C9 34 05.
    for (int shift = 0; shift < 32; shift += 8)
        header.push_back(static_cast<unsigned char>((SKIN_PACK_MAGIC >> shift) & 0xFF));
    return header;
}

}  // namespace

int SkinPack::InitSound(int device, int frequency, int flags, HWND window)
{
    static DeclaredFunction<BassInit> bassInit("bass.dll", "BASS_Init");
    return bassInit(device, DWORD(frequency), DWORD(flags), window, nullptr);
}

int SkinPack::FreeStream(int handle)
{
    static DeclaredFunction<BassStreamFree> bassStreamFree("bass.dll", "BASS_StreamFree");
    return bassStreamFree(DWORD(handle));
}

bool SkinPack::Unpack(const Text& path, std::vector<ByteSet>& parts, Text& message, int)
{
    return UnpackSkinPackBytes(ReadFileBytes(path), parts, message);
}

bool UnpackSkinPackBytes(const ByteSet& data, std::vector<ByteSet>& parts, Text& message)
{
    const ByteSet delimiter = BytesRight(data, SKIN_PACK_DELIMITER_SIZE);
    std::vector<ByteSet> pieces = SplitBytes(data, delimiter);
    if (pieces.empty()) {
        message = SKIN_PACK_NO_PIECE;
        return false;
    }
    if (pieces.front() != SkinPackHeader()) {
        message = SKIN_PACK_BAD_HEADER;
        return false;
    }
    // Guards the access to pieces[1] and the start at index 2. Exactly two pieces pass here and
    // stand for a pack without parts, whose digest is that of no bytes.
    if (pieces.size() < 2) {
        message = SKIN_PACK_BAD_DIGEST;
        return false;
    }
    ByteSet joined;
    size_t total = 0;
    for (size_t i = 2; i < pieces.size(); ++i)
        total += pieces[i].size();
    joined.reserve(total);
    // The delimiters are not part of the digest, only the parts' own bytes.
    for (size_t i = 2; i < pieces.size(); ++i)
        joined.insert(joined.end(), pieces[i].begin(), pieces[i].end());
    const Text digest = Md5Hex(joined);
    const Text expected = ToText(pieces[1]);
    // A digest that could not be computed matches nothing, not even an empty piece.
    if (digest.empty() || digest != expected) {
        message = SKIN_PACK_BAD_DIGEST;
        return false;
    }
    // The pieces are moved, not copied, so this must follow the last use of them.
    parts.assign(std::make_move_iterator(pieces.begin() + 2), std::make_move_iterator(pieces.end()));
    message = SKIN_PACK_UNPACKED;
    return true;
}
