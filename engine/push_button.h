// UiButton: the engine's push button, a drawn element of kind 7 with an optional picture
// and a text whose character after the first "&" is its access key.
#pragma once

#include "platform/gdiplus_api.h"

#include <optional>

#include "engine/colour.h"
#include "engine/element.h"
#include "engine/image.h"

constexpr Argb BUTTON_DEFAULT_TEXT_COLOUR = 0xD2000000;

// One look of a push button: the outer and inner outline and a vertical fill, each colour
// with its alpha, and the fade alpha the look starts from.
struct ButtonLook {
    COLORREF outer;
    int outerAlpha;
    COLORREF inner;
    int innerAlpha;
    COLORREF fill;
    int fillAlphaTop;
    int fillAlphaBottom;
};
extern const ButtonLook BUTTON_LOOK_DISABLED, BUTTON_LOOK_CHECKED, BUTTON_LOOK_UNCHECKED, BUTTON_LOOK_HOVER,
    BUTTON_LOOK_PRESSED;

// Where the picture and the text go in a button's rectangle (L, T, W, H its integer
// position and size, iw and ih the picture's first size); pressed moves both by (1, 1).
struct ButtonLayout {
    RectF imageRect;
    RectF textRect;
};
ButtonLayout LayoutButton(const RectF& rect, bool hasImage, bool imageAbove, int imageWidth, int imageHeight,
                          bool pressed);

class UiButton : public UiElement {
public:
    UiButton() = default;
    ~UiButton() override;

    int OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int windowIndex, int elementIndex,
                  int present) override;
    // Creates and registers the button on host (a skinned window); returns its id, 0 when
    // host is not skinned.
    int Create(HWND host, const ::Text& text, int x, int y, int width, int height, int checked = 0,
               const ByteSet& imageBytes = {}, int imageAbove = 0, Argb textColor = BUTTON_DEFAULT_TEXT_COLOUR,
               std::optional<::Text> fontFamily = std::nullopt, std::optional<int> fontSize = std::nullopt,
               std::optional<int> fontStyle = std::nullopt, std::optional<int> alignment = std::nullopt,
               int formatFlags = 0x1000, int trimming = 0, int hotkeyPrefix = 1, int textEffect = 0,
               std::optional<int> roundCorners = std::nullopt, int visible = 1);

    int Checked(std::optional<int> value = std::nullopt);
    ::Text Text(std::optional<::Text> value = std::nullopt);
    void SetImage(const ByteSet& bytes);
    void SetTextColor(Argb argb);
    int AutoTextColor(std::optional<int> value = std::nullopt);

    Gdiplus::GpFont* Font() const { return font_; }
    int Alignment() const { return alignment_; }
    int FormatFlags() const { return formatFlags_; }
    Argb TextColor() const { return textColor_; }
    int RoundCorners() const { return roundCorners_; }
    int FadeAlpha() const { return fadeAlpha_; }
    UiImage& Image() { return image_; }

    UINT LastDrawnMessage() const { return lastDrawnMessage_; }

private:
    void ReleaseFont();
    void DrawLook(HWND hwnd, UINT msg, int windowIndex, int elementIndex, int present);

    UINT lastDrawnMessage_ = 0;
    UiImage image_;
    int imageAbove_ = 0;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    int fadeAlpha_ = 0;
    ::Text text_;
    Gdiplus::GpFont* font_ = nullptr;  // DefaultFont (the engine's) or ownFont_
    UniqueFont ownFont_;
    int formatFlags_ = 0x1000;
    int trimming_ = 0;
    int alignment_ = 3;
    int hotkeyPrefix_ = 1;
    int textEffect_ = 0;
    Argb textColor_ = BUTTON_DEFAULT_TEXT_COLOUR;
    int checked_ = 0;
    int autoTextColor_ = 0;
    int roundCorners_ = 0;
};

// Tells a skinned window the access key that follows the first "&" of text.
bool RegisterAccessKey(HWND window, int elementId, const ::Text& text);
