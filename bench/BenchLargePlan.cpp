/*
 * Builds a large plan by tiling copies of a sample plan. Non-graphical elements are copied once.
 * Each graphical element is deep-copied once per tile, moved by that tile's grid translation and
 * renamed with a per-tile offset. Numeric names and numeric Con links are shifted together, so
 * names stay unique and links still point inside their own tile.
 */
#include "BenchLargePlan.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "UElements.h"
#include "UVectors.h"

namespace {

// One copy of the layout takes this much room, a little more than its boards
// (6.4 m x 4.2 m) with the trees beside them.
constexpr double kTileWidth = 7000;
constexpr double kTileDepth = 4600;

// Reads a name made only of digits as a number. It returns -1 for an empty name or for any
// non-digit: "123" gives 123, "12a" gives -1.
long long NameNumber(const std::string& name) {
    long long n = 0;
    for (const char c : name) {
        if (c < '0' || c > '9') {
            return -1;
        }
        n = n * 10 + (c - '0');
    }
    return name.empty() ? -1 : n;
}

bool Bookkeeping(const TElement* e) {
    return !e->graphical;
}

// Numbers name and every link of e's connectors into the range of its tile.
void Renumber(TElement* e, long long offset) {
    // Non-numeric names and links are left unchanged.
    const long long own = NameNumber(e->name);
    if (own >= 0) {
        e->SetAttribute("name", std::to_string(own + offset));
    }
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        TElement* con = e->GetSubElement(i);
        const long long to = NameNumber(con->GetAttributeValue("to"));
        if (con->className == "Con" && to >= 0) {
            con->SetAttribute("to", std::to_string(to + offset));
        }
    }
}

}  // namespace

TElement* TileClubPlan(const TElement* club, int minPieces, int& pieces) {
    int clubPieces = 0;
    long long largestName = 0;
    for (int i = 0; i < club->GetNofSubElements(); ++i) {
        const TElement* e = club->GetSubElement(i);
        clubPieces += e->className == "RefExt" ? 1 : 0;
        largestName = std::max(largestName, NameNumber(e->name));
    }
    // This is ceil(minPieces / clubPieces), at least 1. The divisor is clamped to 1 when the
    // sample has no RefExt. For example, 10,000 pieces from a 600-piece sample gives 17 tiles.
    const int tiles = std::max(1, (minPieces + std::max(clubPieces, 1) - 1) / std::max(clubPieces, 1));
    // The grid's outline approaches 16:9. For 17 tiles: sqrt(17 * 1.778 * 0.657) ≈ 4.46, so 5
    // columns.
    const int columns =
        std::max(1, static_cast<int>(std::ceil(std::sqrt(tiles * (16.0 / 9.0) * (kTileDepth / kTileWidth)))));
    TElement* plan = CreateElement(club->className);
    plan->EndUpdate();
    for (int i = 0; i < club->GetNofSubElements(); ++i) {
        if (Bookkeeping(club->GetSubElement(i))) {
            plan->AddSubElement(club->GetSubElement(i)->DeepCopy());
        }
    }
    pieces = 0;
    for (int t = 0; t < tiles; ++t) {
        const TMatrix4x4 shift =
            TranslationMatrix((t % columns) * kTileWidth, 0, -(t / columns) * kTileDepth);
        // Tile 0 keeps its names. Each further tile adds another largestName + 1, so the number
        // ranges never overlap: with a largest name of 599, tile 2 adds 1,200.
        const long long offset = t * (largestName + 1);
        for (int i = 0; i < club->GetNofSubElements(); ++i) {
            const TElement* e = club->GetSubElement(i);
            if (Bookkeeping(e)) {
                continue;
            }
            TElement* copy = e->DeepCopy();
            copy->ApplyTransform(shift);
            Renumber(copy, offset);
            copy->EndUpdate();
            plan->AddSubElement(copy);
            pieces += e->className == "RefExt" ? 1 : 0;
        }
    }
    return plan;
}
