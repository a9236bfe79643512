#include "UPlanEditor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "UBasicElements.h"
#include "UClipboard.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "UModules.h"
#include "UPlanScene.h"
#include "UScreenMapping.h"
#include "USettings.h"
#include "UTransAssi.h"

// Construction, files, edit commands and the 2D view: mapping, zoom, scroll
// bars, overview and picking.

namespace {

// ZoomToBox glides in this many steps at most, and never longer than this.
constexpr int kGlideSteps = 5;
constexpr std::chrono::milliseconds kMaxGlide{1000};
// Changes per glide step below these are not worth animating.
constexpr double kMinGlideZoomStep = 1e-5;
constexpr double kMinGlideCentreStep = 0.001;
// A zoom rectangle smaller than this many pixels only moves the view.
constexpr double kMinZoomBoxPixels = 5;
// Scene extents at most this small leave the scroll bars alone.
constexpr double kMinScrollExtent = 1e-5;
constexpr double kZoomStepIn = 1.1;
constexpr double kZoomStepOut = 0.9;
// Steps of the 3D orbit distance.
constexpr double kRadiusStep = 100;
constexpr double kMinRadius = 10;
// Selection rectangles lie this many pixels outside the object.
constexpr int kSelectionMargin = 2;
// Fitting leaves this many pixels free on every side, so that the outermost
// bedding and the joint marks at the plan's edge stay whole on screen.
constexpr int kFitMarginPixels = 20;
// What a plan without anything in it shows: a table of 2 m by 1 m around
// the origin, where the first piece hangs before the pointer moved.
constexpr double kNewPlanWidth = 2000;
constexpr double kNewPlanDepth = 1000;

// New pieces show their rails, sleepers and filled bedding, with a cross at
// every connector and a tick at every joint, unless the user chose
// otherwise: a plan should look like track from the first piece on.
constexpr int kNewPieceViewMode = vmRails | vmBeddingFill | vmSleepers | vmConnectorCross | vmJoinTick;

int SettingInt(const std::string& name, int def) {
    return LocalRegistry != nullptr ? LocalRegistry->GetIntValueDef(name, def) : def;
}

bool SameMatrix(const TMatrix4x4& a, const TMatrix4x4& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (a[r][c] != b[r][c]) {
                return false;
            }
        }
    }
    return true;
}

TVector3d BoxCentre(const TAABB& box) {
    return {(box.a.x + box.b.x) / 2, 0, (box.a.z + box.b.z) / 2};
}

// The view's pixels that a fitted box may use.
double FitSpan(int pixels) {
    return std::max(pixels - 2.0 * kFitMarginPixels, pixels / 2.0);
}

}  // namespace

TPlanEditor::TPlanEditor(TPlanEditorHost* aHost)
    : host(aHost != nullptr ? aHost : &defaultHost),
      editor(std::make_unique<TModelEditor>()),
      world(std::make_unique<TDefaultWorld>()) {
    insertion = std::make_unique<TTrackInsertion>(*editor);
    insertion->defaultvm = SettingInt("PlanEditor.DefaultVM", kNewPieceViewMode);
    insertion->defaultbc = SettingInt("PlanEditor.DefaultBC", insertion->defaultbc);
    insertion->defaultsc = SettingInt("PlanEditor.DefaultSC", insertion->defaultsc);
    // The angle tolerance field shows degrees; the editor works with what the
    // field shows from the start, so a plan behaves the same before and after
    // its settings were stored.
    SetAngleTolDegrees(angletol);
    SetDistTol(disttol);
    editor->onChange = [this] {
        referencePoints.reset();
        host->PlanStateChanged();
    };
    world->SetMoveOptimization(true);
    world->SetSize(2 * wHalf, 2 * hHalf);
    ApplyTransform();
}

TPlanEditor::~TPlanEditor() {
    // The world's objects point at plan elements; drop them first.
    world->Clear();
    previewObject = nullptr;
}

void TPlanEditor::SetHost(TPlanEditorHost* aHost) {
    host = aHost != nullptr ? aHost : &defaultHost;
}

void TPlanEditor::RepaintNow() {
    host->RepaintNow();
}

void TPlanEditor::RepaintLater(int afterMs) {
    host->RepaintLater(afterMs);
}

void TPlanEditor::Changed() {
    host->PlanStateChanged();
}

// ------------------------------------------------------------------ files

void TPlanEditor::NewPlan() {
    EndElementEdit(true);
    if (IsInserting()) {
        CancelInsertion();
    }
    editor->Clear();
    if (driving != nullptr) {
        driving->PlanReplaced();
    }
    currentFileName.clear();
    possibleLoss = false;
    referencePoints.reset();
    CenterPos = {0, 0, 0};
    factor = 0.1;
    ApplyTransform();
    // A new plan offers the pieces the user prefers.
    SetActiveModules(PreferredModules);
    ToLines();
    // A new plan opens at a scale at which a piece is a piece: its area
    // fills the view, now and whenever the window is sized before the user
    // looks around.
    fitOnResize = true;
    FitPlanArea();
    Changed();
}

TAABB TPlanEditor::PlanArea() const {
    TAABB box = world->GetAABB();
    if (box.empty) {
        box.empty = false;
        box.a = {-kNewPlanWidth / 2, 0, -kNewPlanDepth / 2};
        box.b = {kNewPlanWidth / 2, 0, kNewPlanDepth / 2};
    }
    return box;
}

void TPlanEditor::FitPlanArea() {
    const TAABB box = PlanArea();
    factor = FitZoom(box);
    CenterPos = BoxCentre(box);
    ApplyTransform();
    Redraw();
    UpdateScrollBarsFromCenter(true);
}

void TPlanEditor::FitWhenSized() {
    fitOnResize = true;
    FitPlanArea();
}

double TPlanEditor::FitZoom(const TAABB& box) const {
    const TVector3d size = Vec3Sub(box.b, box.a);
    return std::clamp(
        std::min(FitSpan(ViewWidth()) / std::max(size.x, 1.0), FitSpan(ViewHeight()) / std::max(size.z, 1.0)),
        kMinFactor, kMaxFactor);
}

bool TPlanEditor::Load(const std::string& fileName) {
    EndElementEdit(false);
    if (IsInserting()) {
        CancelInsertion();
    }
    if (!editor->Load(fileName)) {
        const std::string& rootClass = editor->lastLoadRootClass;
        if (rootClass == "Module") {
            ShowInformation(TranslateDef("[ModuleFile]", "Diese Datei ist ein Gleissystem, kein Plan."));
        } else if (rootClass == "ObjectRepository") {
            ShowInformation(TranslateDef("[ObjectFile]", "Diese Datei ist eine Objektablage, kein Plan."));
        }
        return false;
    }
    if (driving != nullptr) {
        driving->PlanReplaced();
    }
    currentFileName = fileName;
    // A damaged file is not overwritten unasked: the first save asks for a name.
    possibleLoss = editor->lastLoadDamage.has_value();
    editor->ResetModified();
    referencePoints.reset();
    // Whoever opens a plan wants its pieces at hand.
    if (activeModules.empty()) {
        ResetModulesInUse();
    }
    ToLines();
    RestoreViewSettings();
    Redraw();
    Changed();
    if (possibleLoss) {
        ShowWarning(editor->LastLoadDamageText() + "\n" + fileName);
    }
    WarnAboutMissingModules();
    return true;
}

bool TPlanEditor::LoadRecovered(const std::string& recoveryFile, const std::string& originalFile) {
    if (!Load(recoveryFile)) {
        return false;
    }
    currentFileName = originalFile;
    editor->SetModified();
    Changed();
    return true;
}

// Pieces of a catalogue that is not installed cannot be drawn or counted; the
// plan keeps them untouched, but the user must know why track is missing.
void TPlanEditor::WarnAboutMissingModules() const {
    std::string missing;
    for (const std::string& name : editor->GetModulesInUse()) {
        TElement* root = nullptr;
        if (!GetModule(name, root)) {
            missing += "\n" + name;
        }
    }
    if (!missing.empty()) {
        AppLog.Add("Plan " + currentFileName + " uses catalogues that are not installed:" + missing);
        ShowWarning(TranslateDef("[MissingModules]",
                                 "Dieser Plan verwendet Gleissysteme, die nicht installiert sind. Ihre "
                                 "Gleise werden nicht gezeichnet, bleiben aber im Plan erhalten:") +
                    missing);
    }
}

bool TPlanEditor::Save(bool saveAs) {
    EndElementEdit(false);
    if (IsInserting()) {
        CancelInsertion();
    }
    StoreViewSettings();
    bool needName = saveAs || currentFileName.empty() || possibleLoss;
    // Plans shipped with the installation are never overwritten.
    const std::string shippedPlans = GetDataFolder(dfPlans, true);
    if (!currentFileName.empty() && currentFileName.find(shippedPlans) != std::string::npos) {
        needName = true;
    }
    if (needName) {
        const std::optional<std::string> chosen = host->AskSaveFileName(ProposedSaveName());
        if (!chosen || chosen->empty()) {
            return false;
        }
        currentFileName = *chosen;
    }
    const bool written = editor->Save(currentFileName);
    if (written) {
        possibleLoss = false;
        host->PlanSaved(currentFileName);
    } else {
        ShowWarning(TranslateDef("[PlanNotSaved]", "Der Plan konnte nicht gespeichert werden:") + "\n" +
                    currentFileName + "\n" + editor->lastSaveError);
    }
    Changed();
    return written;
}

// The save dialog starts where the open dialog does, in the user's plans
// folder; a plan of that folder or of any other keeps its place, but a
// shipped plan is proposed under its name among the user's plans.
std::string TPlanEditor::ProposedSaveName() const {
    namespace fs = std::filesystem;
    const std::string userPlans = GetDataFolder(dfPlans, false);
    if (currentFileName.empty()) {
        return userPlans;
    }
    fs::path proposed = fs::path(currentFileName).replace_extension(".arf");
    if (currentFileName.find(GetDataFolder(dfPlans, true)) != std::string::npos) {
        proposed = fs::path(userPlans) / proposed.filename();
    }
    return proposed.string();
}

TCloseDecision TPlanEditor::CloseQuery(bool askNothing) {
    if (askNothing || !editor->IsModified()) {
        return TCloseDecision::Close;
    }
    const std::string question = currentFileName + TranslateDef("[is not saved, save now?]",
                                                                " ist nicht gespeichert; Jetzt speichern ?");
    switch (ConfirmYesNoCancel(question)) {
        case TMessageBoxAnswer::Yes:
            return Save(false) ? TCloseDecision::Close : TCloseDecision::KeepOpen;
        case TMessageBoxAnswer::No:
            return TCloseDecision::Close;
        default:
            return TCloseDecision::KeepOpen;
    }
}

// ------------------------------------------------------------------ edit commands

void TPlanEditor::SelectAll() {
    editor->SelectAll();
    Redraw();
}

void TPlanEditor::CopySelection() {
    editor->Copy();
}

void TPlanEditor::CutSelection() {
    if (IsInserting()) {
        CancelInsertion();
        return;
    }
    EndElementEdit(true);
    editor->Cut();
    UpdateScene();
    Redraw();
}

void TPlanEditor::DeleteSelection() {
    if (!planPageShown) {
        return;
    }
    if (IsInserting()) {
        CancelInsertion();
        return;
    }
    EndElementEdit(true);
    editor->DeleteAndMoveOn();
    UpdateScene();
    Redraw();
}

void TPlanEditor::PasteClipboard() {
    if (IsInserting()) {
        CancelInsertion();
    }
    std::unique_ptr<TElement> copy;
    if (!Clipboard.FromClipboard(copy) || !copy) {
        return;
    }
    SetThisElement(std::move(copy));
}

void TPlanEditor::Undo() {
    if (IsInserting()) {
        CancelInsertion();
    }
    EndElementEdit(false);
    editMode = 0;
    editor->Undo();
    UpdateScene();
    Redraw();
    Changed();
}

void TPlanEditor::Redo() {
    if (IsInserting()) {
        CancelInsertion();
    }
    EndElementEdit(false);
    editMode = 0;
    editor->Redo();
    UpdateScene();
    Redraw();
    Changed();
}

// ------------------------------------------------------------------ view mapping

void TPlanEditor::SetViewSize(int w, int h) {
    wHalf = std::max(w, 2) / 2;
    hHalf = std::max(h, 2) / 2;
    world->SetSize(2 * wHalf, 2 * hHalf);
    if (fitOnResize) {
        FitPlanArea();
        return;
    }
    ApplyTransform();
    Redraw();
}

TVector3d TPlanEditor::ScreenToPlan(int x, int y) const {
    return ScreenToPlan(static_cast<double>(x), static_cast<double>(y));
}

TVector3d TPlanEditor::ScreenToPlan(double x, double y) const {
    return {(x - wHalf) / factor + CenterPos.x, 0, (hHalf - y) / factor + CenterPos.z};
}

TVector2d TPlanEditor::PlanToScreen(const TVector3d& p) const {
    return {wHalf + (p.x - CenterPos.x) * factor, hHalf - (p.z - CenterPos.z) * factor};
}

TMatrix4x4 TPlanEditor::ViewTransform() const {
    return MatrixMultiply(ScaleMatrix(factor, factor, factor),
                          TranslationMatrix(-CenterPos.x, 0, -CenterPos.z));
}

void TPlanEditor::ApplyTransform() {
    world->SetTransform(ViewTransform());
    insertion->zoom = factor;
}

void TPlanEditor::EnsureTransform() {
    // The view fields are public: a caller may have changed them directly.
    // Setting the same transform again would drop the kept background of
    // the move optimisation, so only a real change is applied.
    if (!SameMatrix(world->transform, ViewTransform()) || insertion->zoom != factor) {
        ApplyTransform();
    }
}

void TPlanEditor::ToLines() {
    editor->TakeChanges();
    unloggedChanges.clear();
    drawnPlan.valid = false;
    changedAreaPending = false;
    drawnPreviewArea = TAABB{};
    world->Clear();
    previewObject = nullptr;
    sceneIndex.Rebuild(editor->base, *world);
    gradientMarkerObject = nullptr;
    AddGradientMarkerObject();
    UpdatePreview();
    if (driving != nullptr) {
        driving->SceneRebuilt();
    }
}

void TPlanEditor::UpdateScene() {
    TPlanChanges changes = editor->TakeChanges();
    if (changes.all) {
        ToLines();
        return;
    }
    changes.names.insert(unloggedChanges.begin(), unloggedChanges.end());
    unloggedChanges.clear();
    const TPlanSceneIndex::TPatchResult patch =
        sceneIndex.Patch(editor->base, *world, changes.names, previewObject);
    // The patch gives back every object it does not keep, the gradient
    // dialog's marker too: it is laid anew over the patched scene.
    gradientMarkerObject = nullptr;
    AddGradientMarkerObject();
    if (patch.rebuilt) {
        drawnPlan.valid = false;
    } else if (!patch.changedArea.empty) {
        AABBInclude(changedArea, patch.changedArea.a);
        AABBInclude(changedArea, patch.changedArea.b);
        changedAreaPending = true;
    }
    UpdatePreview();
    if (driving != nullptr) {
        driving->SceneRebuilt();
    }
}

void TPlanEditor::Redraw() {
    EnsureTransform();
    if (visualMode == 0) {
        const int layerOverride = forceWireFrame ? kDrawModeWireFrame : 0;
        // While pieces hang at the mouse only they are drawn anew over the
        // kept picture of the plan.
        const bool moving = previewObject != nullptr;
        if (!RedrawChangedArea(layerOverride, moving)) {
            world->Render2d(layerOverride, moving, showRaster, rasterDX, rasterDZ);
        }
        drawnPlan = PlanViewNow(layerOverride);
        drawnPreviewArea = moving ? previewObject->bb : TAABB{};
    } else if (driving != nullptr) {
        driving->Render3d();
        drawnPlan.valid = false;
        drawnPreviewArea = TAABB{};
    }
    changedArea = TAABB{};
    changedAreaPending = false;
    RepaintLater(0);
}

TPlanEditor::TDrawnPlan TPlanEditor::PlanViewNow(int layerOverride) const {
    return TDrawnPlan{true,         world->transform, layerOverride, showRaster,           rasterDX,
                      rasterDZ,     ViewWidth(),      ViewHeight(),  world->rasterRenders};
}

bool TPlanEditor::RedrawChangedArea(int layerOverride, bool moving) {
    // A moved preview over an unchanged plan is what the move optimisation
    // draws best.
    if (!changedAreaPending && (moving || drawnPreviewArea.empty)) {
        return false;
    }
    if (!drawnPlan.valid) {
        return false;
    }
    TAABB area = changedArea;
    if (!drawnPreviewArea.empty) {
        AABBInclude(area, drawnPreviewArea.a);
        AABBInclude(area, drawnPreviewArea.b);
    }
    const TDrawnPlan now = PlanViewNow(layerOverride);
    if (!SameMatrix(now.transform, drawnPlan.transform) || now.layerOverride != drawnPlan.layerOverride ||
        now.raster != drawnPlan.raster || now.rx != drawnPlan.rx || now.rz != drawnPlan.rz ||
        now.width != drawnPlan.width || now.height != drawnPlan.height || now.width != world->image->width ||
        now.height != world->image->height || now.renders != drawnPlan.renders) {
        return false;
    }
    // The changed objects' boxes on the raster (row 0 at the bottom), with
    // the pixels a line's ends and a point reach beyond them.
    constexpr int kMargin = 3;
    const TScreenBox box = ScreenBoxOf(area, world->transform);
    if (!std::isfinite(box.minX) || !std::isfinite(box.maxX) || !std::isfinite(box.minZ) ||
        !std::isfinite(box.maxZ)) {
        return false;  // a damaged box: draw everything
    }
    const double hw = now.width / 2;
    const double hh = now.height / 2;
    const auto pixel = [](double v, double limit) { return std::clamp(v, -1.0, limit + 1.0); };
    const int left = static_cast<int>(std::floor(pixel(box.minX + hw, now.width))) - kMargin;
    const int right = static_cast<int>(std::ceil(pixel(box.maxX + hw, now.width))) + kMargin + 1;
    const int bottom = static_cast<int>(std::floor(pixel(box.minZ + hh, now.height))) - kMargin;
    const int top = static_cast<int>(std::ceil(pixel(box.maxZ + hh, now.height))) + kMargin + 1;
    world->Render2dPart(layerOverride, moving, showRaster, rasterDX, rasterDZ, left, bottom, right, top);
    return true;
}

void TPlanEditor::UpdatePreview() {
    if (collectPreview) {
        // A mast being placed hangs where the point collection puts it.
        if (previewObject == nullptr) {
            previewObject = world->CreateIntermediate();
            world->AddObject(previewObject);
        } else {
            previewObject->Clear();
        }
        collectPreview->ToIntermediate(IdentityMatrix, previewObject);
        previewObject->CalcBS();
        previewObject->SetIsMoving(true);
        return;
    }
    if (!insertion->IsInserting()) {
        if (previewObject != nullptr) {
            world->RemoveObject(previewObject);
            delete previewObject;
            previewObject = nullptr;
        }
        return;
    }
    if (previewObject == nullptr) {
        previewObject = world->CreateIntermediate();
        world->AddObject(previewObject);
    } else {
        previewObject->Clear();
    }
    const TElement* container = insertion->Container();
    const TMatrix4x4 trans = insertion->InsertionTransform();
    for (int i = 0; container != nullptr && i < container->GetNofSubElements(); ++i) {
        container->GetSubElement(i)->ToIntermediate(trans, previewObject);
    }
    previewObject->CalcBS();
    previewObject->SetIsMoving(true);
}

// ------------------------------------------------------------------ zoom and scroll

void TPlanEditor::ZoomStep(bool bigger) {
    fitOnResize = false;
    if (visualMode == 1) {
        radius = bigger ? std::max(radius - kRadiusStep, kMinRadius) : radius + kRadiusStep;
    } else {
        factor =
            bigger ? std::min(factor * kZoomStepIn, kMaxFactor) : std::max(factor * kZoomStepOut, kMinFactor);
        ApplyTransform();
    }
    Redraw();
}

void TPlanEditor::ZoomToBox(const TAABB& box, bool fit) {
    if (box.empty) {
        return;
    }
    fitOnResize = false;
    const TVector3d size = Vec3Sub(box.b, box.a);
    const bool zoom = std::min(size.x, size.z) * factor > kMinZoomBoxPixels || fit;
    // A drawn zoom rectangle is taken as drawn; fitting leaves a margin.
    const double targetZoom =
        !zoom ? factor
        : fit
            ? FitZoom(box)
            : std::clamp(std::min(ViewWidth() / std::max(size.x, 1.0), ViewHeight() / std::max(size.z, 1.0)),
                         kMinFactor, kMaxFactor);
    const TVector3d targetCentre = BoxCentre(box);
    const double zoomStep = (targetZoom - factor) / kGlideSteps;
    const TVector3d centreStep =
        Vec3Scale(Vec3Sub(targetCentre, TVector3d{CenterPos.x, 0, CenterPos.z}), 1.0 / kGlideSteps);
    if (std::fabs(zoomStep) >= kMinGlideZoomStep || Vec3Length(centreStep) >= kMinGlideCentreStep) {
        // Four visible steps; the fifth is the exact target below. A slow
        // machine skips the rest once the glide took a second.
        const auto start = clock();
        for (int step = 1; step < kGlideSteps; ++step) {
            factor += zoomStep;
            CenterPos = Vec3Add(CenterPos, centreStep);
            ApplyTransform();
            Redraw();
            RepaintNow();
            if (clock() - start >= kMaxGlide) {
                break;
            }
        }
    }
    CenterPos = targetCentre;
    factor = targetZoom;
    ApplyTransform();
    Redraw();
    UpdateScrollBarsFromCenter(fit);
}

void TPlanEditor::UpdateScrollBarsFromCenter(bool fit) {
    const TAABB scene = world->GetAABB();
    if (scene.empty) {
        return;
    }
    const TVector3d size = Vec3Sub(scene.b, scene.a);
    if (!fit && (size.x <= kMinScrollExtent || size.z <= kMinScrollExtent)) {
        return;
    }
    // Setting the bars must not move the view again.
    scrollersEnabled = false;
    const double x = (CenterPos.x - scene.a.x) * kScrollRange / std::max(size.x, 0.001);
    const double y = (CenterPos.z - scene.a.z) * kScrollRange / std::max(size.z, 0.001);
    scrollXPos = std::clamp(RoundToInt(x), 0, kScrollRange);
    scrollYPos = std::clamp(kScrollRange - RoundToInt(y), 0, kScrollRange);
    host->ScrollPositionsChanged(scrollXPos, scrollYPos);
    scrollersEnabled = true;
}

void TPlanEditor::ShowAll() {
    // Fitting always shows the plan from above, leaving any 3D view.
    if (visualMode != 0 && driving != nullptr) {
        driving->LeaveViews();
    }
    visualMode = 0;
    ZoomToBox(world->GetAABB(), true);
}

void TPlanEditor::ScrollTo(int x, int y) {
    scrollXPos = x;
    scrollYPos = y;
    // In the 3D views the bars turn the camera.
    if (visualMode != 0) {
        Redraw();
        return;
    }
    const TAABB scene = world->GetAABB();
    if (!scrollersEnabled || scene.empty) {
        return;
    }
    fitOnResize = false;
    CenterPos.x = scene.a.x + (scene.b.x - scene.a.x) * x / kScrollRange;
    CenterPos.z = scene.a.z + (scene.b.z - scene.a.z) * (kScrollRange - y) / kScrollRange;
    ApplyTransform();
    Redraw();
}

// ------------------------------------------------------------------ overview and picking

void TPlanEditor::RenderOverview(TImage& overview) {
    if (overview.graphics == nullptr || overview.width < 1 || overview.height < 1) {
        return;
    }
    overview.graphics->Clear(-1);
    const TAABB box = world->GetAABB();
    if (box.empty) {
        overviewFactor = 0;
        return;
    }
    const TVector3d size = Vec3Sub(box.b, box.a);
    overviewFactor =
        std::min((overview.width - 1) / std::max(size.x, 1.0), (overview.height - 1) / std::max(size.z, 1.0));
    overviewCenterPos = BoxCentre(box);
    const TMatrix4x4 trans = MatrixMultiply(ScaleMatrix(overviewFactor, overviewFactor, overviewFactor),
                                            TranslationMatrix(-overviewCenterPos.x, 0, -overviewCenterPos.z));
    world->Render2dOverview(overview.graphics.get(), overview.width / 2, overview.height / 2, trans,
                            forceWireFrame ? kDrawModeWireFrame : 0);
}

void TPlanEditor::OverviewClick(int x, int y, int overviewWidth, int overviewHeight) {
    if (!planPageShown || !(overviewFactor > 0)) {
        return;
    }
    const TVector3d p{overviewCenterPos.x + (x - overviewWidth / 2.0) / overviewFactor, 0,
                      overviewCenterPos.z + (overviewHeight / 2.0 - y) / overviewFactor};
    if (visualMode == 1) {
        lookAt = p;
        Redraw();
        return;
    }
    TAABB point;
    point.empty = false;
    point.a = p;
    point.b = p;
    ZoomToBox(point, false);
}

TElement* TPlanEditor::PickElement(int x, int y) {
    EnsureTransform();
    TVector3d pos;
    double dist = 0;
    TObject* found = nullptr;
    if (world->GetNearestObject(x - wHalf, hHalf - y, pos, dist, found) && dist < kPickDistance) {
        return dynamic_cast<TElement*>(found);
    }
    // Zoomed in, the outline of a wide piece (its bedding) lies far from a
    // click in its middle; a click on the piece itself must still hit it.
    if (world->GetObjectCovering(x - wHalf, hHalf - y, found)) {
        return dynamic_cast<TElement*>(found);
    }
    return TrackPieceUnder(x, y);
}

// The track piece whose bedding lies under the pixel: the nearest point of
// its routes is at most half its bedding width away. Only pieces whose screen
// box holds the pixel are looked at.
TElement* TPlanEditor::TrackPieceUnder(int x, int y) {
    const TVector3d at = ScreenToPlan(x, y);
    const TMatrix4x4 m = ViewTransform();
    TElement* best = nullptr;
    double bestDistance = 0;
    for (int i = 0; i < world->GetNofElements(); ++i) {
        const T3dObj* obj = world->GetElement(i);
        auto* reference = dynamic_cast<TRefExt*>(obj->elementBase);
        if (reference == nullptr || obj->bb.empty || obj->renderStyle == kDrawModeHidden ||
            obj->renderStyle == kDrawModeFaint) {
            continue;
        }
        const TScreenBox box = ScreenBoxOf(obj->bb, m);
        const double sx = x - wHalf;
        const double sy = hHalf - y;
        if (sx < box.minX || sx > box.maxX || sy < box.minZ || sy > box.maxZ) {
            continue;
        }
        TVector3d pos;
        TVector3d dir;
        TVector3d up;
        std::string aName;
        std::string bName;
        if (!FindNearestPathPoint(reference, at, pos, dir, up, aName, bName)) {
            continue;
        }
        const double d = std::hypot(pos.x - at.x, pos.z - at.z);
        if (d <= BeddingHalfWidth(reference) && (best == nullptr || d < bestDistance)) {
            best = reference;
            bestDistance = d;
        }
    }
    return best;
}

double TPlanEditor::BeddingHalfWidth(const TRefExt* reference) {
    constexpr double kDefaultBedding = 40;
    const TElement* piece = GetRailDefinition(reference);
    const TElement* moduleRoot = piece != nullptr ? piece->parent : nullptr;
    if (moduleRoot == nullptr) {
        return kDefaultBedding / 2;
    }
    return StrToFloatDefault(moduleRoot->GetAttributeValue("bedding"), kDefaultBedding) / 2;
}

std::vector<std::array<int, 4>> TPlanEditor::SelectionRectangles() {
    EnsureTransform();
    std::vector<std::array<int, 4>> rectangles;
    const TMatrix4x4 m = ViewTransform();
    for (int i = 0; i < world->GetNofElements(); ++i) {
        const T3dObj* obj = world->GetElement(i);
        const auto* element = dynamic_cast<const TElement*>(obj->elementBase);
        if (element == nullptr || obj->bb.empty || !editor->IsSelected(element)) {
            continue;
        }
        const TScreenBox s = ScreenBoxOf(obj->bb, m);
        rectangles.push_back(
            {wHalf + RoundToInt(s.minX) - kSelectionMargin, hHalf - RoundToInt(s.maxZ) - kSelectionMargin,
             wHalf + RoundToInt(s.maxX) + kSelectionMargin, hHalf - RoundToInt(s.minZ) + kSelectionMargin});
    }
    return rectangles;
}

bool TPlanEditor::HasSelection() const {
    return editor->GetNofSelected() > 0;
}
