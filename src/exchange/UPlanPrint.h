#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "UDefaultI3d.h"
#include "UPlanTexts.h"
#include "UPrintLayout.h"

class TElement;

// How the plan is drawn on paper.
struct TPlanPrintStyle {
    int penWidth = 1;        // line width of the plan's lines, 0.1 mm
    bool linesBW = false;    // plan lines in black
    bool wireframe = false;  // outlines instead of filled surfaces
    bool showTexts = true;   // piece names and text elements
    int raster = 0;          // the plan's grid mode and spacing (mm)
    double rasterX = 100;
    double rasterZ = 100;
};

// The print's pen width ("Print.PenWidth", 0.1 mm) and black lines
// ("Print.LinesBW") from the settings, the rest as in style.
TPlanPrintStyle PrintStyleFromSettings(TPlanPrintStyle style = {});

// The plan drawing of the print: the world's lines and surfaces and the
// plan's texts, mapped onto one page as the page layout says. The world and
// the texts stay the caller's.
class TPlanPrintSource {
  public:
    TPlanPrintSource(TDefaultWorld& aWorld, std::span<const TPlanText> someTexts,
                     const TPlanPrintStyle& aStyle);

    // The drawing's extent in plan x and z; false for an empty scene.
    bool Bounds(TVector2d& ul, TVector2d& dr) const;
    // Draws the plan part of one page.
    void DrawPage(TCanvas& canvas, const TPlanPageView& view) const;

  private:
    TDefaultWorld& world;
    std::span<const TPlanText> texts;
    TPlanPrintStyle style;
};

// The texts every top-level element of plan shows, none selected.
std::vector<TPlanText> CollectAllPlanTexts(const TElement* plan, const TDefaultWorld& world);

// The plan as an enhanced metafile of 1000 units on its longer side: the
// drawing from above at 0.98 of the size that fills it, centred, with thin
// lines, then the texts unless style.showTexts is off. The description holds
// the program's name and planName. Empty for an empty scene.
std::string PlanMetafile(TDefaultWorld& world, std::span<const TPlanText> texts, const TPlanPrintStyle& style,
                         const std::string& planName);

// What a plan print draws: the scene of the whole plan or of some of its
// top-level elements, and their texts. The elements stay the plan's.
struct TPlanPrintScene {
    TDefaultWorld world;
    std::vector<TPlanText> texts;
};

// The scene of plan, or with selection only of the selected elements.
std::unique_ptr<TPlanPrintScene> BuildPrintScene(TElement* plan, const std::vector<TElement*>* selection);
