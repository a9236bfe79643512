#pragma once

#include <string>

// The fixed files of the web catalogue: its style sheet and the script that
// draws a single piece from its catalogue's geometry file.
std::string ModuleListStyleSheet();
std::string RailGeometryViewerScript();
