/*
 * Defines the program-wide state and its two ends: one routine sets each variable to its empty
 * start value, the other frees the storage. The accessors dereference Globals, so they work only
 * between the two.
 */
#include "app/program_globals.h"

#include "engine/engine_startup.h"

std::unique_ptr<ProgramGlobals> Globals;

HWND MainFrameHandle = nullptr;
std::vector<UnitRef> TabWebViews;
Text HomePageAddress;
Text ProxyAddress;
bool SelectAllOnNextClick = false;
Text LatestVersionText;
Text BlacklistText;
Text BlacklistMatchText;

UiButton& ToolbarButton(int element)
{
    // Element 1 is slot 0; 0 wraps to a huge index, so at() throws for it as for 11.
    return Globals->toolbarButtons.at(static_cast<size_t>(element - 1));
}

UiWindow& SkinnedWindow(int element)
{
    return Globals->skinnedWindows.at(static_cast<size_t>(element - 1));
}

void InitProgramGlobals()
{
    // The caption sprite is the engine's own object; it starts empty and InitUiEngine
    // loads it.
    CaptionSprite.Dispose();
    Globals = std::make_unique<ProgramGlobals>();
    TabWebViews.clear();
    MainFrameHandle = nullptr;
    HomePageAddress.clear();
    ProxyAddress.clear();
    SelectAllOnNextClick = false;
    LatestVersionText.clear();
    BlacklistText.clear();
    BlacklistMatchText.clear();
}

void FreeProgramGlobals()
{
    CaptionSprite.Dispose();
    Globals.reset();
    TabWebViews.clear();
    // clear() keeps the capacity; this asks for it back.
    TabWebViews.shrink_to_fit();
    HomePageAddress.clear();
    ProxyAddress.clear();
    LatestVersionText.clear();
    BlacklistText.clear();
    BlacklistMatchText.clear();
}
