/*
 * Draws skin images with GDI+, either cut into nine pieces whose corners keep their size or as one
 * layer inside a clip. NineGridPieces does the geometry alone, and DrawNineGrid hands its usable
 * pieces to GDI+. DrawSkinImage sets the clip, draws in one of three ways and takes the clip away
 * again; FadeBand sizes the strips of the fading way.
 */
#include "engine/nine_grid.h"

#include "engine/image.h"

#include "platform/gdiplus_api.h"

// The band is not continuous in the side: 100 gives 50, while 101 gives 100.
int FadeBand(int side)
{
    return side > 100 ? 100 : side / 2;
}

std::array<NineGridPiece, 9> NineGridPieces(int width, int height, const RectF& d, const RectF& c)
{
    const double W = width, H = height;
    const double cx = c.x, cy = c.y, cw = c.width, ch = c.height;
    const double dx = d.x, dy = d.y, dw = d.width, dh = d.height;
    // r and b are what the image has right of and below the centre; mw and mh are what the
    // destination has left between the corners. An image 30 wide with a centre at 10, 10 wide, has
    // r = 10: drawn 100 wide the middle gets 80, drawn 15 wide it gets -5, which DrawNineGrid
    // skips.
    const double r = W - cx - cw, b = H - cy - ch;
    const double mw = dw - cx - r, mh = dh - cy - b;
    return {{
        {MakeRectF(0, 0, cx, cy), MakeRectF(dx, dy, cx, cy)},
        {MakeRectF(cx, 0, cw, cy), MakeRectF(dx + cx, dy, mw, cy)},
        {MakeRectF(W - r, 0, r, cy), MakeRectF(dx + dw - r, dy, r, cy)},
        {MakeRectF(0, cy, cx, ch), MakeRectF(dx, dy + cy, cx, mh)},
        {MakeRectF(cx, cy, cw, ch), MakeRectF(dx + cx, dy + cy, mw, mh)},
        {MakeRectF(W - r, cy, r, ch), MakeRectF(dx + dw - r, dy + cy, r, mh)},
        {MakeRectF(0, H - b, cx, b), MakeRectF(dx, dy + dh - b, cx, b)},
        {MakeRectF(cx, H - b, cw, b), MakeRectF(dx + cx, dy + dh - b, mw, b)},
        {MakeRectF(W - r, H - b, r, b), MakeRectF(dx + dw - r, dy + dh - b, r, b)},
    }};
}

void DrawNineGrid(GpGraphics* graphics, GpImage* image, const RectF& dest, const RectF& centre)
{
    if (!image)
        return;
    UINT width = 0, height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    for (const NineGridPiece& piece : NineGridPieces(int(width), int(height), dest, centre)) {
        // GDI+ mirrors a piece whose size is negative; such a piece has no room at all.
        if (piece.source.width <= 0 || piece.source.height <= 0 || piece.dest.width <= 0 || piece.dest.height <= 0)
            continue;
        GdipDrawImageRectRect(graphics, image, piece.dest.x, piece.dest.y, piece.dest.width, piece.dest.height,
                              piece.source.x, piece.source.y, piece.source.width, piece.source.height, UnitPixel,
                              nullptr, nullptr, nullptr);
    }
}

void DrawSkinImage(GpGraphics* graphics, const UiImage& skin, const RectF& rect, int clipDiameter, Argb backColour,
                   bool stretch, GpImageAttributes* attributes, bool fadeEdges)
{
    GpImage* image = skin.Handle();
    if (!image)
        return;
    UniquePath clipPath;
    if (clipDiameter == 0) {
        SetClipRectF(graphics, rect);
    } else {
        clipPath = CreateRoundClipPath(rect, clipDiameter);
        SetClipPath(graphics, clipPath.get());
    }
    const int W = skin.Width(), H = skin.Height();
    // stretch wins when fadeEdges is set as well.
    if (stretch) {
        GdipDrawImageRectRect(graphics, image, rect.x, rect.y, rect.width, rect.height, 0, 0, float(W), float(H),
                              UnitPixel, attributes, nullptr, nullptr);
    } else if (fadeEdges) {
        // The fade is composed in a bitmap of its own, over an opaque back colour, so that the
        // gradients end in exactly the colour around the picture. With an empty rectangle or a
        // failed bitmap nothing is drawn.
        const int bw = int(rect.width), bh = int(rect.height);
        GpBitmap* bitmap = nullptr;
        if (bw > 0 && bh > 0 && GdipCreateBitmapFromScan0(bw, bh, 0, PixelFormat32bppARGB, nullptr, &bitmap) == Ok) {
            // Declared before canvas, so that the graphics object is destroyed before the bitmap
            // it draws on.
            UniqueGpImage owner(bitmap);
            UniqueGraphics canvas;
            if (GdipGetImageGraphicsContext(bitmap, canvas.put()) == Ok) {
                GdipGraphicsClear(canvas.get(), SetArgbAlpha(backColour, 255));
                GdipDrawImageRect(canvas.get(), image, 0, 0, float(W), float(H));
                const int bandW = FadeBand(W), bandH = FadeBand(H);
                const Argb clear = SetArgbAlpha(backColour, 0), opaque = SetArgbAlpha(backColour, 255);
                // The strips follow the picture's size, not the rectangle's. With W = 300 the
                // right one runs from x = 200 to 301, one pixel beyond the picture's last column.
                // The two overlap in the bottom right corner, which fades twice.
                FillLinearGradient(canvas.get(), MakeRectF(0, H - bandH, W, bandH + 1), clear, opaque,
                                   LinearGradientModeVertical);
                FillLinearGradient(canvas.get(), MakeRectF(W - bandW, 0, bandW + 1, H), clear, opaque,
                                   LinearGradientModeHorizontal);
                // The graphics object is let go before the bitmap serves as a source.
                canvas.reset();
                GdipDrawImageRectRect(graphics, bitmap, rect.x, rect.y, rect.width, rect.height, 0, 0, rect.width,
                                      rect.height, UnitPixel, attributes, nullptr, nullptr);
            }
        }
    } else {
        // At natural size a picture larger than rect is cut by the clip set above.
        GdipDrawImageRectRect(graphics, image, rect.x, rect.y, float(W), float(H), 0, 0, float(W), float(H), UnitPixel,
                              attributes, nullptr, nullptr);
    }
    ResetClip(graphics);
}
