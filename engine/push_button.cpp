/*
 * Draws a push button and reacts to its messages. Paint and mouse messages go to DrawLook, which
 * picks a look, gets the places of image and text from LayoutButton and paints through
 * PaintInPlace; timer messages step the fade by way of fadeAlpha_. lastDrawnMessage_ remembers
 * what the screen shows, so that repeated mouse messages do not draw again. Text, image, colour
 * and check mark are stored first and then redrawn. RegisterAccessKey tells the window which key
 * belongs to the button.
 */
#include "engine/push_button.h"

#include "engine/drawing.h"
#include "engine/element_text.h"
#include "engine/engine_startup.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"

#include "platform/gdiplus_api.h"
#include "platform/text_ops.h"

const ButtonLook BUTTON_LOOK_DISABLED{0, 20, 0xFFFFFF, 50, 0xECECEC, 100, 100};
const ButtonLook BUTTON_LOOK_CHECKED{0, 80, 0xFFFFFF, 120, 0xFFFFFF, 80, 20};
// All alphas are 0, so a resting unchecked button shows just its image and text.
const ButtonLook BUTTON_LOOK_UNCHECKED{0, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0};
const ButtonLook BUTTON_LOOK_HOVER{0, 80, 0xFFFFFF, 120, 0xFFFFFF, 100, 10};
const ButtonLook BUTTON_LOOK_PRESSED{0, 80, 0xFFFFFF, 80, 0xFFFFFF, 10, 120};

// Margins are 4 pixels, with 2 between image and text. A 100 x 30 button at (0, 0) with a 16 pixel
// wide image beside the text gets the image at (4, 4), 16 x 22, and the text at (22, 4), 74 x 22,
// ending at 96. With an image the rectangle is cut to whole pixels first; without one the text
// keeps the fractions.
ButtonLayout LayoutButton(const RectF& rect, bool hasImage, bool imageAbove, int iw, int ih, bool pressed)
{
    const int L = int(rect.x), T = int(rect.y), W = int(rect.width), H = int(rect.height);
    ButtonLayout layout{rect, rect};
    if (!hasImage) {
        layout.textRect =
            MakeRectF(double(rect.x) + 4, double(rect.y) + 4, double(rect.width) - 8, double(rect.height) - 8);
    } else if (imageAbove) {
        layout.imageRect = MakeRectF(L + 4, T + 4, W - 8, ih);
        layout.textRect = MakeRectF(L + 4, T + ih + 6, W - 8, H - ih - 10);
    } else {
        layout.imageRect = MakeRectF(L + 4, T + 4, iw, H - 8);
        layout.textRect = MakeRectF(L + iw + 6, T + 4, W - iw - 10, H - 8);
    }
    // Image and text move together by one pixel, which makes the button look pushed in; the
    // outline stays.
    if (pressed) {
        AdjustRectF(layout.imageRect, 1, 1);
        AdjustRectF(layout.textRect, 1, 1);
    }
    return layout;
}

UiButton::~UiButton()
{
    ReleaseFont();
}

// font_ is cleared first, so it does not point at a font already deleted.
void UiButton::ReleaseFont()
{
    // DefaultFont belongs to the engine and outlives every button; only a font made for
    // this button is deleted.
    font_ = nullptr;
    ownFont_.reset();
}

int UiButton::Create(HWND host, const ::Text& text, int x, int y, int width, int height, int checked,
                     const ByteSet& imageBytes, int imageAbove, Argb textColor, std::optional<::Text> fontFamily,
                     std::optional<int> fontSize, std::optional<int> fontStyle, std::optional<int> alignment,
                     int formatFlags, int trimming, int hotkeyPrefix, int textEffect, std::optional<int> roundCorners,
                     int visible)
{
    image_.LoadFromBytes(imageBytes);
    imageWidth_ = image_.Width();
    imageHeight_ = image_.Height();
    text_ = text;
    imageAbove_ = imageAbove;
    checked_ = checked;
    // A second Create makes a new font; the one the first made is not left behind.
    ReleaseFont();
    // One given font argument is enough for a font of its own, and the others are filled in: a
    // size of 16 alone gives the default font's family at 16 with style 0.
    if (!fontFamily && !fontSize && !fontStyle) {
        font_ = DefaultFont;
    } else {
        ownFont_ = CreateFontByName(fontFamily.value_or(GetFontFamilyName(DefaultFont)), float(fontSize.value_or(12)),
                                    fontStyle.value_or(0));
        font_ = ownFont_.get();
    }
    alignment_ = alignment.value_or(imageAbove ? 4 : 3);
    formatFlags_ = formatFlags;
    trimming_ = trimming;
    hotkeyPrefix_ = hotkeyPrefix;
    textEffect_ = textEffect;
    textColor_ = textColor;
    // The element's id and window index are used from here on, so registration comes before the
    // access key and the window lookup.
    Register(host, MakeRectF(x, y, width, height), ELEMENT_KIND_BUTTON, visible, 1);
    RegisterAccessKey(HostWindow(), Id(), text_);
    UiWindow* window = GetWindowOwner(WindowIndex());
    // A value from the caller decides, 0 meaning square corners; without one, the window's frame
    // style does. DrawLook only tests this for being non-zero and has its own diameters.
    roundCorners_ = roundCorners ? (*roundCorners ? 7 : 0) : (window && window->frameStyle != 0 ? 7 : 0);
    if (visible)
        Redraw();
    return Id();
}

int UiButton::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int windowIndex, int elementIndex,
                        int present)
{
    switch (msg) {
    case WM_DESTROY:
        image_.Dispose();
        ReleaseFont();
        break;
    case WM_TIMER:
        StepFade(hwnd, wParam, windowIndex, fadeAlpha_);
        break;
    case WM_PAINT:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        DrawLook(hwnd, msg, windowIndex, elementIndex, present);
        break;
    default:
        break;
    }
    return 0;
}

void UiButton::DrawLook(HWND hwnd, UINT msg, int windowIndex, int elementIndex, int present)
{
    // The look on the screen is this message's already, or a disabled button ignores the mouse.
    if (msg != WM_PAINT && ((Disabled() && present == 1) || msg == lastDrawnMessage_))
        return;
    UiWindow* window = GetWindowOwner(windowIndex);
    // Moves during a press keep the pressed look.
    if (msg == WM_MOUSEMOVE && window && window->pressedIndex == elementIndex)
        return;
    const ButtonLook* look = &BUTTON_LOOK_UNCHECKED;
    int startAlpha = 51;
    bool pressed = false;
    // Tested before the message, so a disabled button looks disabled even when it is checked.
    if (Disabled()) {
        look = &BUTTON_LOOK_DISABLED;
        startAlpha = 204;
    } else if (msg == WM_PAINT) {
        look = checked_ ? &BUTTON_LOOK_CHECKED : &BUTTON_LOOK_UNCHECKED;
    } else if (msg == WM_MOUSEMOVE) {
        look = &BUTTON_LOOK_HOVER;
        startAlpha = 153;
    } else {
        look = &BUTTON_LOOK_PRESSED;
        startAlpha = 153;
        pressed = true;
    }
    const bool hasImage = image_.Handle() != nullptr;
    // outline is a copy that shrinks while drawing; the layout is taken from it first, while it
    // still has the full size.
    PaintInPlace(windowIndex, elementIndex, present, fadeAlpha_, startAlpha, [&](GpGraphics* graphics, RectF outline) {
        const ButtonLayout layout =
            LayoutButton(outline, hasImage, imageAbove_ != 0, imageWidth_, imageHeight_, pressed);
        if (roundCorners_) {
            DrawRoundRect(graphics, outline, 6.0f, std::nullopt, ColorToArgb(look->outer, look->outerAlpha));
            // The inner frame and the gradient lie one pixel inside: 100 x 30 at (0, 0) becomes 98
            // x 28 at (1, 1).
            AdjustRectF(outline, 1, 1, -2, -2);
            DrawRoundRect(graphics, outline, 4.0f, std::nullopt, ColorToArgb(look->inner, look->innerAlpha));
        } else {
            DrawFrameRect(graphics, outline, ColorToArgb(look->outer, look->outerAlpha));
            AdjustRectF(outline, 1, 1, -2, -2);
            DrawFrameRect(graphics, outline, ColorToArgb(look->inner, look->innerAlpha));
        }
        FillLinearGradient(graphics, outline, ColorToArgb(look->fill, look->fillAlphaTop),
                           ColorToArgb(look->fill, look->fillAlphaBottom));
        if (hasImage)
            DrawImageInRect(graphics, image_.Handle(), layout.imageRect.x, layout.imageRect.y, layout.imageRect.width,
                            layout.imageRect.height, true);
        if (autoTextColor_) {
            // Only the alpha byte of the earlier colour survives, 0xFF included.
            const int alpha = int(int32_t(textColor_) >> 24);
            const COLORREF colour = IsBackgroundDark(windowIndex, layout.textRect) ? 0xFFFFFF : 0;
            // The shift of a signed value turns an alpha of 0xFF into -1, and the mask brings it
            // back to 0xFF. An earlier colour of 0x80123456 becomes 0x80FFFFFF on a dark
            // background. The result is stored, so the earlier colour is lost for good.
            textColor_ = (uint32_t(alpha) & 0xFF) << 24 | ColorToArgb(colour, 0);
        }
        DrawElementText(layout.textRect, graphics, text_, font_, textColor_, alignment_, trimming_, hotkeyPrefix_,
                        formatFlags_, textEffect_);
    });
    lastDrawnMessage_ = msg;
}

int UiButton::Checked(std::optional<int> value)
{
    // Setting the state it already has costs no redraw; without a value the call only reads.
    if (value && *value != checked_) {
        checked_ = *value;
        Redraw();
    }
    return checked_;
}

::Text UiButton::Text(std::optional<::Text> value)
{
    if (value) {
        text_ = *value;
        // The new text may name another key, so it is announced again.
        RegisterAccessKey(HostWindow(), Id(), text_);
        Redraw();
    }
    return text_;
}

void UiButton::SetImage(const ByteSet& bytes)
{
    // The layout keeps the first picture's size.
    image_.LoadFromBytes(bytes);
    Redraw();
}

void UiButton::SetTextColor(Argb argb)
{
    // While the automatic colour is on, the next drawing keeps just the alpha of this value.
    textColor_ = argb;
    Redraw();
}

int UiButton::AutoTextColor(std::optional<int> value)
{
    // Nothing is redrawn here; the setting shows at the next drawing.
    if (value)
        autoTextColor_ = *value;
    return autoTextColor_;
}

bool RegisterAccessKey(HWND window, int elementId, const ::Text& text)
{
    // Without a window there is no one to tell, and id 0 names no element.
    if (!window || elementId == 0)
        return false;
    // "&&" stands for one ampersand, as GDI+ shows it: the key is the first "&" alone.
    for (int at = FindText(text, "&"); at != -1; at = FindText(text, "&", at + 2)) {
        const size_t i = size_t(at) - 1;
        if (i + 1 < text.size() && text[i + 1] == '&')
            continue;
        // An ampersand at the very end sends 0. The cast makes characters above 0x7F negative, and
        // they reach the window that way. Only an answer of 1 counts as registered.
        const int code = i + 1 < size_t(TextLength(text)) ? static_cast<signed char>(text[i + 1]) : 0;
        return SendMessageA(window, UIM_SET_ACCESS_KEY, WPARAM(elementId), LPARAM(code)) == 1;
    }
    return false;
}
