#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "UImporter.h"

class TElement;

// Takes the triangle meshes of a 3DS file: one "Group" per named object,
// holding one "Tri" per face. Materials, lights, cameras and key frames are
// passed over.
class T3dsImporter : public TImporter {
  public:
    // 0, or 2 when the file does not start with the main chunk.
    int Import(const std::string& fileName, TElement* e) override;
    int ImportBytes(std::string_view bytes, const std::string& fileName, TElement* e);

    // What the last import added and refused.
    int objects = 0;
    int triangles = 0;
    int badFaces = 0;
};
