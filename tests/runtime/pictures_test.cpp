// Pictures that are missing, empty, not pictures, or cut-off JPEGs leave their units
// (and forms) without a picture; the form loads all the same. The good one shows.
#include <windows.h>
#include <gtest/gtest.h>

#include "platform/form_runtime.h"

namespace {

const UnitRef PictureForm{1, 0};
const UnitRef MissingPicture{1, 1}, EmptyPicture{1, 2}, GarbagePicture{1, 3}, GarbageButton{1, 4}, GoodPicture{1, 5};
const UnitRef IconForm{2, 0};

TEST(RuntimePictures, BadPicturesLeaveTheirUnitsWithout)
{
    StartFormRuntime();
    ASSERT_TRUE(LoadForm(PictureForm));
    ASSERT_TRUE(LoadForm(IconForm));
    HWND form = UnitWindowHandle(PictureForm);
    ASSERT_TRUE(IsWindow(form));
    EXPECT_EQ(SendMessageA(form, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(SendMessageA(UnitWindowHandle(IconForm), WM_GETICON, ICON_BIG, 0), 0);
    struct Case {
        const char* label;
        UnitRef unit;
    };
    for (const Case& c :
         {Case{"missing", MissingPicture}, Case{"empty", EmptyPicture}, Case{"garbage", GarbagePicture}}) {
        SCOPED_TRACE(c.label);
        HWND box = UnitWindowHandle(c.unit);
        ASSERT_TRUE(IsWindow(box));
        EXPECT_EQ(SendMessageA(box, STM_GETICON, 0, 0), 0);
        EXPECT_EQ(SendMessageA(box, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        RECT rect;
        GetWindowRect(box, &rect);
        EXPECT_EQ(rect.right - rect.left, 24);
    }
    EXPECT_TRUE(IsWindow(UnitWindowHandle(GarbageButton)));
    EXPECT_NE(SendMessageA(UnitWindowHandle(GoodPicture), STM_GETICON, 0, 0), 0);

    // Without a background picture the forms paint their plain back colour.
    for (UnitRef ref : {PictureForm, IconForm}) {
        HWND hwnd = UnitWindowHandle(ref);
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        HDC dc = GetDC(hwnd);
        EXPECT_EQ(GetPixel(dc, 100, 40), GetSysColor(COLOR_BTNFACE));
        ReleaseDC(hwnd, dc);
        SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    UnloadForm(PictureForm);
    UnloadForm(IconForm);
}

}  // namespace
