#include "platform/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/dib_section.h"

// The library's own jconfig.h gives boolean the one-byte type of windows.h's rpcndr.h,
// so both can be included together and the structures keep the library's layout.
extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace {

// Larger pictures are refused: their pixels, the bitmap and the caller's copy must all
// fit one 32-bit address space (64 M pixels are 256 MB each).
constexpr unsigned long long MAX_PIXELS = 64ull * 1024 * 1024;

// libjpeg reports errors through error_exit, which by default ends the process: ours
// jumps back to the decode call instead. Warnings about damaged data (a premature end,
// a corrupt entropy segment) count as failures too, since the library would otherwise
// fill the missing rows with grey and report success.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool damaged;
};

void ExitOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void EmitMessage(j_common_ptr info, int level)
{
    // Only warnings (level -1) matter; trace messages are ignored. Extraneous bytes
    // before a marker are common in files from cameras and do not harm the picture.
    if (level < 0 && info->err->msg_code != JWRN_EXTRANEOUS_DATA)
        reinterpret_cast<ErrorManager*>(info->err)->damaged = true;
}

void OutputNothing(j_common_ptr) {}

// The libjpeg state of one decode, kept in memory the longjmp cannot disturb, and
// destroyed with it.
struct Decode {
    jpeg_decompress_struct info;
    ErrorManager errors;
    bool created = false;

    Decode() = default;
    ~Decode()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
    Decode(const Decode&) = delete;
    Decode& operator=(const Decode&) = delete;
};

// Adobe's CMYK JPEGs store the inks inverted; libjpeg hands them over as stored.
uint32_t CmykToPixel(const JSAMPLE* cmyk, bool adobeInverted)
{
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!adobeInverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    unsigned r = c * k / 255, g = m * k / 255, b = y * k / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

bool DecodeInto(Decode& decode, const ByteSet& jpeg, JpegPicture& picture)
{
    jpeg_decompress_struct& info = decode.info;
    info.err = jpeg_std_error(&decode.errors.base);
    decode.errors.base.error_exit = ExitOnError;
    decode.errors.base.emit_message = EmitMessage;
    decode.errors.base.output_message = OutputNothing;
    decode.errors.damaged = false;
    if (setjmp(decode.errors.jump))
        return false;

    jpeg_create_decompress(&info);
    decode.created = true;
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    unsigned long long pixels = static_cast<unsigned long long>(info.image_width) * info.image_height;
    if (info.image_width == 0 || info.image_height == 0 || pixels > MAX_PIXELS)
        return false;

    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    if (!jpeg_start_decompress(&info))
        return false;
    if (info.output_components != 4)
        return false;

    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    picture.pixels.assign(static_cast<size_t>(info.output_width) * info.output_height, 0);
    std::vector<JSAMPLE> row(cmyk ? static_cast<size_t>(info.output_width) * 4 : 0);
    bool adobeInverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        uint32_t* target = picture.pixels.data() + static_cast<size_t>(info.output_scanline) * info.output_width;
        JSAMPROW rowPointer = cmyk ? row.data() : reinterpret_cast<JSAMPROW>(target);
        if (jpeg_read_scanlines(&info, &rowPointer, 1) != 1)
            return false;
        if (cmyk)
            for (JDIMENSION x = 0; x < info.output_width; ++x)
                target[x] = CmykToPixel(&row[x * 4], adobeInverted);
    }
    jpeg_finish_decompress(&info);
    return !decode.errors.damaged;
}

}  // namespace

bool DecodeJpeg(const ByteSet& jpeg, JpegPicture& picture)
{
    picture = JpegPicture();
    if (jpeg.size() < 4)
        return false;
    Decode decode;
    JpegPicture decoded;
    if (!DecodeInto(decode, jpeg, decoded))
        return false;
    picture = std::move(decoded);
    return true;
}

HBITMAP CreateBitmapFromJpeg(const ByteSet& jpeg, int* width, int* height)
{
    JpegPicture picture;
    if (!DecodeJpeg(jpeg, picture))
        return nullptr;
    void* bits = nullptr;
    UniqueGdiObject bitmap = CreateTopDownDib(picture.width, picture.height, &bits);
    if (!bitmap)
        return nullptr;
    std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(uint32_t));
    GdiFlush();
    if (width)
        *width = picture.width;
    if (height)
        *height = picture.height;
    return static_cast<HBITMAP>(bitmap.release());
}
