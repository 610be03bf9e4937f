// The settings file, the menus and the tray icon, the dialogs and the About
// window.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>

// settings.cpp, portable
void LoadSettings();
void SaveSettings();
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
void ForgetAnchorOffDisplays();

// menus.cpp, portable
void RebuildMenus();
std::string AlertItemText(int64_t alertAt);

// version.cpp
std::string ReplaceDot20(const std::string& version);
std::string ReadVersionInfo(const char* path, uint32_t fields, int32_t labels);

// alert.cpp
std::string PickerFormatFromMask(const char* mask);
void RunAlertDialog();

// options.cpp
void RunOptionsDialog();

// about.cpp
void OpenAboutWindow();
