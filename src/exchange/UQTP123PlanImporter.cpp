/*
 * Reads plan files of three format generations into the element tree under a given plan element.
 * ImportBytes resets the per-import state (module list, missing pieces, coordinate guard). If the
 * header starts with "QTP3.0PLN" it uses the generation-3 reader; otherwise it tries the
 * generation-2 reader and then the generation-1 reader. A generation-3 file is a counted list of
 * size-prefixed records; each record's payload goes to its own sub-reader, and groups read their
 * own nested list. Every coordinate and angle passes through guard.Sane. Pieces that findPiece
 * cannot resolve are collected and reported once at the end through warn.
 */
#include "UQTP123PlanImporter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "UElements.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "UModules.h"
#include "UTransAssi.h"

namespace {

// The magic is looked for only within these first bytes; substr shortens the header for a smaller
// file.
constexpr std::size_t kHeaderSize = 301;
// Groups of real plans nest a few levels; deeper nesting is damage.
constexpr int kMaxGroupDepth = 64;
// A missing-pieces message names at most this many pieces.
constexpr std::size_t kMaxNamedMissing = 20;

// The element gets its parent but is not inserted yet. AddSettled inserts it and calls EndUpdate
// once its payload has been read.
TElement* NewChild(const std::string& tag, TElement* parent) {
    TElement* e = CreateElement(tag);
    e->parent = parent;
    return e;
}

void AddSettled(TElement* parent, TElement* e) {
    parent->AddSubElement(e);
    e->EndUpdate();
}

// Unlike NewChild, the element is inserted at once, and no EndUpdate is called for it here.
TElement* AddNew(TElement* parent, const std::string& tag, const std::vector<TAttribute>& attributes) {
    TElement* e = CreateElementWith(tag, attributes);
    e->parent = parent;
    parent->AddSubElement(e);
    return e;
}

TVector3d Heading(double a) {
    // Plan y maps to -z, so a = π/2 gives (0, 0, -1), which points along the file's +y.
    return {std::cos(a), 0.0, -std::sin(a)};
}

std::string NumberText(double x) {
    return FloatToStrG(x);
}

// "3:Gleise" -> 3 and "Gleise"; a name that is no number is -1.
void SplitLayerText(const std::string& text, int& number, std::string& alias) {
    // Without a colon, the head is the whole text and the alias is empty: "7" gives 7 and "".
    const std::size_t colon = text.find(':');
    const std::string head = text.substr(0, colon);
    alias = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    number = -1;
    int value = 0;
    const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), value);
    // An empty head, trailing characters ("3a") or a value out of int range all leave -1.
    if (ec == std::errc() && end == head.data() + head.size() && !head.empty()) {
        number = value;
    }
}

const TElement* FindConnector(const TElement* piece, const std::string& conName) {
    // Only direct children are searched, and the first match wins.
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* sub = piece->GetSubElement(i);
        if (sub->className == "Connector" && sub->name == conName) {
            return sub;
        }
    }
    return nullptr;
}

}  // namespace

TQTP123PlanImporter::TQTP123PlanImporter() {
    // Both hooks are std::function members, so a caller can replace the lookup and the message
    // box.
    findPiece = [](const std::string& moduleName, const std::string& pieceName) -> TElement* {
        TElement* piece = nullptr;
        return FindModuleElement(moduleName, pieceName, piece) ? piece : nullptr;
    };
    warn = [](const std::string& text) { ShowWarning(text); };
}

int TQTP123PlanImporter::Import(const std::string& fileName, TElement* e) {
    std::string bytes;
    std::string reason;
    // Returns 1 on failure and 0 on success, the same as ImportBytes.
    if (!ReadImportFile(fileName, bytes, reason)) {
        AppLog.Add("Import failes: cannot read " + fileName + ": " + reason);
        return 1;
    }
    return ImportBytes(bytes, fileName, e);
}

int TQTP123PlanImporter::ImportBytes(std::string_view bytes, const std::string& fileName, TElement* e) {
    // The reset keeps a reused importer from carrying over the previous file's modules, missing
    // pieces or replacement count.
    plan = e;
    moduleList.clear();
    missingPieces.clear();
    generation = 0;
    guard = TCoordinateGuard();
    plan->BeginUpdate();
    const std::string_view header = bytes.substr(0, kHeaderSize);
    if (header.starts_with("QTP3.0PLN")) {
        // ImportQTP3 also returns true for a truncated file, so a file with the generation-3
        // header never falls through to the older readers.
        if (ImportQTP3(bytes)) {
            generation = 3;
        }
    } else if (ImportQTP2(bytes)) {
        generation = 2;
    } else if (ImportQTP1(bytes)) {
        generation = 1;
    }
    if (generation == 0) {
        AppLog.Add("Import failes (tried QTP3.x, QTP2.x and QTP1.x : " + fileName);
    }
    // guard counts the values that Sane replaced by 0 during this import.
    if (guard.Replaced() > 0) {
        AppLog.Add(fileName + ": " + std::to_string(guard.Replaced()) +
                   " coordinates or angles were not numbers or out of range and count as 0");
    }
    ReportMissingPieces();
    return generation == 0 ? 1 : 0;
}

void TQTP123PlanImporter::NoteModule(const std::string& moduleName) {
    // Empty names are skipped, and modules keep the order in which they first appeared.
    if (!moduleName.empty() &&
        std::find(moduleList.begin(), moduleList.end(), moduleName) == moduleList.end()) {
        moduleList.push_back(moduleName);
    }
}

void TQTP123PlanImporter::NoteMissingPiece(const std::string& pieceName) {
    if (std::find(missingPieces.begin(), missingPieces.end(), pieceName) == missingPieces.end()) {
        missingPieces.push_back(pieceName);
    }
}

// One message for all missing pieces: a plan of a system that is not
// installed would otherwise ask the user to confirm hundreds of boxes.
void TQTP123PlanImporter::ReportMissingPieces() {
    // Without a warn hook nothing is logged either.
    if (missingPieces.empty() || !warn) {
        return;
    }
    std::string text;
    // With 25 missing pieces, 20 lines are named and logged, followed by "(5 more)". The unnamed
    // ones are not logged.
    for (std::size_t i = 0; i < missingPieces.size() && i < kMaxNamedMissing; ++i) {
        const std::string line = "Element " + missingPieces[i] + " not found in import";
        AppLog.Add(line);
        text += (i == 0 ? "" : "\n") + line;
    }
    if (missingPieces.size() > kMaxNamedMissing) {
        text += "\n(" + std::to_string(missingPieces.size() - kMaxNamedMissing) + " more)";
    }
    warn(text);
}

// ------------------------------------------------------------------ generation 3

bool TQTP123PlanImporter::ImportQTP3(std::string_view bytes) {
    TByteReader r(bytes);
    // 10 skipped bytes plus the 33-byte author and the 258-byte remark make up the 301 bytes of
    // kHeaderSize.
    r.Skip(10);
    const std::string author = r.CString(33);
    const std::string remark = r.CString(258);
    // A file shorter than its header counts as no generation-3 plan, and ImportBytes then reports
    // the import as failed.
    if (r.Failed()) {
        return false;
    }
    if (!author.empty()) {
        plan->SetAttribute("author", author);
    }
    if (!remark.empty()) {
        plan->SetAttribute("remark", remark);
    }
    ReadElementList(r, plan, 0);
    const bool elementsRead = !r.Failed();
    // The options follow the element list, so they are read only when the list was read to its
    // end.
    if (elementsRead) {
        ReadOptions3(r);
    }
    if (r.Failed()) {
        AppLog.Add("QTP3.x plan: the file ends at byte " + std::to_string(bytes.size()) +
                   " in the middle of a record; what came before it was read");
    }
    return true;
}

void TQTP123PlanImporter::ReadElementList(TByteReader& r, TElement* parent, int depth) {
    // The depth limit bounds the recursion that a damaged file could drive through nested groups.
    if (depth > kMaxGroupDepth) {
        AppLog.Add("QTP3.x plan: groups nested deeper than " + std::to_string(kMaxGroupDepth) +
                   " levels are not read");
        return;
    }
    const std::int32_t count = r.Int32();
    // The count comes from the file. A negative count reads nothing, and a huge one stops as soon
    // as the reader fails.
    for (std::int32_t i = 0; i < count && !r.Failed(); ++i) {
        const std::int32_t size = r.Int32();
        const std::int32_t kind = r.Int32();
        if (r.Failed() || size < 0) {
            // Skipping one byte past the end leaves the reader failed. The enclosing loops check
            // Failed, so they stop as well.
            r.Skip(r.Remaining() + 1);  // a record that cannot be: the list ends here
            return;
        }
        TByteReader payload = r.Sub(static_cast<std::size_t>(size));
        // Polygons, texts, groups and poles are named by their list position, for example "P3".
        // References are named from their id later.
        const std::string index = std::to_string(i);
        TElement* e = nullptr;
        switch (kind) {
            case 1:
                e = NewChild("RefExt", parent);
                break;
            case 2:
                e = NewChild("Polygon", parent);
                e->SetAttribute("name", "P" + index);
                break;
            case 3:
                e = NewChild("Text", parent);
                e->SetAttribute("name", "t" + index);
                break;
            case 4:
                e = NewChild("Group", parent);
                e->SetAttribute("name", "g" + index);
                break;
            case 5:
                e = NewChild("Pole", parent);
                e->SetAttribute("name", "p" + index);
                break;
            default:
                // An unknown kind is not added, and its payload is not read. Later elements keep
                // their own list index, so the names can have gaps.
                continue;  // kinds of later versions are passed over
        }
        // Groups have no layer or cl prefix. A value of 0 leaves the attribute unset.
        if (kind != 4) {
            const std::int32_t layer = payload.Int32();
            const std::int32_t cl = payload.Int32();
            if (layer != 0) {
                e->SetAttribute("layer", std::to_string(layer));
            }
            if (cl != 0) {
                e->SetAttribute("cl", std::to_string(cl));
            }
        }
        switch (kind) {
            case 1:
                ReadReference3(payload, e);
                break;
            case 2:
                ReadPolygon3(payload, e);
                break;
            case 3:
                ReadText3(payload, e);
                break;
            case 4:
                ReadElementList(payload, e, depth + 1);
                break;
            default:
                ReadMast3(payload, e);
                break;
        }
        AddSettled(parent, e);
    }
}

void TQTP123PlanImporter::ReadReference3(TByteReader& r, TElement* ref) {
    // The file's (x, y, h) becomes (x, h, -y): the height goes to y and plan y is negated into z.
    const double x = guard.Sane(r.Double());
    const double y = guard.Sane(r.Double());
    const double h = guard.Sane(r.Double());
    const TVector3d P{x, h, -y};
    const double A0 = guard.Sane(r.Double());
    r.Double();  // A1 is not used
    const double A2 = guard.Sane(r.Double());
    const std::int32_t colour = r.Int32();
    const std::int32_t flags = r.Int32();
    const double tx = guard.Sane(r.Double());
    const double ty = guard.Sane(r.Double());
    // The module and piece names are fixed-width fields of 26 and 21 bytes.
    const std::string moduleName = r.CString(26);
    const std::string pieceName = r.CString(21);
    const std::int32_t id = r.Int32();
    const std::int32_t k = r.Int32();
    const std::int32_t linkCount = r.Int32();
    std::vector<std::int32_t> links;
    // Only the links that were read completely are kept, so links may be shorter than linkCount.
    for (std::int32_t i = 0; i < linkCount && !r.Failed(); ++i) {
        const std::int32_t link = r.Int32();
        if (!r.Failed()) {
            links.push_back(link);
        }
    }
    const bool flex = r.Byte() != 0;
    const std::int32_t pointCount = r.Int32();
    std::vector<TVector3d> q;
    for (std::int32_t i = 0; i < pointCount && !r.Failed(); ++i) {
        const double qx = guard.Sane(r.Double());
        const double qy = guard.Sane(r.Double());
        if (!r.Failed()) {
            q.push_back({qx, 0.0, -qy});
        }
    }
    const double S0 = guard.Sane(r.Double());
    const double S1 = guard.Sane(r.Double());

    ref->SetAttribute("pos", Vector3dToStr(P));
    // This direction stays for a missing piece; for a found piece it is overwritten below. With A2
    // = 0 it points along -x.
    ref->SetAttribute("dir", Vector3dToStr(Heading(std::numbers::pi - A2)));
    // The label position is stored relative to the reference position P.
    ref->SetAttribute("textpos", Vector3dToStr(Vec3Sub({tx, 0.0, -ty}, P)));
    // Bit 0 turns the attribute on and bit 1 picks the value: flags 3 gives "2", 1 gives "1", and
    // 2 gives none.
    if ((flags & 1) != 0) {
        ref->SetAttribute("rns", (flags & 2) != 0 ? "2" : "1");
    }
    ref->SetAttribute("mod", moduleName);
    ref->SetAttribute("refname", pieceName);
    ref->SetAttribute("name", std::to_string(id));
    NoteModule(moduleName);
    for (std::size_t i = 0; i < links.size(); ++i) {
        std::vector<TAttribute> attributes = {{"name", "c" + std::to_string(i)}};
        // A negative link leaves the connector without a "to" attribute.
        if (links[i] >= 0) {
            attributes.push_back({"to", std::to_string(links[i])});
        }
        AddNew(ref, "Con", attributes);
    }

    const TElement* piece = findPiece ? findPiece(moduleName, pieceName) : nullptr;
    // A missing piece keeps its position, direction and Con children but gets no colour, because
    // the return comes before SetOldColour.
    if (piece == nullptr) {
        NoteMissingPiece(pieceName);
        return;
    }
    // A flex piece without points falls back to normal placement from the found piece's connector.
    if (flex && !q.empty()) {
        AddFlexRail3(ref, q, h, A0, S0, S1, k);
    } else {
        PlaceFoundPiece3(ref, piece, P, A0, A2, k);
    }
    SetOldColour(ref, "color", colour);
}

// The stored position is that of the connector the piece was laid by; the
// slope A0 tilts the piece about that connector.
void TQTP123PlanImporter::PlaceFoundPiece3(TElement* ref, const TElement* piece, const TVector3d& P,
                                           double A0, double A2, int k) {
    // If connector k or its attributes are absent, the defaults are the origin and +z.
    TVector3d u{0, 0, 0};
    TVector3d d{0, 0, 1};
    if (const TElement* c = FindConnector(piece, "c" + std::to_string(k))) {
        if (c->HasAttribute("pos")) {
            u = guard.Sane(StrToVector3d(c->GetAttributeValue("pos")));
        }
        if (c->HasAttribute("dir")) {
            d = guard.Sane(StrToVector3d(c->GetAttributeValue("dir")));
        }
    }
    // The axis (d.z, 0, -d.x) is the connector direction turned 90° in the horizontal plane, so A0
    // tilts along the connector. Applying F to the unit axes gives the reference's dir and up.
    const TMatrix4x4 F =
        InvertMatrix(MatrixMultiply(AxisRotationMatrix({d.z, 0, -d.x}, A0), RotationMatrixY(-A2)));
    ref->SetAttribute("dir", Vector3dToStr(TransformPoint(F, {1, 0, 0})));
    ref->SetAttribute("up", Vector3dToStr(TransformPoint(F, {0, 1, 0})));
    // G moves u to the origin, tilts by -A0 about the opposite horizontal axis, moves back and
    // then turns by -A2. With A0 = 0 the translations cancel, so o is the origin and pos stays P.
    const TMatrix4x4 G = MatrixMultiply(
        RotationMatrixY(-A2),
        MatrixMultiply(TranslationMatrix(u), MatrixMultiply(AxisRotationMatrix({-d.z, 0, d.x}, -A0),
                                                            TranslationMatrix(Vec3Neg(u)))));
    const TVector3d o = TransformPoint(G, {0, 0, 0});
    ref->SetAttribute("pos", Vector3dToStr(Vec3Sub(P, o)));
}

// A flex piece carries its own shape: a rail with two connectors and one
// route, in the reference's frame at the end it was laid by.
void TQTP123PlanImporter::AddFlexRail3(TElement* ref, const std::vector<TVector3d>& q, double h, double A0,
                                       double S0, double S1, int k) {
    // Any k other than 0 means the rail was laid from its last point.
    const bool fromLast = k != 0;
    TVector3d u = fromLast ? q.back() : q.front();
    const double S = fromLast ? S1 : S0;
    const TMatrix4x4 R = MatrixMultiply(RotationMatrixY(S), RotationMatrixZ(-A0));
    ref->SetAttribute("dir", Vector3dToStr(TransformPoint(R, {1, 0, 0})));
    ref->SetAttribute("up", Vector3dToStr(TransformPoint(R, {0, 1, 0})));
    // L moves the laying point to the origin and undoes its heading. It uses u before the height
    // is added, so h appears only in pos.
    const TMatrix4x4 L = MatrixMultiply(RotationMatrixY(-S), TranslationMatrix(Vec3Neg(u)));
    u.y += h;
    ref->SetAttribute("pos", Vector3dToStr(u));
    ref->SetAttribute("modified", "true");

    TElement* rail = AddNew(ref, "Rail", {{"name", "flex"}});
    rail->BeginUpdate();
    const auto connectorFrame = [&](double angle, TVector3d& dir, TVector3d& up) {
        // Each connector uses its own end angle (S0 or S1) with the shared slope. The result is
        // expressed in the rail's local frame through L.
        const TMatrix4x4 Ri = MatrixMultiply(RotationMatrixY(angle), RotationMatrixZ(-A0));
        dir = TransformDirection(L, TransformPoint(Ri, {1, 0, 0}));
        up = TransformDirection(L, TransformPoint(Ri, {0, 1, 0}));
    };
    TVector3d dir0, up0, dir1, up1;
    connectorFrame(S0, dir0, up0);
    connectorFrame(S1, dir1, up1);
    const TVector3d p0 = TransformPoint(L, q.front());
    const TVector3d p1 = TransformPoint(L, q.back());
    AddNew(rail, "Connector",
           {{"name", "c0"},
            {"pos", Vector3dToStr(p0)},
            {"dir", Vector3dToStr(dir0)},
            {"up", Vector3dToStr(up0)}});
    AddNew(rail, "Connector",
           {{"name", "c1"},
            {"pos", Vector3dToStr(p1)},
            {"dir", Vector3dToStr(dir1)},
            {"up", Vector3dToStr(up1)}});
    TElement* path = AddNew(rail, "Path", {{"name", "p0"}, {"a", "c0"}, {"b", "c1"}});
    path->BeginUpdate();
    // Two points give a straight segment that starts at p0 and points opposite dir0. A single
    // point gives p0 = p1 and length 0.
    if (q.size() < 3) {
        AddNew(path, "LSeg",
               {{"pos", Vector3dToStr(p0)},
                {"dir", Vector3dToStr(Vec3Neg(dir0))},
                {"len", NumberText(Vec3Dist(p0, p1))}});
    } else {
        TElement* bezier = AddNew(path, "BezSeg", {});
        bezier->BeginUpdate();
        for (const TVector3d& point : q) {
            TVector3d p = TransformPoint(L, point);
            // The Bézier points are flattened to y = 0, while the connectors keep their heights.
            p.y = 0;
            AddNew(bezier, "P", {{"pos", Vector3dToStr(p)}});
        }
        bezier->EndUpdate();
    }
    path->EndUpdate();
    rail->EndUpdate();
}

void TQTP123PlanImporter::ReadPolygon3(TByteReader& r, TElement* polygon) {
    // The count comes from the file; the loop stops as soon as a point cannot be read.
    const std::int32_t count = r.Int32();
    for (std::int32_t i = 0; i < count && !r.Failed(); ++i) {
        const double x = guard.Sane(r.Double());
        const double y = guard.Sane(r.Double());
        const double h = guard.Sane(r.Double());
        if (!r.Failed()) {
            AddNew(polygon, "Point", {{"pos", Vector3dToStr({x, h, -y})}});
        }
    }
    const bool closed = r.Byte() != 0;
    const bool filled = r.Byte() != 0;
    const std::int32_t lineColour = r.Int32();
    const std::int32_t fillColour = r.Int32();
    const bool meter = r.Byte() != 0;
    const bool bezier = r.Byte() != 0;
    const std::pair<const char*, bool> flags[] = {
        {"closed", closed}, {"filled", filled}, {"meter", meter}, {"bezier", bezier}};
    // Only flags that are set are written; a cleared flag leaves its attribute absent.
    for (const auto& [attribute, set] : flags) {
        if (set) {
            polygon->SetAttribute(attribute, "true");
        }
    }
    SetOldColour(polygon, "color", lineColour);
    // A fill colour is stored only when the polygon is filled.
    if (filled) {
        SetOldColour(polygon, "fillcolor", fillColour);
    }
}

void TQTP123PlanImporter::ReadText3(TByteReader& r, TElement* text) {
    const std::string content = r.CountedString();
    const std::string fontName = r.CountedString();
    // Widening to 64 bits lets the negation of the smallest 32-bit value stay in range: -12 is
    // stored as "12".
    const std::int64_t size = r.Int32();
    const double x = guard.Sane(r.Double());
    const double y = guard.Sane(r.Double());
    const std::int32_t colour = r.Int32();
    text->SetAttribute("text", content);
    text->SetAttribute("fontName", fontName);
    text->SetAttribute("size", std::to_string(size < 0 ? -size : size));
    // Texts lie at height 0, whatever the plan heights.
    text->SetAttribute("pos", Vector3dToStr({x, 0, -y}));
    SetOldColour(text, "color", colour);
}

void TQTP123PlanImporter::ReadMast3(TByteReader& r, TElement* mast) {
    const double x = guard.Sane(r.Double());
    const double y = guard.Sane(r.Double());
    const double h = guard.Sane(r.Double());
    // The two doubles between the position and the heading are read and dropped.
    r.Double();
    r.Double();
    const double heading = guard.Sane(r.Double());
    const std::int32_t colour = r.Int32();
    const double height = guard.Sane(r.Double());
    const double boom = guard.Sane(r.Double());
    const double socketWidth = guard.Sane(r.Double());
    const bool doubleMast = r.Byte() != 0;
    mast->SetAttribute("pos", Vector3dToStr({x, h, -y}));
    // Unlike references, which use π - A2, the mast heading goes to Heading unchanged.
    mast->SetAttribute("dir", Vector3dToStr(Heading(heading)));
    mast->SetAttribute("height", NumberText(height));
    mast->SetAttribute("boom", NumberText(boom));
    mast->SetAttribute("socketwidth", NumberText(socketWidth));
    if (doubleMast) {
        mast->SetAttribute("double", "true");
    }
    SetOldColour(mast, "color", colour);
}

// Of the editing options only the layer table is taken over; the fields
// before it are passed over.
void TQTP123PlanImporter::ReadOptions3(TByteReader& r) {
    const std::int32_t size = r.Int32();
    // The 32-bit field after the size is read and not used.
    r.Int32();
    // A failed read or a size of 0 or less leaves the layers untouched.
    if (r.Failed() || size <= 0) {
        return;
    }
    TByteReader options = r.Sub(static_cast<std::size_t>(size));
    options.Int32();   // Grid
    options.Byte();    // SnapToGrid
    options.Double();  // GridDist
    options.Double();  // MinRad
    options.Int32();   // TrackStyle
    const std::int32_t layerCount = options.Int32();
    if (options.Failed() || layerCount <= 0) {
        return;
    }
    TElement* layers = nullptr;
    // A Layers element found deeper in the tree is not reused, and a new one is added directly
    // under the plan.
    if (!plan->FindByClass("Layers", layers) || layers->parent != plan) {
        layers = AddNew(plan, "Layers", {});
    }
    for (std::int32_t i = 0; i < layerCount && !options.Failed(); ++i) {
        const std::string text = options.CountedString();
        if (options.Failed()) {
            break;
        }
        int number = -1;
        std::string alias;
        SplitLayerText(text, number, alias);
        // A layer text that is not a number is stored with the name "-1", so several layers can
        // share that name. A text of "12" gives the name "12" with an empty alias.
        AddNew(layers, "Layer", {{"name", std::to_string(number)}, {"alias", alias}});
    }
}
