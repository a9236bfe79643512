/*
 * Converts pieces (Rail elements) between their catalogue form and an editable plan, and writes an
 * edited piece back into its catalogue file. SplitPieces flattens each rail into loose segments
 * and polygons, path segments marked "track", and red reference-point markers that stand for
 * connectors. CombinePieces reverses this into one Rail with unique segment names and freshly
 * built routes and settings. StartPieceEditing and TakeEditedPiece move a piece into and out of
 * the model editor, and ElementsFromText parses text by way of a temporary file.
 * SavePieceIntoCatalogue rereads the catalogue from disk, replaces or appends the piece, writes
 * the result into the modules data folder and updates the loaded copy in place.
 */
#include "UPieceEditor.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "UBasicElements.h"
#include "UElements.h"
#include "UFileWriter.h"
#include "ULoxelLog.h"
#include "UModelEditor.h"
#include "UModules.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UVectors.h"

namespace fs = std::filesystem;

namespace {

// Used in both directions: radians to degrees in HeadingDegrees, and degrees to radians in
// DirectionOfDegrees.
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

using TElementPtr = std::unique_ptr<TElement>;

TElementPtr NewElement(const std::string& tag) {
    return TElementPtr(CreateElement(tag));
}

// Only the exact text "true" counts; "True" or "1" read as false.
bool IsTrue(const TElement* e, const std::string& attribute) {
    return e->GetAttributeValue(attribute) == "true";
}

// The copies handed to a container are placed by their own attributes; the
// container only collects them.
void AddCopy(TElement* container, const TElement* e) {
    container->AddSubElement(e->DeepCopy());
}

// The marker carries the connector's name, pos and dir. ConnectorOfMarker later copies back name,
// pos, dir and up. The connector's own "up" is not read here: every marker gets 0,1,0.
TElementPtr MarkerOfConnector(const TElement* connector) {
    TElementPtr marker = NewElement("ReferencePoint");
    marker->SetAttribute("name", connector->name);
    marker->SetAttribute("special", "true");
    marker->SetAttribute("sphere", "true");
    marker->SetAttribute("arrowdir", "true");
    marker->SetAttribute("isconnector", "true");
    marker->SetAttribute("color", "ff0000");
    marker->SetAttribute("up", "0,1,0");
    // A catalogue connector without "pos" or "dir" lies at the origin facing
    // +x; the marker writes it down so the combined connector keeps it.
    const std::string pos = connector->GetAttributeValue("pos");
    const std::string dir = connector->GetAttributeValue("dir");
    marker->SetAttribute("pos", pos.empty() ? "0,0,0" : pos);
    marker->SetAttribute("dir", dir.empty() ? "1,0,0" : dir);
    marker->EndUpdate();
    return marker;
}

// Only the rail's direct children are examined. The segments of a Path are copied flat with
// track="true". Any other class inside a Path, and any other child class of the rail, is left out
// of the container.
void SplitRail(const TElement* rail, TElement* container) {
    for (int i = 0; i < rail->GetNofSubElements(); ++i) {
        const TElement* e = rail->GetSubElement(i);
        if (IsPieceSegment(e) || IsPiecePolygon(e)) {
            AddCopy(container, e);
        } else if (e->className == "Connector") {
            container->AddSubElement(MarkerOfConnector(e).release());
        } else if (e->className == "Path") {
            for (int j = 0; j < e->GetNofSubElements(); ++j) {
                const TElement* segment = e->GetSubElement(j);
                if (!IsPieceSegment(segment)) {
                    continue;
                }
                TElement* copy = segment->DeepCopy();
                copy->SetAttribute("track", "true");
                copy->EndUpdate();
                container->AddSubElement(copy);
            }
        }
    }
}

// Counts up from 0, so with e0 and e2 taken it returns "e1". The loop ends because the set of
// taken names is finite.
std::string SmallestFreeName(const std::string& prefix, const std::set<std::string>& taken) {
    for (int n = 0;; ++n) {
        std::string candidate = prefix + std::to_string(n);
        if (taken.count(candidate) == 0) {
            return candidate;
        }
    }
}

// An attribute the marker lacks is not set at all, so the connector has no pos, dir or up of its
// own in that case.
TElementPtr ConnectorOfMarker(const TElement* marker) {
    TElementPtr connector = NewElement("Connector");
    connector->SetAttribute("name", marker->name);
    for (const char* attribute : {"pos", "dir", "up"}) {
        const std::string value = marker->GetAttributeValue(attribute);
        if (!value.empty()) {
            connector->SetAttribute(attribute, value);
        }
    }
    connector->EndUpdate();
    return connector;
}

// The heading of a direction on the ground, in degrees from +x towards +z.
double HeadingDegrees(const TVector3d& dir) {
    // Computes atan2(z, x): (0,0,1) gives 90, (-1,0,0) gives 180, and the y component plays no
    // part.
    return std::atan2(dir.z, dir.x) * kDegreesPerRadian;
}

// The inverse on the ground plane: 90 gives (0,0,1) up to rounding, and every result has length 1
// and y = 0.
TVector3d DirectionOfDegrees(double degrees) {
    const double a = degrees / kDegreesPerRadian;
    return {std::cos(a), 0, std::sin(a)};
}

bool ReadWholeFile(const std::string& fileName, std::string& bytes) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        return false;
    }
    // Reads up to the end of the file. Hitting end of file sets eof and fail but not bad, so only
    // a real read error returns false.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Why a read tree cannot be trusted, empty when it can.
std::string LoadFault(bool loaded, const TElementLoadReport& report) {
    // The reasons are checked in a fixed order and the first one found is returned, so a read
    // error hides a structural error, and a structural error hides irregularities.
    if (!report.readError.empty()) {
        return report.readError;
    }
    if (report.structuralError) {
        return report.firstError + " (Byte " + std::to_string(report.errorPosition) + ")";
    }
    if (report.irregularities > 0) {
        return TranslateDef("[TextIrregular]", "Fehlerhafte Schreibweise") + " (" +
               std::to_string(report.irregularities) + ")";
    }
    // A tree that loaded yet holds no element is refused as well.
    if (!loaded || !report.readAny) {
        return TranslateDef("[TextNoElement]", "Kein Element gefunden");
    }
    return {};
}

// Searches only the module's direct Rail children, and the first one with a matching name wins.
TElement* FindPiece(const TElement* module, const std::string& pieceName) {
    for (int i = 0; i < module->GetNofSubElements(); ++i) {
        TElement* e = module->GetSubElement(i);
        if (e->className == "Rail" && e->name == pieceName) {
            return e;
        }
    }
    return nullptr;
}

void ClearSubElements(TElement* e) {
    // Removes from the back so the remaining indices do not shift. Each child is deleted once it
    // has been taken out of e.
    while (e->GetNofSubElements() > 0) {
        TElement* child = e->GetSubElement(e->GetNofSubElements() - 1);
        e->RemoveSubElement(child);
        delete child;
    }
}

void CopySubElements(const TElement& from, TElement* to) {
    for (int i = 0; i < from.GetNofSubElements(); ++i) {
        to->AddSubElement(from.GetSubElement(i)->DeepCopy());
    }
}

// The loaded tree keeps its piece objects: references of open plans point at
// them. Only their content is exchanged.
void UpdateLoadedCatalogue(const std::string& moduleName, const TElement& piece) {
    // A module that is not loaded is left untouched; only an already loaded tree is updated.
    const int loaded = LoadedModules.IndexOf(moduleName);
    if (loaded < 0) {
        return;
    }
    TElement* module = LoadedModules.Objects(loaded);
    TElement* cached = FindPiece(module, piece.name);
    if (cached == nullptr) {
        module->AddSubElement(piece.DeepCopy());
        return;
    }
    // Attributes are set, never cleared, so an attribute that only the old piece had stays on the
    // cached one.
    cached->BeginUpdate();
    ClearSubElements(cached);
    for (int i = 0; i < piece.GetNofAttibutes(); ++i) {
        const TAttribute a = piece.GetAttribute(i);
        cached->SetAttribute(a.name, a.value);
    }
    CopySubElements(piece, cached);
    cached->EndUpdate();
}

std::string FileNamePart(const std::string& path) {
    return fs::path(path).filename().string();
}

// A file whose permission bits allow nobody to write is one the user made
// read-only; that holds for every account, also for one the system would let
// write anyway.
bool IsMarkedReadOnly(const std::string& fileName) {
    // A missing file, or one whose status cannot be read, counts as not read-only, so the first
    // save can create it.
    std::error_code ec;
    const fs::file_status status = fs::status(fileName, ec);
    if (ec || !fs::exists(status)) {
        return false;
    }
    // Any one of the three write bits makes the file count as writable: 0444 is read-only, while
    // 0644 and 0464 are not.
    constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & kWrite) == fs::perms::none;
}

// Every refusal is logged and returned with only the message set; ok and fileName are left at
// their defaults.
TCatalogueSaveResult Refused(const std::string& message) {
    TCatalogueSaveResult result;
    result.message = message;
    AppLog.Add(message);
    return result;
}

}  // namespace

// ------------------------------------------------------------------ parts of a piece

bool IsPieceSegment(const TElement* e) {
    // Exactly these three classes count as segments of a piece.
    return e->className == "LSeg" || e->className == "CSeg" || e->className == "BezSeg";
}

bool IsPiecePolygon(const TElement* e) {
    return e->className == "Polygon";
}

bool IsConnectorMarker(const TElement* e) {
    return e->className == "ReferencePoint" && IsTrue(e, "isconnector");
}

std::unique_ptr<TElement> SplitPieces(const TElement* root) {
    // Children of the root other than Rail are ignored. The parts of several rails all land in the
    // same container and are mixed there.
    TElementPtr container = NewElement("Base");
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        const TElement* e = root->GetSubElement(i);
        if (e->className == "Rail") {
            SplitRail(e, container.get());
        }
    }
    return container;
}

std::unique_ptr<TElement> CombinePieces(const TElement* root, const TElement& railinfo) {
    TElementPtr rail = NewElement("Rail");
    // Every attribute of railinfo is copied first, so the piece's name and settings come from
    // railinfo rather than from the plan.
    for (int i = 0; i < railinfo.GetNofAttibutes(); ++i) {
        const TAttribute a = railinfo.GetAttribute(i);
        rail->SetAttribute(a.name, a.value);
    }
    std::set<std::string> taken;
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        const TElement* e = root->GetSubElement(i);
        if (IsPieceSegment(e) || IsPiecePolygon(e)) {
            TElement* copy = e->DeepCopy();
            // An unnamed or repeated name gets the smallest free "e<n>". Names are checked in
            // order among segments and polygons only, so of two equal names the first one keeps
            // it.
            if (copy->name.empty() || taken.count(copy->name) > 0) {
                copy->SetAttribute("name", SmallestFreeName("e", taken));
                copy->EndUpdate();
            }
            taken.insert(copy->name);
            rail->AddSubElement(copy);
        } else if (IsConnectorMarker(e)) {
            rail->AddSubElement(ConnectorOfMarker(e).release());
        }
    }
    // Without paths a piece can neither be driven nor drawn as track, so the
    // routes and settings are derived for every kind; for a special piece
    // the settings step only notes it in the conversion log.
    BuildRoutes(rail.get());
    BuildSettings(rail.get());
    rail->EndUpdate();
    return rail;
}

// ------------------------------------------------------------------ connectors

std::unique_ptr<TElement> NewConnectorMarker(const TElement* root, double x, double z, double angleDegrees) {
    // The names of all root children count as taken, so the new "c<n>" clashes with no element,
    // not just with other markers.
    std::set<std::string> taken;
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        taken.insert(root->GetSubElement(i)->name);
    }
    // A temporary Connector only carries the values; MarkerOfConnector copies them into the new
    // marker.
    TElement connector;
    connector.className = "Connector";
    connector.SetAttribute("name", SmallestFreeName("c", taken));
    connector.SetAttribute("pos", Vector3dToStr({x, 0, z}));
    connector.SetAttribute("dir", Vector3dToStr(DirectionOfDegrees(angleDegrees)));
    return MarkerOfConnector(&connector);
}

TConnectorPanel ConnectorPanelOf(const TElement* marker) {
    TConnectorPanel panel;
    const TVector3d pos = StrToVector3d(marker->GetAttributeValue("pos"));
    const std::string dirText = marker->GetAttributeValue("dir");
    // A missing dir is read as +x, the same default MarkerOfConnector writes.
    const TVector3d dir = dirText.empty() ? TVector3d{1, 0, 0} : StrToVector3d(dirText);
    panel.x = pos.x;
    panel.z = pos.z;
    // The panel shows the negated heading, and SetConnectorFromPanel negates it back. For example,
    // dir (0,0,1) has heading 90 and shows as -90; setting -90 gives DirectionOfDegrees(90), which
    // is (0,0,1) again.
    panel.angleDegrees = -HeadingDegrees(dir);
    panel.name = marker->name;
    return panel;
}

void SetConnectorFromPanel(TElement* marker, double x, double z, double angleDegrees) {
    marker->BeginUpdate();
    marker->SetAttribute("pos", Vector3dToStr({x, 0, z}));
    marker->SetAttribute("dir", Vector3dToStr(DirectionOfDegrees(-angleDegrees)));
    marker->EndUpdate();
}

// ------------------------------------------------------------------ text

std::string PlanAsText(const TElement* root) {
    std::string text;
    root->WriteToStream(text, false);
    return text;
}

bool ElementsFromText(const std::string& text, const std::string& tmpFile,
                      std::unique_ptr<TElement>& container, std::string& message) {
    container.reset();
    // The temporary file is written as header, carriage return, then the text, and is then loaded
    // like any saved element file.
    std::string bytes(kUtf8Header);
    bytes += '\r';
    bytes += text;
    const TFileWriteResult written = WriteFileReplacing(tmpFile, bytes);
    if (!written.ok) {
        message = tmpFile + ": " + written.reason;
        return false;
    }
    TElementPtr read = NewElement("Base");
    TElement* readRoot = read.get();
    TElementLoadReport report;
    const bool loaded = LoadElementFile(tmpFile, readRoot, {}, &report);
    message = LoadFault(loaded, report);
    if (!message.empty()) {
        return false;
    }
    // A text that holds exactly one Plan is unwrapped: its children move into a fresh Base and the
    // Plan is deleted. The caller therefore gets a flat container either way.
    if (read->GetNofSubElements() == 1 && read->GetSubElement(0)->className == "Plan") {
        TElement* plan = read->GetSubElement(0);
        read->RemoveSubElement(plan);
        read = NewElement("Base");
        while (plan->GetNofSubElements() > 0) {
            TElement* e = plan->GetSubElement(0);
            plan->RemoveSubElement(e);
            read->AddSubElement(e);
        }
        delete plan;
    }
    container = std::move(read);
    return true;
}

// ------------------------------------------------------------------ the plan

void ReplacePlanContent(TModelEditor& editor, std::unique_ptr<TElement> container) {
    // A bookkeeping class is stripped from the container only when the plan already has one. This
    // keeps the plan's own Layers and PlanProperties and adds no second copy. If the plan lacks
    // one, the container's copy is inserted.
    for (const char* bookkeeping : {"Layers", "PlanProperties"}) {
        TElement* existing = nullptr;
        if (!editor.base->FindByClass(bookkeeping, existing)) {
            continue;
        }
        for (int i = container->GetNofSubElements() - 1; i >= 0; --i) {
            TElement* e = container->GetSubElement(i);
            if (e->className == bookkeeping) {
                container->RemoveSubElement(e);
                delete e;
            }
        }
    }
    // Selecting and deleting everything, then inserting, happen within one group, so a single undo
    // takes back the whole replacement.
    editor.BeginGroup();
    editor.SelectAll();
    editor.Delete();
    editor.InsertElements(IdentityMatrix, container.get(), false);
    editor.EndGroup();
}

void StartPieceEditing(TModelEditor& editor, const TElement& piece) {
    editor.Clear();
    // The bookkeeping elements exist from the start: an undo rebuilds the plan
    // with them, and a plan that had none would then read differently.
    editor.GetLayers();
    editor.GetProperties();
    // SaveState records the piece as the starting snapshot, and ResetModified then marks the
    // editor as unchanged.
    editor.base->AddSubElement(piece.DeepCopy());
    editor.SaveState();
    editor.ResetModified();
}

const TElement* FirstRail(const TElement* root) {
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        if (root->GetSubElement(i)->className == "Rail") {
            return root->GetSubElement(i);
        }
    }
    return nullptr;
}

// Only the first Rail of the root is used. The piece's attributes stay as they were and only its
// children are replaced by copies. Without a rail, false is returned and piece is not touched.
bool TakeEditedPiece(const TElement* root, TElement& piece) {
    const TElement* rail = FirstRail(root);
    if (rail == nullptr) {
        return false;
    }
    piece.BeginUpdate();
    ClearSubElements(&piece);
    CopySubElements(*rail, &piece);
    piece.EndUpdate();
    return true;
}

// ------------------------------------------------------------------ catalogues

TCatalogueSaveResult SavePieceIntoCatalogue(const std::string& moduleName, const TElement& piece) {
    const int index = ModuleCatalogue.IndexOf(moduleName);
    if (index < 0) {
        return Refused(TranslateDef("[CatalogueUnknown]", "Unbekannter Katalog") + ": " + moduleName);
    }
    TModuleInfo* info = ModuleCatalogue.Objects(index);
    const std::string source = info->filename;
    std::string bytes;
    // The piece is merged into the catalogue as it is on disk, not into the loaded tree.
    if (!ReadWholeFile(source, bytes)) {
        return Refused(TranslateDef("[CatalogueNotRead]", "Der Katalog konnte nicht gelesen werden") + ": " +
                       source);
    }
    TElement* read = nullptr;
    TElementLoadReport report;
    const bool loaded = LoadElementBytes(bytes, read, {}, &report);
    TElementPtr module(read);
    const std::string fault = LoadFault(loaded, report);
    // Any load fault, a missing root, or a root other than Module refuses the save, so a damaged
    // catalogue is not overwritten.
    if (!fault.empty() || module == nullptr || module->className != "Module") {
        return Refused(
            TranslateDef("[CatalogueDamaged]", "Der Katalog ist beschädigt und wird nicht überschrieben") +
            ": " + source + (fault.empty() ? std::string() : " (" + fault + ")"));
    }
    // Inserting at the old index keeps the order of the pieces in the file; a piece not yet
    // present goes at the end.
    if (TElement* old = FindPiece(module.get(), piece.name)) {
        const int at = module->IndexOf(old);
        module->RemoveSubElement(old);
        delete old;
        module->InsertSubElement(at, piece.DeepCopy());
    } else {
        module->AddSubElement(piece.DeepCopy());
    }
    // The target is always the modules data folder with the source's file name. A catalogue read
    // from elsewhere is therefore written as a new copy there.
    const std::string target = GetDataFolder(dfModules, false) + FileNamePart(source);
    if (IsMarkedReadOnly(target)) {
        return Refused(TranslateDef("[CatalogueReadOnly]", "Der Katalog ist schreibgeschützt") + ": " +
                       target);
    }
    // Keeps the encoding: the file is written as UTF-8 only when the source began with the header.
    const bool utf8 = bytes.compare(0, kUtf8Header.size(), kUtf8Header) == 0;
    std::string reason;
    if (!SaveElementFile(target, module.get(), utf8, &reason)) {
        return Refused(TranslateDef("[CatalogueNotWritten]", "Der Katalog konnte nicht geschrieben werden") +
                       ": " + target + " (" + reason + ")");
    }
    // From now on the catalogue entry points at the written file, and its stamp is reset to a
    // default TFileStamp.
    info->filename = target;
    info->stamp = TFileStamp{};
    UpdateLoadedCatalogue(moduleName, piece);
    TCatalogueSaveResult result;
    result.ok = true;
    result.fileName = target;
    return result;
}
