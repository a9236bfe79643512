/*
 * Checks the importer for legacy module files: TestModuleFile builds the byte image of a header
 * and its pieces with TLegacyFileWriter, the fixture imports it into a fresh "Module" element, and
 * the tests compare attributes, rails and their atoms. Damaged images, an unknown atom tag and a
 * foreign signature show what a failed or partial import leaves behind. The last test drives
 * ConvertModuleFiles through a message box handler that answers its overwrite question.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

#include "ImportTestSupport.h"
#include "LegacyFileWriter.h"
#include "LogCapture.h"
#include "TestFiles.h"
#include "UElements.h"
#include "UMessageBoxes.h"
#include "UQTP123mdlImporter.h"
#include "URegisterElements.h"
#include "USettings.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Header fields in fixed sizes: description 129, signature 10, module name 26, system 5,
// manufacturer and author 33 each, remarks 129, then track size, bedding and the piece count, 385
// bytes in all.
void ModuleHeader(TLegacyFileWriter& f, const std::string& signature, const std::string& system, int pieces) {
    f.CString("Gleise fuer H0m", 129).CString(signature, 10).CString("Piko A", 26).CString(system, 5);
    f.CString("Piko", 33).CString("", 33).CString("alte Fassung", 129).Double(16.5).Double(30).Int32(pieces);
}

// Piece fields: name 21, remark 51, type byte, a 26-byte transition target that only type 6 fills,
// then radius, length and angle, which become info0, info1 and info2 when not zero.
void PieceInfo(TLegacyFileWriter& f, const std::string& name, std::uint8_t type, float radius, float length,
               float angle) {
    f.CString(name, 21).CString("Bemerkung " + name, 51).Byte(type).CString(type == 6 ? "Piko B" : "", 26);
    f.Single(radius).Single(length).Single(angle);
}

// Connector atom: tag 300, a zero word, position, direction angle and number; number n becomes "c"
// + n, and angle pi gives dir {-1, 0, 0}.
void Connector(TLegacyFileWriter& f, double x, double y, double w, std::int32_t nr) {
    f.Int32(300).Word(0).Point(x, y).Double(w).Int32(nr);
}

// A straight with its outline, a curve whose atoms sit in a group atom, a
// transition piece, and a piece whose name differs from the first only in case.
std::string TestModuleFile(const std::string& signature = "QTP2.0MDL", std::int32_t badAtom = 0) {
    // The header announces four pieces; a nonzero badAtom adds a fifth atom with that tag to the
    // straight.
    TLegacyFileWriter f;
    ModuleHeader(f, signature, "hom", 4);
    PieceInfo(f, "G231", 0, 0, 231, 0);
    f.Int32(badAtom != 0 ? 5 : 4);
    Connector(f, 0, 0, kPi, 0);
    Connector(f, 231, 0, 0, 1);
    // Tag 100 is the track segment from (0, 0) to (231, 0); the test expects one path with a line
    // segment of length 231 from it.
    f.Int32(100).Word(2).Point(0, 0).Point(231, 0).Double(0);
    // Tag 400 is the outline: a zero word and a flag byte, then 0x00FF00 read back as fill colour
    // "00FF00" and 0x0000FF as line colour "FF0000", a byte, and four points.
    f.Int32(400).Word(0).Byte(1).Int32(0x00FF00).Int32(0x0000FF).Byte(0);
    f.Int32(4).Point(0, -15).Point(231, -15).Point(231, 15).Point(0, 15);
    if (badAtom != 0) {
        f.Int32(badAtom);
    }
    PieceInfo(f, "R1", 1, 360, 0, 30);
    // One atom with tag 1000 that holds a whole piece record; its connector and arc are expected
    // directly in R1.
    f.Int32(1).Int32(1000);
    PieceInfo(f, "inner", 5, 0, 0, 0);
    f.Int32(2);
    Connector(f, 0, 0, kPi, 0);
    // Tag 200 arc: point (0, 360), radius 360, angle -pi/2 and sweep pi/6, which the test expects
    // as rad 360 and arc 30.
    f.Int32(200).Word(2).Point(0, 360).Double(360).Double(-kPi / 2).Double(kPi / 6);
    // Same name as G231 but for case, so it is dropped and the first piece, with length 231, is
    // kept.
    PieceInfo(f, "g231", 0, 0, 100, 0);
    f.Int32(0);
    PieceInfo(f, "U1", 6, 0, 50, 0);
    f.Int32(0);
    return f.bytes;
}

class ModuleImport : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterElementClasses();
        module.reset(CreateElement("Module"));
    }
    int Import(const std::string& bytes) { return importer.ImportBytes(bytes, "test.mdl", module.get()); }

    std::unique_ptr<TElement> module;
    TQTP123mdlImporter importer;
};

TEST_F(ModuleImport, ConvertsHeaderPiecesAndAtoms) {
    ASSERT_EQ(Import(TestModuleFile()), 0);
    EXPECT_EQ(module->GetAttributeValue("name"), "Piko A");
    EXPECT_EQ(module->GetAttributeValue("system"), "HOM");
    // The system "hom" is stored upper-case, and the test expects scale 87 for it.
    EXPECT_EQ(module->GetAttributeValue("scale"), "87");
    EXPECT_EQ(module->GetAttributeValue("manufacturer"), "Piko");
    // An empty author field leaves no attribute.
    EXPECT_FALSE(module->HasAttribute("author"));
    EXPECT_EQ(module->GetAttributeValue("remarks"), "alte Fassung");
    EXPECT_EQ(module->GetAttributeValue("tracksize"), "16.5");
    EXPECT_EQ(module->GetAttributeValue("bedding"), "30");

    // Sorted by name without regard to case; the second "g231" is dropped.
    const std::vector<TElement*> rails = SubsOf(module.get(), "Rail");
    ASSERT_EQ(rails.size(), 3u);
    EXPECT_EQ(rails[0]->name, "G231");
    EXPECT_EQ(rails[1]->name, "R1");
    EXPECT_EQ(rails[2]->name, "U1");

    const TElement* straight = rails[0];
    EXPECT_EQ(straight->GetAttributeValue("kind"), "straight");
    EXPECT_EQ(straight->GetAttributeValue("remark"), "Bemerkung G231");
    EXPECT_EQ(straight->GetAttributeValue("info1"), "231");
    EXPECT_FALSE(straight->HasAttribute("info0"));
    EXPECT_FALSE(straight->HasAttribute("info2"));
    ExpectVector(SubOf(straight, "Connector", "c0"), "pos", {0, 0, 0});
    ExpectVector(SubOf(straight, "Connector", "c0"), "dir", {-1, 0, 0});
    ExpectVector(SubOf(straight, "Connector", "c1"), "pos", {231, 0, 0});
    // The route between the connectors was derived from the track segment.
    const std::vector<TElement*> paths = SubsOf(straight, "Path");
    ASSERT_EQ(paths.size(), 1u);
    const std::vector<TElement*> segments = SubsOf(paths[0], "LSeg");
    ASSERT_EQ(segments.size(), 1u);
    ExpectNumber(segments[0], "len", 231);
    const std::vector<TElement*> outlines = SubsOf(straight, "Polygon");
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0]->GetAttributeValue("filled"), "true");
    EXPECT_EQ(outlines[0]->GetAttributeValue("color"), "FF0000");
    EXPECT_EQ(outlines[0]->GetAttributeValue("fillcolor"), "00FF00");
    ASSERT_EQ(SubsOf(outlines[0], "Point").size(), 4u);
    // Outline point (231, -15) maps to {231, 0, 15}: plan y is negated into z.
    ExpectVector(SubsOf(outlines[0], "Point")[1], "pos", {231, 0, 15});

    // The group atom's members became atoms of the rail itself.
    const TElement* curve = rails[1];
    EXPECT_EQ(curve->GetAttributeValue("kind"), "curve");
    EXPECT_EQ(curve->GetAttributeValue("info0"), "360");
    EXPECT_EQ(curve->GetAttributeValue("info2"), "30");
    EXPECT_FALSE(curve->HasAttribute("info1"));
    ASSERT_NE(SubOf(curve, "Connector", "c0"), nullptr);
    TElement* arc = nullptr;
    ASSERT_TRUE(curve->FindByClass("CSeg", arc));
    ExpectVector(arc, "pos", {0, 0, -720});
    ExpectVector(arc, "dir", {1, 0, 0});
    ExpectNumber(arc, "rad", 360);
    ExpectNumber(arc, "arc", 30);

    EXPECT_EQ(rails[2]->GetAttributeValue("kind"), "transition");
    EXPECT_EQ(rails[2]->GetAttributeValue("transto"), "Piko B");
}

TEST_F(ModuleImport, UnknownAtomConvertsNothing) {
    TLogCapture log;
    EXPECT_EQ(Import(TestModuleFile("QTP2.0MDL", 77)), 1);
    // A single unknown tag discards the whole module, header attributes included.
    EXPECT_EQ(module->GetNofSubElements(), 0);
    EXPECT_EQ(module->GetNofAttibutes(), 0);
    EXPECT_TRUE(log.Contains("Illegal atom in PROCEDURE TElement.FromStream(VAR S:TStream)"));
}

TEST_F(ModuleImport, OtherSignatureGivesTheAttributesOnly) {
    ASSERT_EQ(Import(TestModuleFile("QTP1.0MDL")), 0);
    EXPECT_EQ(module->GetAttributeValue("name"), "Piko A");
    // With a foreign signature the header is read but no piece is.
    EXPECT_EQ(module->GetNofSubElements(), 0);
}

TEST_F(ModuleImport, DamagedFilesConvertNothing) {
    // The cases: no bytes, the first 200 bytes (inside the 385-byte header), the whole file short
    // of its last 9 bytes, an atom count and a point count of INT32_MAX, and group atoms nested
    // 100 deep.
    const std::string whole = TestModuleFile();
    TLegacyFileWriter hugeAtoms;
    ModuleHeader(hugeAtoms, "QTP2.0MDL", "N", 1);
    PieceInfo(hugeAtoms, "X", 0, 0, 0, 0);
    hugeAtoms.Int32(INT32_MAX).Int32(400).Word(0).Byte(0).Int32(0).Int32(0).Byte(0).Int32(INT32_MAX);
    TLegacyFileWriter deep;
    ModuleHeader(deep, "QTP2.0MDL", "N", 1);
    for (int i = 0; i < 100; ++i) {
        PieceInfo(deep, "D", 0, 0, 0, 0);
        deep.Int32(1).Int32(1000);
    }
    for (const std::string& bytes : {std::string(), whole.substr(0, 200), whole.substr(0, whole.size() - 9),
                                     hugeAtoms.bytes, deep.bytes}) {
        // A fresh module per case, so a leftover from the previous case cannot pass the empty
        // check.
        module.reset(CreateElement("Module"));
        TLogCapture log;
        EXPECT_EQ(Import(bytes), 1) << bytes.size() << " bytes";
        EXPECT_EQ(module->GetNofSubElements(), 0);
        EXPECT_TRUE(log.Contains("Module not converted: test.mdl"));
    }
}

// Answers every yes/no question with the given answer and counts them.
class TAnswering : public TMessageBoxHandler {
  public:
    // Installs itself as the global handler while alive and restores the previous one on
    // destruction, so each instance needs its own scope; Ok-only boxes get Ok, every other
    // question the given answer.
    explicit TAnswering(TMessageBoxAnswer a) : answer(a) {
        previous = &GetMessageBoxHandler();
        SetMessageBoxHandler(this);
    }
    ~TAnswering() override { SetMessageBoxHandler(previous); }
    TMessageBoxAnswer Show(const TMessageBoxRequest& request) override {
        texts.push_back(request.text);
        return request.buttons == TMessageBoxButtons::Ok ? TMessageBoxAnswer::Ok : answer;
    }
    TMessageBoxAnswer answer;
    TMessageBoxHandler* previous;
    std::vector<std::string> texts;
};

TEST_F(ModuleImport, ConversionAsksBeforeReplacingACatalogue) {
    TTempFolder temp;
    const std::filesystem::path source = temp / "piko.mdl";
    WriteFileBytes(source, TestModuleFile());
    // The target is the module name from the file, "Piko A", plus ".arf" in the modules data
    // folder; a file already there triggers the overwrite question.
    const std::string target = GetDataFolder(dfModules, false) + "Piko A.arf";
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    WriteFileBytes(target, "alt");
    {
        TAnswering no(TMessageBoxAnswer::No);
        // Answering No converts nothing and leaves the old file as it was.
        EXPECT_TRUE(ConvertModuleFiles({source.string()}).empty());
        ASSERT_EQ(no.texts.size(), 1u);
        EXPECT_EQ(no.texts[0], target + " existiert bereits. Überschreiben ?");
    }
    EXPECT_EQ(ReadFileBytes(target), "alt");
    {
        TAnswering yes(TMessageBoxAnswer::Yes);
        // Answering Yes returns the written path.
        EXPECT_EQ(ConvertModuleFiles({source.string()}), std::vector<std::string>{target});
    }
    TElement* root = nullptr;
    // LoadElementFile hands back a root that the test then owns through unique_ptr.
    ASSERT_TRUE(LoadElementFile(target, root));
    std::unique_ptr<TElement> loaded(root);
    EXPECT_EQ(loaded->className, "Module");
    EXPECT_EQ(SubsOf(loaded.get(), "Rail").size(), 3u);
    std::filesystem::remove(target);
    // Also removes a backup copy if one was made; remove on a missing file only returns false.
    std::filesystem::remove(target + ".bak");
}

}  // namespace
