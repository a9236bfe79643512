#pragma once

#include <string>

// File dialog filters are stored in the language files in the classic form
// "Description|*.a; *.b|Description|*.c" (pairs separated by "|"). The
// dialogs take "Description (*.a *.b);;Description (*.c)". An odd trailing
// description without patterns is dropped; empty input gives empty output.
std::string FileDialogFilter(const std::string& pipeFilter);
