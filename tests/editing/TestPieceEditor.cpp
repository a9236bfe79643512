/*
 * Tests how a rail piece is taken apart into plan elements and put back together, and how its
 * connectors, text form and catalogue saving behave. The shipped pieces are split into connector
 * markers and track segments, checked against the piece's connectors and path segments, then
 * combined and compared by connector placement, route length and Setting count. Small in-memory
 * plans check naming, empty input, the connector panel's angle sense and taking an edited piece.
 * The CatalogueSave fixture builds a separate installation folder and user module folder. Each
 * save test writes into that user folder and never touches the shipped files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "TestFiles.h"
#include "UBasicElements.h"
#include "UElements.h"
#include "UModelEditor.h"
#include "UModules.h"
#include "UPieceEditor.h"
#include "URegisterElements.h"
#include "USettings.h"
#include "UVectors.h"

namespace fs = std::filesystem;

namespace {

using TElementPtr = std::unique_ptr<TElement>;

// The success flag of LoadElementBytes is ignored: the caller gets the root exactly as the call
// left it, null if none was set.
TElementPtr Parse(const std::string& bytes) {
    TElement* root = nullptr;
    LoadElementBytes(bytes, root);
    return TElementPtr(root);
}

// For example "piko-a.arf" becomes LOXEL_BIN_DIR followed by "/Modules/piko-a.arf".
std::string ShippedCatalogue(const std::string& file) {
    return std::string(LOXEL_BIN_DIR) + "/Modules/" + file;
}

// A failed load is recorded with EXPECT, not ASSERT, so the test goes on and the caller must check
// the returned pointer itself, as the tests do with ASSERT_TRUE(module).
TElementPtr LoadShipped(const std::string& file) {
    TElement* root = nullptr;
    EXPECT_TRUE(LoadElementFile(ShippedCatalogue(file), root)) << file;
    return TElementPtr(root);
}

// Looks only at direct children and returns the first Rail whose kind attribute matches exactly,
// or null when there is none.
const TElement* FirstPieceOfKind(const TElement* module, const std::string& kind) {
    for (int i = 0; i < module->GetNofSubElements(); ++i) {
        const TElement* e = module->GetSubElement(i);
        if (e->className == "Rail" && e->GetAttributeValue("kind") == kind) {
            return e;
        }
    }
    return nullptr;
}

// Collects direct children only, in document order; grandchildren are not searched.
std::vector<const TElement*> ChildrenOfClass(const TElement* e, const std::string& className) {
    std::vector<const TElement*> found;
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        if (e->GetSubElement(i)->className == className) {
            found.push_back(e->GetSubElement(i));
        }
    }
    return found;
}

// An empty attribute counts as absent and yields the fallback; any other text goes through
// StrToVector3d.
TVector3d VectorOr(const TElement* e, const std::string& attribute, const TVector3d& missing) {
    const std::string text = e->GetAttributeValue(attribute);
    return text.empty() ? missing : StrToVector3d(text);
}

void ExpectNear(const TVector3d& a, const TVector3d& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
    EXPECT_NEAR(a.z, b.z, 1e-6) << what;
}

// Connector name -> its position and direction.
std::map<std::string, std::pair<TVector3d, TVector3d>> Connectors(const TElement* rail) {
    std::map<std::string, std::pair<TVector3d, TVector3d>> table;
    for (const TElement* c : ChildrenOfClass(rail, "Connector")) {
        // A connector without pos counts as standing at the origin and one without dir as pointing
        // along +x. A later connector with the same name overwrites an earlier one.
        table[c->name] = {VectorOr(c, "pos", {0, 0, 0}), VectorOr(c, "dir", {1, 0, 0})};
    }
    return table;
}

// The routes as unordered connector pairs "a-b" with their lengths.
std::multimap<std::string, double> Routes(const TElement* rail) {
    std::multimap<std::string, double> routes;
    for (const TElement* path : ChildrenOfClass(rail, "Path")) {
        std::string a = path->GetAttributeValue("a");
        std::string b = path->GetAttributeValue("b");
        // The ends are sorted, so a path from "b" to "a" and one from "a" to "b" give the same key
        // "a-b".
        if (b < a) {
            std::swap(a, b);
        }
        double length = 0;
        for (int i = 0; i < path->GetNofSubElements(); ++i) {
            const TElement* s = path->GetSubElement(i);
            if (s->className == "LSeg") {
                length += StrToFloatDefault(s->GetAttributeValue("len"), 0);
            } else if (s->className == "CSeg") {
                // Arc length from degrees: radius 100 with arc 10 gives 100·10·π/180 ≈ 17.453. A
                // missing len, rad or arc counts as 0.
                length += std::fabs(StrToFloatDefault(s->GetAttributeValue("rad"), 0) *
                                    StrToFloatDefault(s->GetAttributeValue("arc"), 0)) *
                          3.14159265358979323846 / 180;
            }
        }
        // The multimap keeps two parallel routes between the same ends as separate entries.
        routes.emplace(a + "-" + b, length);
    }
    return routes;
}

class PieceEditorTest : public ::testing::Test {
  protected:
    // Runs before each test, so the element classes are registered before any parsing or
    // CreateElement call.
    void SetUp() override { RegisterElementClasses(); }
    // gtest builds a new fixture for each test, so every test starts with its own editor.
    TModelEditor editor;
};

// ------------------------------------------------------------------ split and combine

struct TShippedPiece {
    // File name inside the shipped Modules folder.
    const char* catalogue;
    // Value of the kind attribute; the test uses the first Rail in the catalogue with this kind.
    const char* kind;
};

class SplitCombineShipped : public PieceEditorTest, public ::testing::WithParamInterface<TShippedPiece> {};

TEST_P(SplitCombineShipped, MarkersStandWhereTheConnectorsAreAndCombiningGivesThePieceBack) {
    const TElementPtr module = LoadShipped(GetParam().catalogue);
    ASSERT_TRUE(module);
    const TElement* piece = FirstPieceOfKind(module.get(), GetParam().kind);
    ASSERT_NE(piece, nullptr);
    StartPieceEditing(editor, *piece);
    // Snapshot of the plan right after editing starts, compared again after the undo at the end.
    const std::string whole = ElementFileBytes(editor.base, false);

    TElementPtr parts = SplitPieces(editor.base);
    const auto connectors = Connectors(piece);
    int markers = 0;
    int segments = 0;
    for (int i = 0; i < parts->GetNofSubElements(); ++i) {
        const TElement* e = parts->GetSubElement(i);
        if (IsConnectorMarker(e)) {
            ++markers;
            // Every marker must carry the name of a real connector, and its pos and dir must match
            // that connector's.
            ASSERT_EQ(connectors.count(e->name), 1u) << e->name;
            ExpectNear(VectorOr(e, "pos", {}), connectors.at(e->name).first, "marker pos " + e->name);
            ExpectNear(VectorOr(e, "dir", {}), connectors.at(e->name).second, "marker dir " + e->name);
        } else if (IsPieceSegment(e)) {
            ++segments;
            // Every segment produced by the split is marked as track.
            EXPECT_EQ(e->GetAttributeValue("track"), "true");
        }
    }
    EXPECT_EQ(markers, static_cast<int>(connectors.size()));
    int pathSegments = 0;
    for (const TElement* path : ChildrenOfClass(piece, "Path")) {
        // Every child of every Path counts, so straight and curved segments alike each need
        // exactly one segment in the split.
        pathSegments += path->GetNofSubElements();
    }
    EXPECT_EQ(segments, pathSegments);

    ReplacePlanContent(editor, std::move(parts));
    // Once the split elements replace the plan content, the plan holds no Rail any more.
    EXPECT_EQ(FirstRail(editor.base), nullptr);
    // The original piece is the template, so kind and name come from it and not from the plan.
    const TElementPtr rail = CombinePieces(editor.base, *piece);
    EXPECT_EQ(rail->GetAttributeValue("kind"), GetParam().kind);
    EXPECT_EQ(rail->name, piece->name);
    const auto combined = Connectors(rail.get());
    ASSERT_EQ(combined.size(), connectors.size());
    for (const auto& [name, placement] : connectors) {
        ASSERT_EQ(combined.count(name), 1u) << name;
        ExpectNear(combined.at(name).first, placement.first, "connector pos " + name);
        ExpectNear(combined.at(name).second, placement.second, "connector dir " + name);
    }
    const auto routes = Routes(piece);
    const auto combinedRoutes = Routes(rail.get());
    ASSERT_EQ(combinedRoutes.size(), routes.size());
    for (const auto& [ends, length] : routes) {
        // With a multimap, find returns the first route for these ends, so parallel routes are
        // compared only against that first entry.
        const auto found = combinedRoutes.find(ends);
        ASSERT_NE(found, combinedRoutes.end()) << ends;
        EXPECT_NEAR(found->second, length, 1e-6) << ends;
    }
    EXPECT_EQ(ChildrenOfClass(rail.get(), "Setting").size(), ChildrenOfClass(piece, "Setting").size());

    // Taking the piece apart was one step: undo brings the whole piece back.
    editor.Undo();
    EXPECT_EQ(ElementFileBytes(editor.base, false), whole);
}

INSTANTIATE_TEST_SUITE_P(Catalogues, SplitCombineShipped,
                         ::testing::Values(TShippedPiece{"piko-a.arf", "straight"},
                                           TShippedPiece{"piko-a.arf", "curve"},
                                           TShippedPiece{"piko-a.arf", "switch"},
                                           TShippedPiece{"piko-a.arf", "crossing"},
                                           TShippedPiece{"marklin-c-track.arf", "switch"},
                                           TShippedPiece{"roco-line.arf", "crossing"},
                                           TShippedPiece{"fleischmann-profi.arf", "crossswitch"}),
                         [](const auto& testInfo) {
                             // Characters other than letters and digits become '_', e.g.
                             // "piko-a.arf_straight" gives "piko_a_arf_straight", because gtest
                             // accepts only such names.
                             std::string name = std::string(testInfo.param.catalogue) + "_" + testInfo.param.kind;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

TEST_F(PieceEditorTest, CollidingAndEmptySegmentNamesBecomeE0E1) {
    // The plan has a named LSeg, an unnamed LSeg, a CSeg whose name collides with the first, and a
    // Text element.
    const TElementPtr plan = Parse(
        "<Plan>\r\t<LSeg name=\"x\" len=\"10\"/>\r\t<LSeg len=\"20\"/>\r\t<CSeg name=\"x\" rad=\"100\" "
        "arc=\"10\"/>\r\t<Text name=\"t\"/>\r</Plan>\r");
    // The template is built in code; only its name and kind are set.
    TElement railinfo;
    railinfo.className = "Rail";
    railinfo.SetAttribute("name", "R");
    railinfo.SetAttribute("kind", "special");
    const TElementPtr rail = CombinePieces(plan.get(), railinfo);
    std::vector<std::string> names;
    for (int i = 0; i < rail->GetNofSubElements(); ++i) {
        names.push_back(rail->GetSubElement(i)->className + ":" + rail->GetSubElement(i)->name);
    }
    // The first "x" keeps its name, while the unnamed and the colliding segment get e0 and e1 in
    // order. The Text is not carried into the rail, and no connectors appear because the plan
    // holds no markers.
    EXPECT_EQ(names, (std::vector<std::string>{"LSeg:x", "LSeg:e0", "CSeg:e1"}));
}

TEST_F(PieceEditorTest, EmptyPlanCombinesIntoTheTemplateAloneAndAnEmptyRailSplitsIntoNothing) {
    const TElementPtr plan = Parse("<Plan/>\r");
    const TElementPtr railinfo = Parse("<Rail name=\"N1\" kind=\"straight\" info1=\"5\"/>\r");
    const TElementPtr rail = CombinePieces(plan.get(), *railinfo);
    // With nothing to combine, the rail equals its template byte for byte, including the info1
    // attribute.
    EXPECT_EQ(ElementFileBytes(rail.get(), false), ElementFileBytes(railinfo.get(), false));

    const TElementPtr withEmptyRail = Parse("<Plan>\r\t<Rail name=\"N1\"/>\r</Plan>\r");
    // A Rail with no children yields an empty container.
    EXPECT_EQ(SplitPieces(withEmptyRail.get())->GetNofSubElements(), 0);
}

// ------------------------------------------------------------------ connectors

TEST_F(PieceEditorTest, NewConnectorsAreNamedC0C1AndTheirAngleShowsTurnedInThePanel) {
    // Clear runs first so no earlier marker takes the name c0.
    editor.Clear();
    ReplacePlanContent(editor, [&] {
        TElementPtr c = TElementPtr(CreateElement("Base"));
        // The marker is named against editor.base, which holds no markers yet, so it becomes c0.
        c->AddSubElement(NewConnectorMarker(editor.base, 10, 20, 90).release());
        return c;
    }());
    // This marker is never added; it is named c1 only because c0 already lies in the plan.
    TElementPtr second = NewConnectorMarker(editor.base, 0, 0, 0);
    EXPECT_EQ(second->name, "c1");
    TElement* first = nullptr;
    ASSERT_TRUE(editor.base->FindElement("c0", first));
    // Angle θ gives dir (cos θ, 0, sin θ), so 90 gives (0,0,1); the second plan coordinate goes to
    // z, so (10,20) becomes (10,0,20).
    ExpectNear(VectorOr(first, "dir", {}), {0, 0, 1}, "dir of 90");
    ExpectNear(VectorOr(first, "pos", {}), {10, 0, 20}, "pos");
    EXPECT_EQ(first->GetAttributeValue("isconnector"), "true");
    const TConnectorPanel panel = ConnectorPanelOf(first);
    EXPECT_NEAR(panel.angleDegrees, -90, 1e-9);
    EXPECT_EQ(panel.name, "c0");
}

TEST_F(PieceEditorTest, PanelAndDialogTurnTheAngleInOppositeSenses) {
    // For each angle a, NewConnectorMarker with a shows -a in the panel, while the panel's a gives
    // dir (cos(-a), 0, sin(-a)). For 30 that is about (0.866, 0, -0.5), and the panel reads 30
    // back.
    for (double angle : {0.0, 30.0, 90.0, -45.0, 135.0}) {
        const TElementPtr root = Parse("<Plan/>\r");
        TElementPtr marker = NewConnectorMarker(root.get(), 0, 0, angle);
        EXPECT_NEAR(ConnectorPanelOf(marker.get()).angleDegrees, -angle, 1e-9) << angle;
        SetConnectorFromPanel(marker.get(), 5, -7, angle);
        const TVector3d dir = VectorOr(marker.get(), "dir", {});
        const double a = -angle * 3.14159265358979323846 / 180;
        ExpectNear(dir, {std::cos(a), 0, std::sin(a)}, "panel dir");
        ExpectNear(VectorOr(marker.get(), "pos", {}), {5, 0, -7}, "panel pos");
        EXPECT_NEAR(ConnectorPanelOf(marker.get()).angleDegrees, angle, 1e-9) << angle;
    }
}

// ------------------------------------------------------------------ text

TEST_F(PieceEditorTest, TextRoundTripGivesTheSameElements) {
    // The scratch folder receives the file that ElementsFromText writes.
    TTempFolder folder;
    const TElementPtr module = LoadShipped("piko-a.arf");
    StartPieceEditing(editor, *FirstPieceOfKind(module.get(), "switch"));
    const std::string text = PlanAsText(editor.base);
    TElementPtr container;
    std::string message;
    ASSERT_TRUE(ElementsFromText(text, (folder / "tarvik.tmp").string(), container, message)) << message;
    ASSERT_EQ(container->GetNofSubElements(), editor.base->GetNofSubElements());
    // Each element read back from the text must serialise exactly like the one it was written
    // from, in the same order.
    for (int i = 0; i < container->GetNofSubElements(); ++i) {
        std::string read;
        std::string original;
        container->GetSubElement(i)->ToStream(read, false, 0);
        editor.base->GetSubElement(i)->ToStream(original, false, 0);
        EXPECT_EQ(read, original);
    }
    // The file holds what was read, marked as UTF-8.
    EXPECT_EQ(ReadFileBytes(folder / "tarvik.tmp").rfind(std::string(kUtf8Header), 0), 0u);

    ReplacePlanContent(editor, std::move(container));
    EXPECT_NE(FirstRail(editor.base), nullptr);
    // The layer table and plan properties are not doubled.
    EXPECT_EQ(editor.base->GetNofSubElements(), 3);
}

TEST_F(PieceEditorTest, BrokenTextIsRefusedWithAMessage) {
    TTempFolder folder;
    // The inputs are empty text, text without tags, an unclosed tag, an unquoted value, an opening
    // tag never closed, and a missing '='.
    for (const char* text : {"", "no elements here", "<Plan>\r\t<LSeg len=\"1\"\r</Plan>\r",
                             "<Plan>\r\t<LSeg len=1/>\r</Plan>\r", "<Plan>\r\t<LSeg len=\"1\">\r</Plan>\r",
                             "<Plan>\r\t<LSeg len \"1\"/>\r</Plan>\r"}) {
        TElementPtr container;
        std::string message;
        EXPECT_FALSE(ElementsFromText(text, (folder / "tarvik.tmp").string(), container, message)) << text;
        EXPECT_FALSE(message.empty()) << text;
        // A refused text leaves the container null, so no half-read elements are handed on.
        EXPECT_EQ(container, nullptr) << text;
    }
}

TEST_F(PieceEditorTest, TakingTheEditedPieceKeepsItsAttributesAndReplacesItsContent) {
    const TElementPtr piece =
        Parse("<Rail name=\"P\" kind=\"curve\" info0=\"360\">\r\t<Connector name=\"old\"/>\r</Rail>\r");
    const TElementPtr plan = Parse(
        "<Plan>\r\t<LSeg name=\"1\"/>\r\t<Rail name=\"7\" kind=\"straight\">\r\t\t<Connector name=\"a\"/>\r"
        "\t\t<Connector name=\"b\" pos=\"5,0,0\"/>\r\t</Rail>\r</Plan>\r");
    // The piece keeps its own name, kind and info0, and takes the children of the plan's Rail "7"
    // in place of its old connector. The plan's LSeg and the attributes of Rail "7" are not taken.
    ASSERT_TRUE(TakeEditedPiece(plan.get(), *piece));
    EXPECT_EQ(ElementFileBytes(piece.get(), false),
              "<Rail name=\"P\" kind=\"curve\" info0=\"360\">\r\t<Connector name=\"a\"/>\r"
              "\t<Connector name=\"b\" pos=\"5,0,0\"/>\r</Rail>\r");
    const std::string before = ElementFileBytes(piece.get(), false);
    // A plan with no Rail returns false and leaves the piece byte for byte as it was.
    EXPECT_FALSE(TakeEditedPiece(Parse("<Plan>\r\t<LSeg/>\r</Plan>\r").get(), *piece));
    EXPECT_EQ(ElementFileBytes(piece.get(), false), before);
}

// ------------------------------------------------------------------ saving into a catalogue

// A catalogue library of its own: an installation folder holding a copy of
// one shipped catalogue and an empty user module folder.
class CatalogueSave : public PieceEditorTest {
  protected:
    // HOME and XDG_DOCUMENTS_DIR point into the temporary folder for the fixture's lifetime.
    // folder is declared before home and documents, so its path exists when they are built.
    CatalogueSave()
        : home("HOME", (folder.path / "home").string()),
          documents("XDG_DOCUMENTS_DIR", (folder.path / "documents").string()) {}

    void SetUp() override {
        PieceEditorTest::SetUp();
        fs::create_directories(folder.path / "install" / "Modules");
        fs::create_directories(folder.path / "install" / "Settings");
        fs::create_directories(UserModules());
        // The test catalogue is a copy of the shipped piko-a.arf in the private installation
        // folder.
        fs::copy_file(ShippedCatalogue("piko-a.arf"), InstalledFile());
        previousSettings = LocalRegistry;
        // Settings go to a fresh registry; the previous pointer is kept and put back in TearDown.
        LocalRegistry = &settings;
        SetProgramFolderOverride((folder.path / "install").string());
        // The module library is cleared and built again, so ScanModules sees only the private
        // installation and user folders.
        ClearModuleLibrary();
        InitModuleLibrary();
        RegisterElementClasses();
        ScanModules();
    }
    // Undoes SetUp in reverse order: library, program folder override, then the registry pointer.
    void TearDown() override {
        ClearModuleLibrary();
        SetProgramFolderOverride("");
        LocalRegistry = previousSettings;
    }

    // Each save test expects its output here, under the same file name as the installed catalogue.
    fs::path UserModules() const { return folder.path / "documents" / "Tarvik" / "Loxel4" / "Modules"; }
    fs::path InstalledFile() const { return folder.path / "install" / "Modules" / "piko-a.arf"; }
    fs::path UserFile() const { return UserModules() / "piko-a.arf"; }

    // The text of the file before and after the piece pieceName.
    static std::pair<std::string, std::string> AroundPiece(const std::string& bytes,
                                                           const std::string& pieceName) {
        // The piece runs from its "\t<Rail name=..." line up to the next "\t<Rail ", or up to
        // "</Module>" when it is the last piece. The pair is the text before and after it, without
        // the piece itself.
        const std::size_t start = bytes.find("\t<Rail name=\"" + pieceName + "\"");
        const std::size_t next = bytes.find("\t<Rail ", start + 1);
        const std::size_t end = next == std::string::npos ? bytes.find("</Module>") : next;
        return {bytes.substr(0, start), bytes.substr(end)};
    }

    TTempFolder folder;
    TScopedEnv home;
    TScopedEnv documents;
    TLocalRegistry settings;
    TLocalRegistry* previousSettings = nullptr;
    // Catalogue name passed to FindModuleElement, SavePieceIntoCatalogue and
    // ModuleCatalogue.IndexOf.
    const std::string moduleName = "Piko A track";
};

TEST_F(CatalogueSave, AnEditedPieceReplacesItsOldSelfAndTheOtherPiecesStayByteForByte) {
    TElement* cached = nullptr;
    ASSERT_TRUE(FindModuleElement(moduleName, "55200", cached));
    // Working on a deep copy keeps the cached piece unchanged until the save, so the later checks
    // show the save itself updated it.
    TElementPtr edited(cached->DeepCopy());
    edited->AddSubElement(NewConnectorMarker(edited.get(), 1, 2, 3).release());

    const TCatalogueSaveResult result = SavePieceIntoCatalogue(moduleName, *edited);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(fs::path(result.fileName), UserFile());
    const std::string original = ReadFileBytes(InstalledFile());
    const std::string written = ReadFileBytes(UserFile());
    // Outside piece 55200 the user copy matches the installed file exactly, while the file as a
    // whole differs.
    EXPECT_EQ(AroundPiece(written, "55200"), AroundPiece(original, "55200"));
    EXPECT_NE(written, original);

    // The loaded catalogue took the content into the same piece object.
    TElement* after = nullptr;
    ASSERT_TRUE(FindModuleElement(moduleName, "55200", after));
    // The catalogue keeps the same object and only its content changes, so existing pointers to
    // the piece stay valid.
    EXPECT_EQ(after, cached);
    EXPECT_EQ(after->GetNofSubElements(), edited->GetNofSubElements());
    // After the save the catalogue is read from the user copy, no longer from the installed file.
    EXPECT_EQ(ModuleCatalogue.Objects(ModuleCatalogue.IndexOf(moduleName))->filename, UserFile().string());

    // Read back from the disk, the piece is the edited one.
    TElementPtr reread;
    {
        TElement* root = nullptr;
        ASSERT_TRUE(LoadElementFile(UserFile().string(), root));
        reread.reset(root);
    }
    TElement* piece = nullptr;
    ASSERT_TRUE(reread->FindElement("55200", piece));
    EXPECT_EQ(ElementFileBytes(piece, false), ElementFileBytes(edited.get(), false));
}

TEST_F(CatalogueSave, ANewPieceIsAddedAtTheEndAndFoundInTheCatalogue) {
    const TElementPtr piece = Parse(
        "<Rail name=\"NEU1\" kind=\"straight\">\r\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
        "\t<Connector name=\"b\" pos=\"50,0,0\"/>\r</Rail>\r");
    const TCatalogueSaveResult result = SavePieceIntoCatalogue(moduleName, *piece);
    ASSERT_TRUE(result.ok) << result.message;
    const std::string original = ReadFileBytes(InstalledFile());
    const std::string written = ReadFileBytes(UserFile());
    const std::string body = original.substr(0, original.find("</Module>"));
    // The written file begins with the whole original text up to "</Module>", so the new piece can
    // only follow the existing ones.
    EXPECT_EQ(written.substr(0, body.size()), body);
    TElement* found = nullptr;
    ASSERT_TRUE(FindModuleElement(moduleName, "NEU1", found));
    EXPECT_EQ(found->GetNofSubElements(), 2);
}

TEST_F(CatalogueSave, DamagedOrReadOnlyCataloguesAreRefusedAndKept) {
    const TElementPtr piece = Parse("<Rail name=\"55200\" kind=\"straight\"/>\r");
    // A read-only user copy.
    fs::copy_file(InstalledFile(), UserFile());
    // The catalogue is pointed at the user copy so that this copy is the save target.
    ModuleCatalogue.Objects(ModuleCatalogue.IndexOf(moduleName))->filename = UserFile().string();
    // No write bit is left, so the save must fail and name the file in its message.
    fs::permissions(UserFile(), fs::perms::owner_read | fs::perms::group_read);
    const std::string before = ReadFileBytes(UserFile());
    TCatalogueSaveResult result = SavePieceIntoCatalogue(moduleName, *piece);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(UserFile().string()), std::string::npos) << result.message;
    EXPECT_EQ(ReadFileBytes(UserFile()), before);

    // A catalogue cut short.
    fs::permissions(UserFile(), fs::perms::owner_read | fs::perms::owner_write);
    // Half of the file is written back, which leaves a catalogue that cannot be read whole.
    WriteFileBytes(UserFile(), before.substr(0, before.size() / 2));
    const std::string damaged = ReadFileBytes(UserFile());
    result = SavePieceIntoCatalogue(moduleName, *piece);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(ReadFileBytes(UserFile()), damaged);
    // A refused save leaves no backup file beside the catalogue.
    EXPECT_FALSE(fs::exists(UserFile().string() + ".bak"));

    // A catalogue name the library does not know is refused as well.
    EXPECT_FALSE(SavePieceIntoCatalogue("no such catalogue", *piece).ok);
}

}  // namespace
