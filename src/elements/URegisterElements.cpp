/*
 * Runs the registration of each group of element classes in turn, the standard classes first and
 * the polygon classes last.
 */
#include "URegisterElements.h"

#include "UBasicElements.h"
#include "UPolygon.h"
#include "UStandardElements.h"

void RegisterElementClasses() {
    RegisterStandardElements();
    RegisterSegmentElements();
    RegisterTrackElements();
    RegisterSceneryElements();
    RegisterPolygonElements();
}
