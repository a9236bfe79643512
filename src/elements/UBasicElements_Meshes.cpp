#include "UBasicElements.h"
#include "UIntermediate.h"

void FillBetweenRows(TIntermediate* tl, const std::vector<TVertex*>& L, const std::vector<TVertex*>& R, bool culled,
                     int colour) {
    if (tl == nullptr || L.size() != R.size() || L.size() < 2) return;
    const std::size_t n = L.size() - 1;
    const bool sharedFirst = L[0] == R[0];
    const bool sharedLast = L[n] == R[n];
    for (std::size_t k = 0; k < n; ++k) {
        // Where both rows meet in one vertex (a pointed end) the quad is a
        // single triangle.
        if (k == n - 1 && sharedLast) {
            tl->AddTriangle(L[n], L[n - 1], R[n - 1], colour, culled, nullptr, false);
            continue;
        }
        tl->AddTriangle(L[k + 1], L[k], R[k + 1], colour, culled, nullptr, false);
        if (k == 0 && sharedFirst) continue;
        tl->AddTriangle(R[k], R[k + 1], L[k], colour, culled, nullptr, false);
    }
}
