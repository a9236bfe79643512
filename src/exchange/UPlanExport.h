#pragma once

#include <string>
#include <vector>

#include "UPlanPrint.h"

class TElement;

// Export of the plan (or of its selection) into outside formats, chosen by
// the file's extension: a 16-bit bitmap, an enhanced metafile, DXF with the
// plan's texts, HPGL, an SVG drawing of the plan's size in millimetres with
// its texts, or a web page holding that drawing. The file is built in memory
// and written in one piece, so a failed export leaves the previous file whole.

enum class TExportKind { None, Bitmap, Metafile, Dxf, Hpgl, Html, Svg };

// The kind of the file's extension, compared without regard to case; None for
// any other extension (nothing is written then).
TExportKind ExportKindOf(const std::string& fileName);
// Bitmaps and metafiles ask for a picture size in the export dialog.
bool ExportKindHasSize(TExportKind kind);

// The picture size fields of the export dialog accept this range.
inline constexpr int kExportMinSide = 10;
inline constexpr int kExportMaxSide = 2048;
// A typed side brought into the field's range.
int ClampExportSide(int side);

struct TExportOptions {
    bool selectionOnly = false;  // only the selected top-level elements
    int bitmapWidth = 1024;      // pixels, bitmaps only
    int bitmapHeight = 768;
    TPlanPrintStyle style;
    // The plan's file name without folder: the page title and the metafile's
    // description.
    std::string planName;
};

// The picture size of the bitmap export from the settings
// ("Base.Export.LastBMPWidth", "Base.Export.LastBMPHeight"), clamped, and
// storing a confirmed size back.
void ReadExportSize(TExportOptions& options);
void StoreExportSize(const TExportOptions& options);

enum class TExportStatus { Written, UnknownKind, NothingToExport, WriteFailed };

struct TExportResult {
    TExportStatus status = TExportStatus::Written;
    std::string reason;  // the system's words when the write failed
    bool Ok() const { return status == TExportStatus::Written; }
};

// The bytes of an export of the scene; empty for TExportKind::None or an
// empty scene.
std::string ExportBytes(TDefaultWorld& world, const std::vector<TPlanText>& texts, TExportKind kind,
                        const TExportOptions& options);

// Exports plan (with options.selectionOnly only the elements in selection)
// into fileName (ExportPlan of the plan window).
TExportResult ExportPlanFile(TElement* plan, const std::vector<TElement*>& selection,
                             const std::string& fileName, const TExportOptions& options);
