/*
 * Tests plan export: choosing the format by file extension, clamping the picture size and keeping
 * it in the settings, writing each format and checking its first bytes, drawing only a selection,
 * and refusals that leave the target folder empty. The plan holds two straights and a text, and
 * loading it needs the standard, segment and scenery classes registered first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "UBasicElements.h"
#include "UElements.h"
#include "UPlanExport.h"
#include "USettings.h"
#include "UStandardElements.h"

// Export by extension: which file gets which format, the export dialog's
// picture size, and the refusals that must leave nothing behind.

namespace {

const char* const kPlan =
    "<Plan>\r"
    "\t<LSeg name=\"1\" pos=\"0,0,0\" dir=\"1,0,0\" len=\"1000\"/>\r"
    "\t<LSeg name=\"2\" pos=\"0,0,500\" dir=\"1,0,0\" len=\"200\"/>\r"
    "\t<Text name=\"3\" text=\"Bahnhof\" size=\"-40\" pos=\"3000,0,0\"/>\r"
    "</Plan>\r";

std::unique_ptr<TElement> LoadPlan(const char* text) {
    RegisterStandardElements();
    RegisterSegmentElements();
    RegisterSceneryElements();
    TElement* root = nullptr;
    EXPECT_TRUE(LoadElementBytes(text, root));
    return std::unique_ptr<TElement>(root);
}

struct TKindCase {
    const char* file;
    TExportKind kind;
};

// Only the last extension counts, in any case. So x.bmp.gz, and a name that is only "bmp", both
// give None.
const TKindCase kKinds[] = {
    {"plan.bmp", TExportKind::Bitmap}, {"PLAN.BMP", TExportKind::Bitmap}, {"a/b.Emf", TExportKind::Metafile},
    {"x.dxf", TExportKind::Dxf},       {"x.plt", TExportKind::Hpgl},      {"x.HTML", TExportKind::Html},
    {"x.htm", TExportKind::Html},      {"x.svg", TExportKind::Svg},       {"x.txt", TExportKind::None},
    {"bmp", TExportKind::None},        {"x.bmp.gz", TExportKind::None},
};

}  // namespace

TEST(PlanExport, KindFollowsTheExtensionWhateverItsCase) {
    for (const TKindCase& c : kKinds) {
        EXPECT_EQ(ExportKindOf(c.file), c.kind) << c.file;
    }
    EXPECT_TRUE(ExportKindHasSize(TExportKind::Bitmap));
    EXPECT_TRUE(ExportKindHasSize(TExportKind::Metafile));
    EXPECT_FALSE(ExportKindHasSize(TExportKind::Svg));
}

TEST(PlanExport, PictureSizeStaysInTheFieldsRangeAndIsRemembered) {
    // Zero and negative sides rise to the minimum, and sides above the maximum fall to it.
    EXPECT_EQ(ClampExportSide(0), kExportMinSide);
    EXPECT_EQ(ClampExportSide(-5), kExportMinSide);
    EXPECT_EQ(ClampExportSide(640), 640);
    EXPECT_EQ(ClampExportSide(100000), kExportMaxSide);

    // Swaps the global registry for an empty local one, so the test reads defaults and writes
    // nowhere else. The old pointer is put back at the end.
    TLocalRegistry settings;
    TLocalRegistry* previous = LocalRegistry;
    LocalRegistry = &settings;
    TExportOptions options;
    // An empty registry gives 1024 by 768.
    ReadExportSize(options);
    EXPECT_EQ(options.bitmapWidth, 1024);
    EXPECT_EQ(options.bitmapHeight, 768);
    options.bitmapWidth = 5000;
    options.bitmapHeight = 300;
    StoreExportSize(options);
    TExportOptions again;
    ReadExportSize(again);
    // The 5000 that was stored comes back as kExportMaxSide, while 300 stays as it is.
    EXPECT_EQ(again.bitmapWidth, kExportMaxSide);
    EXPECT_EQ(again.bitmapHeight, 300);
    LocalRegistry = previous;
}

TEST(PlanExport, WritesEveryFormatWithItsSignature) {
    const std::unique_ptr<TElement> plan = LoadPlan(kPlan);
    ASSERT_TRUE(plan);
    TTempFolder dir;
    TExportOptions options;
    options.planName = "plan.arf";
    options.bitmapWidth = 64;
    options.bitmapHeight = 48;
    const struct {
        const char* file;
        std::string start;
    } files[] = {{"p.bmp", "BM"},   {"p.emf", std::string("\x01\0\0\0", 4)},
                 {"p.svg", "<svg"}, {"p.html", "<!DOCTYPE html>"},
                 {"p.dxf", ""},     {"p.plt", "IN;"}};
    for (const auto& f : files) {
        const TExportResult result = ExportPlanFile(plan.get(), {}, (dir / f.file).string(), options);
        ASSERT_TRUE(result.Ok()) << f.file << ": " << result.reason;
        const std::string bytes = ReadFileBytes(dir / f.file);
        EXPECT_EQ(bytes.substr(0, f.start.size()), f.start) << f.file;
    }
    // The bitmap has the asked size.
    const std::string bmp = ReadFileBytes(dir / "p.bmp");
    ASSERT_GT(bmp.size(), 26u);
    // In a BMP header, offsets 18 and 22 hold the width and height. Comparing only their low bytes
    // is enough for 64 and 48.
    EXPECT_EQ(static_cast<unsigned char>(bmp[18]), 64);
    EXPECT_EQ(static_cast<unsigned char>(bmp[22]), 48);
    EXPECT_LT(ReadFileBytes(dir / "p.dxf").find("SECTION"), 20u);
    // Drawings carry the plan's texts.
    EXPECT_NE(ReadFileBytes(dir / "p.svg").find("Bahnhof"), std::string::npos);
    EXPECT_NE(ReadFileBytes(dir / "p.dxf").find("Bahnhof"), std::string::npos);
}

TEST(PlanExport, SelectionOnlyDrawsTheSelectedElements) {
    const std::unique_ptr<TElement> plan = LoadPlan(kPlan);
    TTempFolder dir;
    TExportOptions options;
    options.selectionOnly = true;
    // The second sub-element is the 200 mm straight at z 500.
    const std::vector<TElement*> second = {plan->GetSubElement(1)};
    ASSERT_TRUE(ExportPlanFile(plan.get(), second, (dir / "part.svg").string(), options).Ok());
    const std::string svg = ReadFileBytes(dir / "part.svg");
    EXPECT_EQ(svg.find("Bahnhof"), std::string::npos);
    // 200 mm of straight and the exporter's margin of 1 mm on each side.
    EXPECT_NE(svg.find("width=\"202.00mm\""), std::string::npos) << svg.substr(0, 200);
}

TEST(PlanExport, RefusalsLeaveNothingBehind) {
    const std::unique_ptr<TElement> plan = LoadPlan(kPlan);
    const std::unique_ptr<TElement> empty = LoadPlan("<Plan>\r</Plan>\r");
    TTempFolder dir;
    TExportOptions options;

    // An unknown extension is refused before anything is written.
    EXPECT_EQ(ExportPlanFile(plan.get(), {}, (dir / "plan.txt").string(), options).status,
              TExportStatus::UnknownKind);
    // An empty plan, or selection-only with an empty selection, has nothing to export.
    EXPECT_EQ(ExportPlanFile(empty.get(), {}, (dir / "empty.bmp").string(), options).status,
              TExportStatus::NothingToExport);
    options.selectionOnly = true;
    EXPECT_EQ(ExportPlanFile(plan.get(), {}, (dir / "none.svg").string(), options).status,
              TExportStatus::NothingToExport);
    options.selectionOnly = false;
    // The missing parent folders are not created, and the failure carries a reason text.
    const TExportResult missingFolder =
        ExportPlanFile(plan.get(), {}, (dir / "no" / "such" / "plan.emf").string(), options);
    EXPECT_EQ(missingFolder.status, TExportStatus::WriteFailed);
    EXPECT_FALSE(missingFolder.reason.empty());
    // None of the refusals left a file or folder in the temp folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}
