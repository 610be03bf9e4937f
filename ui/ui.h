// The settings file, the menus and the tray icon, the dialogs and the About
// window.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>

// settings.cpp, portable
void LoadSettings();
void SaveSettings();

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
