/*
 * Shows each check box's state in its text colour: the created handler colours all three once,
 * then each click handler recolours its own box from the state it reads back.
 */
#include "app/settings_form.h"

#include "forms/form_ids.h"
#include "platform/form_runtime.h"

namespace {

void ColourByState(UnitRef box)
{
    bool checked = ReadUnitNumber(box, UnitProperty::Checked) != 0;
    WriteUnitProperty(box, UnitProperty::TextColour, (int)(checked ? CHECKED_TEXT_COLOUR : UNCHECKED_TEXT_COLOUR));
}

}  // namespace

void SettingsForm_Window_Created()
{
    // No click has come yet, so the starting states are coloured here.
    ColourByState(SettingsForm_FastBrowsingCheck);
    ColourByState(SettingsForm_DualEngineCheck);
    ColourByState(SettingsForm_AdFilterCheck);
}

// Each click has toggled its box already.
void SettingsForm_FastBrowsingCheck_Clicked()
{
    ColourByState(SettingsForm_FastBrowsingCheck);
}

void SettingsForm_DualEngineCheck_Clicked()
{
    ColourByState(SettingsForm_DualEngineCheck);
}

void SettingsForm_AdFilterCheck_Clicked()
{
    ColourByState(SettingsForm_AdFilterCheck);
}
