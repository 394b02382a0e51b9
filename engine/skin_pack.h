// SkinPack: the reader of the skin pack file and the starter of the sound library. The
// program holds one for the life of the run.
//
// A skin pack is raw bytes: the 12-byte header ("Skin_res" and the 32-bit little-endian
// number 87345504), a delimiter D, the MD5 of all parts joined (32 lowercase hexadecimal
// characters; from a zero byte on the piece is ignored), D, then every part followed by
// D. D is not stored on its own: it is the file's last 7 bytes, and the file is split at
// every occurrence of it.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/types.h"

// What SkinPack::Unpack reports in its message.
constexpr const char* SKIN_PACK_NO_PIECE = "格式不规范";
constexpr const char* SKIN_PACK_BAD_HEADER = "校验头部未成功";
constexpr const char* SKIN_PACK_BAD_DIGEST = "校验数据失败";
constexpr const char* SKIN_PACK_UNPACKED = "解包成功";

constexpr int SKIN_PACK_DELIMITER_SIZE = 7;
constexpr unsigned SKIN_PACK_MAGIC = 87345504;

class SkinPack {
public:
    SkinPack() = default;
    SkinPack(const SkinPack&) = delete;
    SkinPack& operator=(const SkinPack&) = delete;

    // Starts the sound library's output device: BASS_Init(device, frequency, flags,
    // window, no GUID) in "bass.dll", loaded on the first call from the declared-library
    // search (the load directory, then beside the program, then the system's). The
    // library's result, non-zero on success. A missing library or function is the
    // runtime's fatal error.
    int InitSound(int device = -1, int frequency = 44100, int flags = 0, HWND window = nullptr);
    // BASS_StreamFree(handle) in "bass.dll".
    int FreeStream(int handle);
    // Reads and verifies the pack at path. On success parts holds the parts in order
    // (possibly none) and the result is true; on failure parts keeps what it held. message
    // is always set to one of the SKIN_PACK_ texts. The fourth argument is not used.
    bool Unpack(const Text& path, std::vector<ByteSet>& parts, Text& message, int unused = 0);
};

// The verification proper, on the pack's bytes.
bool UnpackSkinPackBytes(const ByteSet& data, std::vector<ByteSet>& parts, Text& message);
