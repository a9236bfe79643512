#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "UBasicElements.h"
#include "UClipboard.h"
#include "ULoxelLog.h"
#include "UModelEditor.h"

namespace {

bool IsIdentity(const TMatrix4x4& m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (m[r][c] != IdentityMatrix[r][c]) {
                return false;
            }
        }
    }
    return true;
}

bool IsCon(const TElement* e) {
    return e->className == "Con";
}

// The name as recorded in the log; an element without one cannot be found
// again at replay, which is worth a line in the log.
std::string RecordedName(const TElement* e) {
    if (e->name.empty()) {
        AppLog.Add("Empty name..." + e->className);
    }
    return e->name;
}

// Elements that keep their names when inserted: the connectors of a piece
// being edited and the reference points that stand for one.
bool KeepsItsName(const TElement* e) {
    if (e->className == "Connector") {
        return true;
    }
    return dynamic_cast<const TReferencePoint*>(e) != nullptr &&
           e->GetAttributeValue("isconnector") == "true";
}

// Tells every connector below e that the elements in renamed got new names.
void RetargetLinks(TElement* e, const std::unordered_map<std::string, std::string>& renamed) {
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        TElement* sub = e->GetSubElement(i);
        if (dynamic_cast<TCon*>(sub) != nullptr) {
            auto it = renamed.find(sub->GetAttributeValue("to"));
            if (it != renamed.end()) {
                sub->SetAttribute("to", it->second);
            }
        }
        RetargetLinks(sub, renamed);
    }
}

void ClearLinksTo(TElement* x, const std::string& target) {
    for (int i = 0; i < x->GetNofSubElements(); ++i) {
        TElement* con = x->GetSubElement(i);
        if (IsCon(con) && con->GetAttributeValue("to") == target) {
            con->SetAttribute("to", "");
        }
    }
}

}  // namespace

std::vector<std::string> TModelEditor::SelectionNames() const {
    std::vector<std::string> names;
    names.reserve(selection.size());
    for (const TElement* e : selection) {
        names.push_back(RecordedName(e));
    }
    return names;
}

// ------------------------------------------------------------------ delete

void TModelEditor::Delete() {
    if (selection.empty()) {
        return;
    }
    SetModified();
    if (!playbackMode) {
        auto entry = std::make_unique<TDeleteEntry>();
        entry->selection = SelectionNames();
        AddLogEntry(std::move(entry));
    }
    const std::vector<TElement*> removed = selection;
    for (TElement* x : removed) {
        NoteChanged(x);
        base->RemoveSubElement(x);
    }
    // Only after all are out: links between two deleted elements need no
    // clearing, and a neighbour that stays must not point into the void.
    for (TElement* x : removed) {
        UnlinkNeighbours(x);
    }
    ClearSelection();
    for (TElement* x : removed) {
        delete x;
    }
    StepRecorded();
}

void TModelEditor::UnlinkNeighbours(TElement* x) {
    for (int i = 0; i < x->GetNofSubElements(); ++i) {
        const TElement* con = x->GetSubElement(i);
        const std::string to = con->GetAttributeValue("to");
        if (!IsCon(con) || to.empty()) {
            continue;
        }
        TElement* neighbour = nullptr;
        // A link to an element that is not there (a damaged plan) is kept as it is.
        if (!base->FindElement(to, neighbour)) {
            continue;
        }
        ClearLinksTo(x, neighbour->name);
        if (!x->name.empty()) {
            NoteChanged(neighbour);
            ClearLinksTo(neighbour, x->name);
        }
    }
}

void TModelEditor::DeleteAndMoveOn() {
    TElement* next = NeighbourToMoveOn();
    Delete();
    if (next != nullptr) {
        Select(next);
    }
}

TElement* TModelEditor::NeighbourToMoveOn() const {
    if (GetNofSelected() > kMaxSelectionToMoveOn) {
        return nullptr;
    }
    for (const TElement* s : selection) {
        for (int i = 0; i < s->GetNofSubElements(); ++i) {
            const TElement* con = s->GetSubElement(i);
            TElement* neighbour = nullptr;
            if (IsCon(con) && base->FindElement(con->GetAttributeValue("to"), neighbour) &&
                !IsSelected(neighbour) && neighbour != s) {
                return neighbour;
            }
        }
    }
    return nullptr;
}

// ------------------------------------------------------------------ attributes

void TModelEditor::ChangeAttribute(const std::string& attrName, const std::string& newvalue, bool always,
                                   bool refExtOnly, TElement* singleElement) {
    if (selection.empty() && singleElement == nullptr) {
        return;
    }
    SetModified();
    if (!playbackMode) {
        auto entry = std::make_unique<TAttributeChangeEntry>();
        // A change of one element is recorded for that element alone, so that
        // a replay does not give its value to the rest of the selection.
        entry->selection = singleElement != nullptr ? std::vector<std::string>{RecordedName(singleElement)}
                                                    : SelectionNames();
        entry->createAlways = always;
        entry->LimitTorefExt = refExtOnly;
        entry->attr = attrName;
        entry->newvalue = newvalue;
        entry->singleElement = singleElement;
        AddLogEntry(std::move(entry));
    }
    ApplyAttributeChange(attrName, newvalue, refExtOnly, singleElement);
    StepRecorded();
}

void TModelEditor::ApplyAttributeChange(const std::string& attrName, const std::string& newvalue,
                                        bool refExtOnly, TElement* singleElement) {
    if (singleElement != nullptr) {
        NoteChanged(singleElement);
        singleElement->BeginUpdate();
        singleElement->SetAttribute(attrName, newvalue);
        singleElement->EndUpdate();
        return;
    }
    for (TElement* e : selection) {
        NoteChanged(e);
        if (refExtOnly) {
            // Attributes that do not move a reference need no rebuild.
            if (dynamic_cast<TRefExt*>(e) != nullptr) {
                e->SetAttribute(attrName, newvalue);
            }
            continue;
        }
        e->BeginUpdate();
        e->SetAttribute(attrName, newvalue);
        e->EndUpdate();
    }
}

// ------------------------------------------------------------------ insert

void TModelEditor::InsertElements(const TMatrix4x4& trans, TElement* container, bool bytag) {
    SetModified();
    // The identity moves nothing, and applying it would still renormalise
    // directions, which may change their text in the last digit.
    if (!IsIdentity(trans)) {
        container->ApplyTransform(trans);
    }
    if (!playbackMode) {
        RenumberNew(base, container);
        auto entry = std::make_unique<TInsertEntry>();
        entry->elements.reset(container->DeepCopy());
        entry->bytag = bytag;
        entry->distTol = distTol;
        entry->angTol = angTol;
        AddLogEntry(std::move(entry));
    }
    std::vector<TPosDir> planPoints = GetConnectorPoints(true, nullptr, nullptr, false, false, false);
    std::vector<TPosDir> newPoints = GetConnectorPoints(false, nullptr, container, false, false, false);
    MoveIntoPlan(container, bytag);
    JoinNewPieces(planPoints, newPoints);
    container->freeSubElements = false;
    StepRecorded();
}

void TModelEditor::MoveIntoPlan(TElement* container, bool bytag) {
    std::vector<TElement*> elements;
    for (int i = 0; i < container->GetNofSubElements(); ++i) {
        elements.push_back(container->GetSubElement(i));
        NoteChangedName(elements.back()->name);
    }
    if (!bytag) {
        for (TElement* e : elements) {
            base->AddSubElement(e);
        }
        return;
    }
    // In ascending order of their old places every element lands exactly
    // where it was, whatever order they were selected in.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const TElement* a, const TElement* b) { return a->tag < b->tag; });
    for (TElement* e : elements) {
        base->InsertSubElement(e->tag, e);
    }
}

void TModelEditor::RenumberNew(const TElement* root, TElement* container) const {
    const int rootCount = root->GetNofSubElements();
    const int newCount = container->GetNofSubElements();
    long long largest = -1;
    for (int i = 0; i < rootCount; ++i) {
        largest = std::max(largest, NameNumber(root->GetSubElement(i)->name));
    }
    for (int j = 0; j < newCount; ++j) {
        largest = std::max(largest, NameNumber(container->GetSubElement(j)->name));
    }
    // Every new name lies above every numbered name in the plan and the
    // container, so no new name can meet an old one and all links among the
    // new elements can be retargeted in one pass.
    std::unordered_map<std::string, std::string> renamed;
    for (int j = 0; j < newCount; ++j) {
        TElement* e = container->GetSubElement(j);
        if (KeepsItsName(e)) {
            continue;
        }
        std::string newName = std::to_string(largest + j + 1);
        // An unnamed element had no links: a free connector's empty "to" must
        // not start pointing at it.
        if (!e->name.empty()) {
            renamed.emplace(e->name, newName);
        }
        e->SetAttribute("name", std::move(newName));
    }
    RetargetLinks(container, renamed);
}

// ------------------------------------------------------------------ copy and paste

std::unique_ptr<TElement> TModelEditor::SelectionToBase(bool bytag) const {
    std::unique_ptr<TElement> container(CreateElement("ClipContainer"));
    container->EndUpdate();
    for (const TElement* e : selection) {
        TElement* copy = e->DeepCopy();
        if (bytag) {
            copy->tag = base->IndexOf(e);
        }
        container->AddSubElement(copy);
    }
    return container;
}

void TModelEditor::ClearExternalLinks(TElement* x) {
    std::unordered_set<std::string> inside;
    for (int i = 0; i < x->GetNofSubElements(); ++i) {
        inside.insert(x->GetSubElement(i)->name);
    }
    for (int i = 0; i < x->GetNofSubElements(); ++i) {
        TElement* ref = x->GetSubElement(i);
        if (dynamic_cast<TRefExt*>(ref) == nullptr) {
            continue;
        }
        for (int k = 0; k < ref->GetNofSubElements(); ++k) {
            TElement* con = ref->GetSubElement(k);
            const std::string to = con->GetAttributeValue("to");
            if (IsCon(con) && !to.empty() && inside.count(to) == 0) {
                con->SetAttribute("to", "");
            }
        }
    }
}

void TModelEditor::Copy() {
    if (selection.empty()) {
        return;
    }
    std::unique_ptr<TElement> copied = SelectionToBase(false);
    ClearExternalLinks(copied.get());
    Clipboard.ToClipboard(std::move(copied));
}

void TModelEditor::Cut() {
    Copy();
    Delete();
}

bool TModelEditor::Paste(const TMatrix4x4& trans) {
    std::unique_ptr<TElement> pasted;
    if (!Clipboard.FromClipboard(pasted)) {
        return false;
    }
    InsertElements(trans, pasted.get(), false);
    // The container still lists the inserted elements without owning them.
    std::vector<TElement*> inserted;
    for (int i = 0; i < pasted->GetNofSubElements(); ++i) {
        inserted.push_back(pasted->GetSubElement(i));
    }
    SetSelectionSilently(std::move(inserted));
    FireSelectionChanged();
    return true;
}
