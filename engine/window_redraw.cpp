#include "engine/caption_layout.h"
#include "engine/drawing.h"
#include "engine/nine_grid.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"
#include "engine/window_registry.h"

#include "platform/gdiplus_api.h"

namespace {

// The colour matrix that scales the skin's alpha by the window's and keeps its colours.
UniqueImageAttributes AlphaAttributes(int alpha)
{
    UniqueImageAttributes attributes;
    if (GdipCreateImageAttributes(attributes.put()) != Ok)
        return attributes;
    ColorMatrix matrix{};
    matrix.m[0][0] = 1.0f;
    matrix.m[1][1] = 1.0f;
    matrix.m[2][2] = 1.0f;
    // The factor is a fraction of full alpha: 255 leaves the skin as it is and 128 scales its
    // alpha by about 0.502.
    matrix.m[3][3] = float(double(alpha) / 255.0);
    matrix.m[4][4] = 1.0f;
    GdipSetImageAttributesColorMatrix(attributes.get(), ColorAdjustTypeBitmap, TRUE, &matrix, nullptr,
                                      ColorMatrixFlagsDefault);
    return attributes;
}

}  // namespace

bool UiWindow::Redraw(const ByteSet* skinBytes, std::optional<COLORREF> backColorArg, bool fadeIn)
{
    WindowRecord* record = Record();
    if (!record || !record->windowDc)
        return false;
    inputLock = 1;
    if (skinBytes)
        LoadSkin(*skinBytes);
    const int W = skinImage.Width(), H = skinImage.Height();
    const bool hasSkin = skinImage.Handle() != nullptr;
    if ((!backColorArg || *backColorArg == COLORREF(-1))) {
        if (hasSkin)
            backColor = skinBackColour;
    } else {
        backColor = *backColorArg;
    }
    const HWND hwnd = record->hwnd;
    const int cx = size.cx, cy = size.cy;
    const int m = FrameMargin(hwnd);
    GpGraphics* background = record->backgroundGraphics;
    // Whole pictures go through the DC; the shapes around them through the bitmap.
    GpGraphics* pictures = backgroundBuffer.PictureGraphics();
    GpImage* skin = skinImage.Handle();

    if (frameStyle == FRAME_SKIN) {
        backgroundBuffer.Clear(ColorToArgb(0xFFFFFF, 0));
        if (hasSkin) {
            if (IsRectEmpty(&nineGridCenter))
                GdipDrawImageRect(pictures, skin, 0, 0, float(W), float(H));
            else
                DrawNineGrid(pictures, skin, MakeRectF(0, 0, cx, cy), RectToRectF(nineGridCenter));
        }
    } else if (record->alpha == -1) {
        const RectF inner = MakeRectF(m, m, cx - 2 * m, cy - 2 * m);
        const Argb backFill = ColorToArgb(backColor, 255);
        if (hasSkin && record->stretchSkin == 0) {
            // At its natural size the skin is laid over the back colour in memory, in the
            // same pass as the fill, with the pixels GDI+ gives and at a fraction of its
            // cost; its pixels are read once per skin.
            if (!skinPixels.Holds(skinImage))
                skinPixels.Read(skinImage);
            if (!skinPixels.ClearAndLayOver(backgroundBuffer, backFill, m, m)) {
                backgroundBuffer.Clear(backFill);
                GdipDrawImageRect(pictures, skin, float(m), float(m), float(W), float(H));
            }
            if (fadeSkinEdges) {
                const int bandW = FadeBand(W), bandH = FadeBand(H);
                backgroundBuffer.Flush();
                FillFadeBand(backgroundBuffer, MakeRectF(m, H + m - bandH + 1, W + m, bandH), backColor, true);
                FillFadeBand(backgroundBuffer, MakeRectF(W + m - bandW + 1, m, bandW, H + m), backColor, false);
            }
        } else {
            backgroundBuffer.Clear(backFill);
            if (hasSkin)
                GdipDrawImageRect(pictures, skin, inner.x, inner.y, inner.width, inner.height);
        }
    } else {
        const RectF inner = MakeRectF(m, m, cx - 2 * m, cy - 2 * m);
        const int a = record->alpha < 0 ? 0 : record->alpha > 255 ? 255 : record->alpha;
        backgroundBuffer.Clear(ColorToArgb(0xFFFFFF, 0));
        const Argb fill = ColorToArgb(backColor, a);
        if (frameStyle == FRAME_SQUARE)
            FillRectF(background, inner, fill);
        else
            DrawRoundRect(background, inner, 7.0f, fill, std::nullopt);
        backgroundBuffer.Flush();
        if (hasSkin) {
            UniqueImageAttributes attributes = AlphaAttributes(a);
            if (frameStyle == FRAME_SQUARE && record->stretchSkin == 0)
                DrawSkinImage(pictures, skinImage, inner, 0, fill, false, attributes.get(), fadeSkinEdges != 0);
            else if (frameStyle == FRAME_SQUARE)
                GdipDrawImageRectRect(pictures, skin, inner.x, inner.y, inner.width, inner.height, 0, 0, float(W),
                                      float(H), UnitPixel, attributes.get(), nullptr, nullptr);
            else
                DrawSkinImage(pictures, skinImage, inner, 9, fill, record->stretchSkin != 0, attributes.get(),
                              fadeSkinEdges != 0);
        }
    }
    backgroundBuffer.Flush();

    if (paintHook)
        paintHook(hwnd, background, record->backgroundDc, cx, cy);
    record = Record();
    if (!record)
        return false;
    backgroundBuffer.Flush();
    BitBlt(record->composeDc, 0, 0, cx, cy, record->backgroundDc, 0, 0, SRCCOPY);

    if (frameStyle != FRAME_SKIN) {
        if (captionStyle != 0 && (captionStyle & CAPTION_ICON)) {
            const RectF at = CaptionRowLayout(cx, m, captionStyle, {}).icon;
            const int x = int(at.x), y = int(at.y);
            // Turning an icon into a GDI+ picture costs more than drawing it: the picture
            // is kept while the window keeps the same icon.
            const HICON windowIcon = GetWindowIcon(hwnd);
            if (windowIcon != captionIconSource || !captionIcon.Handle()) {
                captionIcon.LoadFromIcon(windowIcon);
                captionIconSource = windowIcon;
            }
            if (windowIcon && captionIcon.Handle())
                GdipDrawImageRectRect(background, captionIcon.Handle(), at.x, at.y, at.width, at.height, 0, 0,
                                      float(captionIcon.Width()), float(captionIcon.Height()), UnitPixel, nullptr,
                                      nullptr, nullptr);
            backgroundBuffer.Flush();
            BitBlt(record->composeDc, x, y, int(at.width), int(at.height), record->backgroundDc, x, y, SRCCOPY);
            iconElement.Move(x, y);
        }
        DrawCaptionText(GetWindowTextString(hwnd));
    }
    LayoutCaptionButtons(m);
    if (afterPaintHook)
        afterPaintHook(hwnd, background, record->backgroundDc, cx, cy);
    RepaintElements();
    record = Record();
    if (!record)
        return false;

    if (frameStyle != FRAME_SKIN) {
        // The system rebuilds a window's shape on every SetWindowRgn; an unchanged one is kept.
        const WindowShape shape{cx, cy, m, frameStyle};
        if (record->alpha == -1 && !(shape == appliedShape)) {
            SetRoundWindowRegion(hwnd, cx, cy, m, frameStyle);
            appliedShape = shape;
        }
        DrawWindowFrame(windowIndex, cx, cy, m, frameStyle);
        if (record->alpha != -1 && m > 0)
            DrawWindowGlow(record->composeGraphics, MakeRectF(m, m, cx - 2 * m, cy - 2 * m), frameStyle);
    }
    composeBuffer.Flush();
    if (fadeIn) {
        SetElementTimer(hwnd, UI_FADE_TIMER_ID);
        return true;
    }
    if (record->alpha == -1) {
        BitBlt(record->windowDc, 0, 0, cx, cy, record->composeDc, 0, 0, SRCCOPY);
    } else {
        BitBlt(record->layeredDc, 0, 0, cx, cy, record->composeDc, 0, 0, SRCCOPY);
        PresentLayeredWindow(hwnd, record->layeredDc, cx, cy);
    }
    inputLock = 0;
    return true;
}

void UiWindow::LayoutCaptionButtons(int margin)
{
    if (captionStyle == 0)
        return;
    std::vector<int> kinds;
    for (auto& button : captionButtons)
        kinds.push_back(button->Kind());
    // The kinds are passed in the order of captionButtons, and the row is read back by the same
    // index, so button i gets place i. Positions are cut to whole pixels.
    const CaptionRow row = CaptionRowLayout(size.cx, margin, captionStyle, kinds);
    for (size_t i = 0; i < captionButtons.size(); ++i)
        captionButtons[i]->Move(int(row.buttons[i].x), int(row.buttons[i].y));
}

Gdiplus::GpImage* UiWindow::SkinImageHandle(std::optional<Gdiplus::GpImage*> image)
{
    if (image) {
        skinImage.SetHandle(*image);
        SampleSkinBackColour();
    }
    return skinImage.Handle();
}
