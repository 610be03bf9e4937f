// The settings file, the menus and the tray icon, the dialogs and the About
// window, all portable: the dialogs run their loops over the seam's
// windows and controls.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>

// settings.cpp
void LoadSettings();
void SaveSettings();
void WriteSettings();          // what SaveSettings does after the anchor: a first try now
void StepSaveSettings();       // a save held up by another program, tried again
void FinishSavingSettings();   // at Quit: a short last try of a save still held up
// The values a user sets. While the file could not be read, only these may
// be written over what it holds; the rest is taken from it once it can be.
enum GivenSetting {
    GivenModel = 1,
    GivenColor = 2,
    GivenDistance = 4,
    GivenAway = 8,
    GivenSnap = 16,
    GivenAnchor = 32,
};
// A key's value text as the reader found it; present 0 = the key is missing.
struct SettingText {
    int32_t present;
    const char* text;   // points into the file's bytes
    size_t length;
};
void FindSettings(const char* data, size_t size, const char* const* keys, int32_t count,
                  SettingText* found);
void SettingsFromText(const char* data, size_t size);  // what LoadSettings does with the bytes
std::string SettingsFileText();                        // what SaveSettings writes

// menus.cpp
void RebuildMenus();
void StepMenus();              // rebuilds them when a step left them stale
void AddTrayIcon();            // start-up's tray icon, and each try again
void StepTrayIcon();           // tries it again while the shell does not hold it
std::string AlertItemText(int64_t alertAt);

// version.cpp
std::string ReplaceDot20(const std::string& version);
// The fields of a file's version resource (path in UTF-8), joined by line
// feeds, each labelled when labels is 1; empty when nothing can be read.
std::string ReadVersionInfo(const char* path, uint32_t fields, int32_t labels);

// about.cpp
void OpenAboutWindow();

// alert.cpp: the picker's format, what the two buttons do, the dialog
extern const char AlertMask[];
std::string PickerFormatFromMask(const char* mask);
// Takes the picked moment only if it lies in the future; 1 when taken.
int32_t AlertSetPressed(int64_t picked);
// "No Alert" in the dialog and "Stop Alert" in the menu: a ringing alarm
// ends now, a pending one is gone without a sound; the menus then read
// "Set Alert".
void ClearAlert();
void RunAlertDialog();

// options.cpp: what Save takes from the dialog and does with it, the dialog
struct OptionsChoice {
    int32_t pickedColor;
    int32_t model;           // index selected in the model list, -1 = none
    int32_t distance;        // index selected in the distance list, -1 = none
    int32_t snap;            // 1 = the box is checked
    int32_t runAtStartup;    // 1 = the box is checked
    std::string awayText;    // the away time field as typed
};
int32_t AwayTimeFromText(const char* text);
// A colour read from the screen that the pick takes: new, and neither black
// nor the invalid colour.
int32_t IsPickableColor(int32_t colour, int32_t picked);
void SaveOptions(const OptionsChoice& choice);
void RunOptionsDialog();
