/*
 * Builds large, repeatable element trees for benchmarks: GeneratePlanUntil adds a layer table,
 * then alternates track pieces and an occasional text until a stop test on its running counts says
 * yes. NewTrackPiece makes one placed piece with two or three connectors from NewConnector, and
 * raises the shared element count by one per piece and one per connector. The fixed seed makes
 * every call with the same limit yield the same plan.
 */
#include "BenchPlanGenerator.h"

#include <cmath>
#include <random>

#include "UElements.h"
#include "UStandardElements.h"
#include "UVectors.h"

namespace {

// The direction lies in the ground plane, at angle a from the x axis; "to" is left out when to is
// negative.
TElement* NewConnector(const std::string& conName, int to, const TVector3d& pos, double a) {
    TElement* con = CreateElement("Con");
    con->SetAttribute("name", conName);
    if (to >= 0)
        con->SetAttribute("to", std::to_string(to));
    // Connectors cache their world position and direction for snapping.
    con->SetAttribute("pos", Vector3dToStr(pos));
    con->SetAttribute("dir", Vector3dToStr({std::cos(a), 0, std::sin(a)}));
    con->EndUpdate();
    return con;
}

// Increments count by one for the piece plus one per connector, so the caller's total stays exact.
// Height is floor(coord / 400), a whole number from -50 to 49; a coordinate of 1234 gives 3.
TElement* NewTrackPiece(int number, std::mt19937& rng, int& count) {
    std::uniform_real_distribution<double> coord(-20000.0, 20000.0);
    std::uniform_real_distribution<double> angle(0.0, 2 * M_PI);
    static const char* const kParts[] = {"24188", "24130", "24230", "24611", "24612", "24064", "24071"};
    TElement* rail = CreateElement("RefExt");
    rail->SetAttribute("name", std::to_string(number));
    const TVector3d pos{coord(rng), std::floor(coord(rng) / 400), coord(rng)};
    rail->SetAttribute("pos", Vector3dToStr(pos));
    const double a = angle(rng);
    rail->SetAttribute("dir", Vector3dToStr({std::cos(a), 0, std::sin(a)}));
    rail->SetAttribute("up", "0,1,0");
    rail->SetAttribute("mod", "Gleissystem C \"H0\"");
    rail->SetAttribute("part", kParts[rng() % 7]);
    rail->SetAttribute("layer", std::to_string(rng() % 4));
    rail->SetAttribute("color", "808080");
    rail->SetAttribute("remark", "Weiche links, Radius 437,5 mm, Winkel 24,3 Grad");
    ++count;
    // About one piece in four gets a third connector.
    const int connectors = (rng() % 4 == 0) ? 3 : 2;
    static const char* const kConnectorNames[] = {"a", "b", "c"};
    for (int c = 0; c < connectors; ++c) {
        // About one connector in ten stays unjoined (to = -1); the others name number + c + 1.
        // Each further connector is shifted 188.3 along world x and turned by half a turn, so b
        // points opposite a.
        rail->AddSubElement(NewConnector(kConnectorNames[c], rng() % 10 == 0 ? -1 : number + c + 1,
                                         Vec3Add(pos, {c * 188.3, 0, c * 0.25}), a + c * M_PI));
        ++count;
    }
    rail->EndUpdate();
    return rail;
}

}  // namespace

namespace {

// Grows the plan until done(elements, pieces) says it is big enough.
template <typename TDone>
TElement* GeneratePlanUntil(TDone done) {
    RegisterStandardElements();
    // Fixed seed: the same limit always gives the same plan.
    std::mt19937 rng(2026);
    TElement* plan = CreateElement("Plan");
    TElement* layers = CreateElement("Layers");
    layers->SetAttribute("name", "Layers");
    layers->EndUpdate();
    for (int l = 0; l < 4; ++l) SetLayerInfo(layers, l, "Ebene " + std::to_string(l), 3);
    plan->AddSubElement(layers);
    int count = 6;
    int pieces = 0;
    int number = 1;
    // The test runs before each addition, so a piece with three connectors can carry the total up
    // to three elements past the limit.
    while (!done(count, pieces)) {
        // Every fiftieth number becomes a text, so no piece bears a multiple of 50 as its name.
        if (number % 50 == 0) {
            TElement* text = CreateElement("Text");
            text->SetAttribute("name", std::to_string(number));
            text->SetAttribute("text", "Bahnhof Nord & Süd <Gleis " + std::to_string(number) + ">");
            text->SetAttribute("pos", Vector3dToStr({1.5 * number, 0, -2.25 * number}));
            text->EndUpdate();
            plan->AddSubElement(text);
            ++count;
        } else {
            plan->AddSubElement(NewTrackPiece(number, rng, count));
            ++pieces;
        }
        ++number;
    }
    plan->EndUpdate();
    return plan;
}

}  // namespace

TElement* GenerateBenchPlan(int nofElements) {
    return GeneratePlanUntil([nofElements](int elements, int) { return elements >= nofElements; });
}

TElement* GenerateBenchPlanOfPieces(int nofPieces) {
    return GeneratePlanUntil([nofPieces](int, int pieces) { return pieces >= nofPieces; });
}
