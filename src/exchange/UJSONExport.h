#pragma once

#include <string>

#include "UVectors.h"

class TElement;

// The geometry file of a catalogue for the web catalogue's viewer: a script
// that assigns an object literal to "module", with every piece's routes (as
// straight and arc segments), connectors and drawn outline, so that the
// browser can draw a single piece.

// "%.3f" with values below 0.001 written as 0, then up to two trailing zeros
// taken off: 1.5 -> "1.5", 2 -> "2.0", 0.25 -> "0.25".
std::string JsonNumber(double v);
// Ground coordinates first, the height last and only when it is not 0.
std::string JsonPosition(const TVector3d& p);
// As the position, each number in "%g", an exact unit axis cleaned first.
std::string JsonDirection(TVector3d d);
// A name inside double quotes: '"', '\' and '\'' get a backslash.
std::string JsonQuoted(const std::string& name);

// The file name stem of a catalogue: its name in lower case, every character
// of code 32 or below replaced by "_".
std::string ModuleFileStem(const std::string& moduleName);

// The whole geometry file of the catalogue's root element.
std::string ModuleGeometryScript(const TElement* module);
