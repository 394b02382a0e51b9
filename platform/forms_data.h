// The forms block as values: the parser of the form files (forms/*.form) that the build
// puts into the program's resources. Texts come out in GBK (code page 936).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

enum class UnitKind {
    EditBox,
    Label,
    TransLabel,
    PicBox,
    PicBtn,
    GroupBox,
    Button,
    CheckBox,
    RadioBox,
    HyperLinker,
    Timer,
    DrawPanel,
    HtmlViewer,
    PageControl,
    Menu,
    MenuItem,
};

enum class FormBorder { None, FixedSingle, Sizable };
enum class TextAlign { Left, Centre, Right };
enum class EditBorder { Default, Single, None };
enum class UnitCursor { None, SizeWE, SizeNS, Hand };

struct EventBinding {
    int event = 0;
    std::string handler;
};

struct FontData {
    Text family;     // empty: the runtime's default font
    int pixels = 0;  // character height
    bool bold = false;
};

struct PageData {
    Text caption;
    Text tooltip;
    int image = -1;
};

struct UnitData {
    uint32_t id = 0;  // 1, 2, ... in the order of the form file
    std::string role;
    UnitKind kind = UnitKind::Label;
    Text name;  // the stored name
    int x = 0, y = 0, width = 0, height = 0;
    std::string container;  // role of the DrawPanel or PageControl holding it; empty: the form
    bool hidden = false, disabled = false, tabStop = false;
    Text caption, content;
    FontData font;
    std::optional<COLORREF> textColour, backColour;
    TextAlign align = TextAlign::Left;
    bool wordWrap = false, vCentre = false;
    UnitCursor cursor = UnitCursor::None;
    EditBorder border = EditBorder::Default;
    bool multiLine = false, vScroll = false, readOnly = false, flat = false, checked = false;
    std::string picture;
    std::optional<COLORREF> transparentColour;
    Text target;
    COLORREF linkNormal = RGB(0, 0, 255), linkVisited = RGB(128, 0, 128), linkHover = RGB(255, 0, 0);
    int interval = 0;
    bool popupOnly = false;
    int textSize = 2;
    bool offline = false, silent = false;
    Text startAddress;
    std::vector<PageData> pages;
    int headerImageWidth = 16, headerImageHeight = 16;
    std::vector<std::string> headerImages;
    bool separator = false;  // MenuItem: a separator line
    uint32_t menu = 0;       // MenuItem: the menu unit's id
    std::vector<EventBinding> bindings;
};

struct FormData {
    uint32_t id = 0;
    std::string role;
    int width = 0, height = 0;
    FormBorder border = FormBorder::Sizable;
    Text caption;
    std::optional<COLORREF> backColour;  // none: the system's button face
    std::string icon, background;
    bool escCloses = false, minMaxBoxes = false, dragAnywhere = false, titleAlwaysActive = false;
    // False: a close request (close message, system menu, Alt+F4, the window manager's
    // close box) is refused; only the program's own unload or its owner's end takes it.
    bool closable = true;
    Text className;
    std::vector<EventBinding> bindings;
    std::vector<UnitData> units;

    const UnitData* Unit(uint32_t unitId) const;
    const UnitData* UnitByRole(const std::string& role) const;
};

// Parses the forms block (UTF-8 text, form files one after the other). False with a
// message naming the line on any error; forms is then unspecified.
bool ParseFormsBlock(const std::string& block, std::vector<FormData>& forms, std::string& error);

// UTF-8 to the program's code page 936.
Text Utf8ToGbk(const std::string& utf8);
