/*
 * Tests the outline importers, which turn DXF text, MIB files and 3DS bytes into segment and
 * triangle elements inside a group. Each test starts from a new Group that the fixture makes after
 * registering the element classes. DXF input is built from group code and value lines. 3DS input
 * is built as nested chunks whose size field includes their own six header bytes. The last two
 * tests compare counts with what installed drawing and model libraries report, and they are
 * skipped when those libraries are absent.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "ImportTestSupport.h"
#include "LegacyFileWriter.h"
#include "LogCapture.h"
#include "TestFiles.h"
#include "U3dsImporter.h"
#include "UContourImport.h"
#include "UDXFImporter.h"
#include "UElements.h"
#include "URegisterElements.h"

namespace fs = std::filesystem;

namespace {

// Registration has to come before CreateElement, which looks classes up by name. The unique_ptr
// frees the group after each test.
class OutlineImport : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterElementClasses();
        group.reset(CreateElement("Group"));
    }
    std::unique_ptr<TElement> group;
};

// DXF text from group code and value pairs, one per line.
std::string Dxf(const std::vector<std::string>& lines) {
    std::string text;
    // Each code and each value goes on its own line, ending in CR LF.
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

TEST_F(OutlineImport, DxfLineBecomesOneSegment) {
    TDXFImporter importer;
    // A return of 0 means success. Codes 10/20/30 and 11/21/31 give the two ends, so this is a
    // straight of length 100 from the origin along X.
    EXPECT_EQ(importer.ImportText(Dxf({"0",  "SECTION", "2",  "ENTITIES", "0",  "LINE",   "8",  "10",
                                       "10", "0.0",     "20", "0.0",      "30", "0.0",    "11", "100.0",
                                       "21", "0",       "31", "0",        "0",  "ENDSEC", "0",  "EOF"}),
                                  "line.dxf", group.get()),
              0);
    ASSERT_EQ(group->GetNofSubElements(), 1);
    const TElement* segment = group->GetSubElement(0);
    EXPECT_EQ(segment->className, "LSeg");
    ExpectVector(segment, "pos", {0, 0, 0});
    ExpectVector(segment, "dir", {1, 0, 0});
    ExpectNumber(segment, "len", 100);
}

TEST_F(OutlineImport, DxfPolylineSegmentsFollowEachOther) {
    TDXFImporter importer;
    // There is no SECTION wrapper, and the input ends at SEQEND without EOF, yet the vertices are
    // still read. They are (0, 0), (100, 0) and (100, 50, 5).
    importer.ImportText(Dxf({"0",  "POLYLINE", "66",     "1",  "0",   "VERTEX", "10", "0",     "20",
                             "0",  "0",        "VERTEX", "10", "100", "20",     "0",  "0",     "VERTEX",
                             "10", "100",      "20",     "50", "30",  "5",      "0",  "SEQEND"}),
                        "poly.dxf", group.get());
    ASSERT_EQ(group->GetNofSubElements(), 2);
    const TElement* first = group->GetSubElement(0);
    const TElement* second = group->GetSubElement(1);
    ExpectVector(first, "pos", {0, 0, 0});
    ExpectNumber(first, "len", 100);
    // Where the first ends, the second starts: vertex (X, Y, Z) lies at (X, Z, -Y).
    ExpectVector(second, "pos", {100, 0, 0});
    // The third vertex (100, 50, 5) lies at (100, 5, -50), so from (100, 0, 0) the direction is
    // (0, 5, -50) normalized.
    ExpectVector(second, "dir", Vec3Normalize({0, 5, -50}));
}

TEST_F(OutlineImport, DxfLightWeightPolylineNeedsConstantWidth) {
    // Builds a three-point LWPOLYLINE with code 90 = 3. When width is true, code 43 = 0.0 is
    // added, which gives it a constant width.
    const auto polyline = [](bool width) {
        std::vector<std::string> lines = {"0",   "LWPOLYLINE",   "100", "AcDbEntity", "8",  "0",
                                          "100", "AcDbPolyline", "90",  "3",          "70", "0"};
        if (width) {
            lines.insert(lines.end(), {"43", "0.0"});
        }
        lines.insert(lines.end(),
                     {"10", "0", "20", "0", "10", "10", "20", "0", "10", "10", "20", "10", "0", "EOF"});
        return Dxf(lines);
    };
    TDXFImporter importer;
    TLogCapture log;
    // Without code 43 nothing is imported, and the log counts one such polyline.
    importer.ImportText(polyline(false), "thin.dxf", group.get());
    EXPECT_EQ(group->GetNofSubElements(), 0);
    EXPECT_TRUE(log.Contains("LWPOLYLINE without constant width 1"));
    // Same group: the earlier call added nothing, so the two segments sit at indexes 0 and 1, and
    // the second one starts at (10, 0, 0), where the first one ends.
    importer.ImportText(polyline(true), "wide.dxf", group.get());
    ASSERT_EQ(group->GetNofSubElements(), 2);
    ExpectVector(group->GetSubElement(1), "pos", {10, 0, 0});
    ExpectVector(group->GetSubElement(1), "dir", {0, 0, 1});
}

TEST_F(OutlineImport, DxfFaceGivesTwoTrianglesAndSkippedKindsAreNamed) {
    TDXFImporter importer;
    TLogCapture log;
    importer.ImportText(
        Dxf({"0",  "SECTION", "2",  "ENTITIES", "0",  "3DFACE", "10", "0",      "20", "0", "30", "0",
             "11", "1",       "21", "0",        "31", "0",      "12", "1",      "22", "1", "32", "2",
             "13", "0",       "23", "1",        "33", "2",      "0",  "CIRCLE", "40", "5", "0",  "TEXT",
             "1",  "LINE",    "0",  "CIRCLE",   "0",  "ENDSEC", "0",  "EOF"}),
        "face.dxf", group.get());
    // A text whose content is "LINE" is no line.
    ASSERT_EQ(group->GetNofSubElements(), 2);
    // The four corners are split along the diagonal from the first corner to the third. The first
    // triangle ends at the third corner, and the second runs third, fourth, first. Corner (1, 1,
    // 2) is stored as (1, -2, 1).
    const TElement* first = group->GetSubElement(0);
    const TElement* second = group->GetSubElement(1);
    EXPECT_EQ(first->className, "Tri");
    ExpectVector(first, "c", {1, -2, 1});
    ExpectVector(second, "a", {1, -2, 1});
    ExpectVector(second, "b", {0, -2, 1});
    ExpectVector(second, "c", {0, 0, 0});
    // Skipped kinds are counted per kind in a single log line: CIRCLE twice and TEXT once.
    EXPECT_TRUE(log.Contains("DXF face.dxf: not imported: CIRCLE 2, TEXT 1"));
}

TEST_F(OutlineImport, DxfAbsurdNumbersCountAsZero) {
    TDXFImporter importer;
    TLogCapture log;
    // Each bad value counts as zero, so the segment runs from the origin to the point where only
    // code 21 = 5 is set, which gives length 5.
    importer.ImportText(
        Dxf({"0", "LINE", "10", "nan", "20", "1e308", "30", "-1e22", "11", "x", "21", "5", "0", "EOF"}),
        "bad.dxf", group.get());
    ASSERT_EQ(group->GetNofSubElements(), 1);
    ExpectVector(group->GetSubElement(0), "pos", {0, 0, 0});
    ExpectNumber(group->GetSubElement(0), "len", 5);
    EXPECT_TRUE(log.Contains("2 coordinates were not numbers or out of range"));
}

TEST_F(OutlineImport, MibFilesAreReadAsDxfAndOthersNotAtAll) {
    TTempFolder temp;
    // Both files hold the same DXF and differ only in their extension. The upper-case .MIB is
    // still accepted.
    WriteFileBytes(temp / "room.MIB", Dxf({"0", "LINE", "11", "20", "0", "EOF"}));
    WriteFileBytes(temp / "room.txt", Dxf({"0", "LINE", "11", "20", "0", "EOF"}));
    // The result wraps a Group of the read segments in a Wrapper element and also counts the
    // segments.
    const TContourImport mib = ImportContourFile((temp / "room.MIB").string());
    ASSERT_TRUE(mib.wrapper);
    EXPECT_EQ(mib.wrapper->className, "Wrapper");
    ASSERT_EQ(mib.wrapper->GetNofSubElements(), 1);
    EXPECT_EQ(mib.wrapper->GetSubElement(0)->className, "Group");
    EXPECT_EQ(mib.wrapper->GetSubElement(0)->GetNofSubElements(), 1);
    EXPECT_EQ(mib.segments, 1);
    // The .txt file gives no wrapper at all.
    EXPECT_FALSE(ImportContourFile((temp / "room.txt").string()).wrapper);
}

// ------------------------------------------------------------------ 3DS

void Chunk(TLegacyFileWriter& f, std::uint16_t id, const std::string& content) {
    // Writes a two-byte id, a 32-bit length that includes these six header bytes, and then the
    // content.
    f.Word(id).Int32(static_cast<std::int32_t>(content.size() + 6)).Text(content);
}

// Builds one named object with four vertices and the given number of faces, whose third corner
// alternates between 2 and 3. Each face is four words: three corner indexes and one more word. A
// nonzero badIndex adds one face that names that index, and the face count includes it. The
// smoothing data has four bytes per good face only.
std::string Object3ds(const std::string& name, int faces, std::uint16_t badIndex = 0) {
    TLegacyFileWriter vertices;
    vertices.Word(4);
    for (const auto& [x, y, z] :
         {std::tuple{0.f, 0.f, 0.f}, {10.f, 0.f, 0.f}, {10.f, 20.f, 0.f}, {0.f, 20.f, 5.f}}) {
        vertices.Single(x).Single(y).Single(z);
    }
    TLegacyFileWriter faceList;
    faceList.Word(static_cast<std::uint16_t>(faces + (badIndex != 0 ? 1 : 0)));
    for (int i = 0; i < faces; ++i)
        faceList.Word(0).Word(1).Word(static_cast<std::uint16_t>(2 + i % 2)).Word(0);
    if (badIndex != 0)
        faceList.Word(0).Word(badIndex).Word(1).Word(0);
    TLegacyFileWriter smoothing;
    Chunk(smoothing, 0x4150, std::string(4 * faces, '\0'));
    TLegacyFileWriter mesh;
    Chunk(mesh, 0x4110, vertices.bytes);
    Chunk(mesh, 0x4120, faceList.bytes + smoothing.bytes);
    TLegacyFileWriter object;
    // The name ends in a zero byte before its mesh chunk.
    object.Text(name + '\0');
    Chunk(object, 0x4100, mesh.bytes);
    TLegacyFileWriter chunk;
    Chunk(chunk, 0x4000, object.bytes);
    return chunk.bytes;
}

// The objects follow the material chunk inside the same parent chunk, after the material's own
// size has been closed. A version chunk comes before the parent.
std::string File3ds(const std::string& objects) {
    TLegacyFileWriter material;
    Chunk(material, 0xA000, std::string("Holz\0", 5));
    TLegacyFileWriter editor;
    Chunk(editor, 0xAFFF, material.bytes);
    editor.Text(objects);
    TLegacyFileWriter version;
    Chunk(version, 0x0002, std::string("\3\0\0\0", 4));
    TLegacyFileWriter main;
    Chunk(main, 0x3D3D, editor.bytes);
    TLegacyFileWriter file;
    Chunk(file, 0x4D4D, version.bytes + main.bytes);
    return file.bytes;
}

TEST_F(OutlineImport, ThreeDsObjectsBecomeGroupsOfTriangles) {
    T3dsImporter importer;
    TLogCapture log;
    EXPECT_EQ(
        importer.ImportBytes(File3ds(Object3ds("Haus", 2) + Object3ds("Dach", 1, 9)), "two.3ds", group.get()),
        0);
    // Each object becomes a Group named after it, in file order.
    const std::vector<TElement*> objects = SubsOf(group.get(), "Group");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->name, "Haus");
    EXPECT_EQ(objects[1]->name, "Dach");
    // The second face of Haus has corner 3 = (0, 20, 5) as its third corner. With (x, y, z) stored
    // as (x, z, y), that gives c = (0, 5, 20).
    ASSERT_EQ(SubsOf(objects[0], "Tri").size(), 2u);
    // A vertex (x, y, z) lies at (x, z, y).
    ExpectVector(SubsOf(objects[0], "Tri")[1], "c", {0, 5, 20});
    // The face naming vertex 9 of four is left out and counted.
    EXPECT_EQ(SubsOf(objects[1], "Tri").size(), 1u);
    EXPECT_EQ(importer.badFaces, 1);
    EXPECT_TRUE(log.Contains("1 faces name corners beyond their vertex list"));
}

TEST_F(OutlineImport, ThreeDsDamagedFilesAreRefusedOrReadInPart) {
    // A result of 2 means the file was refused and nothing was added, and 0 means it was read,
    // possibly only in part. The cases are: empty input, two bytes only, a changed first id, the
    // file cut 20 bytes short, and a child chunk claiming length -1 inside a 100-byte parent.
    const std::string whole = File3ds(Object3ds("Haus", 2));
    TLegacyFileWriter hugeChunk;
    hugeChunk.Word(0x4D4D).Int32(100).Word(0x1234).Int32(-1);
    const struct {
        std::string bytes;
        int result;
    } cases[] = {{"", 2},
                 {"MM", 0},
                 {std::string("\x4D\x4C", 2) + whole.substr(2), 2},
                 {whole.substr(0, whole.size() - 20), 0},
                 {hugeChunk.bytes, 0}};
    for (const auto& c : cases) {
        std::unique_ptr<TElement> target(CreateElement("Group"));
        T3dsImporter importer;
        EXPECT_EQ(importer.ImportBytes(c.bytes, "bad.3ds", target.get()), c.result) << c.bytes.size();
        // Only refusals are checked for an untouched target.
        if (c.result == 2) {
            EXPECT_EQ(target->GetNofSubElements(), 0);
        }
    }
}

// ------------------------------------------------------------------ real files

std::string PythonWithDxfLibrary() {
    // Tries the system interpreter first and then whatever python3 is on PATH. The first one that
    // can import ezdxf is used, and an empty string means none could.
    for (const std::string python : {"/usr/bin/python3", "python3"}) {
        if (std::system((python + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0) {
            return python;
        }
    }
    return {};
}

std::string Output(const std::string& command) {
    std::string text;
    // Collects the command's whole standard output. If popen fails, the result is an empty string.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// Drawings nobody here wrote: from LibreCAD's part library and the
// test models of a 3D model library. Lines, 3D faces, 2D and 3D polylines,
// light-weight polylines, and entities that are passed over.
const char* const kRealDxf[] = {
    "/usr/share/librecad/library/algoritm/alg19.dxf",
    "/usr/share/librecad/library/block/block10.dxf",
    "/usr/share/librecad/library/elektro/antenna-iso/Aerial-loop.dxf",
    "/usr/share/librecad/library/sheets/A4V.dxf",
    "/usr/share/assimp/models/DXF/lineTest.dxf",
    "/usr/share/assimp/models/DXF/PinkEggFromLW.dxf",
    "/usr/share/assimp/models/DXF/wuson.dxf",
    "/usr/share/assimp/models/DXF/issue_2229.dxf",
};

TEST_F(OutlineImport, RealDxfDrawingsKeepWhatADrawingLibraryReads) {
    const std::string python = PythonWithDxfLibrary();
    // Skips unless the interpreter exists and both the first LibreCAD file and the first assimp
    // file are present.
    if (python.empty() || !fs::exists(kRealDxf[0]) || !fs::exists(kRealDxf[4])) {
        GTEST_SKIP() << "python3-ezdxf, librecad-data or assimp-testmodels is not installed";
    }
    // The helper script prints one line per file, in order: segment count, triangle count, and a
    // comma-separated list of skipped kinds.
    std::string command = python + " '" + std::string(LOXEL_TEST_SOURCE_DIR) + "/dxf_outline_counts.py'";
    for (const char* file : kRealDxf) command += std::string(" '") + file + "'";
    std::istringstream peer(Output(command));
    for (const char* file : kRealDxf) {
        std::string line;
        std::getline(peer, line);
        std::istringstream fields(line);
        int segments = -1;
        int triangles = -1;
        std::string skipped;
        // segments stays -1 when a line is missing or cannot be read, and the ASSERT then stops
        // the test.
        fields >> segments >> triangles >> skipped;
        ASSERT_GE(segments, 0) << file;
        std::unique_ptr<TElement> target(CreateElement("Group"));
        TDXFImporter importer;
        TLogCapture log;
        importer.Import(file, target.get());
        EXPECT_EQ(importer.segments, segments) << file;
        EXPECT_EQ(importer.triangles, triangles) << file;
        // Each counted segment and triangle becomes exactly one sub-element of the target.
        EXPECT_EQ(target->GetNofSubElements(), segments + triangles) << file;
        EXPECT_GT(segments + triangles, 0) << file;
        // Every kind the library found and the import does not keep is named.
        std::istringstream kinds(skipped);
        for (std::string kind; std::getline(kinds, kind, ',');) {
            EXPECT_TRUE(importer.skipped.count(kind) == 1) << file << " does not name " << kind;
        }
    }
}

// The figure after "label" in the report of the 3D model library's
// command-line tool; -1 when it is missing.
int ReportFigure(const std::string& report, const std::string& label) {
    // Looks for the label at the start of a line, so the same word inside a line does not match.
    // atoi then skips the spaces after the label and reads the number, giving 0 if there are no
    // digits.
    const std::size_t at = report.find("\n" + label);
    if (at == std::string::npos) {
        return -1;
    }
    return std::atoi(report.c_str() + at + 1 + label.size());
}

// Meshes and faces of the 3D model library's own test models against what
// that library's reader finds in them (without any processing).
TEST_F(OutlineImport, RealThreeDsModelsKeepTheMeshesAndFacesOfTheirLibrary) {
    const char* const models[] = {
        "/usr/share/assimp/models/3DS/fels.3ds",
        "/usr/share/assimp/models/3DS/test1.3ds",
        "/usr/share/assimp/models/3DS/RotatingCube.3DS",
        "/usr/share/assimp/models/3DS/cubes_with_alpha.3DS",
        "/usr/share/assimp/models/3DS/cube_with_diffuse_texture.3DS",
    };
    if (!fs::exists(models[0]) || std::system("command -v assimp >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "assimp-testmodels or assimp-utils is not installed";
    }
    for (const char* model : models) {
        // The report is taken from standard output only, with stderr discarded.
        const std::string report = Output(std::string("assimp info '") + model + "' -r 2>/dev/null");
        const int meshes = ReportFigure(report, "Meshes:");
        const int faces = ReportFigure(report, "Faces:");
        ASSERT_GT(meshes, 0) << model << report;
        std::unique_ptr<TElement> target(CreateElement("Group"));
        T3dsImporter importer;
        ASSERT_EQ(importer.Import(model, target.get()), 0) << model;
        int withTriangles = 0;
        // Only objects holding at least one triangle are matched against the library's mesh count.
        for (const TElement* object : SubsOf(target.get(), "Group")) {
            withTriangles += SubsOf(object, "Tri").empty() ? 0 : 1;
        }
        EXPECT_EQ(withTriangles, meshes) << model;
        EXPECT_EQ(importer.triangles, faces) << model;
        EXPECT_EQ(importer.badFaces, 0) << model;
    }
}

}  // namespace
