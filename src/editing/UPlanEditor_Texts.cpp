/*
 * Produces what the plan window shows besides the plan itself and keeps the view settings inside
 * the plan. PaintOverlay draws, in plan view only, the focus rectangle, the selection rectangles,
 * the movable points, the open-end rings and, last, the plan texts. For those texts it walks the
 * top-level elements of editor->base, and CollectPlanTexts and CollectJointHeightTexts append to
 * one shared text vector; a TLabelledJoints map holds indexes into that vector. The hover, mouse,
 * reference-line, status and plan-information texts are built on request from the same plan.
 * StoreViewSettings writes fields into property elements that PlanProperty creates on demand, and
 * RestoreViewSettings reads them back through StoredProperty, whose empty fallback lets each field
 * keep its default.
 */
#include <charconv>
#include <cmath>
#include <numbers>

#include "UBasicElements.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "UModules.h"
#include "UPlanEditor.h"
#include "UPlanTexts.h"
#include "UPolygon.h"
#include "UScreenMapping.h"
#include "UTransAssi.h"

// What the window shows besides the plan: the texts over the plan, the
// position window, the status panel and the plan information page; and the
// view settings kept in the plan.

namespace {

// Used for the conversions between degrees and radians in the angle tolerance and the stored
// rotation angle.
constexpr double kPi = std::numbers::pi;
// Delays of the rail name texts after the last paint, and the repaints that
// show them once the view rests (event timer ticks of 100 ms).
constexpr std::chrono::milliseconds kShortTextDelay{500};
constexpr std::chrono::milliseconds kLongTextDelay{2000};
// These equal kShortTextDelay and kLongTextDelay in milliseconds, so the later repaint arrives
// once the delay checked in PaintOverlay has passed.
constexpr int kShortDelayRepaintMs = 5 * 100;
constexpr int kLongDelayRepaintMs = 20 * 100;
// Raster spacing used when a stored dx or dz is missing or is not an integer.
constexpr int kDefaultRasterSpacing = 100;
// Used only when a RotationInfo element exists without a radius; with no RotationInfo at all, the
// current radius stays.
constexpr double kDefaultStoredRadius = 100;
constexpr int kSelectionColor = 0xFF0000;
// Open ends of the layout check: a thick orange ring, apart from the red of
// the selection.
constexpr int kOpenEndColor = 0xFF8000;
constexpr int kOpenEndPenWidth = 3;
// In screen pixels: the bounding box runs from x-9 to x+10, a ring about 19 pixels across, centred
// on the end.
constexpr int kOpenEndRadius = 9;

// An element without any attributes: what a missing settings element reads as.
const TElement& EmptyElement() {
    // A function-local static is built once on the first call, so the reference that
    // StoredProperty returns stays valid for the whole run.
    static const TElement empty;
    return empty;
}

// x with the given number of decimals, without regard to the locale.
std::string Fixed(double x, int decimals) {
    char buffer[64];
    // to_chars ignores the global locale, so the decimal separator is always a point, e.g.
    // Fixed(1234.567, 1) gives "1234.6"; a value whose fixed form needs more than 64 characters,
    // such as 1e70, fails and reads as "?".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("?");
}

std::string BoolText(bool b) {
    return b ? "true" : "false";
}

// Integers of the plan file; a value that is not one keeps def.
int IntAttribute(const TElement* e, const char* name, int def) {
    const std::string v = e->GetAttributeValue(name);
    // An empty value keeps def without being parsed at all.
    return v.empty() ? def : StrToIntDef(v, def);
}

double FloatAttribute(const TElement* e, const char* name, double def) {
    const std::string v = e->GetAttributeValue(name);
    return v.empty() ? def : StrToFloatDefault(v, def);
}

TVector3d VectorAttribute(const TElement* e, const char* name, const TVector3d& def) {
    const std::string v = e->GetAttributeValue(name);
    // Only an empty value reaches def here, because the vector parse takes no default.
    return v.empty() ? def : StrToVector3d(v);
}

std::string ModuleNameOf(const TElement* piece) {
    const TElement* root = piece;
    // Follows the parent links up to the topmost element and returns its name attribute; a piece
    // without a parent yields its own name attribute.
    while (root->parent != nullptr) {
        root = root->parent;
    }
    return root->GetAttributeValue("name");
}

std::string Language() {
    return GlobalTranslator().currentLanguageCode;
}

// The short info text without the remark that may follow it on a new line.
std::string ShortInfoWithoutRemark(const TElement* piece) {
    std::string info = PieceInfoShort(Language(), piece);
    // A carriage return starts the remark, so "R 360\rremark" becomes "R 360".
    const std::size_t cut = info.find('\r');
    return cut == std::string::npos ? info : info.substr(0, cut);
}

// The scale number of a scale text such as "H0 1:87": the number between
// ":" and the next blank; none without ":", 1 when it is no number.
std::optional<double> ScaleNumber(const std::string& scaleText) {
    const std::size_t colon = scaleText.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    // For "H0 1:87" the colon is at index 4, no blank follows it, and the number text is "87",
    // giving 87; for "1:87 x" the cut at the blank also gives "87".
    const std::size_t blank = scaleText.find(' ', colon + 1);
    const std::string number =
        scaleText.substr(colon + 1, blank == std::string::npos ? std::string::npos : blank - colon - 1);
    const double value = StrToFloatDefault(TrimBlanks(number), 1);
    // An infinite or NaN parse result also falls back to 1, so the prototype length stays a finite
    // number.
    return std::isfinite(value) ? value : 1;
}

}  // namespace

// The texts of one top-level element over the plan.
void CollectPlanTexts(const TElement* e, const TDefaultWorld& world, bool selected,
                      std::vector<TPlanText>& texts, double polygonTextHeight) {
    const auto* placed = dynamic_cast<const TBasicElement*>(e);
    // Elements without a placement carry no plan texts.
    if (placed == nullptr) {
        return;
    }
    if (const auto* polygon = dynamic_cast<const TPolygon*>(e)) {
        // Only polygons with the meter flag are labelled: each edit point becomes a corner, and
        // every measuring text takes the polygon's layer mode and selection state.
        if (!polygon->meter) {
            return;
        }
        std::vector<TVector3d> corners;
        for (int i = 0; i < polygon->GetNofEditPoints(); ++i) {
            corners.push_back(polygon->GetEditPointPos(i));
        }
        for (TPlanText& t : MeasuringLineTexts(corners, polygon->closed, polygonTextHeight)) {
            t.layerDrawMode = world.GetLayerDrawMode(polygon->layer);
            t.selected = selected;
            texts.push_back(std::move(t));
        }
        return;
    }
    TPlanText text;
    text.layerDrawMode = world.GetLayerDrawMode(placed->layer);
    text.selected = selected;
    if (dynamic_cast<const TRefExt*>(e) != nullptr) {
        // Reference names: an empty name text yields nothing; textpos is given in the piece's own
        // frame and moved by its placement (the origin when missing), and the height comes from
        // rnh.
        text.text = ReferenceNameText(e->GetAttributeValue("refname"), IntAttribute(e, "rns", 0));
        if (text.text.empty()) {
            return;
        }
        text.pos = TransformPoint(placed->trans, VectorAttribute(e, "textpos", {0, 0, 0}));
        text.heightMm = FloatAttribute(e, "rnh", kDefaultPlanTextHeight);
    } else if (const auto* label = dynamic_cast<const TText*>(e)) {
        // Free labels sit at their placement origin; only the exact value "true" turns a font
        // style on, and a missing font name falls back to Arial.
        text.text = e->GetAttributeValue("text");
        text.pos = TransformPoint(placed->trans, {0, 0, 0});
        text.heightMm = label->size;
        const std::string fontName = e->GetAttributeValue("fontName");
        text.font.name = fontName.empty() ? "Arial" : fontName;
        text.font.bold = e->GetAttributeValue("bold") == "true";
        text.font.italic = e->GetAttributeValue("italic") == "true";
        text.font.underline = e->GetAttributeValue("underline") == "true";
        text.font.strikeOut = e->GetAttributeValue("strikeout") == "true";
        text.font.color = static_cast<int>(placed->DrawColor());
    } else {
        // Any other placed class gets no text.
        return;
    }
    texts.push_back(std::move(text));
}

namespace {

// Heights closer to 0 than this count as level: what rounding leaves of a
// piece laid flat.
constexpr double kLevelTolerance = 0.05;
// The joint labels are smaller than the name labels they sit beside.
constexpr double kJointTextShare = 0.6;

// Joints closer than this (seen from above) share one label.
constexpr double kJointGrid = 0.1;

// A label "a / b / c" already names height.
bool ContainsHeight(const std::string& label, const std::string& height) {
    std::size_t start = 0;
    // Splits the label at " / " and compares each whole part: for "12.5 / 30.0" and "30.0" the
    // first part "12.5" fails, start moves to 7, and "30.0" matches; "2.5" would match no part.
    while (start <= label.size()) {
        const std::size_t end = label.find(" / ", start);
        if (label.compare(start, end == std::string::npos ? std::string::npos : end - start, height) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 3;
    }
    return false;
}

}  // namespace

namespace {

// Only at.pos of the connector is read in this file.
struct TJoint {
    TChainConnector at;
};

// The joints of a placed piece; level when all of them lie at height 0.
std::vector<TJoint> JointsOf(const TElement* e, bool& level) {
    std::vector<TJoint> joints;
    level = true;
    // Only references have a rail definition; any other element yields no joints and counts as
    // level.
    const TElement* piece = dynamic_cast<const TRefExt*>(e) != nullptr ? GetRailDefinition(e) : nullptr;
    for (int i = 0; piece != nullptr && i < piece->GetNofSubElements(); ++i) {
        const TElement* connector = piece->GetSubElement(i);
        // Sub-elements of any class other than "Connector" are skipped; the position returned by
        // ConnectorOfPiece is later used directly as the plan position of the label.
        if (connector->className != "Connector") {
            continue;
        }
        TJoint j{ConnectorOfPiece(e, connector->name)};
        // One joint at |y| >= 0.05 makes the whole piece non-level, and then every one of its
        // joints is labelled.
        level = level && std::fabs(j.at.pos.y) < kLevelTolerance;
        joints.push_back(std::move(j));
    }
    return joints;
}

}  // namespace

// Labels the height of each joint of a non-level rail. The values in labelled are indexes into
// texts, so across one paint both collectors may only append to texts, never reorder it.
void CollectJointHeightTexts(const TElement* e, const TDefaultWorld& world, bool selected,
                             std::vector<TPlanText>& texts, TLabelledJoints& labelled) {
    bool level = true;
    const std::vector<TJoint> joints = JointsOf(e, level);
    // Rails laid flat, and elements without joints, get no height labels.
    if (level || joints.empty()) {
        return;
    }
    const auto* placed = dynamic_cast<const TBasicElement*>(e);
    // Joint labels scale with the rail name height: an rnh of 5 gives labels of 3.
    const double nameHeight = FloatAttribute(e, "rnh", kDefaultPlanTextHeight);
    for (const TJoint& j : joints) {
        // Joined pieces meet at one point: its label is drawn once. Turns of
        // a helix lie over each other: their heights share one label.
        const std::string height = Fixed(j.at.pos.y, 1);
        // Grid cell in x and z: x = 100.02 and 100.04 both round to cell 1000 and share one label,
        // while 100.04 and 100.06 fall into cells 1000 and 1001.
        const TLabelledJoints::key_type key{std::llround(j.at.pos.x / kJointGrid),
                                            std::llround(j.at.pos.z / kJointGrid)};
        if (const auto found = labelled.find(key); found != labelled.end()) {
            // Two pieces joined at 42.0 keep one "42.0"; helix turns at 42.0 and 84.0 in the same
            // cell give "42.0 / 84.0".
            std::string& shown = texts[found->second].text;
            if (!ContainsHeight(shown, height)) {
                shown += " / " + height;
            }
            continue;
        }
        // The index is recorded before push_back, so it equals the new text's position in texts.
        labelled.emplace(key, texts.size());
        TPlanText text;
        text.layerDrawMode = world.GetLayerDrawMode(placed->layer);
        text.selected = selected;
        text.pos = j.at.pos;
        text.text = height;
        text.heightMm = nameHeight * kJointTextShare;
        texts.push_back(std::move(text));
    }
}

// ------------------------------------------------------------------ painting

void TPlanEditor::MarkOpenEnds(std::vector<TVector3d> points) {
    // Replaces the previous marks, and an empty vector clears them; they are drawn on each overlay
    // paint.
    markedOpenEnds = std::move(points);
}

// A ring of fixed screen size, so that an open end is found at any zoom.
void TPlanEditor::DrawOpenEndMarks(TCanvas& canvas) const {
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetPenColor(kOpenEndColor);
    canvas.SetPenWidth(kOpenEndPenWidth);
    for (const TVector3d& end : markedOpenEnds) {
        // Screen coordinates are fractional and are rounded to the nearest pixel.
        const TVector2d p = PlanToScreen(end);
        const int x = static_cast<int>(std::lround(p.x));
        const int y = static_cast<int>(std::lround(p.y));
        canvas.Ellipse(x - kOpenEndRadius, y - kOpenEndRadius, x + kOpenEndRadius + 1,
                       y + kOpenEndRadius + 1);
    }
}

void TPlanEditor::PaintOverlay(TCanvas& canvas) {
    // The overlay belongs to the plan view only; the 3D modes draw none of it.
    if (visualMode != 0) {
        return;
    }
    // A clear brush makes the rectangles and rings outlines only.
    canvas.SetBrushStyle(TBrushStyle::Clear);
    if (hasFocusRect) {
        canvas.SetPenColor(0);
        canvas.SetPenWidth(1);
        canvas.SetPenStyle(TPenStyle::Dot);
        // min and max order the corners so a drag in any direction gives a proper rectangle, with
        // +1 on the far side as for the open-end rings.
        canvas.Rectangle(std::min(downX, nowX), std::min(downY, nowY), std::max(downX, nowX) + 1,
                         std::max(downY, nowY) + 1);
    }
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetPenColor(kSelectionColor);
    canvas.SetPenWidth(1);
    for (const auto& r : SelectionRectangles()) {
        canvas.Rectangle(r[0], r[1], r[2], r[3]);
    }
    movablePoints.Draw(canvas, [this](const TVector3d& p) { return PlanToScreen(p); });
    DrawOpenEndMarks(canvas);
    const auto now = clock();
    bool drawTexts = false;
    // Mode 2 always draws the texts, 1 waits briefly, 0 waits longer, and any other value, -1
    // after restore clamping, never draws them.
    switch (textDelayMode) {
        case 2:
            drawTexts = true;
            break;
        case 1:
        case 0: {
            // Texts are slow to draw: while the view moves they wait until it
            // has rested a moment.
            const bool shortDelay = textDelayMode == 1;
            // The time is measured from the previous overlay paint: in mode 1, a paint 300 ms
            // after the last one skips the texts and asks for a repaint in 500 ms, which draws
            // them if no other paint came in between.
            drawTexts = now - timeDrawn >= (shortDelay ? kShortTextDelay : kLongTextDelay);
            if (!drawTexts) {
                RepaintLater(shortDelay ? kShortDelayRepaintMs : kLongDelayRepaintMs);
            }
            break;
        }
        default:
            break;
    }
    if (drawTexts && editor->base != nullptr) {
        std::vector<TPlanText> texts;
        TLabelledJoints labelled;
        // Only top-level sub-elements are visited, each passed to both collectors with the same
        // selection state.
        for (int i = 0; i < editor->base->GetNofSubElements(); ++i) {
            const TElement* e = editor->base->GetSubElement(i);
            CollectPlanTexts(e, *world, editor->IsSelected(e), texts, polygonTextHeight);
            CollectJointHeightTexts(e, *world, editor->IsSelected(e), texts, labelled);
        }
        DrawPlanTexts(&canvas, wHalf, hHalf, ViewTransform(), texts, false);
    }
    // Updated on every plan-view paint, drawn or not, so continuous painting keeps postponing the
    // texts.
    timeDrawn = now;
}

// ------------------------------------------------------------------ position window

void TPlanEditor::HoverTexts(const TElement* element, std::string& nameLine, std::string& infoLine) const {
    // Both lines are cleared first, so a null element or a non-reference leaves infoLine empty.
    nameLine.clear();
    infoLine.clear();
    if (element == nullptr) {
        return;
    }
    if (dynamic_cast<const TRefExt*>(element) != nullptr) {
        nameLine = "[" + element->name + "] " + element->GetAttributeValue("refname") + " (" +
                   element->GetAttributeValue("mod") + ")";
        // Only unmodified references get an info line from their rail definition: the short info
        // without its remark plus the total path length, rounded to whole millimetres.
        if (element->GetAttributeValue("modified") != "true") {
            const TElement* piece = GetRailDefinition(element);
            if (piece != nullptr) {
                infoLine = ShortInfoWithoutRemark(piece) + "(" +
                           std::to_string(std::lround(GetTotalPathLength(piece))) + "mm)";
            }
        }
        return;
    }
    nameLine = "[" + element->name + "] (" + element->className + ")";
}

std::string TPlanEditor::MousePositionText() const {
    if (visualMode != 0) {
        return "";
    }
    // Only x and z are shown, the plan view's ground coordinates, each rounded to a whole number.
    return std::to_string(std::lround(MousePos.x)) + ", " + std::to_string(std::lround(MousePos.z));
}

std::vector<TReferenceLine> TPlanEditor::ReferenceLines() {
    // The reference points are fetched on the first call and the same list is reused by later
    // calls.
    if (!referencePoints) {
        referencePoints = editor->GetReferencePoints();
    }
    std::vector<TReferenceLine> lines;
    for (const TElement* point : *referencePoints) {
        const auto* placed = dynamic_cast<const TBasicElement*>(point);
        const TVector3d pos = placed != nullptr ? placed->pos : VectorAttribute(point, "pos", {0, 0, 0});
        const double dx = MousePos.x - pos.x;
        const double dz = MousePos.z - pos.z;
        TReferenceLine line;
        // With the mouse at (300, 400) and a point at (0, 0), this gives "500.0(300.0,400.0)"; a
        // missing color reads as 0.
        line.text = Fixed(std::hypot(dx, dz), 1) + "(" + Fixed(dx, 1) + "," + Fixed(dz, 1) + ")";
        line.color = static_cast<int>(HexStrToUIntDef(point->GetAttributeValue("color"), 0));
        lines.push_back(std::move(line));
    }
    return lines;
}

// ------------------------------------------------------------------ status and information

TPieceStatus TPlanEditor::PieceStatus() const {
    TPieceStatus status;
    const TElement* piece = insertion->InsertRef();
    // With no piece ready to insert, both status lines stay empty.
    if (piece == nullptr) {
        return status;
    }
    status.firstLine = piece->name + " (" + ModuleNameOf(piece) + ") " + PieceInfoShort(Language(), piece);
    status.secondLine = PieceInfoLong(Language(), piece, false);
    return status;
}

TPlanInfo TPlanEditor::PlanInformation() {
    TPlanInfo info;
    info.author = GetAuthor();
    info.remark = GetRemark();
    info.fileName = currentFileName;
    TAABB box;
    double trackLength = 0;
    for (int i = 0; i < world->GetNofElements(); ++i) {
        const T3dObj* obj = world->GetElement(i);
        // The preview object and objects with empty boxes stay out of the plan's extent.
        if (obj == previewObject || obj->bb.empty) {
            continue;
        }
        if (box.empty) {
            box = obj->bb;
        } else {
            box.a = {std::min(box.a.x, obj->bb.a.x), std::min(box.a.y, obj->bb.a.y),
                     std::min(box.a.z, obj->bb.a.z)};
            box.b = {std::max(box.b.x, obj->bb.b.x), std::max(box.b.y, obj->bb.b.y),
                     std::max(box.b.z, obj->bb.b.z)};
        }
    }
    if (box.empty) {
        // With no object at all the sizes read "0.0", while the other cases use two decimals.
        info.length = info.width = info.height = "0.0";
    } else {
        // Millimetres to metres: length along x, width along z, height along y.
        info.length = Fixed((box.b.x - box.a.x) / 1000, 2);
        info.width = Fixed((box.b.z - box.a.z) / 1000, 2);
        info.height = Fixed((box.b.y - box.a.y) / 1000, 2);
    }
    const TElement* root = editor->base;
    for (int i = 0; root != nullptr && i < root->GetNofSubElements(); ++i) {
        const TElement* e = root->GetSubElement(i);
        // nofElements counts graphical top-level elements; nofRails counts every reference,
        // whether or not its definition is found for the length.
        if (e->graphical) {
            ++info.nofElements;
        }
        if (dynamic_cast<const TRefExt*>(e) != nullptr) {
            ++info.nofRails;
            if (const TElement* piece = GetRailDefinition(e)) {
                trackLength += GetTotalPathLength(piece);
            }
        }
    }
    info.trackLength = Fixed(trackLength / 1000, 2);
    const std::optional<double> scale = ScaleNumber(defaultScale);
    // Millimetres times the scale divided by a million gives kilometres: 10000 mm at 1:87 gives
    // "0.87"; a scale text without a colon gives "?".
    info.prototypeLength = scale ? Fixed(trackLength * *scale / 1000 / 1000, 2) : "?";
    world->GetCounters(info.nofVertices, info.nofTriangles, info.nofLines, info.nofObjects);
    if (previewObject != nullptr) {
        // The world counters include the preview object, so its geometry and one object are taken
        // off.
        info.nofVertices -= previewObject->GetNofVertices();
        info.nofTriangles -= previewObject->GetNofTriangles();
        info.nofLines -= previewObject->GetNofLines();
        --info.nofObjects;
    }
    return info;
}

std::string TPlanEditor::GetAuthor() const {
    return editor->base != nullptr ? editor->base->GetAttributeValue("author") : "";
}

void TPlanEditor::SetAuthor(const std::string& author) {
    // The plan is written and marked modified only when the value really changes.
    if (editor->base != nullptr && author != GetAuthor()) {
        editor->base->SetAttribute("author", author);
        editor->SetModified();
    }
}

std::string TPlanEditor::GetRemark() const {
    return editor->base != nullptr ? editor->base->GetAttributeValue("remark") : "";
}

void TPlanEditor::SetRemark(const std::string& remark) {
    if (editor->base != nullptr && remark != GetRemark()) {
        editor->base->SetAttribute("remark", remark);
        editor->SetModified();
    }
}

// ------------------------------------------------------------------ view settings

void TPlanEditor::SetRasterDX(int dx) {
    rasterDX = dx;
    // While rasterXEqZ holds, either setter keeps dx and dz equal; switching it on copies dx into
    // dz.
    if (rasterXEqZ) {
        rasterDZ = dx;
    }
}

void TPlanEditor::SetRasterDZ(int dz) {
    rasterDZ = dz;
    if (rasterXEqZ) {
        rasterDX = dz;
    }
}

void TPlanEditor::SetRasterXEqZ(bool equal) {
    rasterXEqZ = equal;
    if (equal) {
        rasterDZ = rasterDX;
    }
}

void TPlanEditor::SetAngleTolDegrees(double degrees) {
    angletol = degrees;
    // The editor works in radians: 90 degrees become π/2, while angletol keeps the degrees for
    // storage.
    editor->SetAngTol(degrees * kPi / 180);
}

void TPlanEditor::SetDistTol(double tol) {
    disttol = tol;
    editor->SetDistTol(tol);
}

// Returns the first properties child of the class, or creates it, names it when aName is not
// empty, finishes its update and adds it; later calls then find that same element.
TElement* TPlanEditor::PlanProperty(const std::string& aClassName, const std::string& aName) {
    TElement* properties = editor->GetProperties();
    TElement* found = nullptr;
    if (properties->FindByClass(aClassName, found) && found != nullptr) {
        return found;
    }
    found = CreateElement(aClassName);
    if (!aName.empty()) {
        found->SetAttribute("name", aName);
    }
    found->EndUpdate();
    properties->AddSubElement(found);
    return found;
}

void TPlanEditor::StoreViewSettings() {
    // The Scale and PoleInfo elements share the name "s"; lookup goes by class, so they stay
    // apart.
    PlanProperty("Scale", "s")->SetAttribute("defaultScale", defaultScale);
    TElement* deltas = PlanProperty("EditorDeltas", "ed");
    deltas->SetAttribute("deltaangle", FloatToStrG(deltaangle));
    deltas->SetAttribute("deltamove", FloatToStrG(deltamove));
    deltas->SetAttribute("minflexrad", FloatToStrG(minflexrad));
    deltas->SetAttribute("disttol", FloatToStrG(disttol));
    deltas->SetAttribute("angletol", FloatToStrG(angletol));
    PlanProperty("PoleInfo", "s")->SetAttribute("trackdist", FloatToStrG(poleTrackDist));
    PlanProperty("PolygonInfo", "pi")->SetAttribute("textheight", FloatToStrG(polygonTextHeight));

    TElement* view = PlanProperty("ViewMode", "");
    view->SetAttribute("scrollXPos", std::to_string(scrollXPos));
    view->SetAttribute("scrollYPos", std::to_string(scrollYPos));
    // Booleans here are written "true"/"false", while the raster writes "true" or empty; restore
    // tests only for "true", so both forms read back.
    view->SetAttribute("wireframe", BoolText(forceWireFrame));
    view->SetAttribute("visualMode", std::to_string(visualMode));
    view->SetAttribute("running", BoolText(animationRunning));
    TElement* camera = nullptr;
    if (!view->FindByClass("Camera", camera) || camera == nullptr) {
        camera = CreateElement("Camera");
        camera->EndUpdate();
        view->AddSubElement(camera);
    }
    camera->SetAttribute("pos", Vector3dToStr(cameraPos));
    camera->SetAttribute("dir", Vector3dToStr(cameraDir));
    camera->SetAttribute("up", Vector3dToStr(cameraUp));
    TElement* rotation = nullptr;
    if (!view->FindByClass("RotationInfo", rotation) || rotation == nullptr) {
        rotation = CreateElement("RotationInfo");
        rotation->EndUpdate();
        view->AddSubElement(rotation);
    }
    rotation->SetAttribute("lookat", Vector3dToStr(lookAt));
    rotation->SetAttribute("radius", FloatToStrG(radius));
    // The angle is stored in degrees and held in radians; restore converts it back.
    rotation->SetAttribute("yAngle", FloatToStrG(yAngle * 180 / kPi));
    rotation->SetAttribute("height", FloatToStrG(height));

    TElement* raster = PlanProperty("Raster", "");
    raster->SetAttribute("xeqz", rasterXEqZ ? "true" : "");
    raster->SetAttribute("enabled", rasterEnabled ? "true" : "");
    raster->SetAttribute("dx", std::to_string(rasterDX));
    raster->SetAttribute("dz", std::to_string(rasterDZ));
    raster->SetAttribute("vm", std::to_string(showRaster));
    PlanProperty("TextInfo", "")->SetAttribute("delayMode", std::to_string(textDelayMode));
    if (driving != nullptr) {
        TElement* properties = nullptr;
        // The result of the lookup is not checked, so StoreSettings may receive a null properties
        // pointer.
        editor->base->FindByClass("PlanProperties", properties);
        driving->StoreSettings(properties);
    }
}

// Reads under the PlanProperties element of base without creating anything; any missing step gives
// the empty element, so every read falls back to its default.
const TElement& TPlanEditor::StoredProperty(const std::string& aClassName) const {
    TElement* properties = nullptr;
    TElement* found = nullptr;
    if (editor->base != nullptr && editor->base->FindByClass("PlanProperties", properties) &&
        properties != nullptr && properties->FindByClass(aClassName, found) && found != nullptr) {
        return *found;
    }
    return EmptyElement();
}

void TPlanEditor::RestoreViewSettings() {
    const std::string scale = StoredProperty("Scale").GetAttributeValue("defaultScale");
    // Only a scale listed among the standard gauges replaces defaultScale; any other stored text
    // keeps the current one.
    for (const std::string& gauge : GetStandardGauges()) {
        if (gauge == scale) {
            defaultScale = scale;
        }
    }
    const TElement* deltas = &StoredProperty("EditorDeltas");
    deltaangle = FloatAttribute(deltas, "deltaangle", deltaangle);
    deltamove = FloatAttribute(deltas, "deltamove", deltamove);
    minflexrad = FloatAttribute(deltas, "minflexrad", minflexrad);
    // Tolerances go through their setters so the editor receives them as well, the angle in
    // radians.
    SetDistTol(FloatAttribute(deltas, "disttol", disttol));
    SetAngleTolDegrees(FloatAttribute(deltas, "angletol", angletol));
    poleTrackDist = FloatAttribute(&StoredProperty("PoleInfo"), "trackdist", poleTrackDist);
    polygonTextHeight = FloatAttribute(&StoredProperty("PolygonInfo"), "textheight", polygonTextHeight);

    const TElement* view = &StoredProperty("ViewMode");
    scrollXPos = IntAttribute(view, "scrollXPos", scrollXPos);
    scrollYPos = IntAttribute(view, "scrollYPos", scrollYPos);
    // A missing wireframe or running flag reads as false rather than keeping the current value,
    // unlike the scroll positions.
    forceWireFrame = view->GetAttributeValue("wireframe") == "true";
    // The stored mode is not applied directly; it is handed to the driving part below.
    const int storedMode = IntAttribute(view, "visualMode", 0);
    animationRunning = view->GetAttributeValue("running") == "true";
    TElement* camera = nullptr;
    if (view->FindByClass("Camera", camera) && camera != nullptr) {
        cameraPos = VectorAttribute(camera, "pos", cameraPos);
        cameraDir = VectorAttribute(camera, "dir", cameraDir);
        cameraUp = VectorAttribute(camera, "up", cameraUp);
    }
    TElement* rotation = nullptr;
    if (view->FindByClass("RotationInfo", rotation) && rotation != nullptr) {
        lookAt = VectorAttribute(rotation, "lookat", lookAt);
        radius = FloatAttribute(rotation, "radius", kDefaultStoredRadius);
        yAngle = FloatAttribute(rotation, "yAngle", 0) * kPi / 180;
        height = FloatAttribute(rotation, "height", 0);
    }

    const TElement* raster = &StoredProperty("Raster");
    rasterXEqZ = raster->GetAttributeValue("xeqz") == "true";
    rasterEnabled = raster->GetAttributeValue("enabled") == "true";
    rasterDX = IntAttribute(raster, "dx", kDefaultRasterSpacing);
    rasterDZ = IntAttribute(raster, "dz", kDefaultRasterSpacing);
    // Out-of-range values are pulled into range: a vm of 5 becomes 2, and a delay mode of -3
    // becomes -1.
    showRaster = std::clamp(IntAttribute(raster, "vm", 0), 0, 2);
    textDelayMode = std::clamp(IntAttribute(&StoredProperty("TextInfo"), "delayMode", textDelayMode), -1, 2);

    // The plan view first (fitted); the driving part then enters the 3D
    // view the plan was stored in, when the window has one.
    visualMode = 0;
    // The fitted plan view is set up first, so the driving part starts from it.
    ShowAll();
    if (driving != nullptr) {
        TElement* properties = nullptr;
        if (editor->base != nullptr) {
            editor->base->FindByClass("PlanProperties", properties);
        }
        driving->RestoreSettings(properties, storedMode);
    } else if (storedMode == 1 || storedMode == 2) {
        // Without a driving part, a stored 3D mode is only logged and the plan view stays.
        AppLog.Add("The plan was stored in a 3D view; it opens in the plan view");
    }
}
