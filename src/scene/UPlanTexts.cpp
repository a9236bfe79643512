#include "UPlanTexts.h"

#include <cmath>

#include "UScreenMapping.h"

namespace {

// Fonts higher than this are left out: only a zoom far into a single letter
// reaches it, and platform font engines allocate glyphs of that size.
constexpr double kMaxTextHeight = 1 << 16;

bool ShownOnLayer(const TPlanText& t, bool skipSelected) {
    const bool layerShowsTexts = t.layerDrawMode == kDrawModeWireFrame || t.layerDrawMode == kDrawModeNormal;
    return layerShowsTexts && !(skipSelected && t.selected) && !t.text.empty();
}

// The pixel height of the text's font, or 0 when it is not to be drawn.
int FontHeightOf(const TPlanText& t, double zoom) {
    const double height = RoundHalfEven(std::fabs(t.heightMm * zoom));
    if (!(height >= 1 && height <= kMaxTextHeight)) {
        return 0;
    }
    if (t.hideWhenSmall && height <= kMinReadableTextHeight) {
        return 0;
    }
    return static_cast<int>(height);
}

}  // namespace

void DrawPlanTexts(TCanvas* canvas, int wHalf, int hHalf, const TMatrix4x4& m,
                   std::span<const TPlanText> texts, bool skipSelected) {
    if (canvas == nullptr) {
        return;
    }
    canvas->SetBrushStyle(TBrushStyle::Clear);
    canvas->SetFont(TCanvasFont{});  // "Arial", no style, black
    for (const TPlanText& t : texts) {
        if (!ShownOnLayer(t, skipSelected)) {
            continue;
        }
        const int height = FontHeightOf(t, m[0][0]);
        if (height == 0) {
            continue;
        }
        const TVector3d q = ApplyTransform(m, t.pos);
        int x = 0;
        int y = 0;
        if (!ToCanvasCoordinate(wHalf + q.x, x) || !ToCanvasCoordinate(q.z - hHalf, y)) {
            continue;
        }
        TCanvasFont font = t.font;
        font.height = height;
        canvas->SetFont(font);
        canvas->TextOut(x, -y, t.text);
    }
}

std::string ReferenceNameText(std::string_view refname, int rns) {
    if (rns == 0) {
        return {};
    }
    if (rns == 1) {
        const std::size_t blank = refname.find(' ');
        return std::string(blank == std::string_view::npos ? refname : refname.substr(0, blank + 1));
    }
    return std::string(refname);
}

std::vector<TPlanText> MeasuringLineTexts(std::span<const TVector3d> points, bool closed, double heightMm) {
    std::vector<TPlanText> texts;
    const std::size_t n = points.size();
    if (n < 2) {
        return texts;
    }
    const std::size_t nofEdges = closed && n > 2 ? n : n - 1;
    for (std::size_t i = 0; i < nofEdges; ++i) {
        const TVector3d& a = points[i];
        const TVector3d& b = points[(i + 1) % n];
        const double length = RoundHalfEven(Vec3Dist(a, b));
        if (!std::isfinite(length) || std::fabs(length) > 1e15) {
            continue;  // no digits to show for a damaged point
        }
        TPlanText t;
        t.pos = Vec3Scale(Vec3Add(a, b), 0.5);
        t.text = std::to_string(static_cast<long long>(length));
        t.heightMm = heightMm;
        t.hideWhenSmall = false;
        texts.push_back(std::move(t));
    }
    return texts;
}
