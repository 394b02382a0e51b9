// JPEG decoding through libjpeg. Every failure (not a JPEG, corrupt or truncated data,
// an image too large to hold) is a return value; libjpeg never gets to end the process.
#pragma once

#include "platform/types.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// A decoded picture: top-down rows, one 32-bit pixel each, 0xAARRGGBB (bytes B, G, R, A
// in memory, as a 32-bit DIB holds them), alpha always 255.
struct JpegPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height, row by row from the top
};

// Decodes jpeg into picture. False (picture left empty) on any failure.
bool DecodeJpeg(const ByteSet& jpeg, JpegPicture& picture);

// Decodes jpeg into a new top-down 32-bit DIB section (BGRA, alpha 255) and writes its size
// to width and height when given. The bitmap is handed over: the caller owns it and
// deletes it with DeleteObject. Null on any failure.
HBITMAP CreateBitmapFromJpeg(const ByteSet& jpeg, int* width = nullptr, int* height = nullptr);
