/*
 * The drawing toolbar's commands for the plan editor. New polygons, N-gons and reference points go
 * through PlaceNewElement to be placed with the mouse. A standard table, masts and texts are
 * inserted directly as one grouped editor step. Masts, texts and corner edits use point
 * collection: BeginPointCollection enters editMode 5 and stores a collector for the chosen point
 * and an optional tracker for pointer moves, and EndPointCollection clears both again. The polygon
 * setters change the polygon held in editedElement in place and only set singleElementChanged, so
 * EndElementEdit later records them as one replacement.
 */
#include <algorithm>
#include <utility>

#include "UBasicElements.h"
#include "UPlanEditor.h"
#include "UPolygon.h"
#include "UTransAssi.h"

// The drawing toolbar's commands in the plan window: drawn elements are made
// off the plan and placed like a catalogue piece, corners are added and
// removed on the polygon being edited, masts and texts are put where the
// user clicks (point collection, editMode 5).

namespace {

// EndPointCollection resets editMode only while it still holds this value, so a mode switched to
// in the meantime survives.
constexpr int kPointCollectionMode = 5;

}  // namespace

// ------------------------------------------------------------------ hints and point collection

void TPlanEditor::ShowToolHint(const std::string& text) {
    // Kept in drawToolHint as well as shown by the host; EndPointCollection passes an empty text
    // to clear it.
    drawToolHint = text;
    host->ShowDrawToolHint(text);
}

void TPlanEditor::BeginPointCollection(const std::string& hintKey, const std::string& hintDefault,
                                       std::function<void(const TVector3d&)> collector,
                                       std::function<void(const TVector3d&)> tracker) {
    // Point collection and a pending insertion never run together; the insertion is cancelled
    // first.
    if (IsInserting()) {
        CancelInsertion();
    }
    editMode = kPointCollectionMode;
    pointCollector = std::move(collector);
    pointTracker = std::move(tracker);
    ShowToolHint(TranslateDef(hintKey, hintDefault));
    host->SetCursorKind(TPlanCursor::Cross);
    // The tracker runs once at once with the current MousePos, so a preview such as the mast
    // starts under the pointer before the first move.
    if (pointTracker) {
        pointTracker(MousePos);
    }
}

void TPlanEditor::EndPointCollection() {
    if (editMode == kPointCollectionMode) {
        editMode = 0;
    }
    pointCollector = nullptr;
    pointTracker = nullptr;
    // Resetting deletes a mast preview still owned here; after a mast click the collector has
    // already released it, so nothing inserted is deleted.
    collectPreview.reset();
    ShowToolHint("");
    UpdatePreview();
}

void TPlanEditor::CancelPointCollection() {
    // Without effect outside mode 5, so callers need not check the mode first.
    if (editMode != kPointCollectionMode) {
        return;
    }
    EndPointCollection();
    Redraw();
}

// ------------------------------------------------------------------ new elements

void TPlanEditor::PlaceNewElement(TElement* element) {
    // A factory that made nothing leaves the editor unchanged.
    if (element == nullptr) {
        return;
    }
    // The element is wrapped in an insertion container and becomes the piece the user now places
    // with the mouse.
    SetThisElement(InsertionContainer(element));
}

void TPlanEditor::NewPolygon() {
    PlaceNewElement(NewPolygonElement());
    ShowToolHint(
        TranslateDef("[HintNewPoly]",
                     "Platzieren Sie das neue Polygon mit der Maus und bestätigen Sie mit linker Maustaste"));
}

bool TPlanEditor::NewRegularPolygon(double cornerRadius, double arcDegrees, int corners) {
    // The leading :: calls the free factory of the same name, not this member; it yields null for
    // parameters it refuses, which the false result reports.
    TElement* polygon = ::NewRegularPolygon(cornerRadius, arcDegrees, corners);
    if (polygon == nullptr) {
        return false;
    }
    PlaceNewElement(polygon);
    ShowToolHint(
        TranslateDef("[HintNewNEck]",
                     "Platzieren Sie das neue N - Eck mit der Maus und bestätigen Sie mit linker Maustaste"));
    return true;
}

bool TPlanEditor::StandardTable(double x, double z) {
    TElement* table = NewStandardTable(x, z);
    if (table == nullptr) {
        return false;
    }
    // A pending corner or handle edit is committed and any insertion cancelled, so the table goes
    // in as its own editor group without mouse placement.
    EndElementEdit(false);
    if (IsInserting()) {
        CancelInsertion();
    }
    std::unique_ptr<TElement> container = InsertionContainer(table);
    editor->BeginGroup();
    // The identity matrix keeps the table at the coordinates NewStandardTable gave it.
    editor->InsertElements(IdentityMatrix, container.get(), false);
    editor->EndGroup();
    ToLines();
    Redraw();
    Changed();
    return true;
}

void TPlanEditor::NewReferencePoint() {
    PlaceNewElement(NewReferencePointElement());
}

// ------------------------------------------------------------------ polygon corners

TElement* TPlanEditor::EditedPolygon() const {
    // Null when nothing is being edited or the edited element is no polygon; every corner and
    // polygon setter below returns on that null.
    return dynamic_cast<TPolygon*>(editedElement);
}

bool TPlanEditor::BeginAddPolygonPoint() {
    if (EditedPolygon() == nullptr) {
        return false;
    }
    BeginPointCollection(
        "[HintNewPolyPoint]", "Klicken Sie nahe an der Line, in die Sie den neuen Punkt einsetzen möchten",
        [this](const TVector3d& click) {
            // Fetched at the click and checked for null, because the edited element can change
            // while collection waits.
            TElement* polygon = EditedPolygon();
            EndPointCollection();
            if (polygon != nullptr && AddPolygonPoint(polygon, click)) {
                // As in a handle drag, the change stays unrecorded; singleElementChanged makes
                // EndElementEdit commit it as one replacement.
                polygon->EndUpdate();
                singleElementChanged = true;
                RefreshEditPoints();
                ToLines();
            }
            Redraw();
        },
        nullptr);
    return true;
}

bool TPlanEditor::BeginDeletePolygonPoint() {
    if (EditedPolygon() == nullptr) {
        return false;
    }
    BeginPointCollection(
        "[HintDelPolyPoint]", "Klicken Sie nahe an den Punkt, den Sie löschen möchten",
        [this](const TVector3d& click) {
            TElement* polygon = EditedPolygon();
            EndPointCollection();
            if (polygon == nullptr) {
                return;
            }
            if (DeletingPointDeletesPolygon(polygon)) {
                // Two corners make no outline worth keeping.
                EndElementEdit(false);
                editor->ClearSelection();
                editor->Select(polygon);
                DeleteSelection();
                Changed();
                return;
            }
            if (DeletePolygonPoint(polygon, click)) {
                polygon->EndUpdate();
                singleElementChanged = true;
                RefreshEditPoints();
                ToLines();
            }
            Redraw();
        },
        nullptr);
    return true;
}

void TPlanEditor::SetPolygonColor(bool fill, std::uint32_t color) {
    TElement* polygon = EditedPolygon();
    if (polygon == nullptr) {
        return;
    }
    polygon->BeginUpdate();
    // fill picks the attribute; the colour is written as hex text.
    polygon->SetAttribute(fill ? "fillcolor" : "color", ColorToHexText(color));
    polygon->EndUpdate();
    singleElementChanged = true;
    ToLines();
    Redraw();
}

void TPlanEditor::SetPolygonState(const TPolygonState& state) {
    TElement* polygon = EditedPolygon();
    if (polygon == nullptr) {
        return;
    }
    ApplyPolygonState(polygon, state);
    singleElementChanged = true;
    ToLines();
    Redraw();
}

void TPlanEditor::SetPolygonTable(bool on, double thickness) {
    TElement* polygon = EditedPolygon();
    if (polygon == nullptr) {
        return;
    }
    polygon->BeginUpdate();
    // Switching off writes an empty value and leaves height as it was; thickness is written only
    // when switching on.
    polygon->SetAttribute("table", on ? "true" : "");
    if (on) {
        polygon->SetAttribute("height", FloatToStrG(thickness));
    }
    polygon->EndUpdate();
    singleElementChanged = true;
    ToLines();
    Redraw();
}

// ------------------------------------------------------------------ drawing order

void TPlanEditor::ChangeDrawingOrder(int command) {
    if (editor->GetNofSelected() == 0) {
        return;
    }
    EndElementEdit(false);
    if (IsInserting()) {
        CancelInsertion();
    }
    // Counted before the selection is deleted, so DrawingOrderIndex gets the number of plan
    // children including the moved ones.
    const int count = editor->base->GetNofSubElements();
    std::unique_ptr<TElement> copies = editor->SelectionToBase(true);
    for (int i = 0; i < copies->GetNofSubElements(); ++i) {
        TElement* copy = copies->GetSubElement(i);
        // Each copy's tag is rewritten from the command and its old tag; the copies are then
        // inserted with the rewritten tags.
        copy->tag = DrawingOrderIndex(command, copy->tag, count);
    }
    // Deletion and reinsertion share one group, so a single undo restores the old order.
    editor->BeginGroup();
    editor->Delete();
    editor->InsertElements(IdentityMatrix, copies.get(), true);
    editor->EndGroup();
    editor->ClearSelection();
    // The copies are selected again so the moved elements stay selected, and
    // EditSelectionAfterChange can reopen an edit on a single one.
    for (int i = 0; i < copies->GetNofSubElements(); ++i) {
        editor->Select(copies->GetSubElement(i));
    }
    ToLines();
    Redraw();
    EditSelectionAfterChange();
    Changed();
}

// ------------------------------------------------------------------ masts

void TPlanEditor::BeginNewPole(const TPoleDefaults& values) {
    EndElementEdit(false);
    // collectPreview owns the mast until the click; the place lambda, copied into both callbacks,
    // moves it to the spot FindMastPlace finds within poleTrackDist of the pointer.
    collectPreview.reset(NewPoleElement(values));
    auto place = [this](const TVector3d& mouse) {
        const TMastPlace at = FindMastPlace(editor->base, mouse, poleTrackDist);
        TElement* p = collectPreview.get();
        p->BeginUpdate();
        p->SetAttribute("pos", Vector3dToStr(at.pos));
        p->SetAttribute("dir", Vector3dToStr(at.dir));
        p->SetAttribute("up", Vector3dToStr(at.up));
        p->EndUpdate();
    };
    BeginPointCollection(
        "[HintNewPole]", "Klicken Sie mit der Maus nahe der Schiene bei der Sie den Mast platzieren wollen",
        [this, place](const TVector3d& click) {
            place(click);
            // Ownership passes to the container before EndPointCollection, whose reset would
            // otherwise delete the mast being inserted.
            std::unique_ptr<TElement> container = InsertionContainer(collectPreview.release());
            EndPointCollection();
            editor->BeginGroup();
            editor->InsertElements(IdentityMatrix, container.get(), false);
            editor->EndGroup();
            ToLines();
            Redraw();
            Changed();
        },
        [this, place](const TVector3d& mouse) {
            place(mouse);
            UpdatePreview();
            Redraw();
        });
    UpdatePreview();
    Redraw();
}

bool TPlanEditor::SelectionIsPoles() const {
    const auto& selection = editor->GetSelection();
    // An empty selection gives false, so the pole setter does nothing without a selection.
    return !selection.empty() && std::all_of(selection.begin(), selection.end(), [](const TElement* e) {
        return dynamic_cast<const TPole*>(e) != nullptr;
    });
}

void TPlanEditor::ApplyPoleValuesToSelection(const TPoleDefaults& values) {
    if (!SelectionIsPoles()) {
        return;
    }
    EndElementEdit(false);
    std::vector<TElement*> olds = editor->GetSelection();
    std::vector<std::unique_ptr<TElement>> replacements;
    for (const TElement* old : olds) {
        std::unique_ptr<TElement> copy(old->DeepCopy());
        // A non-simple value set clears "simple" on each copy before ApplyPoleValues writes the
        // remaining values.
        if (!values.isSimple) {
            copy->SetAttribute("simple", "");
        }
        ApplyPoleValues(copy.get(), values);
        replacements.push_back(std::move(copy));
    }
    // Deep copies replace the originals in one operation; the originals themselves are never
    // changed.
    Operations().ReplaceElements(olds, std::move(replacements));
    ToLines();
    Redraw();
    Changed();
}

// ------------------------------------------------------------------ texts

void TPlanEditor::BeginNewText(const std::string& text) {
    EndElementEdit(false);
    BeginPointCollection(
        "", "",
        [this, text](const TVector3d& click) {
            EndPointCollection();
            std::unique_ptr<TElement> container = InsertionContainer(NewTextElement(text, click));
            editor->BeginGroup();
            editor->InsertElements(IdentityMatrix, container.get(), false);
            editor->EndGroup();
            ToLines();
            Redraw();
            Changed();
        },
        nullptr);
}

// The first text in the selection, even when other kinds are selected too.
TElement* TPlanEditor::SelectedText() const {
    for (TElement* e : editor->GetSelection()) {
        if (dynamic_cast<TText*>(e) != nullptr) {
            return e;
        }
    }
    return nullptr;
}

void TPlanEditor::SetTextOfSelection(const std::string& text) {
    TElement* label = SelectedText();
    if (label == nullptr) {
        return;
    }
    EndElementEdit(false);
    editor->ChangeAttribute("text", text, true, false, label);
    ToLines();
    Redraw();
    Changed();
}

void TPlanEditor::SetTextFormatOfSelection(const std::vector<TAttribute>& attributes) {
    // At least one selected text is needed; the format then goes to every selected text and other
    // elements are skipped.
    if (SelectedText() == nullptr) {
        return;
    }
    EndElementEdit(false);
    editor->BeginGroup();
    // Iterates over a copy, so the loop does not depend on the selection staying unchanged while
    // attributes change.
    for (TElement* e : std::vector<TElement*>(editor->GetSelection())) {
        if (dynamic_cast<TText*>(e) == nullptr) {
            continue;
        }
        for (const TAttribute& a : attributes) {
            editor->ChangeAttribute(a.name, a.value, true, false, e);
        }
    }
    editor->EndGroup();
    ToLines();
    Redraw();
    Changed();
}

void TPlanEditor::MoveRailNameOfSelection() {
    // Only for a single selection; label true makes HandlesOf give the text position handle of a
    // TRefExt.
    if (editor->GetNofSelected() != 1) {
        return;
    }
    BeginElementEdit(editor->GetSelection().front(), true);
}
