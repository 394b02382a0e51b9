// UiImage holds one GDI+ image together with the memory it reads from. Every load
// releases what the holder had first, so one holder serves again and again.
#pragma once

#include "platform/gdiplus_api.h"

#include <string>
#include <vector>

#include "platform/handles.h"
#include "platform/types.h"

class UiImage {
public:
    UiImage() = default;
    ~UiImage() { Dispose(); }
    UiImage(const UiImage&) = delete;
    UiImage& operator=(const UiImage&) = delete;
    UiImage(UiImage&& other) noexcept;
    UiImage& operator=(UiImage&& other) noexcept;

    // The image goes first: GDI+ may still read from the stream memory until it is disposed.
    void Dispose();

    Gdiplus::GpImage* LoadFromBytes(const ByteSet& bytes);
    Gdiplus::GpImage* LoadFromFile(const Text& path);
    // stride 0 and no scan0: GDI+ allocates the pixels.
    bool CreateBitmap(int width, int height, int stride = 0, void* scan0 = nullptr,
                      Gdiplus::PixelFormat format = PixelFormat32bppARGB);
    // A 32-bit icon with partial alpha keeps its per-pixel alpha; other icons go through
    // GDI+'s own icon conversion.
    Gdiplus::GpImage* LoadFromIcon(HICON icon);
    Gdiplus::GpImage* LoadFromHBitmap(HBITMAP bitmap);

    Gdiplus::GpImage* Handle() const { return image_.get(); }
    // Adopts image: what the holder had is released first, unless it is that same image.
    void SetHandle(Gdiplus::GpImage* image);

    int Width() const;
    int Height() const;
    uint32_t GetPixel(int x, int y) const;  // ARGB; 0 when there is no such pixel
    // Frames in the time dimension; 0 for an image without that dimension (a still PNG).
    int FrameCount() const;
    // Delays in hundredths of a second, in frame order; false leaves delays as they were.
    bool GetFrameDelays(std::vector<int>& delays) const;
    bool SelectFrame(int index);
    // Replaces a still bitmap by a copy in premultiplied ARGB, the form the back buffers
    // hold, so that drawing it needs no conversion each time. Animated images stay as they are.
    bool ConvertToPremultiplied();
    int RotateFlip(Gdiplus::RotateFlipType type);

    bool HoldsStreamMemory() const { return static_cast<bool>(streamMemory_); }
    // A number that changes with every change of the image (a load, a dispose, a new
    // handle, a conversion, a rotation, another frame) and that no other image state of
    // any holder has had: what was read from the image holds while it stays the same.
    uint32_t Generation() const { return generation_; }

private:
    void Changed();

    // Declared in this order so that the image goes before the memory it reads from.
    UniqueGlobal streamMemory_;
    UniqueGpImage image_;
    uint32_t generation_ = 0;
};

// GDI+'s FrameDimensionTime.
extern const GUID FRAME_DIMENSION_TIME;
