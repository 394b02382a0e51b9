// The numbers of the events the runtime raises, as the forms data binds them: the one
// definition both the forms parser and the runtime's raising code use.
#pragma once

// Window events, raised on a form (unit id 0).
enum WindowEvent : int {
    WINDOW_EVENT_CREATED = 0,    // after the form and its units exist, before it shows
    WINDOW_EVENT_MAY_CLOSE = 1,  // a close request (close box, Alt+F4, Esc); false keeps it
    WINDOW_EVENT_MOVED = 3,
    WINDOW_EVENT_RESIZED = 4,
    WINDOW_EVENT_IDLE = 7,  // argument: idle count in this period; true asks for more
    WINDOW_EVENT_FIRST_ACTIVATION = 8,
};

// Unit events. Numbers are per unit kind, so several names share a number.
enum UnitEvent : int {
    UNIT_EVENT_CLICKED = 0,        // Button, CheckBox, RadioBox, PicBtn, menu item
    UNIT_EVENT_TIMER_TICK = 0,     // Timer
    UNIT_EVENT_LEFT_DOWN = -1,     // arguments: x, y, modifier flags (MK_*)
    UNIT_EVENT_LEFT_UP = -2,       // arguments: x, y, modifier flags
    UNIT_EVENT_DOUBLE_CLICK = -3,  // arguments: x, y, modifier flags
    UNIT_EVENT_FOCUS_LOST = -8,
    UNIT_EVENT_KEY_UP = -10,              // arguments: virtual-key code, modifier flags (1 Shift, 2 Ctrl, 4 Alt)
    TAB_EVENT_CURRENT_CHANGED = 0,        // PageControl
    TAB_EVENT_HEADERS_MOVED = 1,          // PageControl; scrolled or resized, the current page unchanged
    TAB_EVENT_HEADER_PRESSED = 2,         // PageControl; argument: page index, before it is selected
    TAB_EVENT_HEADER_RIGHT_RELEASED = 4,  // PageControl; argument: page index
    WEB_EVENT_STATUS_TEXT_CHANGED = 6,    // HtmlViewer
    WEB_EVENT_TITLE_CHANGED = 7,          // HtmlViewer
    WEB_EVENT_NEW_WINDOW = 9,             // HtmlViewer; false cancels the separate window
};
