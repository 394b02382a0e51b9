// The program's folder damaged as a user may find it: the skin image missing or not a
// picture, the skin pack missing or cut short, the sound library missing. The program
// runs from a copy of this test in a folder laid out for each case ("--child"), with the
// application's own handlers, and reports what it brought up.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/no_instance_running.h"
#include "app/program.h"
#include "app/program_globals.h"
#include "forms/form_ids.h"
#include "platform/files.h"
#include "platform/form_runtime.h"
#include "services/child_process.h"
#include "services/temp_folder.h"

namespace {

// ---- Child side ----------------------------------------------------------------------

void CALLBACK CloseMainFrame(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    PostMessageA(UnitWindowHandle(MainFrameForm), WM_CLOSE, 0, 0);
}

int RunAsChild()
{
    RegisterProgramHandlers();
    RegisterEventHandler("MainFrameForm_Window_Created", [](const EventArgs&) -> EventResult {
        MainFrameForm_Window_Created();
        int toolbar = 0;
        for (int element = 1; element <= TOOLBAR_BUTTON_COUNT; ++element)
            toolbar += ToolbarButton(element).IsCreated() ? 1 : 0;
        std::printf("skinned %d, skin image %d, caption buttons %d, toolbar %d, forms %d%d%d, pack \"%s\"\n",
                    SkinnedWindow(1).IsSkinned(), SkinnedWindow(1).skinImage.Handle() != nullptr,
                    static_cast<int>(SkinnedWindow(1).captionButtons.size()), toolbar, IsFormLoaded(AddressBarPopup),
                    IsFormLoaded(StatusTextPopup), IsFormLoaded(BrowserForm), Globals->resourcePackMessage.c_str());
        std::fflush(stdout);
        SetTimer(nullptr, 0, 300, &CloseMainFrame);
        return std::nullopt;
    });
    return RunProgram(&ProgramEntry);
}

// ---- Parent side ---------------------------------------------------------------------

Text ThisFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    Text text = path;
    return text.substr(0, text.find_last_of('\\'));
}

struct Layout {
    const char* name;
    bool skin;            // Resource\skin.png as built
    const char* badSkin;  // or these bytes in its place (null: none)
    bool pack;            // Resource\Resu.rdb as built
    bool cutPack;         // the pack cut to half its length
    bool soundLibrary;    // plugins\bass.dll
};

// Copies this program and the parts of its folder the case keeps into folder.
void LayOut(const TempFolder& folder, const Layout& layout)
{
    const Text from = ThisFolder();
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    CopyFileA(self, folder.File("program.exe").c_str(), FALSE);
    CreateDirectoryA(folder.File("Resource").c_str(), nullptr);
    CreateDirectoryA(folder.File("plugins").c_str(), nullptr);
    if (layout.skin)
        CopyFileA((from + "\\Resource\\skin.png").c_str(), folder.File("Resource\\skin.png").c_str(), FALSE);
    if (layout.badSkin)
        WriteFileBytes(folder.File("Resource\\skin.png"),
                       ByteSet(layout.badSkin, layout.badSkin + std::strlen(layout.badSkin)));
    if (layout.pack) {
        ByteSet pack = ReadFileBytes(from + "\\Resource\\Resu.rdb");
        if (layout.cutPack)
            pack.resize(pack.size() / 2);
        WriteFileBytes(folder.File("Resource\\Resu.rdb"), pack);
    }
    if (layout.soundLibrary)
        CopyFileA((from + "\\plugins\\bass.dll").c_str(), folder.File("plugins\\bass.dll").c_str(), FALSE);
}

bool Contains(const Text& text, const Text& part)
{
    return text.find(part) != Text::npos;
}

TEST(BadInput, ASkinOrPackThatCannotBeReadLeavesTheBrowserWorking)
{
    struct Case {
        Layout layout;
        bool skinImage;
        const char* packMessage;
    } cases[] = {
        {{"as built", true, nullptr, true, false, true}, true, "解包成功"},
        {{"no skin image", false, nullptr, true, false, true}, false, "解包成功"},
        {{"skin image not a picture", false, "not a picture at all", true, false, true}, false, "解包成功"},
        {{"no skin pack", true, nullptr, false, false, true}, true, "格式不规范"},
        {{"skin pack cut short", true, nullptr, true, true, true}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        TempFolder folder;
        LayOut(folder, c.layout);
        ASSERT_TRUE(WaitUntilNoInstanceRuns());
        ChildResult child = RunChild(folder.File("program.exe"), L"program.exe --child");
        SCOPED_TRACE(child.out + child.err);
        EXPECT_EQ(child.exitCode, 0u);
        // Skinned (caption buttons and toolbar) with or without its picture; the three
        // forms are there whatever the pack holds.
        Text expected = "skinned 1, skin image " + std::to_string(c.skinImage ? 1 : 0) +
            ", caption buttons 7, toolbar 9, forms 111, pack \"";
        EXPECT_TRUE(Contains(child.out, expected));
        if (c.packMessage)
            EXPECT_TRUE(Contains(child.out, expected + c.packMessage + "\""));
        EXPECT_EQ(child.err, "");
    }
}

TEST(BadInput, AMissingSoundLibraryIsTheOneFatalErrorOfTheStart)
{
    TempFolder folder;
    LayOut(folder, {"no sound library", true, nullptr, true, false, false});
    ASSERT_TRUE(WaitUntilNoInstanceRuns());
    ChildResult child = RunChild(folder.File("program.exe"), L"program.exe --child");
    SCOPED_TRACE(child.out + child.err);
    EXPECT_EQ(child.exitCode, 1u);
    EXPECT_EQ(child.err, "无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_Init”\r\n");
    EXPECT_FALSE(Contains(child.out, "skinned"));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return RunAsChild();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
