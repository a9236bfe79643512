#pragma once

#include <string>

class TElement;

// Builds a plan that looks like a big real one: track pieces with placement,
// catalogue reference and two or three connectors each, a few texts and a
// layer table. nofElements counts every element of the tree.
TElement* GenerateBenchPlan(int nofElements);
// The same plan grown until it places nofPieces track pieces (each with its
// connectors, so about 3.3 elements per piece).
TElement* GenerateBenchPlanOfPieces(int nofPieces);
