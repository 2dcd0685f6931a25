// User-visible texts loaded by number from the English and Japanese string tables that
// are compiled into the program (res/strings/*.en.txt and *.ja.txt).
#pragma once

#include <QString>

enum class UiLanguage { English, Japanese };

// The language of the user interface: Japanese when the system locale is Japanese
// (LANG=ja_JP.UTF-8), English otherwise, unless SetUiLanguage chose one.
UiLanguage CurrentUiLanguage();
void SetUiLanguage(UiLanguage language);

// The text of string nId in the current language; an empty string when it does not exist.
QString LoadString(int nId);
QString LoadString(int nId, UiLanguage language);
