// The skin pack reader and the sound start. Packs are generated as files in a temporary
// folder, with digests taken from known MD5 values; the committed pack is mutated
// thousands of times and every variant must give the message an independent reading of
// the format expects. The sound start runs in child programs placed in folders of their
// own, with the sound library in its plug-in folder, beside the program, missing, without
// BASS_Init, or with a BASS_Init that fails.
#include "engine/skin_pack.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_sets.h"
#include "platform/files.h"
#include "services/child_process.h"
#include "services/temp_folder.h"

// The committed pack is linked in as raw bytes. The array is declared without a bound, so sizeof
// cannot measure it here and the separate size is the only way to find its end.
extern "C" const unsigned char committed_skin_pack[];
extern "C" const unsigned int committed_skin_pack_size;

namespace {

// Gives the characters without a terminating zero. A literal passed here goes through std::string
// and would stop at its first zero byte, so tables that need a zero add it as a ByteSet of its
// own.
ByteSet B(const std::string& text)
{
    return ByteSet(text.begin(), text.end());
}

// Adds nothing between the pieces, and an empty piece leaves no trace, so every delimiter in a
// generated pack has to be written out.
ByteSet Join(std::initializer_list<ByteSet> pieces)
{
    ByteSet joined;
    for (const ByteSet& piece : pieces)
        joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

// The first piece of every valid pack: eight characters and a four-byte number stored lowest byte
// first. The comparison is exact, so one byte more or a reversed number fails the header check.
const ByteSet HEADER = Join({B("Skin_res"), ByteSet{0x60, 0xC9, 0x34, 0x05}});
// The delimiter of the generated packs. A pack names its own delimiter by its last seven bytes, so
// a whole pack must end with D. Its zero byte also shows that splitting does not treat the data as
// zero-terminated text.
const ByteSet D = {0xA7, 0x01, 0xFE, 0x5C, 0x00, 0x7E, 0x33};
// The digests are lower-case hex because the reader compares them as text; the table below expects
// an upper-case copy to fail.
const std::string MD5_EMPTY = "d41d8cd98f00b204e9800998ecf8427e";
const std::string MD5_ABC = "900150983cd24fb0d6963f7d28e17f72";
const std::string MD5_FOX = "9e107d9d372bb6826bd81d3542a419d6";  // "The quick brown fox jumps over the lazy dog"

// The cast matters because toupper is undefined for a negative char other than EOF.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(toupper(static_cast<unsigned char>(c)));
    return text;
}

// ---- Bytes --------------------------------------------------------------------------

TEST(ByteSets, RightSplitTextAndDigest)
{
    // A count beyond the length gives the whole set, and zero or a negative count gives nothing.
    // The first rule lets a file shorter than seven bytes act as its own delimiter.
    EXPECT_EQ(BytesRight(B("abcdef"), 2), B("ef"));
    EXPECT_EQ(BytesRight(B("abc"), 7), B("abc"));
    EXPECT_EQ(BytesRight(B("abc"), 0), ByteSet());
    EXPECT_EQ(BytesRight(B("abc"), -1), ByteSet());

    struct Case {
        const char* name;
        std::string data, delimiter;
        std::vector<std::string> pieces;
    };
    // A delimiter closes a piece, so "a|b|" gives two pieces and not a third empty one. Matching
    // resumes after each hit: "aaaaa" split by "aa" matches at 0 and at 2, gives two empty pieces
    // and leaves "a" as the remainder.
    const Case cases[] = {
        {"ends with the delimiter", "a|b|", "|", {"a", "b"}},
        {"remainder is a piece", "a|b", "|", {"a", "b"}},
        {"leading and adjacent give empty pieces", "|a||b|", "|", {"", "a", "", "b"}},
        {"no occurrence", "abc", "|", {"abc"}},
        {"the whole set is the delimiter", "abc", "abc", {""}},
        {"without overlap, left to right", "aaaaa", "aa", {"", "", "a"}},
        {"empty set", "", "|", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ByteSet> expected;
        for (const std::string& piece : c.pieces)
            expected.push_back(B(piece));
        EXPECT_EQ(SplitBytes(B(c.data), B(c.delimiter)), expected);
    }

    EXPECT_EQ(ToBytes("Skin_res"), B("Skin_res"));
    // The string holds five characters with a zero in the middle; the conversion ends at that zero
    // and keeps two bytes.
    EXPECT_EQ(ToBytes(std::string("ab\0cd", 5)), B("ab"));

    EXPECT_EQ(Md5Hex({}), MD5_EMPTY);
    EXPECT_EQ(Md5Hex(B("abc")), MD5_ABC);
    EXPECT_EQ(Md5Hex(B("The quick brown fox jumps over the lazy dog")), MD5_FOX);
    // Lengths around the 56 bytes where the length no longer fits the last block, whole
    // blocks, and a long input; the digests are the published and independently computed
    // ones.
    struct DigestCase {
        ByteSet data;
        const char* digest;
    };
    ByteSet pattern;
    // 251 is prime, so the pattern repeats every 251 bytes and does not line up with the 64-byte
    // blocks. A block read twice or out of order would therefore change the digest.
    for (int i = 0; i < 100000; ++i)
        pattern.push_back(static_cast<unsigned char>(i * 7 % 251));
    // MD5 appends one marker byte and an eight-byte length. 55 + 1 + 8 = 64 still fits one block,
    // while 56 bytes already need a second. The lengths here are 55, 56, 62, 63, 64, 80 and
    // 100000.
    const DigestCase digests[] = {
        {ByteSet(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {B("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), "8215ef0796a20bcaaae116d3876c664a"},
        {B("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"), "d174ab98d277d9f5a5611c2c9f419d9f"},
        {ByteSet(63, 'a'), "b06521f39153d618550606be297466d5"},
        {ByteSet(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {B("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
         "57edf4a22be3c955ac49da2e2107b67a"},
        {pattern, "c260642229888763c0fa2a4843f50a36"},
    };
    for (const DigestCase& c : digests) {
        SCOPED_TRACE(c.data.size());
        EXPECT_EQ(Md5Hex(c.data), c.digest);
    }
}

// ---- Unpack -------------------------------------------------------------------------

TEST(SkinPack, UnpacksGeneratedPacksAsTheFormatSays)
{
    struct Case {
        const char* name;
        ByteSet file;
        bool writeFile;  // false: the file does not exist
        bool ok;
        const char* message;
        std::vector<ByteSet> parts;  // on success
    };
    const ByteSet digestEmpty = B(MD5_EMPTY), digestAbc = B(MD5_ABC);
    // The same four bytes as in HEADER in reverse order, so only the byte order can cause the
    // failure.
    const ByteSet bigEndianHeader = Join({B("Skin_res"), ByteSet{0x05, 0x34, 0xC9, 0x60}});
    // A pack is header, D, digest, D, then parts each closed by D. The digest covers the parts
    // joined without delimiters, so "ab", "" and "c" share the digest of "abc". A pack cut inside
    // its last part ends in five bytes of D and "ab"; those seven become the delimiter, occur only
    // at the end, and leave the whole rest as a first piece that is not the header. Cut after the
    // digest, the pack still splits, but its digest no longer matches the empty contents.
    const Case cases[] = {
        {"no parts, digest of nothing", Join({HEADER, D, digestEmpty, D}), true, true, "解包成功", {}},
        {"three parts",
         Join({HEADER, D, B(MD5_FOX), D, B("The quick "), D, B("brown fox "), D, B("jumps over the lazy dog"), D}),
         true,
         true,
         "解包成功",
         {B("The quick "), B("brown fox "), B("jumps over the lazy dog")}},
        {"adjacent delimiters give an empty part",
         Join({HEADER, D, digestAbc, D, B("ab"), D, D, B("c"), D}),
         true,
         true,
         "解包成功",
         {B("ab"), ByteSet(), B("c")}},
        {"digest ends at a zero byte",
         Join({HEADER, D, digestAbc, ByteSet{0}, B("junk"), D, B("abc"), D}),
         true,
         true,
         "解包成功",
         {B("abc")}},
        {"header and delimiter only", Join({HEADER, D}), true, false, "校验数据失败", {}},
        {"missing file", {}, false, false, "格式不规范", {}},
        {"empty file", {}, true, false, "格式不规范", {}},
        {"magic number big-endian", Join({bigEndianHeader, D, digestEmpty, D}), true, false, "校验头部未成功", {}},
        {"header one byte longer", Join({HEADER, B("x"), D, digestEmpty, D}), true, false, "校验头部未成功", {}},
        {"shorter than a delimiter", B("Skin"), true, false, "校验头部未成功", {}},
        {"upper-case digest", Join({HEADER, D, B(Upper(MD5_ABC)), D, B("abc"), D}), true, false, "校验数据失败", {}},
        {"wrong digest", Join({HEADER, D, digestAbc, D, B("abd"), D}), true, false, "校验数据失败", {}},
        {"digest with more after it",
         Join({HEADER, D, B(MD5_ABC + "0"), D, B("abc"), D}),
         true,
         false,
         "校验数据失败",
         {}},
        {"cut inside the last part",
         Join({HEADER, D, digestAbc, D, B("abc"), D, B("ab")}),
         true,
         false,
         "校验头部未成功",
         {}},
        {"cut after the digest", Join({HEADER, D, digestAbc, D}), true, false, "校验数据失败", {}},
    };
    TempFolder folder;
    SkinPack pack;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own file name, so the missing-file case cannot find a file left by
        // an earlier one.
        const Text path = folder.File("pack" + std::to_string(++n) + ".rdb");
        if (c.writeFile) {
            ASSERT_TRUE(WriteFileBytes(path, c.file));
        }
        // The list starts filled to catch two mistakes at once: a failure that clears or changes
        // it, and a success that appends to it instead of replacing it.
        std::vector<ByteSet> parts = {B("kept"), B("as they were")};
        const std::vector<ByteSet> before = parts;
        // A starting text that no case expects, so a call that forgets to set the message is
        // noticed.
        Text message = "unset";
        // The fourth argument is optional, as the later calls show by leaving it out. Passing a
        // value here must not affect the result, the message or the parts.
        EXPECT_EQ(pack.Unpack(path, parts, message, 12345), c.ok);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(parts, c.ok ? c.parts : before);
    }
}

TEST(SkinPack, RandomBytesGiveAFailureAndKeepTheParts)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20261219);
    TempFolder folder;
    SkinPack pack;
    const Text path = folder.File("random.rdb");
    for (int i = 0; i < 1000; ++i) {
        // The length is 0 to 4095, so an empty set can turn up too; that is the input that gives
        // the format message.
        ByteSet data(random() % 4096);
        for (unsigned char& b : data)
            b = static_cast<unsigned char>(random());
        std::vector<ByteSet> parts = {B("kept")};
        Text message;
        // Every fiftieth round, 20 of the 1000, goes through a file; the rest use the in-memory
        // entry point and save the disk work.
        if (i % 50 == 0) {
            ASSERT_TRUE(WriteFileBytes(path, data));
            EXPECT_FALSE(pack.Unpack(path, parts, message));
        } else {
            EXPECT_FALSE(UnpackSkinPackBytes(data, parts, message));
        }
        // Which failure it is depends on the bytes, so any of the three messages is accepted.
        // Success would need the exact twelve header bytes first, which random data will not
        // produce in practice.
        EXPECT_TRUE(message == "格式不规范" || message == "校验头部未成功" || message == "校验数据失败") << message;
        EXPECT_EQ(parts, std::vector<ByteSet>{B("kept")});
    }
}

// An independent reading of the format, knowing the committed pack's digest and joined
// parts: a variant unpacks only when it still splits into the header, the same digest
// and parts that join to the same bytes.
struct Expected {
    // On a failure parts stays empty and is not compared; the test then checks the caller's list
    // against its earlier state.
    std::string message;
    std::vector<ByteSet> parts;
};
// Splits by the data's own last seven bytes, or by all of it when it is shorter, which gives one
// empty piece. It is written without SplitBytes and BytesRight so that a mistake in them is not
// repeated in the expectation.
std::vector<ByteSet> Pieces(const ByteSet& data)
{
    std::vector<ByteSet> pieces;
    if (data.empty())
        return pieces;
    const size_t d = std::min<size_t>(7, data.size());
    const ByteSet delimiter(data.end() - ptrdiff_t(d), data.end());
    size_t start = 0, i = 0;
    while (i + d <= data.size()) {
        if (std::equal(delimiter.begin(), delimiter.end(), data.begin() + ptrdiff_t(i))) {
            pieces.emplace_back(data.begin() + ptrdiff_t(start), data.begin() + ptrdiff_t(i));
            // Skipping the whole delimiter keeps matches from overlapping. If the data ends in
            // eight equal bytes, the match takes the first seven and the eighth becomes a
            // remainder.
            i += d;
            start = i;
        } else {
            ++i;
        }
    }
    // After a closing delimiter start equals the size, so no empty last piece is added.
    if (start < data.size())
        pieces.emplace_back(data.begin() + ptrdiff_t(start), data.end());
    return pieces;
}
// The order of the checks decides the message when several things are damaged: emptiness, then the
// header, then the digest and contents. No MD5 is computed here; the digest and the joined bytes
// are compared with the known ones, so a fault in Md5Hex cannot hide itself.
Expected Read(const ByteSet& data, const std::string& knownDigest, const ByteSet& knownJoined)
{
    std::vector<ByteSet> pieces = Pieces(data);
    if (pieces.empty())
        return {"格式不规范", {}};
    if (pieces[0] != HEADER)
        return {"校验头部未成功", {}};
    if (pieces.size() < 2)
        return {"校验数据失败", {}};
    // The digest text stops at the first zero byte of its piece; without one, find returns the end
    // and the whole piece counts.
    const std::string digest(pieces[1].begin(), std::find(pieces[1].begin(), pieces[1].end(), 0));
    ByteSet joined;
    for (size_t i = 2; i < pieces.size(); ++i)
        joined.insert(joined.end(), pieces[i].begin(), pieces[i].end());
    // Only the joined bytes count, not where the parts are divided. A delimiter doubled between
    // two parts adds an empty part and still unpacks.
    if (digest != knownDigest || joined != knownJoined)
        return {"校验数据失败", {}};
    // At least two pieces are certain here, so begin() + 2 is in range; with exactly two the list
    // of parts is empty.
    return {"解包成功", std::vector<ByteSet>(pieces.begin() + 2, pieces.end())};
}

TEST(SkinPack, MutatedCommittedPackGivesItsMessageAndKeepsTheParts)
{
    const ByteSet original(committed_skin_pack, committed_skin_pack + committed_skin_pack_size);
    const std::vector<ByteSet> pieces = Pieces(original);
    // The fatal check stops the test before pieces[1] is read, and ensures that there is at least
    // one part to damage.
    ASSERT_GE(pieces.size(), 3u);
    const std::string knownDigest(pieces[1].begin(), pieces[1].end());
    ByteSet knownJoined;
    for (size_t i = 2; i < pieces.size(); ++i)
        knownJoined.insert(knownJoined.end(), pieces[i].begin(), pieces[i].end());
    {
        std::vector<ByteSet> parts;
        Text message;
        // The unchanged pack must unpack first. Otherwise the variants could all fail for a reason
        // that has nothing to do with their damage.
        ASSERT_TRUE(UnpackSkinPackBytes(original, parts, message));
        EXPECT_EQ(message, "解包成功");
        EXPECT_EQ(parts, std::vector<ByteSet>(pieces.begin() + 2, pieces.end()));
    }

    std::mt19937 random(7);
    // Gives 0 to n - 1, and 0 for n = 0 instead of dividing by zero.
    auto below = [&](size_t n) { return n == 0 ? 0 : size_t(random() % n); };
    TempFolder folder;
    const Text path = folder.File("mutated.rdb");
    SkinPack pack;
    int unpacked = 0;
    const int VARIANTS = 3000;
    for (int v = 0; v < VARIANTS; ++v) {
        ByteSet data = original;
        const int kind = v % 3;
        if (kind == 0) {  // one to three bytes flipped, often in the delimiters at the ends
            for (int k = 0, n = 1 + int(below(3)); k < n; ++k) {
                // One time in four the position lies in the last 40 bytes, which hold the
                // delimiter that all splitting depends on. The subtraction needs a pack of at
                // least 40 bytes.
                const size_t at = below(4) == 0 ? data.size() - 1 - below(40) : below(data.size());
                // The mask is 1 to 255, never 0, so each flip changes its byte; only a second flip
                // at the same place can undo it.
                data[at] ^= static_cast<unsigned char>(1 + below(255));
            }
        } else if (kind == 1) {  // cut: a prefix kept, or a range taken out
            // At least one byte goes: either everything from this position on, or 1 to 64 bytes
            // with the end clamped to the data. Position 0 with a cut to the end leaves an empty
            // set.
            const size_t from = below(data.size());
            const size_t to = below(2) ? data.size() : from + 1 + below(64);
            data.erase(data.begin() + ptrdiff_t(from), data.begin() + ptrdiff_t(std::min(to, data.size())));
        } else {  // a byte or a short run repeated where it stands
            const size_t at = below(data.size());
            const size_t length = 1 + below(8);
            // The run is copied before the loop because inserting into a vector invalidates
            // iterators to its own elements.
            const ByteSet run(data.begin() + ptrdiff_t(at),
                              data.begin() + ptrdiff_t(std::min(at + length, data.size())));
            for (int k = 0, n = 1 + int(below(4)); k < n; ++k)
                data.insert(data.begin() + ptrdiff_t(at), run.begin(), run.end());
        }
        const Expected expected = Read(data, knownDigest, knownJoined);
        std::vector<ByteSet> parts = {B("the caller's"), B("parts")};
        const std::vector<ByteSet> before = parts;
        Text message;
        bool ok;
        // 100 leaves a remainder of 1 when divided by 3, so the 30 variants read from a file cover
        // the three kinds ten times each.
        if (v % 100 == 0) {  // now and then through a file, as the program reads it
            ASSERT_TRUE(WriteFileBytes(path, data));
            ok = pack.Unpack(path, parts, message);
        } else {
            ok = UnpackSkinPackBytes(data, parts, message);
        }
        // Fatal checks stop at the first wrong variant. With the fixed seed, its number is enough
        // to reach it again.
        ASSERT_EQ(message, expected.message) << "variant " << v << " (kind " << kind << ")";
        ASSERT_EQ(ok, expected.message == "解包成功") << "variant " << v;
        ASSERT_EQ(parts, ok ? expected.parts : before) << "variant " << v;
        unpacked += ok;
    }
    // Nearly every variant is damaged; a few cuts and repeats inside the digest's zero
    // tail or between pieces may still be whole packs, and those unpack.
    EXPECT_LT(unpacked, VARIANTS / 10);
}

// ---- Sound start --------------------------------------------------------------------

TEST(SkinPack, SoundLibraryIsLookedForInPluginsThenBesideTheProgram)
{
    enum Library { NONE, REAL, FAILING, WITHOUT_INIT };
    struct Case {
        const char* name;
        Library inPlugins, beside;
        bool fatal;
        const char* loadedFrom;  // "plugins\\bass.dll" or "bass.dll", relative to the folder
        const char* calls;       // what a stand-in saw, "" for the real library
    };
    const Case cases[] = {
        {"in the plug-in folder", REAL, FAILING, false, "plugins\\bass.dll", ""},
        {"beside the program", NONE, REAL, false, "bass.dll", ""},
        {"missing", NONE, NONE, true, nullptr, ""},
        {"without BASS_Init", WITHOUT_INIT, REAL, true, nullptr, ""},
        {"BASS_Init fails", FAILING, NONE, false, "plugins\\bass.dll",
         "BASS_Init(-1, 44100, 0, 0, null)\nstarted 0\nBASS_StreamFree(41)\nfreed 1\n"},
    };
    const Text here = ProgramDirectory();
    // Must not be called with NONE: the last branch takes whatever is neither REAL nor FAILING.
    // The copies below check for NONE first.
    auto source = [&](Library library) {
        return library == REAL   ? here + "\\plugins\\bass.dll"
            : library == FAILING ? here + "\\bass_failing\\bass.dll"
                                 : here + "\\bass_without_init\\bass.dll";
    };
    // Starting the real library is expected to work only where there is a wave output device, so
    // the test also holds on a machine without sound.
    const std::string started = waveOutGetNumDevs() > 0 ? "1" : "0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for every case keeps a library copied for one case from being found in the
        // next.
        TempFolder folder;
        const Text program = folder.File("kestow_child.exe");
        // The child is copied too, so that its own folder is the temporary one. The plug-in folder
        // is created even when it stays empty.
        ASSERT_TRUE(CopyFileA((here + "\\skin_pack_child.exe").c_str(), program.c_str(), FALSE));
        ASSERT_TRUE(CreateDirectoryA(folder.File("plugins").c_str(), nullptr));
        if (c.inPlugins != NONE) {
            ASSERT_TRUE(CopyFileA(source(c.inPlugins).c_str(), folder.File("plugins\\bass.dll").c_str(), FALSE));
        }
        if (c.beside != NONE) {
            ASSERT_TRUE(CopyFileA(source(c.beside).c_str(), folder.File("bass.dll").c_str(), FALSE));
        }
        const ChildResult result = RunChild(program, L"kestow_child.exe sound");
        ASSERT_NE(result.exitCode, 0xDEADu) << "the child did not start";
        if (c.fatal) {
            EXPECT_NE(result.exitCode, 0u);
            // A find result of 0 means that the error output begins with the message, not just
            // that it contains it.
            EXPECT_EQ(result.err.find("无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_Init”"), 0u) << result.err;
            EXPECT_EQ(result.out.find("started"), std::string::npos) << result.out;
            // Leaving here is also necessary because loadedFrom is null in the fatal cases and
            // must not reach File below.
            continue;
        }
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        const bool real = std::string(c.calls).empty();
        const std::string expected = real ? "started " + started + "\nfreed 0\nfrom " + folder.File(c.loadedFrom) + "\n"
                                          : std::string(c.calls) + "from " + folder.File(c.loadedFrom) + "\n";
        EXPECT_EQ(result.out, expected);
    }
}

}  // namespace
