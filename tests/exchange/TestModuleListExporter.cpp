/*
 * Checks the module list export: how numbers, positions, directions and quoted texts are written,
 * how file stems and the export folder are chosen, the geometry script written for one module, and
 * the pages the exporter writes in each language. The module tests load one module text through
 * the registered element classes. The page test gives the exporter a lookup that finds the loaded
 * module only while the global pointer is set, so the pointer is set before Export and cleared
 * after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestFiles.h"
#include "UBasicElements.h"
#include "UElements.h"
#include "UJSONExport.h"
#include "UModuleListExporter.h"
#include "UStandardElements.h"

// The web catalogue's number and name forms, its geometry file and its
// pages' texts.

namespace {

// Three rails: a straight with one path and a setting, a curve whose name holds single quotes and
// whose path has a curve and then a straight, and an empty hidden rail. Every line ends in a lone
// carriage return.
const char* const kModule =
    "<Module name=\"Gleis System A\" manufacturer=\"Tarvik\" system=\"1:87 HO\">\r"
    "\t<Rail name=\"G1\" info1=\"188\" remark=\"Gerade\">\r"
    "\t\t<Connector name=\"a\" pos=\"0,0,0\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"188,0,0\" dir=\"1,0,0\"/>\r"
    "\t\t<Path name=\"p0\" a=\"a\" b=\"b\">\r"
    "\t\t\t<LSeg pos=\"0,0,0\" dir=\"1,0,0\" len=\"188\"/>\r"
    "\t\t</Path>\r"
    "\t\t<Setting name=\"s0\"/>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"B 'x'\" info0=\"360\" info2=\"30\">\r"
    "\t\t<Connector name=\"a\" pos=\"0,0,0\" dir=\"-1,0,0\"/>\r"
    "\t\t<Path name=\"p0\" a=\"a\" b=\"b\">\r"
    "\t\t\t<CSeg pos=\"0,0,0\" dir=\"1,0,0\" rad=\"360\" arc=\"30\"/>\r"
    "\t\t\t<LSeg pos=\"1,0,2\" dir=\"0,0,1\" len=\"2.5\"/>\r"
    "\t\t</Path>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"H\" hidden=\"true\"/>\r"
    "</Module>\r";

// Registers the element classes first, because the loader builds elements by class name. The
// caller owns the returned tree, and the tests stop with ASSERT_TRUE when it is null.
std::unique_ptr<TElement> LoadModule() {
    RegisterStandardElements();
    RegisterSegmentElements();
    TElement* root = nullptr;
    EXPECT_TRUE(LoadElementBytes(kModule, root));
    return std::unique_ptr<TElement>(root);
}

// Read by FindTestModule, and non-null only around the Export call in the page test.
TElement* gModule = nullptr;
// Lookup handed to the exporter: it returns the loaded module only when the asked name equals that
// module's name, and null for any other name or when no module is set.
TElement* FindTestModule(const std::string& name) {
    return gModule != nullptr && gModule->name == name ? gModule : nullptr;
}

}  // namespace

TEST(ModuleListExport, NumbersPositionsAndDirections) {
    const struct {
        double v;
        const char* text;
    } numbers[] = {{1.5, "1.5"},   {2, "2.0"},       {0, "0.0"},       {0.0004, "0.0"}, {-0.0004, "0.0"},
                   {0.25, "0.25"}, {1.234, "1.234"}, {-12.5, "-12.5"}, {100, "100.0"}};
    for (const auto& n : numbers) {
        EXPECT_EQ(JsonNumber(n.v), n.text) << n.v;
    }
    // X and Z come first, and Y is added third only when it is not zero, so (1, 5, 2) reads 1.0,
    // 2.0, 5.0 while the origin reads just 0.0, 0.0.
    EXPECT_EQ(JsonPosition({0, 0, 0}), "0.0, 0.0");
    EXPECT_EQ(JsonPosition({1, 5, 2}), "1.0, 2.0, 5.0");
    // Directions give only X and Z, as bare numbers without a forced decimal, so (0.6, 0, 0.8)
    // reads 0.6, 0.8.
    EXPECT_EQ(JsonDirection({1, 0, 0}), "1, 0");
    // An exact axis drops the noise of the others.
    EXPECT_EQ(JsonDirection({-1, 1e-17, 3e-9}), "-1, 0");
    EXPECT_EQ(JsonDirection({0.6, 0, 0.8}), "0.6, 0.8");
    // The double quote, the backslash and the single quote each get a backslash, and the whole
    // text is wrapped in double quotes.
    EXPECT_EQ(JsonQuoted("a\"b\\c'd"), "\"a\\\"b\\\\c\\'d\"");
}

// Stems are lower case, with spaces and tabs turned into underscores.
TEST(ModuleListExport, FileStems) {
    EXPECT_EQ(ModuleFileStem("Gleis System A"), "gleis_system_a");
    EXPECT_EQ(ModuleFileStem("Tab\tName"), "tab_name");
    // A name must never lead out of the export folder.
    EXPECT_EQ(ModuleFileStem("../x"), ".._x");
    EXPECT_EQ(ModuleFileStem(".."), "_..");
    // A Windows-style stored path keeps only its last folder name and puts it under the given home
    // folder. A Unix path keeps its own folder and ignores the home folder.
    EXPECT_EQ(ModuleListFolder("c:\\ModuleBrowser\\ModulListe.htm", "/home/u/Tarvik"),
              "/home/u/Tarvik/ModuleBrowser");
    EXPECT_EQ(ModuleListFolder("/srv/web/ModulListe.htm", "/home/u"), "/srv/web");
}

TEST(ModuleListExport, GeometryFileListsPiecesByName) {
    const std::unique_ptr<TElement> module = LoadModule();
    ASSERT_TRUE(module);
    const std::string script = ModuleGeometryScript(module.get());
    EXPECT_TRUE(script.starts_with("module = {\nname : \"Gleis System A\",\n\trails : {\n"));
    EXPECT_TRUE(script.ends_with("\t}\n};\n"));
    // Sorted by name: "B 'x'" before "G1"; the hidden piece is a Rail too.
    EXPECT_LT(script.find("\t\t\"B \\'x\\'\" : {"), script.find("\t\t\"G1\" : {"));
    // The straight's only segment is the last in its path, so it ends without a comma. The curve's
    // segment has another after it and ends with ",".
    EXPECT_NE(script.find("\t\t\t\t\t{ kind:\"lseg\", pos:[0.0, 0.0], dir:[1, 0], l:188.0 }\n"),
              std::string::npos);
    EXPECT_NE(script.find("{ kind:\"cseg\", pos:[0.0, 0.0], dir:[1, 0], r:360.0, a:30.0 },\n"),
              std::string::npos);
    EXPECT_NE(script.find("name : \"p0\", a : \"a\", b : \"b\", \n"), std::string::npos);
    // Connector b of G1, at (188, 0, 0), is written with a space after each opening bracket and
    // closes its object with the last connector field.
    EXPECT_NE(script.find("\t\t\t\t\tpos : [ 188.0, 0.0],\n\t\t\t\t\tdir : [ 1, 0]\n\t\t\t\t}\n"),
              std::string::npos);
    // Settings are not written.
    EXPECT_EQ(script.find("s0"), std::string::npos);
}

TEST(ModuleListExport, PagesInEveryLanguageWithGermanDefaults) {
    const std::unique_ptr<TElement> module = LoadModule();
    gModule = module.get();
    TTempFolder dir;
    // Only English texts are given, written as "language:key=text" entries. The second list is
    // empty.
    TModuleListExporter exporter({"en:modulelist.title=Track systems", "en:element.name=Name (en)"}, {});
    std::string error;
    // One module entry: its name, manufacturer, system and file path. The name has to match the
    // loaded module, or the lookup finds nothing.
    ASSERT_TRUE(exporter.Export(dir.path.string(), {{"Gleis System A", "Tarvik", "1:87 HO", "/m/a.arf"}},
                                FindTestModule, error))
        << error;
    // Cleared right away, so no later test sees the freed module through FindTestModule.
    gModule = nullptr;
    for (const char* language : {"de", "en", "fr"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / language / "index.html")) << language;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / language / "gleis_system_a.html")) << language;
    }
    EXPECT_NE(ReadFileBytes(dir / "en" / "index.html").find("<title>Track systems</title>"),
              std::string::npos);
    // French has no texts: German ones.
    EXPECT_NE(ReadFileBytes(dir / "fr" / "index.html").find("Übersicht Schienensysteme"), std::string::npos);
    const std::string page = ReadFileBytes(dir / "de" / "gleis_system_a.html");
    // The click handler puts the rail name in single quotes and escapes its inner quotes as
    // JsonQuoted does.
    EXPECT_NE(page.find("onclick=\"showDetails('B \\'x\\'')\""), std::string::npos);
    EXPECT_EQ(page.find(">H<"), std::string::npos) << "hidden piece listed";
    // Each page loads its module's JSON from one folder up, under json/1.0, named by the module's
    // file stem.
    EXPECT_NE(page.find("src=\"../json/1.0/gleis_system_a.json\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "json" / "1.0" / "gleis_system_a.json"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "css" / "style.css"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "scripts" / "rail_geometry_viewer.js"));
    // The plain text lists are written only for German: module names, rail remarks, and for the
    // rail named B 'x' the text 'x'.
    EXPECT_EQ(ReadFileBytes(dir / "de" / "modules.txt"), "Gleis System A\n");
    EXPECT_EQ(ReadFileBytes(dir / "de" / "remarks.txt"), "Gerade\n");
    EXPECT_EQ(ReadFileBytes(dir / "de" / "longnames.txt"), "'x'\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "en" / "modules.txt"));
}

// A regular file stands where a folder is expected, so nothing can be written below it, and the
// error text names style.css.
TEST(ModuleListExport, UnwritableFolderIsReported) {
    TTempFolder dir;
    WriteFileBytes(dir / "file", "x");
    TModuleListExporter exporter({}, {});
    std::string error;
    EXPECT_FALSE(exporter.Export((dir / "file" / "web").string(), {}, FindTestModule, error));
    EXPECT_NE(error.find("style.css"), std::string::npos) << error;
}
