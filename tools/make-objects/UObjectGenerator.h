#pragma once

#include <memory>
#include <string>

class TElement;

// The object repositories shipped in data/Objects: railway buildings and
// structures a modeller places again and again, put together from boxes and
// triangles (the scenery elements), made for H0 and scaled for the other
// common scales. The element classes must be registered.

// The repository of all objects for the scale 1:denominator, named with
// the gauge (e.g. 87, "H0"); the objects are drawn for 1:87 and scaled.
std::unique_ptr<TElement> BuildObjectRepository(double denominator, const std::string& system);
