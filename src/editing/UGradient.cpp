/*
 * Orders selected placed track pieces into a linear chain by their links, then works on deep
 * copies of that chain to give it a gradient and puts the result back into the plan.
 * LinearSortElements produces the order. The TGradientChain constructor records, for each piece,
 * the catalogue connector it enters and leaves by. Every position and height query resolves those
 * names through ConnectorOfPiece against the copy's current placement. SetJointHeight and
 * ApplyRamp only move and tilt the copies; Apply swaps them into the plan with a widened angle
 * tolerance and empties the chain. TGradientFields keeps the dialog's heights, difference and
 * gradient consistent with one another.
 */
#include "UGradient.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "UBasicElements.h"
#include "UElementOperations.h"
#include "ULoxelLog.h"
#include "UTransAssi.h"

namespace {

const TVector3d kUp{0, 1, 0};
// Rounding of the stored directions must not keep an end from joining again.
constexpr double kExtraJoinAngle = 1e-6;
// Pieces between two progress reports of a ramp.
constexpr int kProgressEvery = 16;

bool IsReference(const TElement* e) {
    return dynamic_cast<const TRefExt*>(e) != nullptr;
}

// The names of the catalogue connectors of a piece, in catalogue order.
std::vector<std::string> ConnectorNames(const TElement* reference) {
    std::vector<std::string> names;
    const TElement* piece = GetRailDefinition(reference);
    if (piece == nullptr) {
        return names;
    }
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        if (piece->GetSubElement(i)->className == "Connector") {
            names.push_back(piece->GetSubElement(i)->name);
        }
    }
    return names;
}

// The names of the pieces a reference is joined to, per connector name.
std::vector<std::pair<std::string, std::string>> Links(const TElement* reference) {
    // Only "Con" children with a non-empty "to" count, so free connectors are left out.
    std::vector<std::pair<std::string, std::string>> links;
    for (int i = 0; i < reference->GetNofSubElements(); ++i) {
        const TElement* con = reference->GetSubElement(i);
        const std::string to = con->GetAttributeValue("to");
        if (con->className == "Con" && !to.empty()) {
            links.emplace_back(con->name, to);
        }
    }
    return links;
}

// Returns the first connector linked to neighbour, or an empty name when none is.
std::string ConnectorLinkedTo(const TElement* reference, const std::string& neighbour) {
    for (const auto& [connector, to] : Links(reference)) {
        if (to == neighbour) {
            return connector;
        }
    }
    return {};
}

// The first catalogue connector of the piece other than the one named.
std::string OtherConnector(const TElement* reference, const std::string& taken) {
    // With an empty taken name this yields the first catalogue connector. An empty result means
    // the piece has no other connector.
    for (const std::string& n : ConnectorNames(reference)) {
        if (n != taken) {
            return n;
        }
    }
    return {};
}

TVector3d VectorAttribute(const TElement* e, const std::string& aName, const TVector3d& def) {
    return e->HasAttribute(aName) ? StrToVector3d(e->GetAttributeValue(aName)) : def;
}

// The rotation by angle about the horizontal axis square to heading that
// lifts heading when angle is positive.
TMatrix4x4 PitchRotation(const TVector3d& heading, double angle) {
    // heading must not be vertical, or the cross product has no length; TiltPiece passes only
    // horizontal headings.
    const TVector3d axis = Vec3Normalize(Vec3Cross(heading, kUp));
    TMatrix4x4 r = AxisRotationMatrix(axis, angle);
    const TVector3d lifted = TransformDirection(r, heading);
    // The sign convention of AxisRotationMatrix is not relied on: when the rotated heading drops
    // for a positive angle (or rises for a negative one), the opposite rotation is taken.
    if ((angle > 0) != (lifted.y > 0)) {
        r = AxisRotationMatrix(axis, -angle);
    }
    return r;
}

}  // namespace

TChainConnector ConnectorOfPiece(const TElement* reference, const std::string& connectorName) {
    TChainConnector c;
    const auto* placed = dynamic_cast<const TRefExt*>(reference);
    const TElement* piece = GetRailDefinition(reference);
    // found stays false for a non-reference, a piece without a definition or an empty name, which
    // is what a first or last piece without a second connector produces.
    if (placed == nullptr || piece == nullptr || connectorName.empty()) {
        return c;
    }
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* connector = piece->GetSubElement(i);
        if (connector->className == "Connector" && connector->name == connectorName) {
            c.found = true;
            // The catalogue connector is given in piece coordinates; the placement matrix brings
            // it into the plan, with defaults for missing attributes.
            c.pos = TransformPoint(placed->trans, VectorAttribute(connector, "pos", {0, 0, 0}));
            c.dir = TransformDirection(placed->trans, VectorAttribute(connector, "dir", {1, 0, 0}));
            c.up = TransformDirection(placed->trans, VectorAttribute(connector, "up", kUp));
            return c;
        }
    }
    return c;
}

// ------------------------------------------------------------------ ordering

int LinearSortElements(const std::vector<TElement*>& selection, const TElement* plan,
                       std::vector<TElement*>& chain) {
    chain.clear();
    std::vector<TElement*> references;
    std::unordered_map<std::string, TElement*> byName;
    for (TElement* e : selection) {
        if (IsReference(e)) {
            references.push_back(e);
            byName.emplace(e->name, e);
        }
    }
    if (references.empty()) {
        return kChainEmpty;
    }
    // Links to selected pieces only, each neighbour once.
    std::unordered_map<const TElement*, std::vector<TElement*>> neighbours;
    for (TElement* e : references) {
        std::vector<TElement*>& list = neighbours[e];
        for (const auto& link : Links(e)) {
            auto it = byName.find(link.second);
            if (it != byName.end() && it->second != e &&
                std::find(list.begin(), list.end(), it->second) == list.end()) {
                list.push_back(it->second);
            }
        }
    }
    TElement* firstEnd = nullptr;
    int ends = 0;
    for (TElement* e : references) {
        const std::size_t n = neighbours[e].size();
        if (n > 2) {
            return kChainBranch;
        }
        // A piece with no selected neighbour also counts as an end, so a single selected piece
        // forms a chain of one.
        if (n <= 1) {
            ++ends;
            if (firstEnd == nullptr) {
                firstEnd = e;
            }
        }
    }
    if (ends > 2) {
        return kChainBranch;
    }
    // Pieces remain but none has at most one neighbour: every piece has exactly two, which is a
    // ring.
    if (firstEnd == nullptr) {
        AppLog.Add("LinearSortElements --> internal error no end a");
        return kChainRing;
    }
    std::unordered_set<const TElement*> visited;
    TElement* current = firstEnd;
    // The walk takes the first unvisited neighbour; each piece has at most two neighbours, so a
    // chain is followed end to end.
    while (current != nullptr) {
        chain.push_back(current);
        visited.insert(current);
        TElement* next = nullptr;
        for (TElement* n : neighbours[current]) {
            if (visited.count(n) == 0) {
                next = n;
                break;
            }
        }
        current = next;
    }
    // Pieces the walk did not reach lie in another component, such as two separate runs or a run
    // plus a ring.
    if (chain.size() != references.size()) {
        chain.clear();
        return kChainBroken;
    }
    (void)plan;
    return kChainOk;
}

std::string ChainRefusalText(int code) {
    switch (code) {
        case kChainBranch:
            return TranslateDef("[ChainBranch]",
                                "Die gewählten Schienen verzweigen sich: wählen Sie eine einfache Kette.");
        case kChainRing:
            return TranslateDef("[ChainRing]", "Die gewählten Schienen bilden einen geschlossenen Ring.");
        case kChainBroken:
            return TranslateDef("[ChainBroken]", "Die gewählten Schienen sind nicht lückenlos verbunden.");
        case kChainEmpty:
            return TranslateDef("[ChainEmpty]", "Es sind keine Schienen gewählt.");
        default:
            // kChainOk and unknown codes yield an empty text.
            return {};
    }
}

// ------------------------------------------------------------------ chain

TGradientChain::TGradientChain(const std::vector<TElement*>& orderedPieces) : originals(orderedPieces) {
    const std::size_t n = orderedPieces.size();
    startNames.resize(n);
    endNames.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const TElement* e = orderedPieces[i];
        if (i > 0) {
            // Interior pieces take the connectors linked to their neighbours.
            startNames[i] = ConnectorLinkedTo(e, orderedPieces[i - 1]->name);
        }
        if (i + 1 < n) {
            endNames[i] = ConnectorLinkedTo(e, orderedPieces[i + 1]->name);
        }
        // The first piece's start is its other connector, and the last piece's end likewise. For a
        // single piece, endNames is still empty here, so the start becomes the first catalogue
        // connector and the end the next one; this order is why the i == 0 case runs before the
        // last-piece case.
        if (i == 0) {
            startNames[i] = OtherConnector(e, endNames[i]);
        }
        if (i + 1 == n) {
            endNames[i] = OtherConnector(e, startNames[i]);
        }
        // The chain edits deep copies only; the plan's pieces stay untouched until Apply.
        std::unique_ptr<TElement> copy(e->DeepCopy());
        copy->EndUpdate();
        pieces.push_back(std::move(copy));
    }
}

TGradientChain::TGradientChain(std::vector<std::unique_ptr<TElement>> newPieces, const std::string& entry,
                               const std::string& exit) {
    Append(std::move(newPieces), entry, exit);
}

TGradientChain::~TGradientChain() = default;

void TGradientChain::Append(std::vector<std::unique_ptr<TElement>> more, const std::string& entry,
                            const std::string& exit) {
    // Anything appended before is removed first, so appending again replaces rather than extends.
    DropAppended();
    for (auto& piece : more) {
        pieces.push_back(std::move(piece));
        startNames.push_back(entry);
        endNames.push_back(exit);
    }
}

void TGradientChain::DropAppended() {
    const std::size_t own = originals.size();
    if (pieces.size() > own) {
        pieces.resize(own);
        startNames.resize(own);
        endNames.resize(own);
    }
}

TChainConnector TGradientChain::OwnEnd() const {
    return originals.empty() ? TChainConnector{} : EndOf(static_cast<int>(originals.size()) - 1);
}

bool TGradientChain::OriginalEndIsFree() const {
    if (originals.empty()) {
        return true;
    }
    const TElement* last = originals.back();
    for (int i = 0; i < last->GetNofSubElements(); ++i) {
        const TElement* con = last->GetSubElement(i);
        // When no "Con" carries the end's name, the end is taken as free.
        if (con->className == "Con" && con->name == endNames[originals.size() - 1]) {
            return con->GetAttributeValue("to").empty();
        }
    }
    return true;
}

std::vector<std::unique_ptr<TElement>> TGradientChain::TakePieces() {
    std::vector<std::unique_ptr<TElement>> taken = std::move(pieces);
    pieces.clear();
    originals.clear();
    startNames.clear();
    endNames.clear();
    return taken;
}

TChainConnector TGradientChain::StartOf(int i) const {
    return ConnectorOfPiece(pieces[static_cast<std::size_t>(i)].get(),
                            startNames[static_cast<std::size_t>(i)]);
}

TChainConnector TGradientChain::EndOf(int i) const {
    return ConnectorOfPiece(pieces[static_cast<std::size_t>(i)].get(), endNames[static_cast<std::size_t>(i)]);
}

TChainConnector TGradientChain::Joint(int k) const {
    // An index outside 0..Count() yields a connector with found false and position 0, so
    // JointHeight reads 0 there.
    if (Count() == 0 || k < 0 || k > Count()) {
        return {};
    }
    return k == 0 ? StartOf(0) : EndOf(k - 1);
}

double TGradientChain::PieceLength(int i) const {
    const TChainConnector s = StartOf(i);
    const TChainConnector e = EndOf(i);
    if (!s.found || !e.found) {
        return 1;
    }
    // Both connector directions point out of the piece, so negated they run into it. The shorter
    // projection of the chord is taken. A straight of 100 gives 100 both ways. A quarter arc of
    // radius 200 from (0,0) heading +x ends at (200,200) heading +y; both projections give 200.
    const double a = std::fabs(Vec3Dot(Vec3Sub(e.pos, s.pos), Vec3Neg(Vec3Normalize(s.dir))));
    const double b = std::fabs(Vec3Dot(Vec3Sub(s.pos, e.pos), Vec3Neg(Vec3Normalize(e.dir))));
    return std::min(a, b);
}

double TGradientChain::ChainLength() const {
    double sum = 0;
    for (int i = 0; i < Count(); ++i) {
        sum += PieceLength(i);
    }
    return sum;
}

double TGradientChain::GradientPerMille() const {
    const double length = ChainLength();
    // For example, ends 30 apart in height over a chain length of 1000 give 30.
    return length > 0 ? (JointHeight(Count()) - JointHeight(0)) / length * 1000 : 0;
}

double TGradientChain::MinJointHeight(int k) const {
    // Joint 0 has no limit since it only shifts the whole chain; any other joint can rise or fall
    // at most the length of the piece ending there.
    return k <= 0 ? -1e9 : StartOf(k - 1).pos.y - PieceLength(k - 1);
}

double TGradientChain::MaxJointHeight(int k) const {
    return k <= 0 ? 1e9 : StartOf(k - 1).pos.y + PieceLength(k - 1);
}

void TGradientChain::MoveFrom(int first, const TVector3d& delta) {
    // A zero shift is skipped rather than applying an identity transform to every following piece.
    if (Vec3LengthSq(delta) == 0) {
        return;
    }
    const TMatrix4x4 move = TranslationMatrix(delta);
    for (int i = first; i < Count(); ++i) {
        pieces[static_cast<std::size_t>(i)]->ApplyTransform(move);
    }
}

void TGradientChain::SetJointHeight(int k, double h) {
    if (Count() == 0 || k < 0 || k > Count() || !std::isfinite(h)) {
        return;
    }
    if (k == 0) {
        MoveFrom(0, {0, h - JointHeight(0), 0});
        return;
    }
    // TiltPiece returns how far the piece's end moved; the pieces after it are shifted by that
    // amount, keeping them joined.
    MoveFrom(k, TiltPiece(k - 1, h));
}

TVector3d TGradientChain::TiltPiece(int i, double h) {
    const TChainConnector s = StartOf(i);
    const TChainConnector before = EndOf(i);
    if (!s.found || !before.found) {
        return {0, 0, 0};
    }
    const double length = PieceLength(i);
    // The rise is clamped to ±length and the angle is asin(rise / length). For length 100 and h 10
    // above the start, the run is sqrt(9900) ≈ 99.5 and the angle ≈ 5.74°; for a straight, its end
    // then lies exactly at h.
    const double rise = std::clamp(h, s.pos.y - length, s.pos.y + length) - s.pos.y;
    const double runSq = length * length - rise * rise;
    const double wanted = std::atan2(rise, runSq > 0 ? std::sqrt(runSq) : 0.0);
    const TVector3d into = Vec3Neg(Vec3Normalize(s.dir));
    const double groundLength = std::hypot(into.x, into.z);
    if (groundLength < 1e-9) {
        return {0, 0, 0};  // a piece standing upright has no heading to climb along
    }
    const TVector3d heading{into.x / groundLength, 0, into.z / groundLength};
    // The current pitch of the inward direction is subtracted, so a piece that already slopes is
    // turned only by the difference.
    const double current = std::atan2(into.y, groundLength);
    // Translating to the origin, rotating, and translating back turns the piece about its start
    // connector, which therefore stays where it is.
    const TMatrix4x4 tilt = MatrixMultiply(
        TranslationMatrix(s.pos),
        MatrixMultiply(PitchRotation(heading, wanted - current), TranslationMatrix(Vec3Neg(s.pos))));
    pieces[static_cast<std::size_t>(i)]->ApplyTransform(tilt);
    // before was read prior to the tilt, so the difference is the end's movement caused by the
    // tilt.
    return Vec3Sub(EndOf(i).pos, before.pos);
}

void TGradientChain::ApplyRamp(double a, double b, const std::function<void(double)>& progress) {
    const double length = ChainLength();
    if (Count() == 0 || !(length > 0) || !std::isfinite(a) || !std::isfinite(b)) {
        return;
    }
    // Each joint's target grows by piece length times slope. With a = 0, b = 60 and pieces of
    // length 100 and 200, the slope is 0.2, so joint 1 goes to 20 and joint 2 to 60.
    const double slope = (b - a) / length;
    // Each piece is moved by what the pieces before it moved, then tilted:
    // the same as setting the joints one after the other, without moving
    // the rest of the chain again for every joint.
    TVector3d carried{0, a - JointHeight(0), 0};
    double h = a;
    for (int i = 0; i < Count(); ++i) {
        // Piece i is shifted before its length is read and it is tilted; a translation leaves the
        // length unchanged.
        if (Vec3LengthSq(carried) > 0) {
            pieces[static_cast<std::size_t>(i)]->ApplyTransform(TranslationMatrix(carried));
        }
        h += PieceLength(i) * slope;
        carried = Vec3Add(carried, TiltPiece(i, h));
        // Reports come at pieces 0, 16, 32, … and at the last piece, as the fraction done.
        if (progress && (i % kProgressEvery == 0 || i + 1 == Count())) {
            progress(static_cast<double>(i + 1) / Count());
        }
    }
}

double TGradientChain::JoinTolerance(double kept) const {
    double widest = kept;
    const auto widen = [&](const TChainConnector& a, const TChainConnector& b) {
        if (a.found && b.found) {
            // The angle between the direction before and after editing, via a clamped dot product
            // so rounding cannot push acos out of range.
            const double turned =
                std::acos(std::clamp(Vec3Dot(Vec3Normalize(a.dir), Vec3Normalize(b.dir)), -1.0, 1.0));
            // The widest bend found wins. For example, kept 0.01 and an end turned by 0.03 rad
            // give 0.04 plus kExtraJoinAngle.
            widest = std::max(widest, kept + turned + kExtraJoinAngle);
        }
    };
    const int own = static_cast<int>(originals.size());
    if (own > 0) {
        widen(ConnectorOfPiece(originals.front(), startNames.front()), StartOf(0));
        widen(ConnectorOfPiece(originals.back(), endNames[static_cast<std::size_t>(own - 1)]),
              EndOf(own - 1));
    }
    if (own == 0 && Count() > 0) {
        const TChainConnector first = StartOf(0);
        // The anchor points out of the plan's piece and the first start points out of the new one,
        // so the start is reversed; aligned pieces then differ by no angle.
        widen(anchor, {first.found, first.pos, Vec3Neg(first.dir), first.up});
    }
    if (own > 0 && own < Count()) {
        // The first appended piece faces the chain's end: turned by nothing
        // when both run on in one line.
        const TChainConnector next = StartOf(own);
        widen(EndOf(own - 1), {next.found, next.pos, Vec3Neg(next.dir), next.up});
    }
    return widest;
}

void TGradientChain::Apply(TModelEditor& editor) {
    if (pieces.empty()) {
        return;
    }
    // The bend where the ramp meets level track may exceed the joining
    // tolerance; the ends were joined before and are joined again.
    const double keptAngTol = editor.angTol;
    // The widened tolerance must be in force while the pieces are inserted, since the joins are
    // made then; it is restored afterwards.
    editor.angTol = JoinTolerance(keptAngTol);
    std::vector<std::unique_ptr<TElement>> appended;
    // Pieces from index originals.size() on are the appended ones. For a chain built from new
    // pieces, originals is empty, so every piece counts as appended.
    for (std::size_t i = originals.size(); i < pieces.size(); ++i) {
        appended.push_back(std::move(pieces[i]));
    }
    // This drops the moved-from slots, so pieces again holds only the copies of the originals.
    pieces.resize(originals.size());
    if (appended.empty()) {
        // Without appended pieces, the copies replace the originals through ReplaceElements, with
        // no group opened here.
        TElementOperations(editor).ReplaceElements(originals, std::move(pieces));
    } else {
        std::vector<TElement*> added;
        editor.BeginGroup();
        // The grouped path runs for a chain of new pieces too; there, originals is empty, so only
        // the appended pieces are inserted.
        if (!originals.empty()) {
            editor.ClearSelection();
            for (TElement* e : originals) {
                editor.Select(e);
            }
            std::unique_ptr<TElement> container(CreateElement("Wrapper"));
            container->EndUpdate();
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                // Each copy is tagged with its original's index in the plan before the originals
                // are deleted.
                pieces[i]->tag = editor.base->IndexOf(originals[i]);
                added.push_back(pieces[i].get());
                container->AddSubElement(pieces[i].release());
            }
            editor.Delete();
            TModelEditor::ClearExternalLinks(container.get());
            editor.InsertElements(IdentityMatrix, container.get(), true);
        }
        InsertAppended(editor, std::move(appended), added);
        editor.EndGroup();
        editor.ClearSelection();
        for (TElement* e : added) {
            editor.Select(e);
        }
    }
    editor.angTol = keptAngTol;
    // The chain is emptied, and this also clears the pointers to originals that were deleted from
    // the plan.
    TakePieces();
}

void TGradientChain::InsertAppended(TModelEditor& editor, std::vector<std::unique_ptr<TElement>> appended,
                                    std::vector<TElement*>& added) {
    std::unique_ptr<TElement> container(CreateElement("Wrapper"));
    container->EndUpdate();
    for (auto& piece : appended) {
        added.push_back(piece.get());
        container->AddSubElement(piece.release());
    }
    // Links among the new pieces stay; the plan gives them their names.
    TModelEditor::ClearExternalLinks(container.get());
    editor.InsertElements(IdentityMatrix, container.get(), false);
}

// ------------------------------------------------------------------ fields

void TGradientFields::Fill(const TGradientChain& chain) {
    chainLength = chain.ChainLength();
    heightA = chain.JointHeight(0);
    heightB = chain.JointHeight(chain.Count());
    FromEnds();
}

void TGradientFields::FromEnds() {
    difference = heightB - heightA;
    // A chain of length 0 reports a gradient of 0 instead of dividing by zero.
    perMille = chainLength > 0 ? difference / chainLength * 1000 : 0;
}

void TGradientFields::SetHeightA(double a) {
    heightA = a;
    FromEnds();
}

void TGradientFields::SetHeightB(double b) {
    heightB = b;
    FromEnds();
}

void TGradientFields::SetDifference(double d) {
    heightB = heightA + d;
    FromEnds();
}

void TGradientFields::SetPerMille(double g) {
    // The gradient is clamped first and B derived from it. For a chain length of 500 and 20
    // thousandths, B is A + 10.
    perMille = std::clamp(g, -kMaxPerMille, kMaxPerMille);
    heightB = heightA + perMille * chainLength / 1000;
    difference = heightB - heightA;
}
