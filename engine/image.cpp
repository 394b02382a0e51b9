#include "engine/image.h"

#include <objbase.h>

#include <atomic>
#include <cstring>
#include <utility>

#include "engine/text_conversion.h"

#include "platform/gdiplus_api.h"

// {6AEDBD6D-3FB5-418A-83A6-7F45229DC872}
const GUID FRAME_DIMENSION_TIME = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};

namespace {
constexpr PROPID PROPERTY_TAG_FRAME_DELAY = 0x5100;
constexpr WORD PROPERTY_TYPE_LONG = 4;
constexpr WORD PROPERTY_TYPE_SLONG = 9;
}  // namespace

void UiImage::Changed()
{
    static std::atomic<uint32_t> last{0};
    generation_ = ++last;
}

UiImage::UiImage(UiImage&& other) noexcept
    : streamMemory_(std::move(other.streamMemory_)), image_(std::move(other.image_))
{
    Changed();
    other.Changed();
}

UiImage& UiImage::operator=(UiImage&& other) noexcept
{
    if (this != &other) {
        Dispose();
        streamMemory_ = std::move(other.streamMemory_);
        image_ = std::move(other.image_);
        Changed();
        other.Changed();
    }
    return *this;
}

void UiImage::Dispose()
{
    image_.reset();
    streamMemory_.reset();
    Changed();
}

void UiImage::SetHandle(GpImage* image)
{
    if (image == image_.get())
        return;
    Dispose();
    image_.reset(image);
    Changed();
}

GpImage* UiImage::LoadFromBytes(const ByteSet& bytes)
{
    Dispose();
    if (bytes.empty())
        return nullptr;
    UniqueGlobal memory(GlobalAlloc(GMEM_FIXED, bytes.size()));
    if (!memory)
        return nullptr;
    void* data = GlobalLock(memory.get());
    if (!data)
        return nullptr;
    std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(memory.get());
    // GDI+ keeps its own reference to the stream for as long as the image reads from it.
    UniqueCom<IStream> stream;
    if (CreateStreamOnHGlobal(memory.get(), FALSE, stream.put()) != S_OK || !stream)
        return nullptr;
    UniqueGpImage image;
    if (GdipLoadImageFromStream(stream.get(), image.put()) != Ok || !image)
        return nullptr;
    image_ = std::move(image);
    streamMemory_ = std::move(memory);
    Changed();
    return image_.get();
}

GpImage* UiImage::LoadFromFile(const Text& path)
{
    Dispose();
    const std::wstring wide = TextToWide(path);
    if (wide.empty())
        return nullptr;
    if (GdipLoadImageFromFile(wide.c_str(), image_.put()) != Ok)
        image_.reset();
    Changed();
    return image_.get();
}

bool UiImage::CreateBitmap(int width, int height, int stride, void* scan0, PixelFormat format)
{
    Dispose();
    UniqueGpBitmap bitmap;
    if (GdipCreateBitmapFromScan0(width, height, stride, format, static_cast<BYTE*>(scan0), bitmap.put()) != Ok)
        return false;
    image_.reset(bitmap.release());
    Changed();
    return true;
}

namespace {

// A 32-bit icon whose alpha has values between 0 and 255 becomes an ARGB bitmap that owns
// a copy of the icon's pixels; for any other icon the result is null.
GpBitmap* BitmapFromPartialAlphaIcon(HICON icon)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return nullptr;
    // GetIconInfo creates both bitmaps for the caller, who must delete them; the wrappers do so on
    // every return below. A monochrome icon has no colour bitmap and is turned away by the next
    // test.
    IconBitmaps bitmaps{UniqueGdiObject(info.hbmMask), UniqueGdiObject(info.hbmColor)};
    BITMAP bm{};
    if (!bitmaps.colour || !GetObjectA(bitmaps.colour.get(), sizeof bm, &bm) || bm.bmBitsPixel < 32 ||
        bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    const int width = bm.bmWidth, height = bm.bmHeight;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = width;
    request.bmiHeader.biHeight = -height;  // top-down, like a GDI+ scan0
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    const int rows = GetDIBits(WindowDc::Screen().get(), static_cast<HBITMAP>(bitmaps.colour.get()), 0, UINT(height),
                               pixels.data(), &request, DIB_RGB_COLORS);
    // GetDIBits returns the number of rows it copied; a short count would leave part of the buffer
    // at zero.
    if (rows != height)
        return nullptr;
    bool partial = false;
    for (uint32_t pixel : pixels) {
        const uint32_t alpha = pixel >> 24;
        // Alpha 0 and 255 alone prove nothing, since icons without an alpha channel also have a
        // uniform top byte. A pixel such as 0x80FFFFFF, alpha 128, settles it.
        if (alpha >= 1 && alpha <= 254) {
            partial = true;
            break;
        }
    }
    if (!partial)
        return nullptr;
    // The bitmap gets pixel memory of its own: a view of a buffer that goes away with this
    // function (or of a locked bitmap after its unlock) would be read after it is gone.
    UniqueGpBitmap bitmap;
    if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, bitmap.put()) != Ok)
        return nullptr;
    Gdiplus::Rect area(0, 0, width, height);
    BitmapData data{};
    if (GdipBitmapLockBits(bitmap.get(), &area, ImageLockModeWrite, PixelFormat32bppARGB, &data) != Ok)
        return nullptr;
    // Rows are copied one at a time because the locked bitmap's stride is set by GDI+, while the
    // buffer is packed: in a 16-pixel-wide icon row 2 starts at pixel 32.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<BYTE*>(data.Scan0) + ptrdiff_t(y) * data.Stride, &pixels[size_t(y) * width],
                    size_t(width) * 4);
    GdipBitmapUnlockBits(bitmap.get(), &data);
    return bitmap.release();
}

}  // namespace

GpImage* UiImage::LoadFromIcon(HICON icon)
{
    Dispose();
    if (!icon)
        return nullptr;
    GpBitmap* bitmap = BitmapFromPartialAlphaIcon(icon);
    if (!bitmap && GdipCreateBitmapFromHICON(icon, &bitmap) != Ok)
        bitmap = nullptr;
    image_.reset(bitmap);
    Changed();
    return image_.get();
}

GpImage* UiImage::LoadFromHBitmap(HBITMAP source)
{
    Dispose();
    GpBitmap* bitmap = nullptr;
    if (!source || GdipCreateBitmapFromHBITMAP(source, nullptr, &bitmap) != Ok)
        return nullptr;
    image_.reset(bitmap);
    Changed();
    return image_.get();
}

int UiImage::Width() const
{
    UINT width = 0;
    if (!image_ || GdipGetImageWidth(image_.get(), &width) != Ok)
        return 0;
    return int(width);
}

int UiImage::Height() const
{
    UINT height = 0;
    if (!image_ || GdipGetImageHeight(image_.get(), &height) != Ok)
        return 0;
    return int(height);
}

uint32_t UiImage::GetPixel(int x, int y) const
{
    ARGB argb = 0;
    if (!image_ || GdipBitmapGetPixel(static_cast<GpBitmap*>(image_.get()), x, y, &argb) != Ok)
        return 0;
    return argb;
}

int UiImage::FrameCount() const
{
    if (!image_)
        return 0;
    // Some decoders report one frame in the time dimension for a still picture; only an
    // image that lists the dimension has frames in it.
    UINT dimensions = 0;
    if (GdipImageGetFrameDimensionsCount(image_.get(), &dimensions) != Ok || dimensions == 0)
        return 0;
    // GDI+ wants the array sized to exactly the count it reported, hence the two calls.
    std::vector<GUID> list(dimensions);
    if (GdipImageGetFrameDimensionsList(image_.get(), list.data(), dimensions) != Ok)
        return 0;
    bool hasTime = false;
    for (const GUID& dimension : list)
        hasTime = hasTime || IsEqualGUID(dimension, FRAME_DIMENSION_TIME);
    if (!hasTime)
        return 0;
    UINT count = 0;
    if (GdipImageGetFrameCount(image_.get(), &FRAME_DIMENSION_TIME, &count) != Ok)
        return 0;
    return int(count);
}

bool UiImage::GetFrameDelays(std::vector<int>& delays) const
{
    if (!image_)
        return false;
    UINT size = 0;
    // The size covers the PropertyItem header and the values stored behind it in the same block,
    // so anything smaller than the header cannot be a usable item.
    if (GdipGetPropertyItemSize(image_.get(), PROPERTY_TAG_FRAME_DELAY, &size) != Ok || size < sizeof(PropertyItem))
        return false;
    std::vector<unsigned char> buffer(size, 0);
    PropertyItem* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (GdipGetPropertyItem(image_.get(), PROPERTY_TAG_FRAME_DELAY, size, item) != Ok)
        return false;
    if ((item->type != PROPERTY_TYPE_LONG && item->type != PROPERTY_TYPE_SLONG) || item->length == 0 || !item->value)
        return false;
    // The value must lie inside the buffer GDI+ filled.
    const unsigned char* value = static_cast<const unsigned char*>(item->value);
    if (value < buffer.data() || value + item->length > buffer.data() + buffer.size())
        return false;
    // length is in bytes and each delay takes four: 12 bytes give 3 delays, and a remainder of
    // fewer than four bytes is dropped.
    std::vector<int> result(item->length / 4);
    std::memcpy(result.data(), value, result.size() * 4);
    delays = std::move(result);
    return true;
}

bool UiImage::SelectFrame(int index)
{
    const bool selected = image_ && GdipImageSelectActiveFrame(image_.get(), &FRAME_DIMENSION_TIME, UINT(index)) == Ok;
    Changed();
    return selected;
}

int UiImage::RotateFlip(RotateFlipType type)
{
    const int status = int(GdipImageRotateFlip(image_.get(), type));
    Changed();
    return status;
}

bool UiImage::ConvertToPremultiplied()
{
    if (!image_ || FrameCount() > 1)
        return false;
    PixelFormat format = 0;
    if (GdipGetImagePixelFormat(image_.get(), &format) != Ok)
        return false;
    if (format == PixelFormat32bppPARGB)
        return true;
    const int width = Width(), height = Height();
    GpBitmap* copy = nullptr;
    if (GdipCloneBitmapAreaI(0, 0, width, height, PixelFormat32bppPARGB, static_cast<GpBitmap*>(image_.get()), &copy) !=
        Ok)
        return false;
    Dispose();
    image_.reset(copy);
    Changed();
    return true;
}
