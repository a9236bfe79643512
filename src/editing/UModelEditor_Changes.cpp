#include <utility>

#include "UModelEditor.h"

// Notes of what changed, for the plan window's scene: a large plan's scene is
// patched object by object after an edit instead of being built anew, which
// needs to know exactly which top-level elements an edit, undo or redo
// touched. A name too many only costs a rebuilt object; a name missing would
// leave a stale picture, so every primitive that changes the tree notes the
// elements it changed, and whatever cannot be named marks the whole plan.

namespace {

bool IsCon(const TElement* e) {
    return e->className == "Con";
}

// The names the connectors of the named element link to.
void AddLinkedNames(const TElement* root, const std::string& aName, std::unordered_set<std::string>& out) {
    TElement* e = nullptr;
    if (root == nullptr || !root->FindElement(aName, e)) {
        return;
    }
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        const TElement* con = e->GetSubElement(i);
        if (IsCon(con)) {
            const std::string to = con->GetAttributeValue("to");
            if (!to.empty()) {
                out.insert(to);
            }
        }
    }
}

}  // namespace

TPlanChanges TModelEditor::TakeChanges() {
    TPlanChanges taken = std::move(changes);
    changes = TPlanChanges{};
    return taken;
}

void TModelEditor::NoteChangedName(const std::string& aName) {
    if (changes.all) {
        return;
    }
    // An unnamed element cannot be told apart from its neighbours.
    if (aName.empty() || changes.names.size() >= kMaxNamedChanges) {
        changes.all = true;
        changes.names.clear();
        return;
    }
    changes.names.insert(aName);
}

// Changing a part of an element (a connector, a group member) changes the
// picture of the top-level element that holds it.
void TModelEditor::NoteChanged(const TElement* e) {
    if (e == nullptr) {
        return;
    }
    while (e->parent != nullptr && e->parent != base) {
        e = e->parent;
    }
    NoteChangedName(e->name);
}

// The entries first..last are taken back. The elements they named differ
// between the plan before and after; so do their neighbours, whose
// connectors the step joined or freed: those are found through the links in
// the plan before the undo (call this first) and after it (and again then).
void TModelEditor::NoteUndoneStep(int first, int last) {
    std::unordered_set<std::string> named;
    for (int i = first; i <= last && i < static_cast<int>(log.size()); ++i) {
        const TLogEntry* entry = log[static_cast<std::size_t>(i)].get();
        if (const auto* deletion = dynamic_cast<const TDeleteEntry*>(entry)) {
            named.insert(deletion->selection.begin(), deletion->selection.end());
        } else if (const auto* change = dynamic_cast<const TAttributeChangeEntry*>(entry)) {
            named.insert(change->selection.begin(), change->selection.end());
        } else if (const auto* insertion = dynamic_cast<const TInsertEntry*>(entry)) {
            const TElement* inserted = insertion->elements.get();
            for (int k = 0; inserted != nullptr && k < inserted->GetNofSubElements(); ++k) {
                named.insert(inserted->GetSubElement(k)->name);
            }
        }
        if (named.size() > kMaxNamedChanges) {
            NoteChangedName("");
            return;
        }
    }
    std::unordered_set<std::string> linked;
    for (const std::string& aName : named) {
        AddLinkedNames(base, aName, linked);
    }
    for (const std::string& aName : named) {
        NoteChangedName(aName);
    }
    for (const std::string& aName : linked) {
        NoteChangedName(aName);
    }
}
