/*
 * Implements the point element, the Ignore element that draws nothing, helpers for a plan's layer
 * table, and the factory registration of these classes. A point keeps its position and texture
 * coordinates in typed fields and maps the attribute names pos, y, u and v onto them, passing
 * every other name to the base element. When written, it gives only its height if x and z are both
 * zero, and it leaves out u and v unless they are positive. Layer entries are child elements named
 * by their layer number. Reading an absent entry yields an empty alias and the default mode, and
 * writing one creates the entry.
 */
#include "UStandardElements.h"

#include <utility>

#include "UHelper.h"

TPoint::TPoint() {
    className = "P";
    // A point is a plain value holder: it is born settled and draws nothing.
    updating = false;
    graphical = false;
}

TElement* TPoint::DeepCopy() const {
    auto* copy = new TPoint();
    // p and uv are not in the base element's attribute list, so they are copied field by field
    // before CopyContentTo runs.
    copy->p = p;
    copy->uv = uv;
    CopyContentTo(copy);
    return copy;
}

void TPoint::SetAttribute(const std::string& aName, std::string value) {
    if (aName == "pos") {
        p = StrToVector3d(value);
    } else if (aName == "y") {
        // This is the short form written for points above the origin. Only the height changes, and
        // x and z keep their values.
        p.y = StrToFloatDefault(value, 0);
    } else if (aName == "u") {
        uv.x = StrToFloatDefault(value, 0);
    } else if (aName == "v") {
        uv.y = StrToFloatDefault(value, 0);
    } else {
        TElement::SetAttribute(aName, std::move(value));
    }
}

std::string TPoint::GetAttributeValue(const std::string& aName) const {
    if (aName == "pos") return Vector3dToStr(p);
    if (aName == "u") return FloatToStrG(uv.x);
    if (aName == "v") return FloatToStrG(uv.y);
    return TElement::GetAttributeValue(aName);
}

void TPoint::AttributesToStream(std::string& s, bool utf8) const {
    // A point straight above the origin is stored as its height alone.
    if (p.x != 0 || p.z != 0) {
        s += " pos=\"";
        s += Vector3dToStr(p);
        s += '"';
    } else {
        s += " y=\"";
        AppendFloatG(s, p.y);
        s += '"';
    }
    // Only positive texture coordinates are written; zero or negative ones are left out.
    if (uv.x > 0) {
        s += " u=\"";
        AppendFloatG(s, uv.x);
        s += '"';
    }
    if (uv.y > 0) {
        s += " v=\"";
        AppendFloatG(s, uv.y);
        s += '"';
    }
    TElement::AttributesToStream(s, utf8);
}

int TPoint::GetNofDefAttr() const { return 1; }

// Index 0, "pos", is the only default attribute; any other index yields an empty name.
std::string TPoint::GetDefAttrName(int i) const { return i == 0 ? "pos" : std::string(); }

void TPoint::ApplyTransform(const TMatrix4x4& trans) {
    p = TransformPoint(trans, p);
    // Through the text form, so that tiny rounding residues become exact zeros.
    SetAttribute("pos", Vector3dToStr(p));
    TElement::ApplyTransform(trans);
}

void TIgnore::ToIntermediate(const TMatrix4x4&, TIntermediate*) {}

void GetLayerInfo(const TElement* layers, int n, std::string& alias, int& mode) {
    alias.clear();
    mode = kDefaultLayerMode;
    TElement* layer = nullptr;
    // A missing table or a missing layer returns with the reset outputs, an empty alias and
    // kDefaultLayerMode.
    if (layers == nullptr || !layers->FindElement(std::to_string(n), layer)) {
        return;
    }
    alias = layer->GetAttributeValue("alias");
    // A mode text that is not an integer also falls back to the default mode.
    mode = StrToIntDef(layer->GetAttributeValue("mode"), kDefaultLayerMode);
}

void SetLayerInfo(TElement* layers, int n, const std::string& alias, int mode) {
    if (layers == nullptr) return;
    const std::string layerName = std::to_string(n);
    TElement* layer = nullptr;
    // A layer without an entry gets one, created and named by its number before it joins the
    // table; an existing entry is updated in place.
    if (!layers->FindElement(layerName, layer)) {
        layer = CreateElement("Layer");
        layer->SetAttribute("name", layerName);
        layer->EndUpdate();
        layers->AddSubElement(layer);
    }
    layer->SetAttribute("mode", std::to_string(mode));
    layer->SetAttribute("alias", alias);
}

namespace {
TElement* NewPoint() { return new TPoint(); }
TElement* NewPlan() { return new TPlan(); }
TElement* NewIgnore() { return new TIgnore(); }
}  // namespace

void RegisterStandardElements() {
    // Both names create a TPoint, whose own class name is "P".
    RegisterElementClass("Point", NewPoint);
    RegisterElementClass("P", NewPoint);
    RegisterElementClass("Plan", NewPlan);
    RegisterElementClass("Ignore", NewIgnore);
}
