// The About form: its texts in Chinese or English, the update check and the maker's site.
#pragma once

#include "platform/types.h"

// The version this program compares the latest published one with.
constexpr const char* APP_VERSION = "1.3";

constexpr const char* UPDATE_UP_TO_DATE = "已经是最新版本了！";
constexpr const char* UPDATE_FOUND = "发现新版本！自动打开下载地址。";
constexpr const char* UPDATE_NOW_CAPTION = "马上更新";

// True when version names a later version than base. Versions compare by their dot-
// separated numbers, left to right ("1.10" is later than "1.3", "1.3.0" is "1.3"); a
// number is the leading digits of its part (a leading "v" is skipped), none counts as 0.
// The empty text is no version and is later than nothing.
bool IsNewerVersion(const Text& version, const Text& base);

void AboutForm_ChineseRadio_Clicked();
void AboutForm_EnglishRadio_Clicked();
void AboutForm_CheckUpdateButton_Clicked();
void AboutForm_WebsiteLink_LeftButtonDown(int x, int y, int flags);
