#include "UPlanRenderCommands.h"
#include "USimulateCommand.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <ostream>

#include "UBasicElements.h"
#include "UCliCatalogue.h"
#include "UCliFiles.h"
#include "UDefaultI3d.h"
#include "UElements.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "UModules.h"
#include "UPlanExport.h"
#include "UPlanPrint.h"
#include "UPlanScene.h"
#include "URaster.h"
#include "USettings.h"

const char* const kRenderPlanUsage =
    "render PLAN OUT.bmp [--width W] [--height H] [--view 2d|3d|cab] [--camera X,Y,Z] [--look X,Y,Z] "
    "[--piece NAME [--ticks N]] [--wireframe] [--verbose]";
const char* const kRenderPlanSummary =
    "Draws PLAN into a 16-bit Windows bitmap OUT.bmp of W x H pixels (default 1600 x 1000). The 2D view "
    "(default) shows the plan from above as the plan view does, fitted into the picture. --view 3d renders "
    "it in perspective: from the point --camera (millimetres; y is the height) towards the point --look "
    "(default: the middle of the plan); without --camera from above and to the south so that the whole plan "
    "is seen. --view cab shows the view from the cab of a vehicle set on the placed piece --piece NAME (its "
    "first route) after N animation ticks at the planner's start speed (default 0). --wireframe draws outlines instead of filled surfaces. Exit code 0 on success, 1 when the plan "
    "had errors (the picture is written all the same) or OUT.bmp cannot be written, 2 for bad arguments or "
    "a missing PLAN, 3 when the plan uses catalogues that are not installed: their pieces are not drawn, "
    "and stderr names the catalogues once. stderr gets errors and warnings only; --verbose adds the log's "
    "other lines (textures loaded, ...).";
const char* const kExportPlanUsage =
    "export PLAN OUT.plt|OUT.dxf|OUT.svg|OUT.html|OUT.bmp|OUT.emf [--verbose]";
const char* const kExportPlanSummary =
    "Writes the lines of PLAN as a vector drawing chosen by the extension of OUT: .plt HP-GL plotter "
    "commands, .dxf a DXF drawing with one layer per plan layer and the plan's texts, .svg an SVG drawing "
    "with the plan's size in millimetres (it prints at the plan's real size) and its texts, .html a web page "
    "holding that drawing, .bmp a 16-bit bitmap of 1024 x 768 pixels of the plan seen from above, .emf a "
    "Windows metafile of 1000 units on the longer side with the plan's texts. Hidden layers are left out. "
    "An empty plan is refused. The file appears only when complete. Exit code 0 on success, 1 when the plan "
    "had errors (the drawing is written all the same) or OUT cannot be written, 2 for bad arguments or a "
    "missing PLAN, 3 when the plan uses catalogues that are not installed: their pieces are not drawn, and "
    "stderr names the catalogues once. stderr gets errors and warnings only; --verbose adds the log's other "
    "lines (textures loaded, ...).";

namespace {

constexpr const char* kVerboseOption = "--verbose";
constexpr int kExitOk = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;
// Pieces of catalogues that are not installed could not be drawn.
constexpr int kExitMissingCatalogues = 3;

constexpr int kDefaultWidth = 1600;
constexpr int kDefaultHeight = 1000;
// The raster, its depth buffer and the bitmap grow with the picture; this
// keeps a typing error from asking for gigabytes.
constexpr int kMaxPictureSide = 8192;
// Bitmaps are written as the plan window exports them: 16 bits, 5-5-5.
constexpr int kBitmapBits = 16;
// The plan fills this share of the picture, leaving a thin white border.
constexpr double kFitMargin = 0.98;
// The default 3D camera looks down on the plan at this angle (radians).
constexpr double kCameraElevation = 50.0 * std::numbers::pi / 180.0;
// Margin around the plan in the default 3D view.
constexpr double kCameraDistanceMargin = 1.05;
// The default camera keeps at least this distance (millimetres) from the
// point it looks at, well beyond the renderer's near plane, so that a tiny
// plan is not looked at from inside.
constexpr double kMinViewDistance = 100.0;

// ------------------------------------------------------------------ options

struct TRenderOptions {
    std::string plan;
    std::string out;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    bool view3d = false;
    bool cab = false;
    std::string piece;
    int ticks = 0;
    std::optional<TVector3d> camera;
    std::optional<TVector3d> look;
    bool wireframe = false;
    bool verbose = false;
};

std::optional<int> ParsePictureSide(const std::string& text) {
    const int value = StrToIntDef(text, -1);
    if (value < 1 || value > kMaxPictureSide || std::to_string(value) != text) {
        return std::nullopt;
    }
    return value;
}

// "x,y,z" with three finite numbers.
std::optional<TVector3d> ParsePoint(const std::string& text) {
    double values[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', start);
        if ((i < 2) == (comma == std::string::npos)) {
            return std::nullopt;
        }
        const std::string part = text.substr(start, i < 2 ? comma - start : std::string::npos);
        values[i] = StrToFloatDefault(part, std::numeric_limits<double>::quiet_NaN());
        if (part.empty() || !std::isfinite(values[i])) {
            return std::nullopt;
        }
        start = comma + 1;
    }
    return TVector3d{values[0], values[1], values[2]};
}

// Applies one option with its value; false with a message when it is wrong.
bool ApplyOption(const std::string& option, const std::string& value, TRenderOptions& o, std::string& error) {
    if (option == "--width" || option == "--height") {
        const std::optional<int> side = ParsePictureSide(value);
        if (!side) {
            error = option + " needs a whole number from 1 to " + std::to_string(kMaxPictureSide) + ", not " +
                    value;
            return false;
        }
        (option == "--width" ? o.width : o.height) = *side;
    } else if (option == "--view") {
        if (value != "2d" && value != "3d" && value != "cab") {
            error = "--view is 2d, 3d or cab, not " + value;
            return false;
        }
        o.view3d = value != "2d";
        o.cab = value == "cab";
    } else if (option == "--piece") {
        o.piece = value;
    } else if (option == "--ticks") {
        o.ticks = StrToIntDef(value, -1);
        if (o.ticks < 0 || std::to_string(o.ticks) != value) {
            error = "--ticks needs a whole number of 0 or more, not " + value;
            return false;
        }
    } else {
        const std::optional<TVector3d> point = ParsePoint(value);
        if (!point) {
            error = option + " needs three numbers X,Y,Z, not " + value;
            return false;
        }
        (option == "--camera" ? o.camera : o.look) = point;
    }
    return true;
}

bool ParseRenderOptions(const std::vector<std::string>& args, TRenderOptions& o, std::string& error) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--wireframe") {
            o.wireframe = true;
        } else if (a == kVerboseOption) {
            o.verbose = true;
        } else if (a == "--width" || a == "--height" || a == "--view" || a == "--camera" || a == "--look" ||
                   a == "--piece" || a == "--ticks") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            if (!ApplyOption(a, args[++i], o, error)) {
                return false;
            }
        } else if (a.size() > 2 && a.starts_with("--")) {
            error = "unknown option " + a;
            return false;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        error = std::string("usage: planner-cli ") + kRenderPlanUsage;
        return false;
    }
    o.plan = files[0];
    o.out = files[1];
    if (!o.view3d && (o.camera || o.look)) {
        error = "--camera and --look need --view 3d";
        return false;
    }
    if (o.cab != !o.piece.empty()) {
        error = "--view cab and --piece go together";
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ views

TVector3d BoxCentre(const TAABB& box) {
    return Vec3Scale(Vec3Add(box.a, box.b), 0.5);
}

// The plan view's mapping that shows the whole box: its centre in the middle
// of the picture, scaled to fit as the plan window's bitmap export does.
void FitPlanView(TDefaultWorld& world, const TAABB& box, int width, int height) {
    if (box.empty) {
        return;
    }
    const double ex = std::max(box.b.x - box.a.x, 1.0);
    const double ez = std::max(box.b.z - box.a.z, 1.0);
    const double zoom = kFitMargin * std::min(width / ex, height / ez);
    const TVector3d c = BoxCentre(box);
    world.SetTransform(MatrixMultiply(ScaleMatrix(zoom, zoom, zoom), TranslationMatrix(-c.x, 0, -c.z)));
}

// An up direction perpendicular to the unit view direction; north (plan z)
// when looking straight down or up.
TVector3d UpFor(const TVector3d& view) {
    const TVector3d reference = std::fabs(view.y) > 0.999 ? TVector3d{0, 0, 1} : TVector3d{0, 1, 0};
    const TVector3d side = Vec3Normalize(Vec3Cross(reference, view));
    return Vec3Cross(view, side);
}

struct TCameraSetting {
    TVector3d pos;
    TVector3d view;  // unit direction
};

// The distance from target along -view at which every corner of the box lies
// inside the picture: a corner at sideways offset x, upward offset y and
// depth offset z from the target is seen when |x| <= (d + z) and
// |y| <= (d + z) * height / width (the focal distance is half the width, so
// the view spans 45 degrees to each side).
double FittingDistance(const TAABB& box, const TVector3d& target, const TVector3d& view, double aspect) {
    const TVector3d up = UpFor(view);
    const TVector3d side = Vec3Cross(up, view);
    double distance = kMinViewDistance;
    for (int corner = 0; corner < 8; ++corner) {
        const TVector3d c{(corner & 1) != 0 ? box.b.x : box.a.x, (corner & 2) != 0 ? box.b.y : box.a.y,
                          (corner & 4) != 0 ? box.b.z : box.a.z};
        const TVector3d offset = Vec3Sub(c, target);
        const double depth = Vec3Dot(offset, view);
        distance = std::max({distance, std::fabs(Vec3Dot(offset, side)) - depth,
                             std::fabs(Vec3Dot(offset, up)) / aspect - depth});
    }
    return kCameraDistanceMargin * distance;
}

// From above and to the south (looking north, plan x to the right), just far
// enough to see the whole plan.
TCameraSetting DefaultCamera(const TAABB& box, int width, int height, const TVector3d& target) {
    const TVector3d view{0, -std::sin(kCameraElevation), std::cos(kCameraElevation)};
    const double aspect = static_cast<double>(height) / width;
    const double distance = box.empty ? kMinViewDistance : FittingDistance(box, target, view, aspect);
    return {Vec3Sub(target, Vec3Scale(view, distance)), view};
}

// false when the camera stands on the point it should look at.
bool SetUpCamera(TDefaultWorld& world, const TRenderOptions& o, const TAABB& box) {
    const TVector3d target = o.look ? *o.look : (box.empty ? TVector3d{} : BoxCentre(box));
    TCameraSetting camera = DefaultCamera(box, o.width, o.height, target);
    if (o.camera) {
        const TVector3d towards = Vec3Sub(target, *o.camera);
        if (!(Vec3Length(towards) > 1e-6)) {
            return false;
        }
        camera = {*o.camera, Vec3Normalize(towards)};
    }
    world.SetMode(true);
    world.SetCamera(camera.pos, camera.view, UpFor(camera.view));
    return true;
}

// The cab camera of a vehicle that ran from the start of the piece's first
// route: the eye 22 mm above the rail, 50 mm ahead, looking along the track.
bool SetUpCabCamera(TDefaultWorld& world, TElement* plan, const TRenderOptions& o, std::ostream& err) {
    constexpr double kStartSpeed = 15;
    constexpr double kEyeHeight = 22;
    constexpr double kEyeAhead = 50;
    TRideResult ride;
    std::string error;
    if (!RideOnPlan(plan, o.piece, "", "", kStartSpeed, o.ticks, ride, error)) {
        err << "planner-cli: " << error << '\n';
        return false;
    }
    const TVector3d eye = Vec3Add(Vec3Add(ride.pos, {0, kEyeHeight, 0}), Vec3Scale(ride.dir, kEyeAhead));
    world.SetMode(true);
    world.SetCamera(eye, ride.dir, UpFor(ride.dir));
    return true;
}

// Names the catalogues the plan needs but cannot find, once; true when
// there are such.
bool ReportMissingCatalogues(const std::string& planFile, const TElement* plan, std::ostream& err) {
    const std::vector<std::string> missing = MissingCatalogues(plan);
    if (missing.empty())
        return false;
    err << "planner-cli: " << planFile
        << " uses catalogues that are not installed; their pieces are not drawn:";
    for (std::size_t i = 0; i < missing.size(); ++i) err << (i == 0 ? " " : ", ") << missing[i];
    err << '\n';
    return true;
}

int ResultCode(const TCliLoad& plan, bool missingCatalogues) {
    if (!plan.ok)
        return kExitProblem;
    return missingCatalogues ? kExitMissingCatalogues : kExitOk;
}

}  // namespace

int RunRenderPlan(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TRenderOptions options;
    std::string error;
    if (!ParseRenderOptions(args, options, error)) {
        err << "planner-cli: " << error << '\n';
        return kExitUsage;
    }
    if (!RequireInputFile(options.plan, err)) {
        return kExitUsage;
    }
    const TCliCatalogue catalogue(err, options.verbose);
    const TCliLoad plan = LoadElementFileForCli(options.plan, err, options.verbose);
    if (!plan.root) {
        return kExitProblem;
    }
    const bool missingCatalogues = ReportMissingCatalogues(options.plan, plan.root.get(), err);
    TDefaultWorld world;
    world.SetSize(options.width, options.height);
    BuildPlanScene(plan.root.get(), &world);
    const TAABB box = world.GetAABB();
    const int layerOverride = options.wireframe ? kDrawModeWireFrame : 0;
    if (options.cab) {
        if (!SetUpCabCamera(world, plan.root.get(), options, err)) {
            return kExitProblem;
        }
        world.Render(layerOverride, false);
    } else if (options.view3d) {
        if (!SetUpCamera(world, options, box)) {
            err << "planner-cli: the camera stands on the point it looks at\n";
            return kExitUsage;
        }
        world.Render(layerOverride, false);
    } else {
        FitPlanView(world, box, options.width, options.height);
        world.Render2d(layerOverride, false, 0, 0, 0);
    }
    std::string reason;
    if (!world.SaveBMP(options.out, kBitmapBits, &reason)) {
        err << "planner-cli: cannot write " << options.out << ": " << reason << '\n';
        return kExitProblem;
    }
    out << "wrote " << options.out << '\n';
    return ResultCode(plan, missingCatalogues);
}

int RunExportPlan(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    bool verbose = false;
    for (const std::string& a : args) {
        if (a == kVerboseOption) {
            verbose = true;
        } else if (a.size() > 2 && a.starts_with("--")) {
            err << "planner-cli: unknown option " << a << '\n';
            return kExitUsage;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        err << "planner-cli: usage: planner-cli " << kExportPlanUsage << '\n';
        return kExitUsage;
    }
    const std::string& planFile = files[0];
    const std::string& outFile = files[1];
    const TExportKind kind = ExportKindOf(outFile);
    if (kind == TExportKind::None) {
        err << "planner-cli: " << outFile
            << ": the file name must end in .plt, .dxf, .svg, .html, .bmp or .emf\n";
        return kExitUsage;
    }
    if (!RequireInputFile(planFile, err)) {
        return kExitUsage;
    }
    const TCliCatalogue catalogue(err, verbose);
    const TCliLoad plan = LoadElementFileForCli(planFile, err, verbose);
    if (!plan.root) {
        return kExitProblem;
    }
    const bool missingCatalogues = ReportMissingCatalogues(planFile, plan.root.get(), err);
    TDefaultWorld world;
    BuildPlanScene(plan.root.get(), &world);
    const TAABB box = world.GetAABB();
    if (box.empty) {
        err << "planner-cli: " << planFile << " is empty: there is nothing to export\n";
        return kExitProblem;
    }
    const std::vector<TPlanText> texts = CollectAllPlanTexts(plan.root.get(), world);
    TExportOptions options;
    options.planName = std::filesystem::path(planFile).filename().string();
    // The size the plan window's export dialog proposes the first time.
    options.bitmapWidth = 1024;
    options.bitmapHeight = 768;
    if (!WriteOutputFile(outFile, ExportBytes(world, texts, kind, options), false, err)) {
        return kExitProblem;
    }
    out << "wrote " << outFile << '\n';
    return ResultCode(plan, missingCatalogues);
}
