/*
 * Converts a module file of the older format into a "Module" element and saves such conversions as
 * ".arf" files. OldModule::TModule::Load reads the fixed-width header and, only when the signature
 * is "QTP2.0MDL", each piece through TElement::FromStream, which builds a list of atoms: lines,
 * arcs, connectors, polylines and nested groups. TQTP123mdlImporter::ImportBytes then copies the
 * header into module attributes and turns each piece into a Rail holding connectors, track
 * segments and polygons, after which routes and settings are built. The member guard is reset per
 * import and counts the numbers it replaces, which are logged at the end. ConvertModuleFiles runs
 * one importer per file and writes the result into the modules data folder.
 */
#include "UQTP123mdlImporter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "UBasicElements.h"
#include "UElements.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace OldModule {

namespace {

// The 32-bit code that precedes each atom; any other value stops the load with kIllegalAtom as the
// error.
constexpr int kLineAtom = 100;
constexpr int kArcAtom = 200;
constexpr int kConnectorAtom = 300;
constexpr int kPolyLineAtom = 400;
constexpr int kGroupAtom = 1000;
// Group atoms of real modules nest a level or two.
constexpr int kMaxGroupDepth = 32;

const char* const kIllegalAtom = "Illegal atom in PROCEDURE TElement.FromStream(VAR S:TStream)";

// Two separate statements fix the reading order, x before y.
TVector2d Point2(TByteReader& s) {
    const double x = s.Double();
    const double y = s.Double();
    return {x, y};
}

// Fixed-width fields: name in 21 bytes, remark in 51, the type byte, the transition name in 26,
// then radius, length and angle as 4-byte floats.
void ReadInfo(TByteReader& s, TElementInfo& info) {
    info.Name = s.CString(21);
    info.Remark = s.CString(51);
    info.TheType = s.Byte();
    info.Uebergang = s.CString(26);
    info.TheRadius = s.Single();
    info.TheLength = s.Single();
    info.TheAngle = s.Single();
}

// Pieces are sorted and matched by their ASCII-lowercased name.
std::string LowerName(const std::string& name) {
    return LowerCaseAscii(name);
}

}  // namespace

// Reads the piece's info, a 32-bit atom count, then for each atom its code and that kind's fields;
// reads are not checked field by field, and a failure anywhere is reported once after the loop. A
// negative count reads no atoms.
bool TElement::FromStream(TByteReader& s, int depth, std::string& error) {
    ReadInfo(s, info);
    const std::int32_t count = s.Int32();
    for (std::int32_t i = 0; i < count && !s.Failed(); ++i) {
        const std::int32_t code = s.Int32();
        if (s.Failed()) {
            break;
        }
        std::unique_ptr<TAtom> atom;
        switch (code) {
            case kLineAtom: {
                auto line = std::make_unique<TLineAtom>();
                line->EditState = s.Word();
                line->A = Point2(s);
                line->B = Point2(s);
                line->w = s.Double();
                atom = std::move(line);
                break;
            }
            case kArcAtom: {
                auto arc = std::make_unique<TCSegAtom>();
                arc->EditState = s.Word();
                arc->Center = Point2(s);
                arc->r = s.Double();
                arc->w = s.Double();
                arc->dw = s.Double();
                atom = std::move(arc);
                break;
            }
            case kConnectorAtom: {
                auto connector = std::make_unique<TCnctAtom>();
                connector->EditState = s.Word();
                connector->P = Point2(s);
                connector->w = s.Double();
                connector->Nr = s.Int32();
                atom = std::move(connector);
                break;
            }
            case kPolyLineAtom: {
                auto poly = std::make_unique<TPolyLineAtom>();
                poly->EditState = s.Word();
                poly->FillStyle = s.Byte();
                poly->BrushCol = s.Int32();
                poly->PenCol = s.Int32();
                poly->Transparent = s.Byte() != 0;
                const std::int32_t points = s.Int32();
                for (std::int32_t k = 0; k < points && !s.Failed(); ++k) {
                    const TVector2d p = Point2(s);
                    if (!s.Failed()) {
                        poly->points.push_back(p);
                    }
                }
                atom = std::move(poly);
                break;
            }
            case kGroupAtom: {
                // The top-level piece is read at depth 0 and each group reads its members one
                // level deeper, so the 33rd nested group level is refused.
                if (depth >= kMaxGroupDepth) {
                    error = "group atoms nested deeper than " + std::to_string(kMaxGroupDepth) + " levels";
                    return false;
                }
                auto group = std::make_unique<TGroupAtom>();
                group->members = std::make_unique<TElement>();
                // A nested failure passes its own error text up unchanged, and the group atom is
                // discarded.
                if (!group->members->FromStream(s, depth + 1, error)) {
                    return false;
                }
                atom = std::move(group);
                break;
            }
            default:
                error = kIllegalAtom;
                return false;
        }
        atom->code = code;
        atoms.push_back(std::move(atom));
    }
    if (s.Failed()) {
        error = "the file ends inside the piece \"" + info.Name + "\"";
        return false;
    }
    return true;
}

// The header is a row of fixed-width strings, two doubles and the piece count; only a header cut
// short is an error. Any other signature returns true with no pieces, leaving the message to the
// caller.
bool TModule::Load(std::string_view bytes, std::string& error) {
    TByteReader s(bytes);
    info.Description = s.CString(129);
    info.Signature = s.CString(10);
    info.Name = s.CString(26);
    info.System = s.CString(5);
    info.Manufacturer = s.CString(33);
    info.Author = s.CString(33);
    info.Remark = s.CString(129);
    info.Spurweite = s.Double();
    info.ElWidth = s.Double();
    const std::int32_t count = s.Int32();
    if (s.Failed()) {
        error = "the file is shorter than a module header";
        return false;
    }
    if (info.Signature != "QTP2.0MDL") {
        return true;
    }
    // Any failing piece empties the list and fails the whole load; a negative count reads nothing.
    for (std::int32_t i = 0; i < count; ++i) {
        auto piece = std::make_unique<TElement>();
        if (!piece->FromStream(s, 0, error)) {
            pieces.clear();
            return false;
        }
        const std::string key = LowerName(piece->info.Name);
        // Pieces stay sorted by lowercased name through a binary search for the insertion point; a
        // later "WEICHE" after "Weiche" is dropped.
        const auto at = std::lower_bound(pieces.begin(), pieces.end(), key,
                                         [](const std::unique_ptr<TElement>& p, const std::string& k) {
                                             return LowerName(p->info.Name) < k;
                                         });
        if (at != pieces.end() && LowerName((*at)->info.Name) == key) {
            continue;  // the first piece of a name is kept
        }
        pieces.insert(at, std::move(piece));
    }
    return true;
}

}  // namespace OldModule

// ------------------------------------------------------------------ conversion

namespace {

std::string UpperName(const std::string& name) {
    std::string upper = name;
    // Only ASCII bytes are uppercased; bytes from 0x80 up pass unchanged, and the unsigned char
    // keeps std::toupper's argument in range.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) {
        return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    });
    return upper;
}

// Expects an uppercased system. A trailing M or E is cut from names longer than one character,
// then the rest must match exactly: "HOM" gives "87", "NE" gives "160", a bare "E" matches nothing
// and yields "".
std::string ScaleOfSystem(const std::string& system) {
    std::string base = system;
    // "HOM" (metre gauge) and "HOE" (narrow gauge) share the scale of "HO".
    if (base.size() > 1 && (base.back() == 'M' || base.back() == 'E')) {
        base.pop_back();
    }
    static const std::pair<const char*, const char*> table[] = {
        {"HO", "87"}, {"II", "22"},  {"I", "32"},  {"1", "32"},  {"O", "43.5"},
        {"S", "64"},  {"TT", "120"}, {"N", "160"}, {"Z", "220"}, {"G", "32"}};
    for (const auto& [name, scale] : table) {
        if (base == name) {
            return scale;
        }
    }
    return {};
}

// Indexed by the piece type 0 to 8; types 7 and 8 are both "flex", and AddRail also marks type 8
// with "lflex".
const char* const kKinds[] = {"straight", "curve",      "switch", "crossing", "crossswitch",
                              "special",  "transition", "flex",   "flex"};

TElement* AddNew(TElement* parent, const std::string& tag, const std::vector<TAttribute>& attributes) {
    TElement* e = CreateElementWith(tag, attributes);
    e->parent = parent;
    parent->AddSubElement(e);
    return e;
}

TVector3d PlanPoint(const TVector2d& p) {
    return {p.x, 0, -p.y};
}

}  // namespace

// A file that cannot be read is logged and returns 1 without touching e.
int TQTP123mdlImporter::Import(const std::string& fileName, TElement* e) {
    std::string bytes;
    std::string reason;
    if (!ReadImportFile(fileName, bytes, reason)) {
        AppLog.Add("Module not converted: cannot read " + fileName + ": " + reason);
        return 1;
    }
    return ImportBytes(bytes, fileName, e);
}

int TQTP123mdlImporter::ImportBytes(std::string_view bytes, const std::string& fileName, TElement* e) {
    // A fresh guard makes Replaced() count only this import's numbers.
    guard = TCoordinateGuard();
    OldModule::TModule module;
    std::string error;
    // A failed load leaves e untouched; past it the result is 0 even when no piece was read.
    if (!module.Load(bytes, error)) {
        AppLog.Add("Module not converted: " + fileName + ": " + error);
        return 1;
    }
    e->BeginUpdate();
    SetModuleAttributes(module.info, e);
    if (module.info.Signature != "QTP2.0MDL") {
        AppLog.Add(fileName + ": no module pieces read, the signature is \"" + module.info.Signature +
                   "\" instead of \"QTP2.0MDL\"");
    }
    for (const auto& piece : module.pieces) {
        AddRail(*piece, e);
    }
    if (guard.Replaced() > 0) {
        AppLog.Add(fileName + ": " + std::to_string(guard.Replaced()) +
                   " numbers were not numbers or out of range and count as 0");
    }
    e->EndUpdate();
    return 0;
}

// Empty texts are left unset, while tracksize and bedding are always written after passing
// guard.Sane.
void TQTP123mdlImporter::SetModuleAttributes(const OldModule::TModuleInfo& info, TElement* e) {
    const std::string system = UpperName(info.System);
    const std::pair<const char*, std::string> texts[] = {{"name", info.Name},
                                                         {"system", system},
                                                         {"manufacturer", info.Manufacturer},
                                                         {"author", info.Author},
                                                         {"remarks", info.Remark}};
    for (const auto& [attribute, value] : texts) {
        if (!value.empty()) {
            e->SetAttribute(attribute, value);
        }
    }
    e->SetAttribute("tracksize", FloatToShortStr(guard.Sane(info.Spurweite)));
    e->SetAttribute("bedding", FloatToShortStr(guard.Sane(info.ElWidth)));
    const std::string scale = ScaleOfSystem(system);
    if (!scale.empty()) {
        e->SetAttribute("scale", scale);
    }
}

void TQTP123mdlImporter::AddRail(const OldModule::TElement& piece, TElement* e) {
    const OldModule::TElementInfo& info = piece.info;
    const int type = info.TheType;
    TElement* rail = CreateElement("Rail");
    rail->parent = e;
    rail->SetAttribute("name", info.Name);
    rail->SetAttribute("remark", info.Remark);
    // Types outside 0 to 8 get no kind and none of the info values.
    if (type >= 0 && type <= 8) {
        rail->SetAttribute("kind", kKinds[type]);
    }
    if (type == 6 && !info.Uebergang.empty()) {
        rail->SetAttribute("transto", info.Uebergang);
    }
    if (type == 8) {
        rail->SetAttribute("lflex", "true");
    }
    // Which measures a type carries: a curve (1) gets radius and angle but no length, a straight
    // (0) only length, a transition (6) only length.
    const bool withRadius = type == 1 || type == 2 || type == 4 || type == 5 || type == 8;
    const bool withLength = type == 0 || (type >= 2 && type <= 8);
    const bool withAngle = (type >= 1 && type <= 5) || type == 8;
    if (withRadius) {
        rail->SetAttribute("info0", FloatToShortStr(guard.Sane(info.TheRadius)));
    }
    if (withLength) {
        rail->SetAttribute("info1", FloatToShortStr(guard.Sane(info.TheLength)));
    }
    if (withAngle) {
        rail->SetAttribute("info2", FloatToShortStr(guard.Sane(info.TheAngle)));
    }
    AddAtoms(piece, rail);
    e->AddSubElement(rail);
    rail->EndUpdate();
    // Routes and settings are built only after the rail joined e and its atoms are in place; type
    // 5 gets none.
    if (type != 5) {
        BuildRoutes(rail);
        BuildSettings(rail);
    }
}

// The members of a group atom join the rail itself: routes are derived from
// the connectors and track segments directly below the rail.
void TQTP123mdlImporter::AddAtoms(const OldModule::TElement& piece, TElement* rail) {
    for (const auto& atom : piece.atoms) {
        // Bit 1 of EditState marks track parts; only line and arc segments carry the flag on.
        const std::string track = (atom->EditState & 2) != 0 ? "true" : "";
        const auto withTrack = [&track](std::vector<TAttribute> attributes) {
            if (!track.empty()) {
                attributes.push_back({"track", track});
            }
            return attributes;
        };
        if (const auto* c = dynamic_cast<const OldModule::TCnctAtom*>(atom.get())) {
            const double w = guard.Sane(c->w);
            // The connector name comes from its number Nr, its direction from w with plan y
            // negated, as in PlanPoint.
            AddNew(rail, "Connector",
                   {{"name", "c" + std::to_string(c->Nr)},
                    {"pos", Vector3dToStr(guard.Sane(PlanPoint(c->P)))},
                    {"dir", Vector3dToStr({std::cos(w), 0, -std::sin(w)})}});
        } else if (const auto* line = dynamic_cast<const OldModule::TLineAtom*>(atom.get())) {
            const TVector3d a = guard.Sane(PlanPoint(line->A));
            const TVector3d b = guard.Sane(PlanPoint(line->B));
            AddNew(rail, "LSeg",
                   withTrack({{"pos", Vector3dToStr(a)},
                              {"dir", Vector3dToStr(Vec3Normalize(Vec3Sub(b, a)))},
                              {"len", FloatToStrG(Vec3Dist(a, b))}}));
        } else if (const auto* arc = dynamic_cast<const OldModule::TCSegAtom*>(atom.get())) {
            // The start lies on the circle at angle w, with the sine added to z, and the direction
            // is the tangent there; dw is turned into degrees. Centre (0,0,0), r 100, w 0 and dw
            // pi/2 give pos (100,0,0), dir (0,0,1), arc 90.
            const double r = guard.Sane(arc->r);
            const double w = guard.Sane(arc->w);
            const double dw = guard.Sane(arc->dw);
            const TVector3d centre = guard.Sane(PlanPoint(arc->Center));
            const TVector3d start = Vec3Add(centre, Vec3Scale({std::cos(w), 0, std::sin(w)}, r));
            AddNew(rail, "CSeg",
                   withTrack({{"pos", Vector3dToStr(start)},
                              {"dir", Vector3dToStr({-std::sin(w), 0, std::cos(w)})},
                              {"rad", FloatToStrG(r)},
                              {"arc", FloatToStrG(dw * 180.0 / std::numbers::pi)}}));
        } else if (const auto* poly = dynamic_cast<const OldModule::TPolyLineAtom*>(atom.get())) {
            // Filled unless transparent; a colour of 0 sets no attribute.
            std::vector<TAttribute> attributes;
            if (!poly->Transparent) {
                attributes.push_back({"filled", "true"});
            }
            if (poly->PenCol != 0) {
                attributes.push_back({"color", OldColourText(poly->PenCol)});
            }
            if (poly->BrushCol != 0) {
                attributes.push_back({"fillcolor", OldColourText(poly->BrushCol)});
            }
            TElement* polygon = AddNew(rail, "Polygon", attributes);
            polygon->BeginUpdate();
            for (const TVector2d& p : poly->points) {
                AddNew(polygon, "Point", {{"pos", Vector3dToShortStr(guard.Sane(PlanPoint(p)))}});
            }
            polygon->EndUpdate();
        } else if (const auto* group = dynamic_cast<const OldModule::TGroupAtom*>(atom.get())) {
            // Group members are added straight to the rail, recursing through any nesting.
            AddAtoms(*group->members, rail);
        }
    }
}

// ------------------------------------------------------------------ the conversion command

std::vector<std::string> ConvertModuleFiles(const std::vector<std::string>& files) {
    std::vector<std::string> written;
    // Errors creating the folder are ignored here; they surface when saving. The returned list
    // holds only the paths actually written.
    const std::string folder = GetDataFolder(dfModules, false);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const std::string& file : files) {
        std::unique_ptr<TElement> module(CreateElement("Module"));
        TQTP123mdlImporter importer;
        if (importer.Import(file, module.get()) != 0) {
            ShowWarning(TranslateDef("[ModuleNotConverted]", "Das Modul konnte nicht konvertiert werden:") +
                        "\n" + file);
            continue;
        }
        const std::string name = module->GetAttributeValue("name");
        // The module name becomes the file name, so an empty one, one with a slash or backslash,
        // and "." or ".." are refused.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
            AppLog.Add("Module not converted: " + file + ": its name \"" + name + "\" is no file name");
            ShowWarning(TranslateDef("[ModuleNotConverted]", "Das Modul konnte nicht konvertiert werden:") +
                        "\n" + file);
            continue;
        }
        const std::string target = folder + name + ".arf";
        // A failed existence check counts as absent; declining the overwrite skips the file
        // without a message.
        if (std::filesystem::exists(target, ec) &&
            !ConfirmYesNo(target +
                          TranslateDef("[exists, overwrite]", " existiert bereits. Überschreiben ?"))) {
            continue;
        }
        std::string reason;
        // A failed save is logged and shown, and the loop moves on to the next file.
        if (!SaveElementFile(target, module.get(), false, &reason)) {
            AppLog.Add("Module not saved: " + target + ": " + reason);
            ShowWarning(TranslateDef("[ModuleNotSaved]", "Das Modul konnte nicht gespeichert werden:") +
                        "\n" + target + "\n" + reason);
            continue;
        }
        written.push_back(target);
    }
    return written;
}
