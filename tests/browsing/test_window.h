// The browsing tests' top-level window to parent controls, and the bounded message pump,
// both shared from tests/support.
#pragma once

#include "tests/support/test_window.h"

namespace browsing_test {

// A visible top-level popup that lives as long as the object.
class TestWindow : public test_support::TestWindow {
public:
    explicit TestWindow(int width = 800, int height = 600)
        : test_support::TestWindow(test_support::TestWindowSpec{width, height, WS_POPUP | WS_CLIPCHILDREN,
                                                                WS_EX_TOOLWINDOW, "test", true, true})
    {
    }
};

using test_support::PumpMessages;

}  // namespace browsing_test
