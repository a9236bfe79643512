/*
 * Keeps the current piece kind and the index of the last chosen piece per kind in lastOfTyp. It
 * resolves them to a catalogue piece through the active modules and hands that piece to the
 * insertion helper. Module changes rebuild the quick pick list allElements, pick a common drawing
 * scale for its cells and refill the host's piece list, in that order. Insertion starts, accepts
 * and cancels are relayed to the helper. Each start syncs zoom and raster first, and each end
 * returns to normal mode through InsertionEnded.
 */
#include <algorithm>
#include <cmath>

#include "UBasicElements.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "UModules.h"
#include "UPlanEditor.h"
#include "UScreenMapping.h"
#include "UTransAssi.h"
#include "UVectors.h"

// Choosing the current piece, the active modules, the quick pick strip and
// the insertion of pieces.

namespace {

// Kind texts by kind index, with the digit key that chooses each.
struct TKindEntry {
    const char* text;
    int key;
};
// The index is the kind number used everywhere else, for example in lastOfTyp. Flex has index 6
// but key '8', and transition has index 7 but key '7'.
constexpr TKindEntry kKinds[TPlanEditor::kNofKinds] = {
    {"straight", '1'},    {"curve", '2'},   {"switch", '3'}, {"crossing", '4'},
    {"crossswitch", '5'}, {"special", '6'}, {"flex", '8'},   {"transition", '7'},
};

// The kinds in the order of the quick pick strip.
constexpr int kQuickPickKindOrder[TPlanEditor::kNofKinds] = {0, 7, 1, 2, 3, 4, 6, 5};

// Cells of the quick pick strip: the piece is drawn within this many pixels.
constexpr double kCellDrawWidth = 42;
constexpr double kCellDrawHeight = 46;
// Share of the piece scales below which the common scale is taken.
constexpr int kQuickPickPercentile = 20;
// Scales within 5 % below the percentile scale are still taken, as ComputeQuickPickFactor shows.
constexpr double kQuickPickTolerance = 0.95;
constexpr int kCurrentCellColor = 0xFF0000;
constexpr int kCellColor = 0xFFFFFF;
// Margin of the piece preview in pixels.
constexpr double kPreviewMargin = 4;

std::string ModuleNameOf(const TElement* piece) {
    // The module name is read from the topmost ancestor of the piece.
    const TElement* root = piece;
    while (root->parent != nullptr) {
        root = root->parent;
    }
    return root->GetAttributeValue("name");
}

double InfoNumber(const TElement* piece, const char* attribute) {
    // A missing or non-numeric attribute counts as 0.
    return StrToFloatDefault(piece->GetAttributeValue(attribute), 0);
}

// A reference to piece placed at the origin, drawn as the plan would draw it.
std::unique_ptr<T3dObj> PieceObject(const TElement* piece) {
    auto obj = std::make_unique<T3dObj>();
    // The temporary reference names the piece and its module and is freed at return. Only the
    // scene object is kept.
    std::unique_ptr<TElement> reference(CreateElement("RefExt"));
    reference->SetAttribute("refname", piece->name);
    reference->SetAttribute("mod", ModuleNameOf(piece));
    reference->EndUpdate();
    reference->ToIntermediate(IdentityMatrix, obj.get());
    return obj;
}

// The lines of obj scaled by f about the box centre, at canvas point (cx, cy).
void DrawPieceLines(TCanvas& canvas, const T3dObj& obj, double f, int cx, int cy) {
    if (obj.bb.empty) {
        return;
    }
    const TVector3d c = Vec3Scale(Vec3Add(obj.bb.a, obj.bb.b), 0.5);
    // The box centre is moved to the origin in x and z only, then everything is scaled by f, so
    // (cx, cy) is where the centre lands on the canvas.
    const TMatrix4x4 m = MatrixMultiply(ScaleMatrix(f, f, f), TranslationMatrix(-c.x, 0, -c.z));
    DrawObjectLinesCanvas(&canvas, cx, cy, &obj, m);
}

}  // namespace

// ------------------------------------------------------------------ kinds

int TPlanEditor::KindIndex(const std::string& kindText) {
    // Both lookups scan the eight-entry table and return -1 when nothing matches.
    for (int k = 0; k < kNofKinds; ++k) {
        if (kindText == kKinds[k].text) {
            return k;
        }
    }
    return -1;
}

std::string TPlanEditor::KindText(int kind) {
    return kind >= 0 && kind < kNofKinds ? kKinds[kind].text : "";
}

int TPlanEditor::KindOfKey(int key) {
    for (int k = 0; k < kNofKinds; ++k) {
        if (key == kKinds[k].key) {
            return k;
        }
    }
    return -1;
}

std::vector<const TElement*> TPlanEditor::PiecesOfKind(int k) const {
    std::vector<const TElement*> pieces;
    const std::string kind = KindText(k);
    if (kind.empty()) {
        return pieces;
    }
    // Only direct sub-elements of the active module roots are searched, in module order and then
    // in sub-element order. An invalid kind gives an empty list.
    for (const TElement* module : activeModules) {
        for (int i = 0; i < module->GetNofSubElements(); ++i) {
            const TElement* piece = module->GetSubElement(i);
            if (piece->GetAttributeValue("kind") == kind) {
                pieces.push_back(piece);
            }
        }
    }
    return pieces;
}

// ------------------------------------------------------------------ current piece

void TPlanEditor::UpdateCurrentPiece() {
    const std::vector<const TElement*> pieces = PiecesOfKind(currentRailType);
    if (!pieces.empty()) {
        int& last = lastOfTyp[static_cast<std::size_t>(currentRailType)];
        const int count = static_cast<int>(pieces.size());
        // Stepping past either end wraps around. For example, with 5 pieces, index 5 becomes 0 and
        // -1 becomes 4.
        if (last >= count) {
            last = 0;
        } else if (last < 0) {
            last = count - 1;
        }
        insertion->SetInsertRef(pieces[static_cast<std::size_t>(last)]);
    }
    // With no piece of the kind in the active modules, the insertion keeps its previous piece, and
    // the host is still told to refresh.
    if (const TElement* piece = insertion->InsertRef()) {
        host->SelectInPieceList(ModuleNameOf(piece), piece->name);
    }
    host->PiecePreviewChanged();
    host->QuickPickChanged();
}

void TPlanEditor::RefillPieceList() {
    std::vector<TPieceListItem> items;
    for (const TElement* piece : PiecesOfKind(currentRailType)) {
        items.push_back({ModuleNameOf(piece), piece->name});
    }
    host->FillPieceList(items);
    if (const TElement* piece = insertion->InsertRef()) {
        host->SelectInPieceList(ModuleNameOf(piece), piece->name);
    }
}

void TPlanEditor::RestartInsertion() {
    if (IsInserting()) {
        CancelInsertion();
        FollowingElement();
    }
}

void TPlanEditor::SetCurrentRailType(int kind) {
    if (kind < 0 || kind >= kNofKinds) {
        return;
    }
    const bool wasInserting = IsInserting();
    if (wasInserting) {
        CancelInsertion();
    }
    // Choosing the current kind again leaves the chosen piece and the piece list untouched.
    if (kind != currentRailType) {
        currentRailType = kind;
        host->PressKindButton(kind);
        UpdateCurrentPiece();
        RefillPieceList();
    }
    if (wasInserting) {
        FollowingElement();
    }
}

void TPlanEditor::NextPiece() {
    ++lastOfTyp[static_cast<std::size_t>(currentRailType)];
    UpdateCurrentPiece();
    RestartInsertion();
}

void TPlanEditor::PreviousPiece() {
    --lastOfTyp[static_cast<std::size_t>(currentRailType)];
    UpdateCurrentPiece();
    RestartInsertion();
}

void TPlanEditor::SelectPiece(const TElement* piece) {
    if (piece == nullptr) {
        return;
    }
    const int kind = KindIndex(piece->GetAttributeValue("kind"));
    if (kind < 0) {
        return;
    }
    // The insertion is cancelled here, so the inner SetCurrentRailType does not restart it. It is
    // restarted only once, at the end, with the piece chosen below.
    const bool wasInserting = IsInserting();
    if (wasInserting) {
        CancelInsertion();
    }
    SetCurrentRailType(kind);
    const std::vector<const TElement*> pieces = PiecesOfKind(kind);
    const auto it = std::find(pieces.begin(), pieces.end(), piece);
    if (it != pieces.end()) {
        // The position in the list becomes the remembered index, so NextPiece and PreviousPiece
        // step on from this piece.
        lastOfTyp[static_cast<std::size_t>(kind)] = static_cast<int>(it - pieces.begin());
        UpdateCurrentPiece();
    } else {
        // A piece of a module that is not active (a placed reference picked
        // with Ctrl): the user asked for exactly this piece.
        insertion->SetInsertRef(piece);
        host->PiecePreviewChanged();
        host->QuickPickChanged();
    }
    if (wasInserting) {
        FollowingElement();
    }
}

bool TPlanEditor::SelectPieceByName(const std::string& moduleName, const std::string& pieceName) {
    TElement* piece = nullptr;
    if (!FindModuleElement(moduleName, pieceName, piece) || piece == nullptr) {
        return false;
    }
    SelectPiece(piece);
    return true;
}

// ------------------------------------------------------------------ modules

void TPlanEditor::SetActiveModules(const std::vector<std::string>& names) {
    activeModules.clear();
    // Names are kept in the given order. A module named twice is added once, and names that cannot
    // be resolved are warned about and skipped.
    for (const std::string& name : names) {
        TElement* root = nullptr;
        if (GetModule(name, root) && root != nullptr) {
            if (std::find(activeModules.begin(), activeModules.end(), root) == activeModules.end()) {
                activeModules.push_back(root);
            }
        } else {
            ShowWarning(TranslateDef("[Module]", "Modul") + " \"" + name + "\"" +
                        TranslateDef("[could not be activated...]", " konnte nicht aktiviert werden..."));
        }
    }
    // The quick pick list is rebuilt before the current piece is resolved, so the strip and the
    // piece list reflect the new modules.
    RebuildQuickPick();
    UpdateCurrentPiece();
    RefillPieceList();
}

std::vector<std::string> TPlanEditor::ActiveModuleNames() const {
    std::vector<std::string> names;
    for (const TElement* module : activeModules) {
        names.push_back(module->GetAttributeValue("name"));
    }
    return names;
}

void TPlanEditor::ModuleSelection() {
    const std::optional<std::vector<std::string>> names = host->AskModuleNames(ActiveModuleNames());
    if (names) {
        SetActiveModules(*names);
    }
}

void TPlanEditor::ResetModulesInUse() {
    // A plan may name catalogues this installation lacks; they are logged,
    // not asked about, since the user did not choose them.
    std::vector<std::string> available;
    for (const std::string& name : editor->GetModulesInUse()) {
        TElement* root = nullptr;
        if (GetModule(name, root) && root != nullptr) {
            available.push_back(name);
        } else {
            AppLog.Add("Module \"" + name + "\" of the plan is not available");
        }
    }
    SetActiveModules(available);
}

// ------------------------------------------------------------------ insertion

bool TPlanEditor::IsInserting() const {
    return insertion->IsInserting();
}

void TPlanEditor::SyncInsertionState() {
    insertion->zoom = factor;
    insertion->rasterOn = rasterEnabled;
    insertion->rasterX = rasterDX;
    insertion->rasterZ = rasterDZ;
}

void TPlanEditor::FollowingElement() {
    EndElementEdit(false);
    SyncInsertionState();
    // A running insertion is placed first, and then the next piece starts from the plan. If the
    // helper cannot start one, the scene is left as it is.
    const bool accepted = IsInserting();
    if (accepted) {
        AcceptInsertion();
    }
    if (!insertion->FollowingElement()) {
        return;
    }
    dragInsertion = false;
    editMode = 3;
    insertion->UpdateInsertion(MousePos);
    UpdateScene();
    Redraw();
}

void TPlanEditor::SetThisElement(std::unique_ptr<TElement> container) {
    if (!container) {
        return;
    }
    // Ownership of container passes to the insertion helper, and the piece then hangs at the
    // current pointer position.
    EndElementEdit(false);
    if (IsInserting()) {
        CancelInsertion();
    }
    SyncInsertionState();
    insertion->startDragging = true;
    insertion->internalDragging = false;
    insertion->BeginInsertion(std::move(container));
    insertion->UpdateInsertion(MousePos);
    dragInsertion = false;
    editMode = 3;
    UpdateScene();
    Redraw();
}

void TPlanEditor::DragEnter(int x, int y) {
    MousePos = ScreenToPlan(x, y);
    if (IsInserting()) {
        CancelInsertion();
    }
    SyncInsertionState();
    insertion->startDragging = true;
    insertion->internalDragging = false;
    // When nothing can be dragged in, the drag flag is cleared again so that a later start does
    // not see it set.
    if (!insertion->FollowingElement()) {
        insertion->startDragging = false;
        return;
    }
    dragInsertion = false;
    editMode = 3;
    insertion->UpdateInsertion(MousePos);
    UpdateScene();
    Redraw();
    host->SetCursorKind(TPlanCursor::Hand);
}

void TPlanEditor::AcceptInsertion() {
    // Mode is left only when the helper reports that it accepted the piece; otherwise the
    // insertion keeps running.
    if (insertion->AcceptInsertion()) {
        InsertionEnded();
    }
}

void TPlanEditor::CancelInsertion() {
    if (!IsInserting()) {
        return;
    }
    insertion->CancelInsertion();
    InsertionEnded();
}

// Accepted or cancelled: back to normal mode, with the plan's scene rebuilt.
void TPlanEditor::InsertionEnded() {
    editMode = 0;
    // A tool hint shown during the insertion is cleared only when one is set.
    if (!drawToolHint.empty()) {
        ShowToolHint("");
    }
    dragInsertion = false;
    UpdateScene();
    Redraw();
    Changed();
}

// ------------------------------------------------------------------ quick pick

void TPlanEditor::RebuildQuickPick() {
    allElements.clear();
    for (const int kind : kQuickPickKindOrder) {
        std::vector<const TElement*> pieces = PiecesOfKind(kind);
        // Within a kind, pieces are sorted by info1, then info0, then info2, compared as numbers
        // (length, radius, angle, as labelled in QuickPickHint). The stable sort keeps module
        // order for ties.
        std::stable_sort(pieces.begin(), pieces.end(), [](const TElement* a, const TElement* b) {
            for (const char* attribute : {"info1", "info0", "info2"}) {
                const double va = InfoNumber(a, attribute);
                const double vb = InfoNumber(b, attribute);
                if (va != vb) {
                    return va < vb;
                }
            }
            return false;
        });
        allElements.insert(allElements.end(), pieces.begin(), pieces.end());
    }
    // The start index is clamped into the new list and is 0 when the list is empty.
    quickPickStartIndex =
        std::clamp(quickPickStartIndex, 0, std::max(0, static_cast<int>(allElements.size()) - 1));
    ComputeQuickPickFactor();
    host->QuickPickChanged();
}

void TPlanEditor::ComputeQuickPickFactor() {
    std::vector<double> scales;
    for (const TElement* piece : allElements) {
        const std::unique_ptr<T3dObj> obj = PieceObject(piece);
        // Each piece's scale is the largest factor that fits it into a 42×46 cell. Sizes below 1
        // count as 1, and pieces without a box count as 1×1.
        const double sx = obj->bb.empty ? 1 : std::max(obj->bb.b.x - obj->bb.a.x, 1.0);
        const double sz = obj->bb.empty ? 1 : std::max(obj->bb.b.z - obj->bb.a.z, 1.0);
        scales.push_back(std::min(kCellDrawWidth / sx, kCellDrawHeight / sz));
    }
    if (scales.empty()) {
        qppreferredF = 1.0;
        return;
    }
    if (scales.size() == 1) {
        qppreferredF = scales[0];
        return;
    }
    // Most pieces fit at the scale of the small ones; the few long ones may
    // stick out of their cells rather than shrink all others.
    std::sort(scales.begin(), scales.end());
    // v is the scale at the 20th percentile of the ascending list. For example, with 10 pieces it
    // is scales[2]; with 2 pieces it is scales[0].
    const double v = scales[scales.size() * kQuickPickPercentile / 100];
    std::size_t i = scales.size() - 1;
    // The index walks down while the scale before it is above 0.95·v. For example, with scales
    // 0.5, 0.8, 1.0, … and v = 1.0, it stops at index 2 because 0.8 ≤ 0.95, and the factor is 1.0.
    // The 0.5 piece then overflows its cell.
    while (i > 0 && kQuickPickTolerance * v < scales[i - 1]) {
        --i;
    }
    qppreferredF = scales[i];
}

int TPlanEditor::QuickPickVisibleCells(int stripWidth) {
    // Only whole cells count, and a negative width gives 0.
    return std::max(stripWidth, 0) / kQuickPickCellWidth;
}

void TPlanEditor::QuickPickLeft() {
    if (quickPickStartIndex > 0) {
        --quickPickStartIndex;
        host->QuickPickChanged();
    }
}

void TPlanEditor::QuickPickRight(int visibleCells) {
    // The strip moves right only while its last element is not yet visible.
    if (quickPickStartIndex + visibleCells < static_cast<int>(allElements.size())) {
        ++quickPickStartIndex;
        host->QuickPickChanged();
    }
}

void TPlanEditor::QuickPickClick(int cellIndex) {
    const int index = quickPickStartIndex + cellIndex;
    // Cells are counted from the strip's visible start, so a click selects the piece at
    // quickPickStartIndex + cellIndex.
    if (cellIndex < 0 || index >= static_cast<int>(allElements.size())) {
        return;
    }
    lastQuickPickSelection = index;
    SelectPiece(allElements[static_cast<std::size_t>(index)]);
}

bool TPlanEditor::QuickPickCellIsCurrent(int cellIndex) const {
    const int index = quickPickStartIndex + cellIndex;
    return cellIndex >= 0 && index < static_cast<int>(allElements.size()) &&
           allElements[static_cast<std::size_t>(index)] == insertion->InsertRef();
}

std::string TPlanEditor::QuickPickHint(int cellIndex) const {
    const int index = quickPickStartIndex + cellIndex;
    if (cellIndex < 0 || index >= static_cast<int>(allElements.size())) {
        return "";
    }
    const TElement* piece = allElements[static_cast<std::size_t>(index)];
    std::string hint = piece->name + " (" + ModuleNameOf(piece) + ")\n";
    const std::pair<const char*, std::string> sizes[] = {
        {"info1", TranslateDef("[LenShort]", "L:")},
        {"info0", TranslateDef("[RadShort]", "R:")},
        {"info2", TranslateDef("[AngShort]", "W:")},
    };
    // Only sizes the piece defines are listed, each as its label followed by the value.
    for (const auto& [attribute, label] : sizes) {
        const std::string value = piece->GetAttributeValue(attribute);
        if (!value.empty()) {
            hint += label + value + " ";
        }
    }
    std::string remark;
    ::GetRemark(GlobalTranslator().currentLanguageCode, piece, remark);
    if (!remark.empty()) {
        hint += "\n" + remark;
    }
    return hint;
}

void TPlanEditor::DrawQuickPickStrip(TCanvas& canvas, int stripWidth, int stripHeight) {
    // One more cell than fit wholly is drawn, so a partly visible cell at the right edge is filled
    // as well.
    const int cells = QuickPickVisibleCells(stripWidth) + 1;
    canvas.SetPenColor(0);
    canvas.SetPenStyle(TPenStyle::Clear);
    for (int cell = 0; cell < cells; ++cell) {
        const int index = quickPickStartIndex + cell;
        if (index >= static_cast<int>(allElements.size())) {
            break;
        }
        const int left = cell * kQuickPickCellWidth;
        canvas.SetBrushStyle(TBrushStyle::Solid);
        canvas.SetBrushColor(QuickPickCellIsCurrent(cell) ? kCurrentCellColor : kCellColor);
        canvas.SetPenStyle(TPenStyle::Clear);
        // A 44-pixel-wide background is centred in each cell, red for the current piece and white
        // otherwise. The pen is cleared for the background and set back for the piece lines.
        canvas.Rectangle(left + (kQuickPickCellWidth - 44) / 2, 0, left + (kQuickPickCellWidth + 44) / 2 + 1,
                         stripHeight + 1);
        canvas.SetPenStyle(TPenStyle::Solid);
        const std::unique_ptr<T3dObj> obj = PieceObject(allElements[static_cast<std::size_t>(index)]);
        // Every cell uses the common factor qppreferredF, so pieces keep their relative sizes
        // within the strip.
        DrawPieceLines(canvas, *obj, qppreferredF, left + kQuickPickCellWidth / 2, stripHeight / 2);
    }
}

void TPlanEditor::DrawPiecePreview(TCanvas& canvas, int w, int h) {
    canvas.SetBrushStyle(TBrushStyle::Solid);
    canvas.SetBrushColor(kCellColor);
    canvas.SetPenStyle(TPenStyle::Clear);
    canvas.Rectangle(0, 0, w + 1, h + 1);
    canvas.SetPenStyle(TPenStyle::Solid);
    const TElement* piece = insertion->InsertRef();
    // The white background is always painted; the piece is drawn only when one is current and the
    // area is larger than the margins.
    if (piece == nullptr || w <= 2 * kPreviewMargin || h <= 2 * kPreviewMargin) {
        return;
    }
    const std::unique_ptr<T3dObj> obj = PieceObject(piece);
    if (obj->bb.empty) {
        return;
    }
    const double sx = std::max(obj->bb.b.x - obj->bb.a.x, 1.0);
    const double sz = std::max(obj->bb.b.z - obj->bb.a.z, 1.0);
    // The piece is fitted inside the margins. For example, w = 100, h = 60, sx = 200, sz = 50
    // gives min(92/200, 52/50) = 0.46.
    const double f = std::min((w - 2 * kPreviewMargin) / sx, (h - 2 * kPreviewMargin) / sz);
    DrawPieceLines(canvas, *obj, f, w / 2, h / 2);
}
