// Image lists as bytes: the stream ImageList_Write makes, read back with ImageList_Read.
// The tab strip's header images travel between the program and the strip in this form.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "platform/types.h"

// The list's stream, or empty when list is null or cannot be written.
ByteSet ImageListToBytes(HIMAGELIST list);
// A new list the caller owns, or null when bytes are not an image-list stream.
HIMAGELIST ImageListFromBytes(const ByteSet& bytes);

// Adds picture (ICO, PNG, BMP, GIF or JPEG bytes, scaled to the list's image size;
// pixel (0, 0) is the transparent colour unless the picture has alpha) and returns its
// index, or -1 when the list or the picture cannot be read; the bytes are then unchanged.
int ImageListAddPicture(ByteSet& imageListBytes, const ByteSet& picture);
