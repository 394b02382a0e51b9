#include "engine/ui_window.h"
#include "engine/window_registry.h"

// A window is shown at once and closes without a picture; the show and close animations
// take these two entry points over.
void UiWindow::ShowAnimated(int animate)
{
    if (HWND hwnd = Hwnd())
        ShowWindow(hwnd, SW_SHOW);
}

void PlayCloseAnimation(int windowIndex, int type) {}
