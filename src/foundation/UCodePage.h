#pragma once

#include <string>
#include <string_view>

// Conversion between the program's UTF-8 text and the Windows-1252 bytes of
// element, settings and language files. The five bytes that Windows-1252 leaves
// undefined map to the C1 control characters of the same number, as Windows
// does, so every byte sequence survives a read and a write unchanged.

std::string AnsiToUtf8(std::string_view ansi);
// Appends the UTF-8 form of ansi to out.
void AppendAnsiAsUtf8(std::string& out, std::string_view ansi);
// Characters Windows-1252 cannot hold become "?" and set *lossy when given.
std::string Utf8ToAnsi(std::string_view utf8, bool* lossy = nullptr);
void AppendUtf8AsAnsi(std::string& out, std::string_view utf8, bool* lossy = nullptr);
// True when every character of the UTF-8 text has a Windows-1252 byte.
bool FitsAnsi(std::string_view utf8);
