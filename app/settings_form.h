// The settings form: three check boxes whose only effect is their own text colour.
#pragma once

#include <windows.h>

#include "platform/types.h"

constexpr COLORREF CHECKED_TEXT_COLOUR = 255;  // red
constexpr COLORREF UNCHECKED_TEXT_COLOUR = 0;  // black

void SettingsForm_Window_Created();
void SettingsForm_FastBrowsingCheck_Clicked();
void SettingsForm_DualEngineCheck_Clicked();
void SettingsForm_AdFilterCheck_Clicked();
