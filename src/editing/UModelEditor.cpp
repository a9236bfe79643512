/*
 * Holds the editor's plan and the state around it: the root element (owned), the selection as an
 * ordered list with a set beside it for lookups, the modified mark with a change counter, and two
 * callbacks fired on changes and on selection changes. Clear resets all of this to a fresh empty
 * plan. Bookkeeping elements such as Layers and PlanProperties are created in the root on first
 * request. Selection methods keep the list and set in step; naming helpers find the next numeric
 * element name and the catalogues in use.
 */
#include "UModelEditor.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "UBasicElements.h"
#include "UHelper.h"
#include "UStandardElements.h"

namespace {

// Layers run from 0 to kMaxLayer inclusive.
constexpr int kLayerCount = kMaxLayer + 1;

// Layer modes whose elements the user can pick: wire frame and normal.
bool IsSelectableLayerMode(int mode) {
    return mode == 1 || mode == 3;
}

int LayerOf(const TElement* e) {
    // A missing or unparsable layer counts as 0; out-of-range numbers are clamped, e.g. -3 becomes
    // 0.
    return Clamp(StrToIntDef(e->GetAttributeValue("layer"), 0), 0, kMaxLayer);
}

std::unique_ptr<TElement> NewEmptyPlan() {
    std::unique_ptr<TElement> plan(CreateElement("Plan"));
    plan->EndUpdate();
    return plan;
}

}  // namespace

TModelEditor::TModelEditor() {
    // Clear creates the first empty plan, so base is set from construction on.
    Clear();
}

TModelEditor::~TModelEditor() {
    delete base;
}

void TModelEditor::Clear() {
    // The selection is emptied before the old plan is deleted, so no selected pointer outlives its
    // element.
    selection.clear();
    selected.clear();
    ReplaceBase(NewEmptyPlan());
    modified = false;
    log.clear();
    logPosition = 0;
    ingroup = false;
    playbackMode = false;
}

void TModelEditor::ReplaceBase(std::unique_ptr<TElement> newBase) {
    NoteChangedName("");
    delete base;
    // The editor takes ownership of the new root.
    base = newBase.release();
}

void TModelEditor::SetDistTol(double tol) {
    distTol = tol;
}

void TModelEditor::SetAngTol(double tol) {
    angTol = tol;
}

TElement* TModelEditor::GetLayers() {
    return FindOrCreateBookkeeping("Layers");
}

TElement* TModelEditor::GetProperties() {
    return FindOrCreateBookkeeping("PlanProperties");
}

TElement* TModelEditor::FindOrCreateBookkeeping(const std::string& aClassName) {
    TElement* e = nullptr;
    // An existing element of that class is reused; otherwise the new one is appended to the root.
    if (base->FindByClass(aClassName, e)) {
        return e;
    }
    e = CreateElement(aClassName);
    // Named after its class, not numbered: a number taken while a piece is
    // deleted would collide with that piece when an undo brings it back.
    e->SetAttribute("name", aClassName);
    e->EndUpdate();
    base->AddSubElement(e);
    return e;
}

// ------------------------------------------------------------------ selection

bool TModelEditor::IsSelected(const TElement* e) const {
    // The set answers membership; the list keeps the order of selecting.
    return e != nullptr && selected.count(e) > 0;
}

void TModelEditor::Select(TElement* e) {
    // Only the plan's own elements can be selected: everything that acts on
    // the selection addresses them by their names in the root.
    if (e == nullptr || e->parent != base || base->IndexOf(e) < 0) {
        return;
    }
    // A repeat selection adds nothing, yet the event still fires.
    if (selected.insert(e).second) {
        selection.push_back(e);
    }
    FireSelectionChanged();
}

void TModelEditor::Unselect(TElement* e) {
    if (selected.erase(e) > 0) {
        // Membership in the set guarantees the element is in the list, so find does not reach end.
        selection.erase(std::find(selection.begin(), selection.end(), e));
    }
    FireSelectionChanged();
}

void TModelEditor::ToggleSelection(TElement* e) {
    if (IsSelected(e)) {
        Unselect(e);
    } else {
        Select(e);
    }
    // Listeners get one event from Select or Unselect and another here.
    FireSelectionChanged();
}

void TModelEditor::ClearSelection() {
    selection.clear();
    selected.clear();
    FireSelectionChanged();
}

// Fires no event and, unlike Select, does not check that elements belong to the root; duplicates
// keep their first position.
void TModelEditor::SetSelectionSilently(std::vector<TElement*> elements) {
    selection.clear();
    selected.clear();
    for (TElement* e : elements) {
        if (selected.insert(e).second) {
            selection.push_back(e);
        }
    }
}

void TModelEditor::SelectAll() {
    // May create the Layers element in the root before the elements are walked.
    const TElement* layers = GetLayers();
    std::array<bool, kLayerCount> selectable{};
    for (int n = 0; n < kLayerCount; ++n) {
        std::string alias;
        int mode = kDefaultLayerMode;
        GetLayerInfo(layers, n, alias, mode);
        selectable[static_cast<std::size_t>(n)] = IsSelectableLayerMode(mode);
    }
    std::vector<TElement*> chosen;
    for (int i = 0; i < base->GetNofSubElements(); ++i) {
        TElement* e = base->GetSubElement(i);
        // Only graphical root elements on wire-frame or normal layers are chosen.
        if (e->graphical && selectable[static_cast<std::size_t>(LayerOf(e))]) {
            chosen.push_back(e);
        }
    }
    SetSelectionSilently(std::move(chosen));
    FireSelectionChanged();
}

int TModelEditor::GetNofSelected() const {
    return static_cast<int>(selection.size());
}

int TModelEditor::GetNofSelectedRefExt() const {
    return static_cast<int>(std::count_if(selection.begin(), selection.end(),
                                          [](const TElement* e) { return dynamic_cast<const TRefExt*>(e); }));
}

// ------------------------------------------------------------------ modified mark and events

void TModelEditor::SetModified() {
    // changeCount grows on every call, even when already modified; ResetModified clears only the
    // mark.
    modified = true;
    ++changeCount;
    FireChange();
}

void TModelEditor::ResetModified() {
    modified = false;
}

void TModelEditor::FireChange() {
    if (onChange) {
        onChange();
    }
}

void TModelEditor::FireSelectionChanged() {
    if (selectionChanged) {
        selectionChanged();
    }
}

// ------------------------------------------------------------------ names and queries

long long TModelEditor::NameNumber(const std::string& aName) {
    // Example: " 42 " gives 42, "+7" gives 7, "12a" and "" give 0.
    const std::string trimmed = TrimBlanks(aName);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return 0;
    }
    return value;
}

// Example: subelements "3", "x", "10" give "11"; non-numeric names count as 0, and no subelements
// gives "0".
std::string TModelEditor::NextFreeName(const TElement* x) {
    if (x->GetNofSubElements() == 0) {
        return "0";
    }
    long long largest = NameNumber(x->GetSubElement(0)->name);
    for (int i = 1; i < x->GetNofSubElements(); ++i) {
        largest = std::max(largest, NameNumber(x->GetSubElement(i)->name));
    }
    return std::to_string(largest + 1);
}

bool TModelEditor::GetModuleAndRailName(const TElement* x, std::string& m, std::string& e) {
    // Decided by class name, not by type; m and e are left untouched on false.
    if (x == nullptr || x->className != "RefExt") {
        return false;
    }
    m = x->GetAttributeValue("mod");
    e = x->GetAttributeValue("refname");
    return true;
}

std::vector<std::string> TModelEditor::GetModulesInUse() const {
    std::vector<std::string> modules;
    for (int i = 0; i < base->GetNofSubElements(); ++i) {
        const auto* ref = dynamic_cast<const TRefExt*>(base->GetSubElement(i));
        if (ref == nullptr) {
            continue;
        }
        std::string m = ref->GetAttributeValue("mod");
        // A reference without a catalogue name names no catalogue to activate.
        if (m.empty() || std::any_of(modules.begin(), modules.end(),
                                     [&m](const std::string& known) { return SameTextAscii(known, m); })) {
            continue;
        }
        modules.push_back(std::move(m));
    }
    // Sorted by ASCII-lowercased name, so the order ignores case.
    std::sort(modules.begin(), modules.end(), [](const std::string& a, const std::string& b) {
        return LowerCaseAscii(a) < LowerCaseAscii(b);
    });
    return modules;
}

std::vector<TElement*> TModelEditor::GetReferencePoints() const {
    std::vector<TElement*> points;
    for (int i = 0; i < base->GetNofSubElements(); ++i) {
        TElement* e = base->GetSubElement(i);
        // Only direct children of the root, in root order.
        if (e->className == "ReferencePoint") {
            points.push_back(e);
        }
    }
    return points;
}
