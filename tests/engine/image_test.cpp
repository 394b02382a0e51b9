// UiImage: every picture format the engine meets, icons and bitmaps, frames and delays,
// releasing before every load, and bytes that are damaged.
#include "tests/engine/element_test_support.h"

#include <cstring>
#include <fstream>

#include "engine/image.h"

using engine_test::AnimatedGif;
using engine_test::EncodePicture;

namespace {

// An ICO file with one 32-bit image of size x size whose pixels come from pixel(x, y) (ARGB).
ByteSet Icon32(int size, const std::function<uint32_t(int, int)>& pixel)
{
    // For size 16 the colour data takes 16 * 16 * 4 = 1024 bytes. A mask row of 16 bits is padded
    // to 32 bits, so it takes 4 bytes and the mask 64. With the 40-byte header the image comes to
    // 1128 bytes.
    const int xorBytes = size * size * 4, andStride = ((size + 31) / 32) * 4, andBytes = andStride * size;
    const int imageBytes = 40 + xorBytes + andBytes;
    ByteSet ico = {0, 0, 1, 0, 1, 0};
    // The directory entry keeps the size in one byte and fills just the two low bytes of the image
    // length, so the image must stay below 65536 bytes. 1128 is stored as 0x68, 0x04. The 22 is
    // where the image starts: 6 bytes of file header plus the 16 of this entry.
    const unsigned char entry[16] = {(unsigned char)size,
                                     (unsigned char)size,
                                     0,
                                     0,
                                     1,
                                     0,
                                     32,
                                     0,
                                     (unsigned char)(imageBytes & 0xFF),
                                     (unsigned char)(imageBytes >> 8),
                                     0,
                                     0,
                                     22,
                                     0,
                                     0,
                                     0};
    ico.insert(ico.end(), entry, entry + 16);
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = size;
    // An icon's header counts the colour rows and the mask rows together, hence twice the height.
    header.biHeight = size * 2;
    header.biPlanes = 1;
    header.biBitCount = 32;
    const unsigned char* h = reinterpret_cast<const unsigned char*>(&header);
    ico.insert(ico.end(), h, h + 40);
    // A positive height means the rows are stored bottom-up, so the last row is written first and
    // pixel(x, 0) is still the top row.
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const uint32_t p = pixel(x, y);
            const unsigned char bgra[4] = {(unsigned char)p, (unsigned char)(p >> 8), (unsigned char)(p >> 16),
                                           (unsigned char)(p >> 24)};
            ico.insert(ico.end(), bgra, bgra + 4);
        }
    // A mask of zeros hides no pixel, which leaves transparency to the alpha bytes.
    ico.insert(ico.end(), size_t(andBytes), 0);
    return ico;
}

HICON IconFromBytes(const ByteSet& ico, int size)
{
    // The call wants the image without the file's directory, so the first 22 bytes are skipped; a
    // shorter ico would make the length wrap. The caller owns the icon, and the tests hold it in a
    // UniqueIcon.
    return CreateIconFromResourceEx(const_cast<BYTE*>(ico.data() + 22), DWORD(ico.size() - 22), TRUE, 0x00030000, size,
                                    size, 0);
}

// A chequerboard: pixels with an odd x + y are red at alpha 0x80, the others opaque green. So (1,
// 0) and (3, 0) are half-transparent red, while (0, 0) and (1, 1) are green.
uint32_t HalfRed(int x, int y)
{
    return (x + y) % 2 ? 0x80FF0000u : 0xFF00FF00u;
}

}  // namespace

TEST(ImageLoad, EveryFormatDecodesFromBytes)
{
    // The red half covers x = 0 to 7, so pixel (1, 1) is red; the GIF below reaches the same
    // colour through palette entry 0.
    auto opaque = [](int x, int y) { return x < 8 ? 0xFFFF0000u : 0xFF0000FFu; };
    struct Case {
        const char* name;
        ByteSet bytes;
        int width, height;
        // False for JPEG, whose lossy coding may shift colours; there the pixel just has to be
        // nonzero.
        bool exactColour;
    };
    const Case cases[] = {
        {"png", EncodePicture(16, 8, opaque, engine_test::PngEncoder()), 16, 8, true},
        {"bmp", EncodePicture(16, 8, opaque, engine_test::BmpEncoder()), 16, 8, true},
        {"jpeg", EncodePicture(16, 8, opaque, engine_test::JpegEncoder()), 16, 8, false},
        {"gif", AnimatedGif({{0, 10}}), 4, 4, true},
        {"ico", Icon32(16, HalfRed), 16, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        UiImage image;
        // An ASSERT leaves the whole test, so the reads below run with an image in the holder.
        ASSERT_NE(image.LoadFromBytes(c.bytes), nullptr);
        // GDI+ may go back to the stream for as long as the image lives, so the holder has to keep
        // that memory.
        EXPECT_TRUE(image.HoldsStreamMemory());
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.height);
        const uint32_t pixel = image.GetPixel(1, 1);
        EXPECT_NE(pixel, 0u);
        // The icon is left out because its pixel (1, 1) is green.
        if (c.exactColour && std::strcmp(c.name, "ico") != 0)
            EXPECT_PIXEL_NEAR(pixel, 0xFF0000);
    }
}

TEST(ImageLoad, EveryLoadReleasesThePreviousImageFirst)
{
    UiImage image;
    // The two pictures differ in width, 20 against 4, so the width tells which one the holder has.
    ASSERT_TRUE(image.LoadFromBytes(engine_test::QuadrantSkin(20, 10)));
    ASSERT_TRUE(image.LoadFromBytes(AnimatedGif({{1, 10}})));
    EXPECT_EQ(image.Width(), 4);
    // A failing load leaves the holder empty, its memory given back too.
    EXPECT_EQ(image.LoadFromBytes(ByteSet{1, 2, 3, 4, 5}), nullptr);
    EXPECT_EQ(image.Handle(), nullptr);
    EXPECT_FALSE(image.HoldsStreamMemory());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    EXPECT_EQ(image.FrameCount(), 0);
    // No bytes at all end the same way as bytes that are no picture.
    EXPECT_EQ(image.LoadFromBytes(ByteSet{}), nullptr);
    EXPECT_FALSE(image.HoldsStreamMemory());
    image.Dispose();
    image.Dispose();  // a second dispose finds nothing to release
}

TEST(ImageLoad, RepeatedLoadAndDisposeReadBackAndReleaseEverything)
{
    // Each of many holders of a GIF (a format decoded on demand from its stream) reads its
    // picture back and, disposed, holds neither image nor stream memory.
    const ByteSet gif = AnimatedGif({{2, 5}, {0, 5}});
    // Each round has its own holder, so what one failed to release can't be hidden by the next
    // load. Palette entry 2 makes the first frame blue.
    for (int i = 0; i < 50; ++i) {
        UiImage image;
        ASSERT_TRUE(image.LoadFromBytes(gif));
        EXPECT_PIXEL_NEAR(image.GetPixel(2, 2), 0x0000FF);
        image.Dispose();
        EXPECT_EQ(image.Handle(), nullptr);
        EXPECT_FALSE(image.HoldsStreamMemory());
    }
}

TEST(ImageFrames, OnlyTheTimeDimensionHasFrames)
{
    UiImage gif;
    // Frames of red, green and blue with delays of 10, 20 and 0 hundredths of a second. The
    // colours show which frame is selected, and the 0 must come back as 0, not as some default
    // delay.
    ASSERT_TRUE(gif.LoadFromBytes(AnimatedGif({{0, 10}, {1, 20}, {2, 0}})));
    EXPECT_EQ(gif.FrameCount(), 3);
    std::vector<int> delays;
    ASSERT_TRUE(gif.GetFrameDelays(delays));
    EXPECT_EQ(delays, (std::vector<int>{10, 20, 0}));
    // Frame numbers start at 0, so 1 is the green frame.
    ASSERT_TRUE(gif.SelectFrame(1));
    EXPECT_PIXEL_NEAR(gif.GetPixel(1, 1), 0x00FF00);
    ASSERT_TRUE(gif.SelectFrame(2));
    EXPECT_PIXEL_NEAR(gif.GetPixel(1, 1), 0x0000FF);

    UiImage png;
    ASSERT_TRUE(png.LoadFromBytes(engine_test::QuadrantSkin(8, 8)));
    // A still picture reports 0 frames, not 1, so a caller can take any nonzero count as an
    // animation.
    EXPECT_EQ(png.FrameCount(), 0);
    // Filled beforehand to show that a failed call leaves the caller's list as it was.
    std::vector<int> kept = {7, 8};
    EXPECT_FALSE(png.GetFrameDelays(kept));
    EXPECT_EQ(kept, (std::vector<int>{7, 8}));
}

TEST(ImageIcon, PartialAlphaIsKeptAndOtherIconsConvert)
{
    UniqueIcon partial(IconFromBytes(Icon32(16, HalfRed), 16));
    ASSERT_TRUE(partial);
    UiImage image;
    ASSERT_NE(image.LoadFromIcon(partial.get()), nullptr);
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(image.Height(), 16);
    // Near ignores alpha, so alpha has its own check. The red beside it must read about 0xFF: a
    // premultiplied value would be 0x80, far outside the tolerance of 4.
    EXPECT_EQ(image.GetPixel(1, 0) >> 24, 0x80u);
    EXPECT_PIXEL_NEAR(image.GetPixel(1, 0), 0xFF0000);
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF00FF00u);
    // The holder's pixels are its own: they stay after the icon is gone.
    partial.reset();
    EXPECT_EQ(image.GetPixel(3, 0) >> 24, 0x80u);

    // Opaque in every pixel, so this icon has no partial alpha to keep.
    UniqueIcon opaque(IconFromBytes(Icon32(16, [](int, int) { return 0xFF0000FFu; }), 16));
    ASSERT_TRUE(opaque);
    ASSERT_NE(image.LoadFromIcon(opaque.get()), nullptr);
    EXPECT_EQ(image.Width(), 16);
    EXPECT_PIXEL_NEAR(image.GetPixel(5, 5), 0x0000FF);

    // A stock icon is shared by the system and must not be destroyed, so it stays a plain handle
    // without a UniqueIcon. Its size depends on the system, hence the loose check on the width.
    HICON system = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_NE(image.LoadFromIcon(system), nullptr);
    EXPECT_GT(image.Width(), 0);
    EXPECT_EQ(image.LoadFromIcon(nullptr), nullptr);
}

TEST(ImageBitmap, FromBitmapHandleFileAndScan0)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 6;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    // The bitmap owns the memory behind bits, so bytes is valid for as long as bitmap lives.
    UniqueGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(bitmap);
    auto* bytes = static_cast<unsigned char*>(bits);
    for (int row = 0; row < 4; ++row)  // rows are padded to 20 bytes; blue, green, red
        for (int x = 0; x < 6; ++x) {
            // The bytes 0x40, 0x80, 0xC0 in the order blue, green, red read back as 0xC08040.
            // Every row is alike, so the bottom-up row order doesn't matter here.
            bytes[row * 20 + x * 3] = 0x40;
            bytes[row * 20 + x * 3 + 1] = 0x80;
            bytes[row * 20 + x * 3 + 2] = 0xC0;
        }
    UiImage image;
    ASSERT_NE(image.LoadFromHBitmap(static_cast<HBITMAP>(bitmap.get())), nullptr);
    EXPECT_EQ(image.Width(), 6);
    EXPECT_PIXEL_NEAR(image.GetPixel(2, 2), 0xC08040);
    EXPECT_EQ(image.LoadFromHBitmap(nullptr), nullptr);

    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const Text path = Text(folder) + "kestow_engine_image_test.png";
    const ByteSet png = engine_test::QuadrantSkin(10, 6);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    ASSERT_NE(image.LoadFromFile(path), nullptr);
    EXPECT_EQ(image.Width(), 10);
    // Disposing comes before the delete because an image still holding the file open could block
    // it, and the load that must fail would then find the file.
    image.Dispose();
    DeleteFileA(path.c_str());
    EXPECT_EQ(image.LoadFromFile(path), nullptr);

    ASSERT_TRUE(image.CreateBitmap(7, 3));
    EXPECT_EQ(image.Width(), 7);
    // A quarter turn swaps the sides: 7 x 3 becomes 3 x 7.
    EXPECT_EQ(image.RotateFlip(Gdiplus::Rotate90FlipNone), int(Ok));
    EXPECT_EQ(image.Width(), 3);
}

TEST(ImageLoad, SetHandleAdoptsTheNewImageAndReleasesWhatTheHolderHad)
{
    // The old image's release shows in HandleLeaks.SkinImageReplacedFiveHundredTimes; here
    // the stream memory behind a decoded image goes with it, and the held image itself is
    // kept when it is handed in again.
    UiImage holder;
    ASSERT_NE(holder.LoadFromBytes(engine_test::QuadrantSkin(5, 5)), nullptr);
    ASSERT_TRUE(holder.HoldsStreamMemory());
    GpBitmap* other = nullptr;
    // Without a pixel pointer GDI+ allocates the pixels itself. The bitmap passes to the holder
    // below, so the test doesn't dispose of it.
    ASSERT_EQ(GdipCreateBitmapFromScan0(9, 9, 0, PixelFormat32bppARGB, nullptr, &other), Ok);
    holder.SetHandle(other);
    EXPECT_EQ(holder.Handle(), other);
    EXPECT_EQ(holder.Width(), 9);
    EXPECT_FALSE(holder.HoldsStreamMemory());
    // Releasing the old image without comparing the handles first would destroy the very image
    // being set; reading the width shows that it is still alive.
    holder.SetHandle(holder.Handle());
    EXPECT_EQ(holder.Width(), 9);
    holder.SetHandle(nullptr);
    EXPECT_EQ(holder.Handle(), nullptr);
}

TEST(ImageLoad, DamagedBytesGiveEmptyOrValidImages)
{
    const ByteSet sources[] = {engine_test::QuadrantSkin(24, 12), AnimatedGif({{0, 10}, {1, 10}}), Icon32(16, HalfRed)};
    // The fixed seed makes every run damage the same bits, so a failure can be repeated. next
    // drops the low 8 bits, the least random ones of such a generator.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int decoded = 0, refused = 0;
    for (const ByteSet& source : sources) {
        // The lengths cut the source inside its header, midway and one byte before its end. The
        // icon has 22 + 1128 = 1150 bytes, so it is cut to 1, 8, 20, 383, 575 and 1149. A source
        // must have at least 20 bytes.
        for (size_t length :
             {size_t(1), size_t(8), size_t(20), source.size() / 3, source.size() / 2, source.size() - 1}) {
            UiImage image;
            if (image.LoadFromBytes(ByteSet(source.begin(), source.begin() + ptrdiff_t(length)))) {
                ++decoded;
                EXPECT_GE(image.Width(), 0);
                // The results are ignored: a picture that decoded from damaged bytes may hold
                // anything, but reading it must not crash.
                image.GetPixel(0, 0);
                image.FrameCount();
            } else {
                ++refused;
                EXPECT_FALSE(image.HoldsStreamMemory());
            }
        }
        // Six bit flips a round at the most, since a bit hit twice is restored. Together with the
        // cuts this makes 3 * (6 + 40) = 138 loads.
        for (int round = 0; round < 40; ++round) {
            ByteSet damaged = source;
            for (int flips = 0; flips < 6; ++flips)
                damaged[next() % damaged.size()] ^= (unsigned char)(1u << (next() % 8));
            UiImage image;
            if (image.LoadFromBytes(damaged)) {
                ++decoded;
                for (int y = 0; y < image.Height() && y < 4; ++y)
                    image.GetPixel(0, y);
                std::vector<int> delays;
                image.GetFrameDelays(delays);
                // The damaged picture may have no second frame, so a refusal is fine here.
                image.SelectFrame(1);
            } else {
                ++refused;
            }
        }
    }
    // How many pictures survive is up to the decoders, so the test asks just that some were
    // refused.
    EXPECT_GT(refused, 0);
    SUCCEED() << decoded << " damaged pictures still decoded";
}

// The environment has to be registered before the tests run: its SetUp starts the engine once,
// ahead of the first test. googletest takes ownership of it and deletes it.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new engine_test::EngineEnvironment);
    return RUN_ALL_TESTS();
}
