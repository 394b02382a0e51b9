#include "engine/push_button.h"

#include "engine/engine_startup.h"
#include "engine/repaint.h"
#include "engine/ui_window.h"

#include "platform/gdiplus_api.h"
#include "platform/text_ops.h"

UiButton::~UiButton()
{
    ReleaseFont();
}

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
    Register(host, MakeRectF(x, y, width, height), ELEMENT_KIND_BUTTON, visible, 1);
    RegisterAccessKey(HostWindow(), Id(), text_);
    UiWindow* window = GetWindowOwner(WindowIndex());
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
        if (fadeAlpha_ >= 255) {
            KillTimer(hwnd, wParam);
            fadeAlpha_ = 0;
        } else {
            fadeAlpha_ += FADE_ALPHA_STEP;
            PresentRect(windowIndex, Rect(), fadeAlpha_);
        }
        break;
    default:
        break;
    }
    return 0;
}

int UiButton::Checked(std::optional<int> value)
{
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
        RegisterAccessKey(HostWindow(), Id(), text_);
        Redraw();
    }
    return text_;
}

void UiButton::SetImage(const ByteSet& bytes)
{
    image_.LoadFromBytes(bytes);
    Redraw();
}

void UiButton::SetTextColor(Argb argb)
{
    textColor_ = argb;
    Redraw();
}

int UiButton::AutoTextColor(std::optional<int> value)
{
    if (value)
        autoTextColor_ = *value;
    return autoTextColor_;
}

bool RegisterAccessKey(HWND window, int elementId, const ::Text& text)
{
    if (!window || elementId == 0)
        return false;
    const size_t i = FindFirstCharacterOf(text, "&");
    if (i == ::Text::npos)
        return false;
    const int code = i + 1 < size_t(TextLength(text)) ? static_cast<signed char>(text[i + 1]) : 0;
    return SendMessageA(window, UIM_SET_ACCESS_KEY, WPARAM(elementId), LPARAM(code)) == 1;
}
