// The forms block's pictures: resources by file name, decoded to icons and bitmaps. JPEG
// goes through libjpeg; GDI+ decodes the other formats. Every failure is a null handle:
// the unit is then shown without its picture.
#include <windows.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <cctype>

#include "platform/form_internal.h"
#include "platform/handles.h"
#include "platform/jpeg_decoder.h"
#include "platform/resources.h"

namespace runtime {

// Maps a file name to its resource name: "tab-1.png" becomes PICTURE_TAB_1_PNG. Names that differ
// only in case or punctuation, such as "a-b.png" and "A_B.png", share one resource.
ByteSet PictureBytes(const std::string& name)
{
    if (name.empty())
        return ByteSet();
    std::string resourceName = "PICTURE_";
    for (char c : name)
        resourceName += std::isalnum(static_cast<unsigned char>(c))
            ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
            : '_';
    ByteSet bytes;
    ReadDataResource(resourceName.c_str(), bytes);
    return bytes;
}

UniqueGdiObject DecodePictureBitmap(const ByteSet& bytes, COLORREF background, int* width, int* height)
{
    if (bytes.size() < 4)
        return UniqueGdiObject();
    // FF D8 opens every JPEG stream. Background plays no part on this path, since JPEG pixels have
    // no transparency.
    if (bytes[0] == 0xFF && bytes[1] == 0xD8)
        return UniqueGdiObject(CreateBitmapFromJpeg(bytes, width, height));

    UniqueCom<IStream> stream(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!stream)
        return UniqueGdiObject();
    Gdiplus::GpBitmap* decoded = nullptr;
    Gdiplus::GpStatus status = Gdiplus::DllExports::GdipCreateBitmapFromStream(stream.get(), &decoded);
    // The wrapper takes the bitmap before the status is checked, so each return below releases it.
    // It is declared after stream and thus destroyed first; GDI+ needs the stream for as long as
    // the bitmap lives.
    UniqueGpImage image(decoded);
    if (status != Gdiplus::Ok || !decoded)
        return UniqueGdiObject();
    // COLORREF holds red in its lowest byte, ARGB holds blue there, so the channels are swapped:
    // RGB(255, 128, 0) becomes 0xFFFF8000.
    Gdiplus::ARGB argb =
        0xFF000000u | (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
    HBITMAP result = nullptr;
    if (Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap(decoded, &result, argb) != Gdiplus::Ok)
        result = nullptr;
    UINT w = 0, h = 0;
    Gdiplus::DllExports::GdipGetImageWidth(image.get(), &w);
    Gdiplus::DllExports::GdipGetImageHeight(image.get(), &h);
    if (width)
        *width = static_cast<int>(w);
    if (height)
        *height = static_cast<int>(h);
    return UniqueGdiObject(result);
}

UniqueIcon DecodeIcon(const ByteSet& bytes, int size)
{
    // An ICO file: a 6-byte header (0, 1, count) and 16-byte entries pointing at the images.
    if (bytes.size() < 6 + 16)
        return UniqueIcon();
    auto word = [&](size_t at) { return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8)); };
    auto dword = [&](size_t at) { return static_cast<size_t>(word(at) | (word(at + 2) << 16)); };
    if (word(0) != 0 || word(2) != 1)
        return UniqueIcon();
    unsigned count = word(4);
    // The whole entry table must be present before the loop reads it: three entries need 6 + 48 =
    // 54 bytes.
    if (count == 0 || bytes.size() < 6 + 16 * static_cast<size_t>(count))
        return UniqueIcon();

    int best = -1, bestScore = 0;
    for (unsigned i = 0; i < count; ++i) {
        size_t entry = 6 + 16 * i;
        // The width is stored in one byte, where 0 stands for 256.
        int w = bytes[entry] ? bytes[entry] : 256;
        int bits = static_cast<int>(word(entry + 6));
        size_t length = dword(entry + 8), offset = dword(entry + 12);
        // The offset is tested first, so the subtraction cannot wrap below zero. An entry that
        // fails is skipped and the others still compete.
        if (offset >= bytes.size() || length > bytes.size() - offset || length < 40)
            continue;
        // Exact size first, then the smallest larger one, then the largest smaller one.
        int score = w == size ? 100000 : w > size ? 50000 - w : w;
        // Colour depth separates entries of equal width: two 16-pixel ones at 8 and 32 bits score
        // 1032 and 1056. For size 32, widths 16, 48 and 32 start from 16, 49952 and 100000.
        score = score * 64 + bits;
        if (best < 0 || score > bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    if (best < 0)
        return UniqueIcon();
    size_t entry = 6 + 16 * static_cast<size_t>(best);
    size_t length = dword(entry + 8), offset = dword(entry + 12);
    return UniqueIcon(CreateIconFromResourceEx(const_cast<BYTE*>(bytes.data() + offset), static_cast<DWORD>(length),
                                               TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR));
}

}  // namespace runtime
