/*
 * Applies the edit menu's operations to the current selection of the model editor: grouping,
 * ungrouping, mirroring, scaling, replacing, placing by numbers, layers, colours and the display
 * and name settings of placed pieces. Each multi-step change is wrapped in editor.BeginGroup and
 * EndGroup. Structural changes follow one path: deep copies are collected in a "Wrapper"
 * container, the selected originals are deleted, the container is inserted, and the selection is
 * then set to the new elements. Attribute changes go through ChangeEach or editor.ChangeAttribute.
 * A few free helpers format colours, read scale labels and find a piece's default label position.
 */
#include "UElementOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "UBasicElements.h"
#include "UDefaultI3d.h"
#include "UHelper.h"
#include "UStandardElements.h"

namespace {

bool IsReference(const TElement* e) {
    return dynamic_cast<const TRefExt*>(e) != nullptr;
}

// A placed piece and a catalogue rail cannot go into a group: the joins of
// track pieces are recorded between elements of the plan's top level.
bool IsTrack(const TElement* e) {
    // Used by CanGroup to keep placed pieces and rails at the plan's top level.
    return IsReference(e) || dynamic_cast<const TRail*>(e) != nullptr;
}

// EndUpdate is called once right after creation, before any members are added.
std::unique_ptr<TElement> NewContainer() {
    std::unique_ptr<TElement> container(CreateElement("Wrapper"));
    container->EndUpdate();
    return container;
}

// atX negates z and keeps x, otherwise x is negated; y is always set to 0, so (3, 5, 2) gives (3,
// 0, -2) at x.
TVector3d MirroredPoint(const TVector3d& p, bool atX) {
    return atX ? TVector3d{p.x, 0, -p.z} : TVector3d{-p.x, 0, p.z};
}

TVector3d MirroredDirection(const TVector3d& d, bool atX) {
    return atX ? TVector3d{d.x, 0, -d.z} : TVector3d{-d.x, 0, d.z};
}

}  // namespace

// Only the low 24 bits count, written as six uppercase hex digits: 0x12AABBCC gives "AABBCC", 255
// gives "0000FF".
std::string ColorToHexText(std::uint32_t color) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(color & 0xFFFFFFu));
    return text;
}

// Reads the number between the first colon and the next blank: "Scale 1:87 standard" gives 87. A
// label without a colon, or with text that does not parse, gives nothing.
std::optional<double> ScaleNumberOfLabel(const std::string& label) {
    const std::size_t colon = label.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    std::string number = label.substr(colon + 1);
    const std::size_t blank = number.find(' ');
    if (blank != std::string::npos) {
        number.resize(blank);
    }
    const double value = StrToFloatDefault(number, -1);
    // The negated comparison also rejects NaN, along with zero and the parse default of -1.
    if (!(value > 0)) {
        return std::nullopt;
    }
    return value;
}

// The ratio of the from number to the to number: "1:87" to "1:160" gives 87/160, about 0.54; if
// either label has no number the factor is 1.
double ScaleFactorOfLabels(const std::string& from, const std::string& to) {
    const std::optional<double> a = ScaleNumberOfLabel(from);
    const std::optional<double> b = ScaleNumberOfLabel(to);
    return a && b ? *a / *b : 1.0;
}

// The mean of the connector positions in the piece's definition; a connector without "pos" counts
// as the origin, and no definition or no connectors gives nothing.
std::optional<TVector3d> DefaultLabelPosition(const TElement* reference) {
    const TElement* piece = GetRailDefinition(reference);
    if (piece == nullptr) {
        return std::nullopt;
    }
    TVector3d sum{0, 0, 0};
    int count = 0;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* connector = piece->GetSubElement(i);
        if (connector->className == "Connector") {
            const std::string pos = connector->GetAttributeValue("pos");
            sum = Vec3Add(sum, pos.empty() ? TVector3d{0, 0, 0} : StrToVector3d(pos));
            ++count;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    return Vec3Scale(sum, 1.0 / count);
}

// ------------------------------------------------------------------ selection helpers

std::vector<TElement*> TElementOperations::SelectedReferences() const {
    // Keeps the selection's order, so front() is the first selected piece.
    std::vector<TElement*> references;
    for (TElement* e : editor.GetSelection()) {
        if (IsReference(e)) {
            references.push_back(e);
        }
    }
    return references;
}

void TElementOperations::RestoreSelection(const std::vector<TElement*>& elements) {
    editor.ClearSelection();
    for (TElement* e : elements) {
        editor.Select(e);
    }
}

// Each entry of changes maps an attribute to one value per element, in the same order as elements,
// and must hold at least as many values as there are elements. Each element is selected alone
// while its attributes change, then the earlier selection is restored after the group is closed.
void TElementOperations::ChangeEach(const std::vector<TElement*>& elements, const TAttributeValues& changes) {
    if (elements.empty()) {
        return;
    }
    const std::vector<TElement*> before = editor.GetSelection();
    editor.BeginGroup();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        editor.ClearSelection();
        editor.Select(elements[i]);
        for (const auto& [attrName, values] : changes) {
            editor.ChangeAttribute(attrName, values[i], true, false, elements[i]);
        }
    }
    editor.EndGroup();
    RestoreSelection(before);
}

// ------------------------------------------------------------------ groups

bool TElementOperations::CanGroup() const {
    const std::vector<TElement*>& selection = editor.GetSelection();
    // Needs at least two selected elements and no placed piece or rail among them.
    return selection.size() > 1 && std::none_of(selection.begin(), selection.end(), IsTrack);
}

TElement* TElementOperations::GroupSelection() {
    if (!CanGroup()) {
        return nullptr;
    }
    std::vector<TElement*> members = editor.GetSelection();
    std::unique_ptr<TElement> group(CreateElement("Group"));
    // The group takes the layer of the first selected element, or "0" when that element has none.
    group->SetAttribute("layer", members.front()->GetAttributeValue("layer"));
    if (group->GetAttributeValue("layer").empty()) {
        group->SetAttribute("layer", "0");
    }
    // Sorting by root index keeps the members in their drawing order inside the group, whatever
    // order they were selected in.
    std::sort(members.begin(), members.end(), [this](const TElement* a, const TElement* b) {
        return editor.base->IndexOf(a) < editor.base->IndexOf(b);
    });
    for (const TElement* m : members) {
        group->AddSubElement(m->DeepCopy());
    }
    group->EndUpdate();
    // The raw pointer is kept before release, because the container owns the group afterwards and
    // the pointer is needed to select it.
    TElement* added = group.get();
    std::unique_ptr<TElement> container = NewContainer();
    container->AddSubElement(group.release());
    editor.BeginGroup();
    // Deleting the selection and inserting the container happen inside one editor group.
    editor.Delete();
    editor.InsertElements(IdentityMatrix, container.get(), false);
    editor.EndGroup();
    editor.ClearSelection();
    editor.Select(added);
    return added;
}

bool TElementOperations::CanUngroup() const {
    // The exact dynamic type must be TGroup, so a subclass with the same class name is not
    // ungrouped.
    return editor.GetNofSelected() == 1 && editor.GetSelection().front()->className == "Group" &&
           typeid(*editor.GetSelection().front()) == typeid(TGroup);
}

void TElementOperations::Ungroup() {
    if (!CanUngroup()) {
        return;
    }
    auto* group = dynamic_cast<TGroup*>(editor.GetSelection().front());
    const std::string layer = std::to_string(group->layer);
    const int index = editor.base->IndexOf(group);
    const TMatrix4x4 groupTrans = group->trans;
    std::vector<std::unique_ptr<TElement>> members;
    // Members are copied before Delete, since the originals go with the group.
    for (int i = 0; i < group->GetNofSubElements(); ++i) {
        members.emplace_back(group->GetSubElement(i)->DeepCopy());
    }
    std::vector<TElement*> placed;
    editor.BeginGroup();
    editor.Delete();
    // Tags count up from the group's old root index: a group at 4 with three members gives 4, 5
    // and 6.
    int at = index;
    for (std::unique_ptr<TElement>& member : members) {
        member->tag = at++;
        // Each member takes the group's layer; inserting with the group's matrix keeps it where it
        // was drawn.
        member->SetAttribute("layer", layer);
        member->EndUpdate();
        placed.push_back(member.get());
        std::unique_ptr<TElement> container = NewContainer();
        container->AddSubElement(member.release());
        editor.InsertElements(groupTrans, container.get(), true);
    }
    editor.EndGroup();
    RestoreSelection(placed);
}

// ------------------------------------------------------------------ mirror

void TElementOperations::Mirror(bool atX) {
    const std::vector<TElement*> before = editor.GetSelection();
    std::vector<TElement*> changed;
    std::vector<std::string> positions;
    std::vector<std::string> directions;
    for (TElement* e : before) {
        // Position and direction are mirrored directly.
        if (dynamic_cast<TReferencePoint*>(e) != nullptr || dynamic_cast<TLSeg*>(e) != nullptr) {
            const auto* basic = dynamic_cast<const TBasicElement*>(e);
            changed.push_back(e);
            positions.push_back(Vector3dToStr(MirroredPoint(basic->pos, atX)));
            directions.push_back(Vector3dToStr(MirroredDirection(basic->dir, atX)));
        } else if (const auto* arc = dynamic_cast<const TCSeg*>(e)) {
            // Laid anew from its far end, pointing back: the mirrored arc
            // then turns the same way as before, so radius and angle stay.
            const TVector3d endPoint = TransformPoint(arc->trans, arc->LocalEndPoint());
            const TVector3d endDirection = TransformDirection(arc->trans, arc->LocalEndDirection());
            changed.push_back(e);
            positions.push_back(Vector3dToStr(MirroredPoint(endPoint, atX)));
            // Mirroring the arc's end point and reversing its mirrored end direction makes the far
            // end the new start.
            directions.push_back(Vector3dToStr(Vec3Neg(MirroredDirection(endDirection, atX))));
        }
    }
    if (changed.empty()) {
        return;
    }
    ChangeEach(changed, {{"pos", positions}, {"dir", directions}});
}

// ------------------------------------------------------------------ scale and replace

std::vector<TElement*> TElementOperations::ScalableSelection() const {
    std::vector<TElement*> scalable;
    for (TElement* e : editor.GetSelection()) {
        const auto* basic = dynamic_cast<const TBasicElement*>(e);
        if (basic != nullptr && basic->CanScale()) {
            scalable.push_back(e);
        }
    }
    return scalable;
}

// Builds an intermediate scene of all elements and uses corner a of its bounding box, or the
// origin when the box is empty, so every element scales about one shared point and their layout
// scales with them.
TVector3d TElementOperations::ScaleOrigin(const std::vector<TElement*>& elements) const {
    T3dObj scene;
    for (TElement* e : elements) {
        e->ToIntermediate(IdentityMatrix, &scene);
    }
    return scene.bb.empty ? TVector3d{0, 0, 0} : scene.bb.a;
}

bool TElementOperations::ScaleSelection(double factor) {
    // Zero, negative, NaN and infinite factors are refused before anything is copied.
    if (!(factor > 0) || !std::isfinite(factor)) {
        return false;
    }
    const std::vector<TElement*> scalable = ScalableSelection();
    if (scalable.empty()) {
        return false;
    }
    const TVector3d origin = ScaleOrigin(scalable);
    std::vector<std::unique_ptr<TElement>> copies;
    for (const TElement* e : scalable) {
        std::unique_ptr<TElement> copy(e->DeepCopy());
        copy->EndUpdate();
        // ScalableSelection only keeps TBasicElements that report CanScale, so this cast matches
        // the element it copied.
        dynamic_cast<TBasicElement*>(copy.get())->Scale(origin, factor);
        copies.push_back(std::move(copy));
    }
    ReplaceElements(scalable, std::move(copies));
    return true;
}

std::vector<TElement*> TElementOperations::ReplaceElements(
    const std::vector<TElement*>& oldElements, std::vector<std::unique_ptr<TElement>> newElements) {
    std::vector<TElement*> added;
    // A size mismatch or empty input changes nothing and returns an empty list.
    if (oldElements.empty() || oldElements.size() != newElements.size()) {
        return added;
    }
    // The old elements are selected so that Delete removes exactly them.
    RestoreSelection(oldElements);
    std::unique_ptr<TElement> container = NewContainer();
    for (std::size_t i = 0; i < newElements.size(); ++i) {
        // Each replacement carries its predecessor's root index, read before the delete.
        newElements[i]->tag = editor.base->IndexOf(oldElements[i]);
        added.push_back(newElements[i].get());
        container->AddSubElement(newElements[i].release());
    }
    editor.BeginGroup();
    editor.Delete();
    // External links are cleared on the new elements before they are inserted.
    TModelEditor::ClearExternalLinks(container.get());
    editor.InsertElements(IdentityMatrix, container.get(), true);
    editor.EndGroup();
    RestoreSelection(added);
    return added;
}

// ------------------------------------------------------------------ placing by numbers

void TElementOperations::SetPositionOfSelection(const TVector3d& position) {
    // Every element with a "pos" attribute or a TBasicElement receives the same position.
    std::vector<TElement*> placed;
    for (TElement* e : editor.GetSelection()) {
        if (e->HasAttribute("pos") || dynamic_cast<TBasicElement*>(e) != nullptr) {
            placed.push_back(e);
        }
    }
    ChangeEach(placed, {{"pos", std::vector<std::string>(placed.size(), Vector3dToStr(position))}});
}

void TElementOperations::MoveSelection(const TVector3d& delta) {
    // Only TBasicElements move, each by delta from its own current position.
    std::vector<TElement*> placed;
    std::vector<std::string> positions;
    for (TElement* e : editor.GetSelection()) {
        if (const auto* basic = dynamic_cast<const TBasicElement*>(e)) {
            placed.push_back(e);
            positions.push_back(Vector3dToStr(Vec3Add(basic->pos, delta)));
        }
    }
    ChangeEach(placed, {{"pos", positions}});
}

// ------------------------------------------------------------------ layers

int TElementOperations::LayerOfSelection() const {
    // The first selected element with a layer attribute decides; its value is clamped to
    // 0..kMaxLayer and unparsable text gives 0.
    for (const TElement* e : editor.GetSelection()) {
        if (e->HasAttribute("layer")) {
            return std::clamp(StrToIntDef(e->GetAttributeValue("layer"), 0), 0, kMaxLayer);
        }
    }
    return 0;
}

void TElementOperations::SetLayerOfSelection(int layer) {
    // Out-of-range layers and an empty selection are ignored.
    if (editor.GetSelection().empty() || layer < 0 || layer > kMaxLayer) {
        return;
    }
    editor.ChangeAttribute("layer", std::to_string(layer), true, false, nullptr);
}

std::vector<TLayerLine> TElementOperations::LayerLines() {
    const TElement* layers = editor.GetLayers();
    // One line per layer number 0..kMaxLayer, filled from the editor's layer element.
    std::vector<TLayerLine> lines(kMaxLayer + 1);
    for (int n = 0; n <= kMaxLayer; ++n) {
        lines[n].number = n;
        GetLayerInfo(layers, n, lines[n].alias, lines[n].mode);
    }
    return lines;
}

void TElementOperations::SetLayerLine(int number, const std::string& alias, int mode) {
    // Numbers outside 0..kMaxLayer and modes outside 0..3 are ignored; otherwise the plan is
    // marked modified.
    if (number < 0 || number > kMaxLayer || mode < 0 || mode > 3) {
        return;
    }
    SetLayerInfo(editor.GetLayers(), number, alias, mode);
    editor.SetModified();
}

// ------------------------------------------------------------------ colour

std::optional<std::uint32_t> TElementOperations::ColorOfSelection() const {
    // The first selected element with a colour decides; unparsable text gives 0, and no such
    // element gives nothing.
    for (const TElement* e : editor.GetSelection()) {
        if (e->HasAttribute("color")) {
            return HexStrToUIntDef(e->GetAttributeValue("color"), 0);
        }
    }
    return std::nullopt;
}

void TElementOperations::SetColorOfSelection(std::uint32_t color) {
    if (editor.GetSelection().empty()) {
        return;
    }
    editor.ChangeAttribute("color", ColorToHexText(color), true, false, nullptr);
}

// ------------------------------------------------------------------ placed pieces

bool TElementOperations::HasSelectedReference() const {
    return editor.GetNofSelectedRefExt() > 0;
}

TRailDisplay TElementOperations::RailDisplayOfSelection(const TRailDisplay& defaults) const {
    // Values come from the first selected piece only, with each missing or unparsable attribute
    // falling back to its own default.
    const std::vector<TElement*> references = SelectedReferences();
    TRailDisplay display = defaults;
    if (references.empty()) {
        return display;
    }
    const TElement* first = references.front();
    display.vm = StrToIntDef(first->GetAttributeValue("vm"), defaults.vm);
    display.bc = HexStrToUIntDef(first->GetAttributeValue("bc"), defaults.bc);
    display.sc = HexStrToUIntDef(first->GetAttributeValue("sc"), defaults.sc);
    return display;
}

void TElementOperations::SetRailDisplayOfSelection(const TRailDisplay& display) {
    if (!HasSelectedReference()) {
        return;
    }
    editor.BeginGroup();
    editor.ChangeAttribute("vm", std::to_string(display.vm), true, true, nullptr);
    // The bedding colour is written only when vm includes the bedding fill bit, and the sleeper
    // colour only with the sleepers bit.
    if ((display.vm & vmBeddingFill) != 0) {
        editor.ChangeAttribute("bc", ColorToHexText(display.bc), true, true, nullptr);
    }
    if ((display.vm & vmSleepers) != 0) {
        editor.ChangeAttribute("sc", ColorToHexText(display.sc), true, true, nullptr);
    }
    editor.EndGroup();
}

TRailNames TElementOperations::RailNamesOfSelection() const {
    TRailNames names;
    const std::vector<TElement*> references = SelectedReferences();
    if (!references.empty()) {
        // A missing height gives 30, and the mode is clamped to 0..2; with no piece selected the
        // struct's defaults are returned.
        names.height = StrToFloatDefault(references.front()->GetAttributeValue("rnh"), 30);
        names.mode = std::clamp(StrToIntDef(references.front()->GetAttributeValue("rns"), 0), 0, 2);
    }
    return names;
}

void TElementOperations::SetRailNamesOfSelection(const TRailNames& names) {
    // Needs a selected piece, a positive height and a mode in 0..2.
    if (!HasSelectedReference() || !(names.height > 0) || names.mode < 0 || names.mode > 2) {
        return;
    }
    editor.BeginGroup();
    editor.ChangeAttribute("rnh", FloatToStrG(names.height), true, true, nullptr);
    editor.ChangeAttribute("rns", std::to_string(names.mode), true, true, nullptr);
    editor.EndGroup();
}

void TElementOperations::ResetNamePositions() {
    std::vector<TElement*> references;
    std::vector<std::string> positions;
    for (TElement* e : SelectedReferences()) {
        // Pieces without a definition or without connectors are skipped and keep their current
        // label position.
        if (const std::optional<TVector3d> p = DefaultLabelPosition(e)) {
            references.push_back(e);
            positions.push_back(Vector3dToStr(*p));
        }
    }
    ChangeEach(references, {{"textpos", positions}});
}
