// Text and places on Windows, for the files that call the wide-character
// API: paths are UTF-8 inside the game and UTF-16 at every call.
#pragma once

#include <string>

namespace con {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const wchar_t* wide);
// A system error code's text, without its closing full stop.
std::string ErrorText(unsigned long error);
// The folder named by `xdg_var` when it holds an absolute path, else the one
// named by `windows_var` (APPDATA, LOCALAPPDATA) when that does; empty when
// neither does. A relative value counts as unset: it would name a folder
// below wherever the game was started.
std::string BaseFolder(const wchar_t* xdg_var, const wchar_t* windows_var);

}  // namespace con
