#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "PlanEditorTestSupport.h"
#include "UBasicElements.h"
#include "UPlanScene.h"
#include "URaster.h"

// The plan window patches its scene after an edit, an undo or a redo instead
// of building it anew. Whatever happened, the patched scene must be the scene
// a full build of the plan gives: the same objects in the same order with the
// same geometry, and the same picture.

[[maybe_unused]] const auto* const kInstallation =
    ::testing::AddGlobalTestEnvironment(new TInstallationEnvironment);

namespace {

// Centre line, rails, bedding outline and fill, sleepers, connector crosses
// and join ticks: a join tick shows whether a connector is joined, so a
// neighbour's object that was not rebuilt after a join or a deletion shows.
constexpr const char* kEverything = "127";

bool SameVertex(const TSceneVertex* a, const TSceneVertex* b) {
    return a->p.x == b->p.x && a->p.y == b->p.y && a->p.z == b->p.z && a->u == b->u && a->v == b->v;
}

// Everything of an object a renderer reads.
bool SameObject(const T3dObj& a, const T3dObj& b) {
    if (a.elementBase != b.elementBase || a.layer != b.layer || a.renderStyle != b.renderStyle ||
        a.isMoving != b.isMoving || a.GetNofVertices() != b.GetNofVertices() ||
        a.GetNofTriangles() != b.GetNofTriangles() || a.GetNofLines() != b.GetNofLines()) {
        return false;
    }
    for (int i = 0; i < a.GetNofTriangles(); ++i) {
        const TSceneTriangle& s = a.GetTriangles()[static_cast<std::size_t>(i)];
        const TSceneTriangle& t = b.GetTriangles()[static_cast<std::size_t>(i)];
        if (s.color != t.color || s.culled != t.culled || s.mask0 != t.mask0 ||
            (s.tex != nullptr ? s.tex->img : nullptr) != (t.tex != nullptr ? t.tex->img : nullptr) ||
            !SameVertex(s.vert[0], t.vert[0]) || !SameVertex(s.vert[1], t.vert[1]) ||
            !SameVertex(s.vert[2], t.vert[2])) {
            return false;
        }
    }
    for (int i = 0; i < a.GetNofLines(); ++i) {
        const TLine& l = a.GetLines()[static_cast<std::size_t>(i)];
        const TLine& m = b.GetLines()[static_cast<std::size_t>(i)];
        if (l.color != m.color || !SameVertex(l.a, m.a) || !SameVertex(l.b, m.b)) {
            return false;
        }
    }
    return true;
}

std::string ElementName(const T3dObj& obj) {
    const auto* e = dynamic_cast<const TElement*>(obj.elementBase);
    return e != nullptr ? e->name : "(none)";
}

// Empty when both worlds hold the same objects; else where they differ.
std::string SceneDifference(const TDefaultWorld& patched, const TDefaultWorld& built) {
    if (patched.GetNofElements() != built.GetNofElements()) {
        return "objects: " + std::to_string(patched.GetNofElements()) + " patched, " +
               std::to_string(built.GetNofElements()) + " built";
    }
    for (int i = 0; i < built.GetNofElements(); ++i) {
        const T3dObj& a = *patched.GetElement(i);
        const T3dObj& b = *built.GetElement(i);
        if (!SameObject(a, b)) {
            return "object " + std::to_string(i) + " (element " + ElementName(a) + " patched, " +
                   ElementName(b) + " built) differs";
        }
    }
    return "";
}

int DifferingPixels(const TImage& a, const TImage& b) {
    if (a.width != b.width || a.height != b.height) {
        return -1;
    }
    int differing = 0;
    for (int y = 0; y < a.height; ++y) {
        const std::uint16_t* ra = a.PixelRow(y);
        const std::uint16_t* rb = b.PixelRow(y);
        for (int x = 0; x < a.width; ++x) {
            differing += ra[x] != rb[x] ? 1 : 0;
        }
    }
    return differing;
}

class PlanSceneTest : public PlanEditorTest {
  protected:
    // The club plan with every piece drawn in the given view mode. The mode
    // is written into the file's text: the plan as read is where undo
    // starts from.
    void LoadClubPlan(const char* viewMode) {
        std::ifstream in(kInstallationFolder + "Pläne/Clubanlage.arf", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_NE(text.find("vm=\"58\""), std::string::npos);
        ASSERT_NO_FATAL_FAILURE(Adopt(WithViewMode(text, viewMode)));
        plan.ShowAll();
    }

    static std::string WithViewMode(std::string text, const char* viewMode) {
        const std::string saved = "vm=\"58\"";
        const std::string wanted = std::string("vm=\"") + viewMode + "\"";
        for (std::size_t at = text.find(saved); at != std::string::npos;
             at = text.find(saved, at + wanted.size())) {
            text.replace(at, saved.size(), wanted);
        }
        return text;
    }

    void LoadClubPlanInDetail() {
        ASSERT_NO_FATAL_FAILURE(LoadClubPlan(kEverything));
        const TElement* straight = Piece("55200");
        ASSERT_NE(straight, nullptr);
        plan.SelectPiece(straight);
    }

    std::vector<std::string> PieceNames() const {
        std::vector<std::string> names;
        const TElement* root = plan.Editor().base;
        for (int i = 0; i < root->GetNofSubElements(); ++i) {
            if (root->GetSubElement(i)->className == "RefExt")
                names.push_back(root->GetSubElement(i)->name);
        }
        return names;
    }

    void SelectOnly(const std::string& name) {
        plan.Editor().ClearSelection();
        plan.Editor().Select(Named(name));
    }

    // The patched scene against a full build of the plan, objects and
    // picture (as the edit's own redraw left it, which may have drawn only
    // the changed area); the step tells which edit came last.
    void ExpectSceneOfFullBuild(const std::string& step) {
        TDefaultWorld built;
        BuildPlanScene(plan.Editor().base, &built);
        ASSERT_EQ(SceneDifference(plan.World(), built), "") << step;
        built.SetSize(plan.ViewWidth(), plan.ViewHeight());
        built.SetTransform(plan.ViewTransform());
        built.Render2d(0, false, plan.showRaster, plan.rasterDX, plan.rasterDZ);
        EXPECT_EQ(DifferingPixels(plan.Raster(), *built.image), 0) << step;
    }

    // One random edit as the user makes it; its description.
    std::string RandomStep(std::mt19937& random) {
        const std::vector<std::string> pieces = PieceNames();
        std::uniform_int_distribution<std::size_t> anyPiece(0, pieces.size() - 1);
        const std::string name = pieces[anyPiece(random)];
        switch (std::uniform_int_distribution<int>(0, 6)(random)) {
            case 0: {
                SelectOnly(name);
                plan.DeleteSelection();
                return "delete " + name;
            }
            case 1: {
                SelectOnly(name);
                plan.Editor().Select(Named(pieces[anyPiece(random)]));
                plan.CutSelection();
                return "cut two pieces from " + name;
            }
            case 2: {
                SelectOnly(name);
                plan.FollowingElement();
                plan.AcceptInsertion();
                return "insert at " + name;
            }
            case 3: {
                const auto* piece = dynamic_cast<const TBasicElement*>(Named(name));
                const TVector2d at = plan.PlanToScreen(piece->pos);
                const int x = static_cast<int>(at.x);
                const int y = static_cast<int>(at.y);
                const TPlanShiftState left{false, false, false, true, false, false};
                SelectOnly(name);
                plan.MouseDown(TPlanMouseButton::Left, left, x, y);
                plan.MouseMove(left, x + 25, y + 10);
                plan.MouseMove(left, x + 45, y - 20);
                plan.MouseUp(TPlanMouseButton::Left, TPlanShiftState{}, x + 45, y - 20);
                return "move " + name;
            }
            case 4:
            case 5:
                plan.Undo();
                return "undo";
            default:
                plan.Redo();
                return "redo";
        }
    }
};

}  // namespace

// A seeded sequence of deletions, cuts, insertions, moves by the mouse,
// undos and redos on the club plan; after every step the patched scene is
// the fully built one.
TEST_F(PlanSceneTest, APatchedSceneEqualsAFullBuildAfterEveryStepOfRandomEditsUndosAndRedos) {
    LoadClubPlanInDetail();
    for (const unsigned seed : {7u, 1234u, 99991u}) {
        std::mt19937 random(seed);
        std::string history = "seed " + std::to_string(seed) + ":";
        for (int step = 0; step < 40; ++step) {
            history += " " + RandomStep(random) + ";";
            ExpectSceneOfFullBuild(history);
            if (HasFatalFailure())
                return;
        }
    }
}

// The patch is a patch: an edit rebuilds the objects of the elements it
// changed (the piece and the neighbours whose connectors it freed) and keeps
// every other object as it was, also when an undo put a new tree in place.
TEST_F(PlanSceneTest, AnEditAndItsUndoRebuildOnlyTheObjectsOfTheElementsTheyChanged) {
    std::string row = PikoRowPlan(5);
    for (std::size_t at = row.find("<RefExt"); at != std::string::npos; at = row.find("<RefExt", at + 1)) {
        row.insert(at + 7, std::string(" vm=\"") + kEverything + "\"");
    }
    ASSERT_NO_FATAL_FAILURE(Adopt(row));
    const auto objectOf = [this](const std::string& name) -> const T3dObj* {
        for (int i = 0; i < plan.World().GetNofElements(); ++i) {
            if (plan.World().GetElement(i)->elementBase == Named(name))
                return plan.World().GetElement(i);
        }
        return nullptr;
    };
    const T3dObj* far = objectOf("1");
    const T3dObj* neighbour = objectOf("2");
    ASSERT_NE(far, nullptr);
    SelectOnly("3");
    plan.DeleteSelection();
    EXPECT_EQ(objectOf("1"), far);
    EXPECT_NE(objectOf("2"), neighbour);
    EXPECT_EQ(objectOf("3"), nullptr);
    ExpectSceneOfFullBuild("delete 3");
    far = objectOf("1");
    plan.Undo();
    // Undo put a new tree in place; the far piece's object now shows the
    // new tree's element of its name.
    EXPECT_EQ(objectOf("1"), far);
    ASSERT_NE(objectOf("3"), nullptr);
    ExpectSceneOfFullBuild("undo");
}

// After an edit the view draws only the area the edit changed: a pixel far
// from it keeps whatever the raster held, and the changed area comes out as
// a whole redraw draws it.
TEST_F(PlanSceneTest, AnEditRedrawsOnlyTheAreaItChanged) {
    ASSERT_NO_FATAL_FAILURE(Adopt(PikoRowPlan(8)));
    plan.ShowAll();
    // Beside the last piece, far from the second one; raster rows count
    // from the bottom.
    const TVector2d far = plan.PlanToScreen({1800, 0, -150});
    const int x = static_cast<int>(far.x);
    const int y = plan.ViewHeight() - static_cast<int>(far.y);
    ASSERT_EQ(plan.Raster().GetPixel(x, y), 0x7FFF);
    auto& raster = const_cast<TImage&>(plan.Raster());
    raster.PixelRow(y)[x] = 0x1234;
    SelectOnly("2");
    plan.DeleteSelection();
    EXPECT_EQ(plan.Raster().GetPixel(x, y), 0x1234);
    raster.PixelRow(y)[x] = 0x7FFF;
    ExpectSceneOfFullBuild("delete 2");
    // Zooming changes every pixel: the whole view is drawn.
    raster.PixelRow(y)[x] = 0x1234;
    plan.ZoomStep(true);
    plan.ZoomStep(false);
    EXPECT_NE(plan.Raster().GetPixel(x, y), 0x1234);
}

// Plans that cannot be matched by name (damaged files) are built whole after
// every edit, and are still right.
TEST_F(PlanSceneTest, APlanWithSharedOrMissingNamesIsBuiltWholeAndStaysRight) {
    struct TCase {
        const char* what;
        const char* secondName;
    };
    for (const TCase& c : {TCase{"a name twice", "1"}, TCase{"no name", ""}}) {
        std::string text = PikoRowPlan(3);
        const std::string second = "name=\"2\"";
        text.replace(text.find(second), second.size(), std::string("name=\"") + c.secondName + "\"");
        ASSERT_NO_FATAL_FAILURE(Adopt(text));
        SelectOnly("3");
        plan.DeleteSelection();
        ExpectSceneOfFullBuild(std::string(c.what) + ": delete");
        plan.Undo();
        ExpectSceneOfFullBuild(std::string(c.what) + ": undo");
    }
}

namespace {

std::vector<std::uint16_t> Pixels(const TImage& image) {
    std::vector<std::uint16_t> pixels;
    for (int y = 0; y < image.height; ++y) {
        pixels.insert(pixels.end(), image.PixelRow(y), image.PixelRow(y) + image.width);
    }
    return pixels;
}

// A pixel looks different when a channel differs by more than this many of
// its 31 steps.
constexpr int kVisibleStep = 4;
constexpr std::uint16_t kWhite = 0x7FFF;

bool VisiblyDifferent(std::uint16_t a, std::uint16_t b) {
    for (const int shift : {0, 5, 10}) {
        if (std::abs(((a >> shift) & 31) - ((b >> shift) & 31)) > kVisibleStep)
            return true;
    }
    return false;
}

// The share of the pixels drawn in either picture that look different.
double DifferingShareOfDrawn(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
    int drawn = 0;
    int differing = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == kWhite && b[i] == kWhite)
            continue;
        ++drawn;
        differing += VisiblyDifferent(a[i], b[i]) ? 1 : 0;
    }
    return drawn > 0 ? static_cast<double>(differing) / drawn : 1.0;
}

}  // namespace

// Level of detail changes what is drawn, not what is seen: at zooms from a
// quarter of the whole plan's fit to single sleepers, in the plan view and
// in 3D, the picture with detail levels and the one with every primitive
// drawn as it is differ in a few of the drawn pixels at most.
TEST_F(PlanSceneTest, DetailLevelsLookLikeTheFullGeometryAtEveryZoomIn2dAnd3d) {
    constexpr double kMaxShare = 0.03;
    bool levelsUsed = false;
    plan.SetViewSize(1280, 720);
    for (const char* viewMode : {"27", "58"}) {
        ASSERT_NO_FATAL_FAILURE(LoadClubPlan(viewMode));
        const double fit = plan.factor;
        TDefaultWorld& world = plan.World();
        for (const double zoom : {0.25, 0.5, 1.0, 3.0, 10.0}) {
            plan.factor = fit * zoom;
            world.levelOfDetail = true;
            plan.Redraw();
            const std::vector<std::uint16_t> withLevels = Pixels(plan.Raster());
            for (int i = 0; i < world.GetNofElements(); ++i) {
                levelsUsed = levelsUsed || world.GetElement(i)->DetailFor(plan.factor) != nullptr;
            }
            world.levelOfDetail = false;
            plan.Redraw();
            EXPECT_LT(DifferingShareOfDrawn(withLevels, Pixels(plan.Raster())), kMaxShare)
                << "vm " << viewMode << ", plan view at " << zoom << " x the fitted zoom";
        }
        // 3D: from above the front edge, the whole layout in view, and from
        // further away.
        const TAABB box = world.GetAABB();
        const TVector3d middle = Vec3Scale(Vec3Add(box.a, box.b), 0.5);
        const double length = box.b.x - box.a.x;
        world.SetMode(true);
        for (const double distance : {0.6, 1.2, 2.5}) {
            const TVector3d eye{middle.x, 0.45 * distance * length, box.a.z - 0.35 * distance * length};
            const TVector3d view = Vec3Normalize(Vec3Sub(middle, eye));
            const TVector3d right = Vec3Normalize(Vec3Cross({0, 1, 0}, view));
            world.SetCamera(eye, view, Vec3Cross(view, right));
            world.levelOfDetail = true;
            world.Render(0, false);
            const std::vector<std::uint16_t> withLevels = Pixels(*world.image);
            world.levelOfDetail = false;
            world.Render(0, false);
            EXPECT_LT(DifferingShareOfDrawn(withLevels, Pixels(*world.image)), kMaxShare)
                << "vm " << viewMode << ", 3D at " << distance << " x the layout's length";
        }
        world.SetMode(false);
        world.levelOfDetail = true;
    }
    EXPECT_TRUE(levelsUsed);
}
