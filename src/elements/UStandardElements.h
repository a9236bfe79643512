#pragma once

#include <string>

#include "UElements.h"

// A position with texture coordinates: the corners of polygons and patches and
// the named anchor points of track pieces. Its position and texture
// coordinates live in typed fields, not in the attribute list.
class TPoint : public TElement {
public:
    TPoint();

    TElement* DeepCopy() const override;
    void SetAttribute(const std::string& aName, std::string value) override;
    std::string GetAttributeValue(const std::string& aName) const override;
    void AttributesToStream(std::string& s, bool utf8) const override;
    int GetNofDefAttr() const override;
    std::string GetDefAttrName(int i) const override;
    void ApplyTransform(const TMatrix4x4& trans) override;

    TVector3d p;
    TVector2d uv;  // u = uv.x, v = uv.y
};

// The root of a plan document. Besides the plan's elements it holds the
// layer table ("Layers") and the plan properties ("PlanProperties").
class TPlan : public TElement {};

// A subtree that is kept and written back but never drawn.
class TIgnore : public TElement {
public:
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
};

// The layer table of a plan: one "Layer" child per configured layer, named
// by its number, with "alias" and "mode".
void GetLayerInfo(const TElement* layers, int n, std::string& alias, int& mode);
void SetLayerInfo(TElement* layers, int n, const std::string& alias, int mode);

// Layer display mode of an unconfigured layer: drawn normally.
inline constexpr int kDefaultLayerMode = 3;

// Registers "Point", "P", "Plan" and "Ignore" with the element factory.
void RegisterStandardElements();
