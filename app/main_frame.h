// The main frame's skin and toolbar, and the click callback that turns clicks on its
// caption and toolbar buttons into the browser's commands.
#pragma once

#include <windows.h>

#include "platform/types.h"

class UiElement;

// The main frame's caption: icon, text and all seven caption buttons.
constexpr int MAIN_FRAME_CAPTION_STYLE = 0x1FF;
constexpr int MAIN_FRAME_FRAME_STYLE = 5;

// One toolbar button as it is created: its place in the main frame's client area and
// its picture's resource id. The Go button's x is worked out from the frame's width.
struct ToolbarButtonPlace {
    int x, y, width, height;
    int imageResource;
};

// The place of ToolbarButtons element n (1 to 9) on a main frame frameWidth wide.
ToolbarButtonPlace ToolbarButtonPlaceFor(int element, int frameWidth);

// The bytes of an embedded toolbar picture; empty when the program does not hold it.
ByteSet ToolbarImageBytes(int resourceId);

// Skins the main frame, shows it, sets its close animation, starts the sound library,
// binds the click callback and creates the nine toolbar buttons. Called once, as the
// last step of the main frame's created handler.
void SetUpSkinAndToolbar();

// The main frame's click callback: kind 1 caption buttons, kind 7 toolbar buttons.
void OnFrameElementClicked(HWND hwnd, int elementId, UiElement* elementRef, int kind);
