#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QWidget;

// The colour dialog with the user's own colours: they are read from
// "usercolors.dat" in the settings folder (one "#rrggbb" per line) before the
// dialog opens and written back after OK. A file that cannot be read or
// written is passed over.
//
// Returns the colour chosen as 0xRRGGBB, or nothing when cancelled.
std::optional<std::uint32_t> ChooseColorWithUserColors(QWidget* parent, std::uint32_t current,
                                                       const std::string& title);

void LoadUserColors();
void SaveUserColors();
