// The engine's drawing costs on a 784 x 566 skinned window, each the median of repeated
// runs in one process, printed as `name: value` lines:
//   full_redraw_ms, floor_ms (one GDI+ draw of the skin, as decoded from its PNG, into a
//   buffer of the window's size plus one BitBlt of it), full_redraw_over_floor,
//   floor_premultiplied_ms and its ratio (the same draw with the skin held premultiplied,
//   as the engine holds it), resize_redraw_ms, resize_floor_ms (a bare window of the same
//   size resized, its round region set, a fresh DIB filled, the skin drawn and blitted)
//   and resize_over_floor, element_repaint_ms, element_repaint_over_full, fade_tick_ms,
//   button_hover_step_ms (one hover look of a toolbar push button drawn and presented),
//   skin_create_destroy_ms, fade_in_frame_ms and
//   wipe_frame_ms (one frame of the show animation and of the wipe-up close, drawn into
//   the scratch buffer, no sleep), layered_present_ms (the UpdateLayeredWindow that hands
//   each such frame to the system), skin_pack_unpack_ms (a 1 MiB pack read and verified).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <functional>
#include <vector>

#include "engine/animations.h"
#include "engine/drawing.h"
#include "engine/engine_startup.h"
#include "engine/push_button.h"
#include "engine/repaint.h"
#include "engine/skin_pack.h"
#include "engine/ui_window.h"
#include "platform/byte_sets.h"
#include "platform/files.h"

namespace {

constexpr int WIDTH = 784, HEIGHT = 566;

double Milliseconds(const std::function<void()>& work)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// A bottom-up 32-bit DIB section of width x height for dc; bits receives its pixels.
HBITMAP CreateDib32(HDC dc, int width, int height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

double MedianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// How much of without the mechanism saves: (without - with) / without.
double Gain(double with, double without)
{
    return without > 0 ? (without - with) / without : 0;
}

double Median(int runs, const std::function<void()>& work)
{
    work();  // warm-up
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(Milliseconds(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A toolbar-sized element that paints a translucent fill through the element sequence.
class BenchElement : public UiElement {
public:
    int OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM, int windowIndex, int elementIndex, int present) override
    {
        if (msg == WM_PAINT) {
            PaintInPlace(windowIndex, elementIndex, present, fadeAlpha, 51, [](GpGraphics* graphics, RectF rect) {
                DrawRoundRect(graphics, rect, 6.0f, 0x50FFFFFF, 0x80000000);
            });
        } else if (msg == WM_TIMER) {
            StepFade(hwnd, wParam, windowIndex, fadeAlpha);
        }
        return 0;
    }
    int fadeAlpha = 0;
};

ByteSet EncodePng(GpBitmap* bitmap)
{
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    UniqueUnknown streamOwner(stream);
    const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    GdipSaveImageToStream(bitmap, stream, &png, nullptr);
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream, &memory);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const auto* data = static_cast<const unsigned char*>(GlobalLock(memory));
    ByteSet bytes(data, data + size_t(stat.cbSize.QuadPart));
    GlobalUnlock(memory);
    return bytes;
}

// The skin: a soft gradient picture with an alpha channel, like the product's own.
ByteSet MakeSkin()
{
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(WIDTH, HEIGHT, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    UniqueGpImage owner(bitmap);
    UniqueGraphics graphics;
    GdipGetImageGraphicsContext(bitmap, graphics.put());
    FillLinearGradient(graphics.get(), MakeRectF(0, 0, WIDTH + 1, HEIGHT + 1), 0xFF3A7BD5, 0xFFE0EAFC);
    DrawRoundRect(graphics.get(), MakeRectF(20, 60, WIDTH - 40, HEIGHT - 80), 12.0f, 0x60FFFFFF, 0xA0FFFFFF);
    graphics.reset();
    return EncodePng(bitmap);
}

// A toolbar picture: a 32 x 32 translucent disc.
ByteSet MakeToolbarPicture()
{
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(32, 32, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    UniqueGpImage owner(bitmap);
    UniqueGraphics graphics;
    GdipGetImageGraphicsContext(bitmap, graphics.put());
    GdipSetSmoothingMode(graphics.get(), SmoothingModeAntiAlias);
    DrawRoundRect(graphics.get(), MakeRectF(2, 2, 29, 29), 28.0f, 0xC02060C0, 0xFF103060);
    graphics.reset();
    return EncodePng(bitmap);
}

HWND MakeWindow()
{
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KestowEngineBench";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "KestowEngineBench", "Kestow", WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 40, 40,
                                WIDTH, HEIGHT, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    return hwnd;
}

// The skin as the main frame takes it, with nine toolbar-sized elements on it.
using Toolbar = std::vector<std::unique_ptr<BenchElement>>;
Toolbar SkinWithToolbar(UiWindow& window, HWND hwnd, const ByteSet& skinBytes)
{
    window.Create(hwnd, skinBytes, std::nullopt, 0x1FF, -1, 0, 5, 1, 1, 0, 1);
    Toolbar toolbar;
    for (int i = 0; i < 9; ++i) {
        toolbar.push_back(std::make_unique<BenchElement>());
        toolbar.back()->Register(hwnd, MakeRectF(12 + 52 * i, 34, 48, 48), ELEMENT_KIND_BUTTON, 1, 1);
    }
    return toolbar;
}

// A pack of 1 MiB: sixteen parts of 64 KiB of noise, written to a file of its own.
Text WriteMegabytePack()
{
    const ByteSet delimiter = {0x9D, 0x3E, 0x00, 0xC4, 0x71, 0x5A, 0xE8};
    std::vector<ByteSet> parts(16, ByteSet(64 * 1024));
    unsigned seed = 12345;
    ByteSet joined;
    for (ByteSet& part : parts) {
        for (unsigned char& b : part) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<unsigned char>(seed >> 16);
        }
        joined.insert(joined.end(), part.begin(), part.end());
    }
    ByteSet pack;
    auto append = [&pack, &delimiter](const ByteSet& piece) {
        pack.insert(pack.end(), piece.begin(), piece.end());
        pack.insert(pack.end(), delimiter.begin(), delimiter.end());
    };
    ByteSet header = ToBytes("Skin_res");
    header.insert(header.end(), {0x60, 0xC9, 0x34, 0x05});
    append(header);
    append(ToBytes(Md5Hex(joined)));
    for (const ByteSet& part : parts)
        append(part);
    char directory[MAX_PATH];
    GetTempPathA(MAX_PATH, directory);
    const Text path = Text(directory) + "kestow-bench-pack.rdb";
    WriteFileBytes(path, pack);
    return path;
}

}  // namespace

// `engine_bench --show MS`: skins the window, adds a few elements and keeps it on the
// screen for MS milliseconds (for a look at the result), instead of measuring.
int ShowWindowFor(const ByteSet& skinBytes, HWND hwnd, int milliseconds)
{
    SetWindowTextA(hwnd, "Kestow - 新选项卡");
    UiWindow window;
    Toolbar toolbar = SkinWithToolbar(window, hwnd, skinBytes);
    for (auto& element : toolbar)
        element->Redraw();
    const DWORD end = GetTickCount() + DWORD(milliseconds);
    while (GetTickCount() < end) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    toolbar.clear();
    DestroyWindow(hwnd);
    return 0;
}

int main(int argc, char** argv)
{
    CreateWindowRegistry();
    InitUiEngine();
    const ByteSet skinBytes = MakeSkin();
    HWND hwnd = MakeWindow();
    if (argc > 2 && std::string(argv[1]) == "--show")
        return ShowWindowFor(skinBytes, hwnd, atoi(argv[2]));

    // The floor: what any full picture of this window costs at the least.
    UiImage skin;
    skin.LoadFromBytes(skinBytes);
    double floor = 0, premultipliedFloor = 0;
    {
        HDC windowDc = GetDC(hwnd);
        HDC memory = CreateCompatibleDC(windowDc);
        void* bits = nullptr;
        HBITMAP dib = CreateDib32(memory, WIDTH, HEIGHT, &bits);
        HGDIOBJ old = SelectObject(memory, dib);
        GpGraphics* graphics = nullptr;
        GdipCreateFromHDC(memory, &graphics);
        auto drawAndCopy = [&] {
            GdipDrawImageRectI(graphics, skin.Handle(), 0, 0, WIDTH, HEIGHT);
            GdipFlush(graphics, FlushIntentionSync);
            BitBlt(windowDc, 0, 0, WIDTH, HEIGHT, memory, 0, 0, SRCCOPY);
            GdiFlush();
        };
        floor = Median(31, drawAndCopy);
        // The same with the skin held premultiplied, as the engine holds it.
        skin.ConvertToPremultiplied();
        premultipliedFloor = Median(31, drawAndCopy);
        GdipDeleteGraphics(graphics);
        SelectObject(memory, old);
        DeleteObject(dib);
        DeleteDC(memory);
        ReleaseDC(hwnd, windowDc);
    }

    // The resize floor: a bare window of the same size resized by SetWindowPos, its round
    // region set, a fresh 32-bit DIB filled, the skin drawn into it and blitted.
    double resizeFloor = 0;
    {
        HWND bare = CreateWindowExA(0, "KestowEngineBench", "", WS_POPUP, 60, 60, WIDTH, HEIGHT, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
        ShowWindow(bare, SW_SHOWNOACTIVATE);
        HDC windowDc = GetDC(bare);
        int step = 0;
        resizeFloor = Median(21, [&] {
            const int width = WIDTH + (++step % 2) * 2;
            SetWindowPos(bare, nullptr, 0, 0, width, HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowRgn(bare, CreateRoundRectRgn(5, 5, width - 4, HEIGHT - 4, 5, 5), TRUE);
            HDC memory = CreateCompatibleDC(windowDc);
            void* bits = nullptr;
            HBITMAP dib = CreateDib32(memory, width, HEIGHT, &bits);
            HGDIOBJ old = SelectObject(memory, dib);
            std::fill_n(static_cast<uint32_t*>(bits), size_t(width) * HEIGHT, 0xFEE0EAFCu);
            GpGraphics* graphics = nullptr;
            GdipCreateFromHDC(memory, &graphics);
            GdipDrawImageRectI(graphics, skin.Handle(), 5, 5, WIDTH, HEIGHT);
            GdipDeleteGraphics(graphics);
            BitBlt(windowDc, 0, 0, width, HEIGHT, memory, 0, 0, SRCCOPY);
            GdiFlush();
            SelectObject(memory, old);
            DeleteObject(dib);
            DeleteDC(memory);
        });
        ReleaseDC(bare, windowDc);
        DestroyWindow(bare);
    }

    UiWindow window;
    Toolbar toolbar = SkinWithToolbar(window, hwnd, skinBytes);
    const double fullRedraw = Median(31, [&] {
        window.Redraw();
        GdiFlush();
    });
    // What two of the full redraw's savings save, each redraw measured in turn with and
    // without: the skin's pixels read once per skin instead of once per redraw, and the
    // window's region left as it is when its shape has not changed.
    std::vector<double> withCache, withoutCache, withShape, withoutShape;
    for (int i = 0; i < 31; ++i) {
        withCache.push_back(Milliseconds([&] {
            window.Redraw();
            GdiFlush();
        }));
        window.skinPixels.Reset();
        withoutCache.push_back(Milliseconds([&] {
            window.Redraw();
            GdiFlush();
        }));
        withShape.push_back(Milliseconds([&] {
            window.Redraw();
            GdiFlush();
        }));
        window.appliedShape = UiWindow::WindowShape{};
        withoutShape.push_back(Milliseconds([&] {
            window.Redraw();
            GdiFlush();
        }));
    }
    // A resize rebuilds the window-sized buffers and the region before it redraws.
    int resizeStep = 0;
    const double resizeRedraw = Median(21, [&] {
        const int extra = (++resizeStep % 2) * 2;
        SetWindowPos(hwnd, nullptr, 0, 0, WIDTH + extra, HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GdiFlush();
    });
    SetWindowPos(hwnd, nullptr, 0, 0, WIDTH, HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window.ElementFade(0);
    BenchElement& target = *toolbar[4];
    const double elementRepaint = Median(201, [&] {
        target.Redraw();
        GdiFlush();
    });
    // The element floor: the same element's drawing through GDI+ into a buffer of the
    // frame's size, and one BitBlt of its rectangle to the window.
    double elementFloor = 0;
    {
        BackBuffer buffer;
        buffer.Create(nullptr, WIDTH, HEIGHT);
        WindowDc screen(hwnd);
        const RectF rect = target.Rect();
        elementFloor = Median(201, [&] {
            DrawRoundRect(buffer.Graphics(), rect, 6.0f, 0x50FFFFFF, 0x80000000);
            buffer.Flush();
            BitBlt(screen.get(), int(rect.x), int(rect.y), int(rect.width), int(rect.height), buffer.Dc(), int(rect.x),
                   int(rect.y), SRCCOPY);
            GdiFlush();
        });
    }
    window.ElementFade(1);
    const UINT_PTR timer = ElementTimerId(target.Id());
    const double fadeTick = Median(201, [&] {
        target.fadeAlpha = 102;
        SendMessageA(hwnd, WM_TIMER, timer, 0);
        GdiFlush();
    });
    // One hover look of a toolbar push button, drawn and presented; each is measured
    // after a compose-only rest look, so that every move draws.
    UiButton button;
    button.Create(hwnd, "", 12 + 52 * 9, 34, 48, 48, 0, MakeToolbarPicture(), 1);
    window.ElementFade(0);
    const int buttonIndex = FindElementIndex(window.windowIndex, button.Id());
    std::vector<double> hoverTimes;
    for (int i = 0; i < 201; ++i) {
        DispatchElementMessage(window.windowIndex, buttonIndex, hwnd, WM_PAINT, 0, PAINT_REASON_NORMAL, 0);
        hoverTimes.push_back(Milliseconds([&] {
            DispatchElementMessage(window.windowIndex, buttonIndex, hwnd, WM_MOUSEMOVE, 0, 0, 1);
            GdiFlush();
        }));
    }
    std::sort(hoverTimes.begin(), hoverTimes.end());
    const double buttonHoverStep = hoverTimes[hoverTimes.size() / 2];
    button.Destroy();
    window.ElementFade(1);
    // The animations' frames on this window, without their sleeps: the show animation's
    // frame while the window is layered for it, the wipe's once the close made it layered.
    const int windowIndex = window.windowIndex;
    WindowRecord* record = GetWindowRecord(windowIndex);
    BackBuffer scratch;
    scratch.Create(nullptr, WIDTH, HEIGHT);
    SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    int fadeStep = 0;
    const double fadeInFrame = Median(51, [&] {
        ComposeFadeFrame(scratch, record->composeDc, WIDTH, HEIGHT, 10 * (++fadeStep % 25));
        GdiFlush();
    });
    // The same frame through the system's blend, which the engine's own loop replaces
    // (and which it falls back on without SSE2).
    const double fadeInFrameSystem = Median(51, [&] {
        scratch.Clear(0x00FFFFFF);
        BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(10 * (++fadeStep % 25)), 0};
        AlphaBlend(scratch.Dc(), 0, 0, WIDTH, HEIGHT, record->composeDc, 0, 0, WIDTH, HEIGHT, blend);
        GdiFlush();
    });
    // The whole fade-in, sleeps included.
    std::vector<double> fadeIns;
    for (int i = 0; i < 5; ++i) {
        ShowWindow(hwnd, SW_HIDE);
        fadeIns.push_back(Milliseconds([&] { FadeInWindow(windowIndex, 1); }));
    }
    AnimationWatcher().delay = [](int) {};
    PlayCloseAnimation(windowIndex, CLOSE_ANIM_WIPE_UP);
    AnimationWatcher() = AnimationWatch();
    const double wipeFrame = Median(51, [&] {
        scratch.Clear(0x00FFFFFF);
        ComposeWipeFrame(windowIndex, scratch.Dc(), WIDTH, HEIGHT, 245, 0, CLOSE_ANIM_WIPE_UP);
        GdiFlush();
    });
    // What each frame costs beyond its drawing: handing the frame to the system.
    const double layeredPresent = Median(51, [&] {
        PresentLayeredWindow(hwnd, scratch.Dc(), WIDTH, HEIGHT);
        GdiFlush();
    });
    scratch.Release();
    toolbar.clear();
    window.Close();
    SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);

    const Text packPath = WriteMegabytePack();
    SkinPack pack;
    std::vector<ByteSet> parts;
    Text message;
    const double unpack = Median(21, [&] { pack.Unpack(packPath, parts, message); });
    DeleteFileA(packPath.c_str());
    if (parts.size() != 16)
        printf("skin pack not unpacked: %s\n", message.c_str());

    const double createDestroy = Median(21, [&] {
        UiWindow other;
        other.Create(hwnd, skinBytes, std::nullopt, 0x1FF);
        other.Close();
    });

    printf("full_redraw_ms: %.3f\n", fullRedraw);
    printf("floor_ms: %.3f\n", floor);
    printf("full_redraw_over_floor: %.3f\n", fullRedraw / floor);
    printf("floor_premultiplied_ms: %.3f\n", premultipliedFloor);
    printf("full_redraw_over_premultiplied_floor: %.3f\n", fullRedraw / premultipliedFloor);
    printf("resize_redraw_ms: %.3f\n", resizeRedraw);
    printf("resize_floor_ms: %.3f\n", resizeFloor);
    printf("resize_over_floor: %.3f\n", resizeRedraw / resizeFloor);
    printf("element_repaint_ms: %.3f\n", elementRepaint);
    printf("element_repaint_over_full: %.4f\n", elementRepaint / fullRedraw);
    printf("element_repaint_floor_ms: %.3f\n", elementFloor);
    printf("element_repaint_over_floor: %.3f\n", elementRepaint / elementFloor);
    printf("fade_tick_ms: %.3f\n", fadeTick);
    printf("button_hover_step_ms: %.3f\n", buttonHoverStep);
    printf("skin_create_destroy_ms: %.3f\n", createDestroy);
    printf("fade_in_frame_ms: %.3f\n", fadeInFrame);
    printf("wipe_frame_ms: %.3f\n", wipeFrame);
    printf("layered_present_ms: %.3f\n", layeredPresent);
    printf("skin_pack_unpack_ms: %.3f\n", unpack);
    // The speed mechanisms, each beside what the figure it serves is without it.
    const double cached = MedianOf(withCache), uncached = MedianOf(withoutCache);
    printf("full_redraw_pixels_kept_ms: %.3f\n", cached);
    printf("full_redraw_pixels_read_each_time_ms: %.3f\n", uncached);
    printf("skin_pixel_cache_gain: %.3f\n", Gain(cached, uncached));
    const double shapeKept = MedianOf(withShape), shapeSet = MedianOf(withoutShape);
    printf("full_redraw_region_kept_ms: %.3f\n", shapeKept);
    printf("full_redraw_region_set_ms: %.3f\n", shapeSet);
    printf("unchanged_region_skip_gain: %.3f\n", Gain(shapeKept, shapeSet));
    printf("fade_in_frame_system_blend_ms: %.3f\n", fadeInFrameSystem);
    printf("memory_blend_gain: %.3f\n", Gain(fadeInFrame, fadeInFrameSystem));
    printf("fade_in_ms: %.3f\n", MedianOf(fadeIns));
    DestroyWindow(hwnd);
    return 0;
}
