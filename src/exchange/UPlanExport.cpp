/*
 * Picks an export format from the file name's extension, builds the print scene of the whole plan
 * or of its selection, renders it into bytes in memory and only then writes the file. Bitmaps
 * render the world into its own image, fitted to the chosen size. Metafiles go through the plan
 * printing code. DXF, HPGL, SVG and HTML stream the world's lines through a line exporter. The
 * bitmap size lives in the settings and is clamped both when read and when stored.
 */
#include "UPlanExport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>

#include "UFileWriter.h"
#include "ULineExporter.h"
#include "URaster.h"
#include "USVGExporter.h"
#include "USettings.h"

namespace {

// Bitmaps are written as the plan window shows them: 16 bits, 5-5-5.
constexpr int kBitmapBits = 16;
// The plan fills this share of the picture, leaving a thin white border.
constexpr double kFitShare = 0.98;

std::string UpperExtension(const std::string& fileName) {
    std::string ext = std::filesystem::path(fileName).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

// HTML and SVG share the SVG exporter. Bitmap, metafile and None get no line exporter, and
// ExportBytes never sends those kinds to DrawingBytes.
std::unique_ptr<TLineExport> LineExporterFor(TExportKind kind) {
    switch (kind) {
        case TExportKind::Hpgl:
            return std::make_unique<THPGL>();
        case TExportKind::Dxf:
            return std::make_unique<TDXF>();
        case TExportKind::Html:
        case TExportKind::Svg:
            return std::make_unique<TSVGExporter>();
        default:
            return nullptr;
    }
}

// Text for an HTML element's content.
std::string HtmlText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

// The texts of elements on drawn layers, for the formats that carry texts.
void WriteTexts(TLineExport& exporter, const std::vector<TPlanText>& texts) {
    for (const TPlanText& t : texts) {
        // Only texts on layers drawn normally or as wire frame are written; texts of other layers
        // are left out.
        if (t.layerDrawMode != kDrawModeNormal && t.layerDrawMode != kDrawModeWireFrame) {
            continue;
        }
        // The height goes out as a positive number, whatever sign the plan keeps.
        exporter.TextOut(t.pos.x, t.pos.z, 0, 0, t.text, std::fabs(t.heightMm));
    }
}

std::string DrawingBytes(TDefaultWorld& world, const std::vector<TPlanText>& texts, TExportKind kind,
                         const std::string& title) {
    std::unique_ptr<TLineExport> exporter = LineExporterFor(kind);
    std::ostringstream drawing(std::ios::binary);
    // The web page shows the drawing at the plan's size in millimetres.
    const bool page = kind == TExportKind::Html;
    if (page) {
        drawing << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << HtmlText(title)
                << "</title>\n</head>\n<body>\n";
    }
    exporter->Open(drawing);
    world.RenderToLineExporter(exporter.get());
    // HPGL receives the lines only, without the plan's texts.
    if (kind != TExportKind::Hpgl) {
        WriteTexts(*exporter, texts);
    }
    exporter->Close();
    if (page) {
        drawing << "\n</body>\n</html>\n";
    }
    return drawing.str();
}

// The plan from above, its box centred and fitted into the picture.
std::string BitmapBytes(TDefaultWorld& world, const TExportOptions& options) {
    const TAABB box = world.GetAABB();
    const int width = ClampExportSide(options.bitmapWidth);
    const int height = ClampExportSide(options.bitmapHeight);
    world.SetSize(width, height);
    // Each extent is at least 1, so that a plan flat in x or z does not divide by zero.
    const double ex = std::max(box.b.x - box.a.x, 1.0);
    const double ez = std::max(box.b.z - box.a.z, 1.0);
    // For example, a box 2000 by 500 in a 1024 by 768 picture gives min(0.512, 1.536) = 0.512, and
    // times 0.98 that is 0.50176.
    const double zoom = kFitShare * std::min(width / ex, height / ez);
    const TVector3d c = Vec3Scale(Vec3Add(box.a, box.b), 0.5);
    // The box centre in x and z moves to the origin and the plan is scaled by zoom; y is not
    // shifted, as the view is from above.
    world.SetTransform(MatrixMultiply(ScaleMatrix(zoom, zoom, zoom), TranslationMatrix(-c.x, 0, -c.z)));
    world.Render2d(options.style.wireframe ? kDrawModeWireFrame : 0, false, options.style.raster,
                   options.style.rasterX, options.style.rasterZ);
    return ImageToBMPBytes(*world.image, kBitmapBits);
}

}  // namespace

TExportKind ExportKindOf(const std::string& fileName) {
    const std::string ext = UpperExtension(fileName);
    if (ext == ".BMP") {
        return TExportKind::Bitmap;
    }
    if (ext == ".EMF") {
        return TExportKind::Metafile;
    }
    if (ext == ".DXF") {
        return TExportKind::Dxf;
    }
    if (ext == ".PLT") {
        return TExportKind::Hpgl;
    }
    if (ext == ".HTML" || ext == ".HTM") {
        return TExportKind::Html;
    }
    if (ext == ".SVG") {
        return TExportKind::Svg;
    }
    return TExportKind::None;
}

bool ExportKindHasSize(TExportKind kind) {
    return kind == TExportKind::Bitmap || kind == TExportKind::Metafile;
}

int ClampExportSide(int side) {
    return std::clamp(side, kExportMinSide, kExportMaxSide);
}

void ReadExportSize(TExportOptions& options) {
    // Missing settings give 1024 by 768; a stored 5000 comes back as 2048 and a stored 3 as 10.
    options.bitmapWidth = ClampExportSide(LocalRegistry->GetIntValueDef("Base.Export.LastBMPWidth", 1024));
    options.bitmapHeight = ClampExportSide(LocalRegistry->GetIntValueDef("Base.Export.LastBMPHeight", 768));
}

void StoreExportSize(const TExportOptions& options) {
    LocalRegistry->SetIntValue("Base.Export.LastBMPWidth", ClampExportSide(options.bitmapWidth));
    LocalRegistry->SetIntValue("Base.Export.LastBMPHeight", ClampExportSide(options.bitmapHeight));
}

std::string ExportBytes(TDefaultWorld& world, const std::vector<TPlanText>& texts, TExportKind kind,
                        const TExportOptions& options) {
    // An empty bounding box means nothing is drawn, so there are no bytes and no file.
    if (kind == TExportKind::None || world.GetAABB().empty) {
        return {};
    }
    switch (kind) {
        case TExportKind::Bitmap:
            return BitmapBytes(world, options);
        case TExportKind::Metafile:
            return PlanMetafile(world, texts, options.style, options.planName);
        default:
            return DrawingBytes(world, texts, kind, options.planName);
    }
}

TExportResult ExportPlanFile(TElement* plan, const std::vector<TElement*>& selection,
                             const std::string& fileName, const TExportOptions& options) {
    const TExportKind kind = ExportKindOf(fileName);
    if (kind == TExportKind::None) {
        return {TExportStatus::UnknownKind, {}};
    }
    if (options.selectionOnly && selection.empty()) {
        return {TExportStatus::NothingToExport, {}};
    }
    // A null selection pointer makes the scene hold the whole plan.
    const std::unique_ptr<TPlanPrintScene> scene =
        BuildPrintScene(plan, options.selectionOnly ? &selection : nullptr);
    // The texts are copied, so turning them off does not change the scene.
    std::vector<TPlanText> texts = scene->texts;
    if (!options.style.showTexts) {
        texts.clear();
    }
    const std::string bytes = ExportBytes(scene->world, texts, kind, options);
    // An empty result is reported as nothing to export, before any file is touched.
    if (bytes.empty()) {
        return {TExportStatus::NothingToExport, {}};
    }
    const TFileWriteResult written = WriteFileReplacing(fileName, bytes);
    if (!written.ok) {
        return {TExportStatus::WriteFailed, written.reason};
    }
    // The default result has status Written and no reason.
    return {};
}
