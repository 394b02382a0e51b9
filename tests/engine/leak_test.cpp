// Handle leaks: a window skinned and torn down 100 times, and an element faded 10,000
// steps, leave the process's GDI and USER object counts where they were.
#include "tests/engine/engine_test_support.h"
#include "tests/engine/probe_element.h"

#include <psapi.h>

#include "engine/ui_window.h"
#include "tests/support/gui_counts.h"

namespace {

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

struct Counts {
    DWORD gdi, user;
    SIZE_T bytes;
};

Counts Now()
{
    return Counts{GdiObjectCount(), UserObjectCount(), PrivateBytes()};
}

void ExpectNoLeak(const Counts& before, const Counts& after)
{
    EXPECT_GT(before.gdi, 0u);
    EXPECT_LE(after.gdi, before.gdi + 2) << "GDI objects " << before.gdi << " -> " << after.gdi;
    EXPECT_LE(after.user, before.user) << "USER objects " << before.user << " -> " << after.user;
    // GDI+ objects hold no GDI handles; a leaked back buffer shows in the memory instead.
    EXPECT_LT(after.bytes, before.bytes + 16 * 1024 * 1024)
        << "private bytes " << before.bytes << " -> " << after.bytes;
}

}  // namespace

// A hundred rounds: one object left behind per round, or per other round, is far beyond
// the allowance, and a round (a real window skinned and torn down) takes about 20 ms on
// an idle machine and many times that on a loaded one.
TEST(HandleLeaks, SkinAndDestroyAHundredTimes)
{
    const ByteSet skin = engine_test::QuadrantSkin(200, 100);
    engine_test::TestWindow window(400, 300);
    // One round first: whatever the system caches on first use is not a leak.
    {
        UiWindow ui;
        ASSERT_TRUE(ui.Create(window.hwnd, skin, std::nullopt, 0x1FF));
        ui.Close();
    }
    const Counts before = Now();
    for (int i = 0; i < 100; ++i) {
        UiWindow ui;
        ASSERT_TRUE(ui.Create(window.hwnd, skin, std::nullopt, 0x1FF));
        ProbeElement element;
        element.Create(window.hwnd, 100, 100, 40, 30);
        element.TipText(Text("提示"), true);
        if (i % 2)
            ui.Close();
        else
            SendMessageA(window.hwnd, WM_SIZE, 0, MAKELPARAM(420 + i % 7, 310));
        // The object going skins nothing any more, whichever way the skin ended.
    }
    const Counts after = Now();
    printf("skin and destroy: GDI %lu -> %lu, USER %lu -> %lu\n", before.gdi, after.gdi, before.user, after.user);
    ExpectNoLeak(before, after);
    EXPECT_EQ(FindWindowIndex(window.hwnd), 0);
}

TEST(HandleLeaks, SkinImageReplacedFiveHundredTimes)
{
    engine_test::TestWindow window(400, 300);
    UiWindow ui;
    ASSERT_TRUE(ui.Create(window.hwnd, engine_test::QuadrantSkin(200, 100), std::nullopt, 0x1FF));
    // Each replacement is 300 x 300 ARGB (about 350 KB, its pixels written): 500 left behind
    // would be far beyond the allowance of ExpectNoLeak.
    auto newSkin = [] {
        GpBitmap* bitmap = nullptr;
        if (GdipCreateBitmapFromScan0(300, 300, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Ok)
            return static_cast<GpImage*>(nullptr);
        GpGraphics* graphics = nullptr;
        if (GdipGetImageGraphicsContext(bitmap, &graphics) == Ok) {
            GdipGraphicsClear(graphics, 0xFF336699);
            GdipDeleteGraphics(graphics);
        }
        return static_cast<GpImage*>(bitmap);
    };
    ui.SkinImageHandle(newSkin());
    const Counts before = Now();
    for (int i = 0; i < 500; ++i) {
        GpImage* skin = newSkin();
        ASSERT_NE(skin, nullptr);
        ui.SkinImageHandle(skin);
        ASSERT_EQ(ui.SkinImageHandle(), skin);
        if (i % 50 == 0)
            ui.Redraw();
    }
    const Counts after = Now();
    printf("skin image replaced: GDI %lu -> %lu, private bytes %lu -> %lu\n", before.gdi, after.gdi,
           (unsigned long)before.bytes, (unsigned long)after.bytes);
    ExpectNoLeak(before, after);
    ui.Close();
}

TEST(HandleLeaks, TenThousandFadeSteps)
{
    engine_test::TestWindow window(300, 200);
    UiWindow ui;
    ASSERT_TRUE(ui.Create(window.hwnd, engine_test::QuadrantSkin(100, 60), std::nullopt, CAPTION_CLOSE));
    ProbeElement element(0xFF3366CC);
    element.Create(window.hwnd, 40, 40, 60, 30);
    const UINT_PTR timer = ElementTimerId(element.Id());
    for (int i = 0; i < 20; ++i)
        SendMessageA(window.hwnd, WM_TIMER, timer, 0);
    const Counts before = Now();
    int steps = 0;
    while (steps < 10000) {
        element.Redraw();  // a new look restarts the fade from its start alpha
        for (int tick = 0; tick < 5 && steps < 10000; ++tick, ++steps)
            SendMessageA(window.hwnd, WM_TIMER, timer, 0);
    }
    const Counts after = Now();
    printf("fade steps: GDI %lu -> %lu, USER %lu -> %lu\n", before.gdi, after.gdi, before.user, after.user);
    ExpectNoLeak(before, after);
    EXPECT_GE(element.ticks, 10000);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    return RUN_ALL_TESTS();
}
