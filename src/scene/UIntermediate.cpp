#include "UIntermediate.h"

#include <algorithm>

// A pure destructor still needs a body: every texture's destructor runs it.
TTexture::~TTexture() = default;

void AABBInclude(TAABB& box, const TVector3d& p) {
    if (!IsFiniteVector(p)) {
        return;
    }
    if (box.empty) {
        box.a = p;
        box.b = p;
        box.empty = false;
        return;
    }
    box.a = {std::min(box.a.x, p.x), std::min(box.a.y, p.y), std::min(box.a.z, p.z)};
    box.b = {std::max(box.b.x, p.x), std::max(box.b.y, p.y), std::max(box.b.z, p.z)};
}
