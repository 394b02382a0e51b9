#include "engine/ui_window.h"
#include "engine/window_registry.h"

// The show and close animations draw frame after frame through the layered buffer; until
// they are in place a window is shown at once and closes without a picture.
void UiWindow::ShowAnimated(int animate)
{
    if (HWND hwnd = Hwnd())
        ShowWindow(hwnd, SW_SHOW);
}

void PlayCloseAnimation(int windowIndex, int type)
{
}
