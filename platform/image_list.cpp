/*
 * Turns image lists into bytes and back, and adds a picture to a list that is held as bytes. For
 * an addition the stored list is rebuilt, the picture is decoded and scaled to that list's icon
 * size, made into an icon with a mask, appended, and the whole list is written out again. The
 * caller's bytes are replaced only after the last step has succeeded. GDI+ does the decoding and
 * scaling; the bitmaps, icon and list are GDI and common-controls objects.
 */
#include "platform/image_list.h"

#include <objidl.h>
#include <shlwapi.h>

#include <cstring>
#include <vector>

#include "platform/handles.h"
#include "platform/process_startup.h"

using namespace Gdiplus;

namespace {

// The image-list stream begins with this header (all fields little-endian).
#pragma pack(push, 2)
struct ImageListStreamHeader {
    USHORT magic;  // 'I' 'L'
    USHORT version;
    WORD count;
    WORD capacity;
    WORD grow;
    WORD cx;
    WORD cy;
    // Packing to 2 matters here: the seven 16-bit fields before it end at offset 14, where default
    // alignment would push this field to 16. The whole header is then 28 bytes.
    COLORREF background;
    WORD flags;
    SHORT overlays[4];
};
#pragma pack(pop)

const USHORT IMAGE_LIST_MAGIC = 0x4C49;
const int MAX_IMAGE_SIDE = 256;

// Copies the bitmap's pixels as straight (not premultiplied) ARGB, top row first.
bool ReadArgb(GpBitmap* bitmap, int width, int height, std::vector<UINT>& pixels)
{
    GpRect rect(0, 0, width, height);
    BitmapData data = {};
    if (DllExports::GdipBitmapLockBits(bitmap, &rect, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok)
        return false;
    pixels.resize((size_t)width * height);
    // Rows are copied one at a time because Stride is the locked buffer's own row step and need
    // not equal width * 4; the signed offset also allows a negative one.
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[(size_t)y * width], (const BYTE*)data.Scan0 + (ptrdiff_t)y * data.Stride,
                    (size_t)width * 4);
    DllExports::GdipBitmapUnlockBits(bitmap, &data);
    return true;
}

// The picture at width x height, straight ARGB; pictures without alpha get pixel
// (0, 0)'s colour keyed out, and are scaled without blending so that the key colour
// stays exact at the edges.
bool DecodePicture(const ByteSet& picture, int width, int height, std::vector<UINT>& pixels)
{
    if (picture.empty() || !StartGdiplus())
        return false;
    UniqueCom<IStream> stream(SHCreateMemStream(picture.data(), (UINT)picture.size()));
    if (!stream)
        return false;
    // Declared after stream so that it is destroyed first: GDI+ may go on reading from the stream
    // for as long as the bitmap lives.
    UniqueGpBitmap source;
    if (DllExports::GdipCreateBitmapFromStream(stream.get(), source.put()) != Ok || !source)
        return false;
    UINT sourceWidth = 0, sourceHeight = 0;
    DllExports::GdipGetImageWidth(source.get(), &sourceWidth);
    DllExports::GdipGetImageHeight(source.get(), &sourceHeight);
    if (sourceWidth == 0 || sourceHeight == 0)
        return false;

    std::vector<UINT> original;
    if (!ReadArgb(source.get(), (int)sourceWidth, (int)sourceHeight, original))
        return false;
    // One pixel that is not fully opaque is enough to count as alpha, and then no colour is keyed
    // out.
    bool hasAlpha = false;
    for (UINT pixel : original)
        if ((pixel >> 24) != 0xFF) {
            hasAlpha = true;
            break;
        }

    UniqueGpBitmap scaled;
    if (DllExports::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, scaled.put()) != Ok)
        return false;
    {
        // The inner block ends the graphics object before ReadArgb locks the bitmap it draws on.
        UniqueGraphics graphics;
        if (DllExports::GdipGetImageGraphicsContext(scaled.get(), graphics.put()) != Ok)
            return false;
        DllExports::GdipGraphicsClear(graphics.get(), 0x00000000);
        DllExports::GdipSetInterpolationMode(
            graphics.get(), hasAlpha ? InterpolationModeHighQualityBicubic : InterpolationModeNearestNeighbor);
        // Samples at pixel centres; with the default offset, nearest-neighbour scaling would shift
        // the picture by half a source pixel.
        DllExports::GdipSetPixelOffsetMode(graphics.get(), PixelOffsetModeHalf);
        if (DllExports::GdipDrawImageRectI(graphics.get(), source.get(), 0, 0, width, height) != Ok)
            return false;
    }
    if (!ReadArgb(scaled.get(), width, height, pixels))
        return false;
    if (!hasAlpha) {
        // The key comes from the unscaled picture, alpha masked off. With a first pixel of
        // 0xFFFF00FF the key is 0x00FF00FF: scaled pixels of that colour become 0, all others are
        // forced opaque.
        UINT key = original[0] & 0x00FFFFFF;
        for (UINT& pixel : pixels)
            pixel = ((pixel & 0x00FFFFFF) == key) ? 0 : (pixel | 0xFF000000);
    }
    return true;
}

// An icon from straight ARGB pixels: its mask comes from alpha, so lists with and
// without alpha support draw it the same way.
HICON IconFromArgb(const std::vector<UINT>& pixels, int width, int height)
{
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof(header);
    header.bV5Width = width;
    // A negative height makes the DIB top-down, matching the row order of pixels, so one memcpy
    // can fill it.
    header.bV5Height = -height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    // DIB_RGB_COLORS takes nothing from a DC, so none is needed.
    UniqueGdiObject colour(
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!colour || !bits)
        return nullptr;
    std::memcpy(bits, pixels.data(), pixels.size() * 4);

    // Monochrome mask, word-aligned rows: 1 = transparent.
    int rowBytes = ((width + 15) / 16) * 2;
    // Rows round up to 16 bits: a width of 20 gives (35 / 16) * 2 = 4 bytes. The leftmost pixel is
    // the highest bit, so x = 10 sets 0x20 in byte 1 of its row.
    std::vector<BYTE> maskBits((size_t)rowBytes * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[(size_t)y * width + x] >> 24) == 0)
                maskBits[(size_t)y * rowBytes + x / 8] |= (BYTE)(0x80 >> (x % 8));
    UniqueGdiObject mask(CreateBitmap(width, height, 1, 1, maskBits.data()));
    if (!mask)
        return nullptr;

    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmColor = (HBITMAP)colour.get();
    info.hbmMask = (HBITMAP)mask.get();
    // CreateIconIndirect copies both bitmaps, so their owners can delete them on return; the
    // caller must destroy the icon.
    return CreateIconIndirect(&info);
}

}  // namespace

ByteSet ImageListToBytes(HIMAGELIST list)
{
    if (!list)
        return ByteSet();
    UniqueCom<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())))
        return ByteSet();
    if (!ImageList_Write(list, stream.get()))
        return ByteSet();
    STATSTG stat = {};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart == 0)
        return ByteSet();
    HGLOBAL memory = nullptr;
    if (FAILED(GetHGlobalFromStream(stream.get(), &memory)))
        return ByteSet();
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(memory));
    if (!data)
        return ByteSet();
    // The length comes from Stat because the global block may be larger than the data written. The
    // copy is needed since the stream frees its memory when released.
    ByteSet bytes(data, data + (size_t)stat.cbSize.QuadPart);
    GlobalUnlock(memory);
    return bytes;
}

// Returns a list the caller owns, or null when the bytes are too short, fail the header checks or
// are refused by ImageList_Read.
HIMAGELIST ImageListFromBytes(const ByteSet& bytes)
{
    if (bytes.size() < sizeof(ImageListStreamHeader))
        return nullptr;
    ImageListStreamHeader header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    // ImageList_Read trusts the sizes it finds; a damaged stream is refused here.
    if (header.magic != IMAGE_LIST_MAGIC || header.cx == 0 || header.cy == 0 || header.cx > MAX_IMAGE_SIDE ||
        header.cy > MAX_IMAGE_SIDE || header.count > header.capacity)
        return nullptr;
    UniqueCom<IStream> stream(SHCreateMemStream(bytes.data(), (UINT)bytes.size()));
    if (!stream)
        return nullptr;
    return ImageList_Read(stream.get());
}

// Returns the new picture's index, or -1 with imageListBytes unchanged, whichever step fails.
int ImageListAddPicture(ByteSet& imageListBytes, const ByteSet& picture)
{
    UniqueImageList list(ImageListFromBytes(imageListBytes));
    if (!list)
        return -1;
    int width = 0, height = 0;
    if (!ImageList_GetIconSize(list.get(), &width, &height) || width <= 0 || height <= 0)
        return -1;
    std::vector<UINT> pixels;
    if (!DecodePicture(picture, width, height, pixels))
        return -1;
    UniqueIcon icon(IconFromArgb(pixels, width, height));
    if (!icon)
        return -1;
    // Index -1 appends instead of replacing. The list keeps its own copy of the image, so the icon
    // can be destroyed afterwards.
    int index = ImageList_ReplaceIcon(list.get(), -1, icon.get());
    if (index < 0)
        return -1;
    ByteSet written = ImageListToBytes(list.get());
    if (written.empty())
        return -1;
    imageListBytes.swap(written);
    return index;
}
