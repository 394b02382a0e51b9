#include "engine/caption_text.h"

#include <string>

#include "engine/caption_layout.h"
#include "engine/element_text.h"
#include "engine/engine_startup.h"
#include "engine/repaint.h"
#include "engine/text_conversion.h"
#include "engine/ui_window.h"
#include "engine/window_registry.h"

ThemeTextFunctions& BoundThemeTextFunctions()
{
    static ThemeTextFunctions functions = [] {
        ThemeTextFunctions bound;
        // The library stays loaded for the life of the program, as the functions do.
        HMODULE theme = LoadLibraryA("uxtheme.dll");
        if (!theme)
            return bound;
        bound.openThemeData = reinterpret_cast<ThemeTextFunctions::OpenFn>(
            reinterpret_cast<void*>(GetProcAddress(theme, "OpenThemeData")));
        bound.drawThemeTextEx = reinterpret_cast<ThemeTextFunctions::DrawFn>(
            reinterpret_cast<void*>(GetProcAddress(theme, "DrawThemeTextEx")));
        bound.closeThemeData = reinterpret_cast<ThemeTextFunctions::CloseFn>(
            reinterpret_cast<void*>(GetProcAddress(theme, "CloseThemeData")));
        return bound;
    }();
    return functions;
}

bool DrawThemeGlowText(HWND window, HDC dc, const Text& text, const RectF& rect, int glowSize)
{
    const ThemeTextFunctions& theme = BoundThemeTextFunctions();
    if (!theme.Complete() || !dc)
        return false;
    HANDLE data = theme.openThemeData(window, L"TextStyle");
    if (!data)
        return false;
    const int x = int(rect.x), y = int(rect.y), w = int(rect.width), h = int(rect.height);
    RECT textRect = RectFToRect(rect);
    textRect.left = glowSize;
    textRect.top = 0;
    bool drawn = false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    UniqueMemoryDc memory(CreateCompatibleDC(dc));
    UniqueGdiObject dib(memory ? CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, nullptr, nullptr, 0) : nullptr);
    if (memory && dib) {
        ScopedSelect select(memory.get(), dib.get());
        // The glow is composed over the real background.
        BitBlt(memory.get(), 0, 0, w, h, dc, x, y, SRCCOPY);
        ThemeTextOptions options{};
        options.dwSize = sizeof options;
        options.dwFlags = THEME_TEXT_GLOWSIZE | THEME_TEXT_COMPOSITED;
        options.iGlowSize = glowSize;
        const std::wstring wide = TextToWide(text);
        if (SUCCEEDED(theme.drawThemeTextEx(data, memory.get(), THEME_PART_TEXT_LABEL, 0, wide.c_str(), -1,
                                            DT_SINGLELINE, &textRect, &options))) {
            BitBlt(dc, x, y, w, h, memory.get(), 0, 0, SRCCOPY);
            drawn = true;
        }
    }
    theme.closeThemeData(data);
    return drawn;
}

void UiWindow::DrawCaptionText(const Text& text, bool restoreBackground, bool present)
{
    WindowRecord* record = Record();
    if (!record)
        return;
    // The kept picture stands for the title only while a title is drawn: partial repaints
    // lay it back over the background they restore (RestoreElementBackground).
    if (frameStyle == FRAME_SKIN || captionStyle == 0 || !(captionStyle & CAPTION_TEXT)) {
        captionLayer.Reset();
        return;
    }
    std::vector<int> kinds;
    for (auto& button : captionButtons)
        kinds.push_back(button->Kind());
    const RectF rect = CaptionRowLayout(size.cx, FrameMargin(record->hwnd), captionStyle, kinds).title;
    if (rect.width <= GEOMETRY_TOLERANCE) {
        captionLayer.Reset();
        return;
    }
    // The glow reaches two pixels left of and above the rectangle and a row below it. The
    // restore takes that in too: otherwise every new title lays its glow over the last
    // one's there, and the strip left of the title grows lighter with each title.
    const RectF restored = GlowGeometryFor(rect).stretched;
    if (restoreBackground)
        BitBlt(record->composeDc, int(restored.x), int(restored.y), int(restored.width), int(restored.height),
               record->backgroundDc, int(restored.x), int(restored.y), SRCCOPY);
    bool themed = false;
    if (OsMajorVersion == 5) {
        // The theme draws through GDI into the same pixels GDI+ has been drawing into.
        composeBuffer.Flush();
        themed = DrawThemeGlowText(record->hwnd, record->composeDc, text, rect, 4);
        if (themed)
            captionLayer.Reset();
    }
    if (!themed) {
        const Argb colour = ColorToArgb(IsBackgroundDark(windowIndex, rect) ? 0xFFFFFF : 0, 225);
        // Drawn once through the buffer's DC, as the glow wants it, and kept until it changes.
        captionLayer.Draw(composeBuffer, rect, text, DefaultFont, colour, 3, 3, 0, 0, TEXT_EFFECT_GLOW);
    }
    if (present)
        RepaintWindowRect(windowIndex, restoreBackground ? restored : rect, 1, false);
}
