/*
 * Unit tests for the default world and its scene objects, driven only through public calls. Each
 * test builds a fresh TDefaultWorld or a stand-alone T3dObj and then checks the state that
 * results. The checks cover who owns and frees objects, how layer draw modes reach objects, how
 * camera and size settings shape projection, how bounding boxes and spheres are formed, and which
 * vertices, triangles and lines an object accepts. Counting subclasses record live instances so
 * that ownership can be checked after Clear, RemoveObject and destruction. The fixture resets
 * those counters before every test, because they are static and would otherwise carry over from
 * one test to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "UDefaultI3d.h"
#include "UIntermediate.h"
#include "URaster.h"

// The scene interfaces must stay abstract: only the default world implements them.
static_assert(std::is_abstract_v<TVertex>);
static_assert(std::is_abstract_v<TTexture>);
static_assert(std::is_abstract_v<TIntermediate>);
static_assert(std::is_abstract_v<TInterWorld>);

namespace {

// Non-finite coordinates, used to check that bounding boxes and geometry reject points that are
// not ordinary numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Scene objects and elements that count their live instances, so that the
// tests can see who frees what.
class TCountedObj : public T3dObj {
public:
    // Counts up on construction and down in the virtual destructor, so a delete by the world
    // through a base pointer shows up in live.
    TCountedObj() { ++live; }
    ~TCountedObj() override { --live; }
    static int live;
};
int TCountedObj::live = 0;

// Stands in for the element an object refers to through SetElementBase; its count shows whether
// the scene ever deletes that element.
class TCountedElement : public TObject {
public:
    TCountedElement() { ++live; }
    ~TCountedElement() override { --live; }
    static int live;
};
int TCountedElement::live = 0;

class SceneTest : public ::testing::Test {
protected:
    // The live counters are static, so they are zeroed before each test; otherwise objects leaked
    // or kept by one test would shift the expected counts in the next.
    void SetUp() override {
        TCountedObj::live = 0;
        TCountedElement::live = 0;
    }
};

struct TCounters {
    // Every field starts at -1, so a counter that GetCounters fails to write shows up as -1
    // instead of a believable zero.
    int vertices = -1;
    int triangles = -1;
    int lines = -1;
    int objects = -1;
};

TCounters CountersOf(TInterWorld& world) {
    TCounters c;
    world.GetCounters(c.vertices, c.triangles, c.lines, c.objects);
    return c;
}

// An object with one triangle and one line over three vertices.
T3dObj* MakeTriangleObject(TDefaultWorld& world, int layer, const TVector3d& offset = {}) {
    // The object is returned unowned: callers either pass it to AddObject, after which the world
    // frees it, or free it themselves. Its corners sit at offset plus (0,0,0), (10,0,0) and
    // (0,0,10), so with offset (100,20,5) its box runs from (100,20,5) to (110,20,15).
    T3dObj* obj = world.CreateIntermediate();
    TVertex* a = obj->AddVertex(Vec3Add(offset, {0, 0, 0}));
    TVertex* b = obj->AddVertex(Vec3Add(offset, {10, 0, 0}));
    TVertex* c = obj->AddVertex(Vec3Add(offset, {0, 0, 10}));
    // All three corners come from this same object, which is required, because an object ignores
    // triangles and lines that use vertices it did not hand out.
    obj->AddTriangle(a, b, c, 0xFF0000, false, nullptr, false);
    obj->AddLine(a, b, 0x00FF00);
    obj->SetLayer(layer);
    return obj;
}

// Lists the world's objects by index, so comparing the result with an expected vector also checks
// their order.
std::vector<T3dObj*> ObjectsOf(const TDefaultWorld& world) {
    std::vector<T3dObj*> result;
    for (int i = 0; i < world.GetNofElements(); ++i) {
        result.push_back(world.GetElement(i));
    }
    return result;
}

// The default tolerance of 1e-12 accepts rounding from matrix transforms while still catching any
// real difference.
void ExpectVector(const TVector3d& actual, const TVector3d& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ------------------------------------------------------------------ world

TEST_F(SceneTest, NewWorldHasAllLayersNormalAnEmptyBoxAndZeroCounters) {
    TDefaultWorld world;
    // Every layer from 0 to kNofLayers - 1 must start in normal mode; ASSERT stops at the first
    // wrong layer instead of reporting every one.
    for (int layer = 0; layer < kNofLayers; ++layer) {
        ASSERT_EQ(world.GetLayerDrawMode(layer), kDrawModeNormal) << "layer " << layer;
    }
    EXPECT_TRUE(world.GetAABB().empty);
    const TCounters c = CountersOf(world);
    EXPECT_EQ(c.vertices, 0);
    EXPECT_EQ(c.triangles, 0);
    EXPECT_EQ(c.lines, 0);
    EXPECT_EQ(c.objects, 0);
    // Before any SetSize call, a new world has a 64 by 64 raster and distpp 1000.
    EXPECT_EQ(world.image->width, 64);
    EXPECT_EQ(world.image->height, 64);
    EXPECT_EQ(world.distpp, 1000.0);
    EXPECT_FALSE(world.cameraMode);
    EXPECT_TRUE(world.SupportsMoveOptimization());
}

TEST_F(SceneTest, CreateIntermediateGivesAnEmptyObjectTheWorldDoesNotHoldYet) {
    TDefaultWorld world;
    // The unique_ptr owns the object because the world holds nothing until AddObject; a new object
    // starts on layer 0, in hidden mode, with no world and no element.
    std::unique_ptr<T3dObj> obj(world.CreateIntermediate());
    EXPECT_TRUE(obj->bb.empty);
    EXPECT_EQ(obj->GetNofVertices(), 0);
    EXPECT_EQ(obj->GetNofTriangles(), 0);
    EXPECT_EQ(obj->GetNofLines(), 0);
    EXPECT_EQ(obj->layer, 0);
    EXPECT_EQ(obj->renderStyle, kDrawModeHidden);
    EXPECT_FALSE(obj->isMoving);
    EXPECT_EQ(obj->elementBase, nullptr);
    EXPECT_EQ(world.GetNofElements(), 0);
}

TEST_F(SceneTest, ObjectsCreatedAfterClearStartEmptyEvenWhenTheirStorageIsReused) {
    TDefaultWorld world;
    TCountedElement element;
    // Each object gets an element, the moving flag and a texture, so any of these left behind in
    // reused storage would show up after Clear.
    for (int i = 0; i < 3; ++i) {
        T3dObj* obj = MakeTriangleObject(world, 42);
        obj->SetElementBase(&element);
        obj->SetIsMoving(true);
        obj->AddTextureFromDib(world.image.get());
        world.AddObject(obj);
    }
    // Clear frees the three objects, so the CreateIntermediate calls below may get the same
    // storage back; each new object must still come out in the default state.
    world.Clear();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<T3dObj> obj(world.CreateIntermediate());
        EXPECT_TRUE(obj->bb.empty);
        EXPECT_FALSE(obj->bsValid);
        EXPECT_EQ(obj->GetNofVertices(), 0);
        EXPECT_EQ(obj->GetNofTriangles(), 0);
        EXPECT_EQ(obj->GetNofLines(), 0);
        EXPECT_EQ(obj->layer, 0);
        EXPECT_EQ(obj->renderStyle, kDrawModeHidden);
        EXPECT_FALSE(obj->isMoving);
        EXPECT_EQ(obj->elementBase, nullptr);
        EXPECT_EQ(obj->GetWorld(), nullptr);
        // It can be built and added like any new object.
        obj->AddVertex({1, 1, 1});
        world.AddObject(obj.release());
    }
    // Each of the four added objects has one vertex, so the world totals four.
    EXPECT_EQ(CountersOf(world).vertices, 4);
}

TEST_F(SceneTest, FactoryReturnsANewDefaultWorldEachCall) {
    // CreateDefaultWorld is used through the factory type, the way a caller that only knows
    // TInterWorld obtains a world.
    const TWorldFactory factory = CreateDefaultWorld;
    std::unique_ptr<TInterWorld> first(factory());
    std::unique_ptr<TInterWorld> second(factory());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    // The factory's result is a TDefaultWorld underneath, so the cast succeeds and its layer table
    // starts out normal.
    auto* world = dynamic_cast<TDefaultWorld*>(first.get());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetLayerDrawMode(0), kDrawModeNormal);
    // Usable through the interface alone, as a plan window uses it.
    TIntermediate* obj = first->CreateIntermediate();
    obj->AddVertex({1, 2, 3});
    first->AddObject(obj);
    EXPECT_EQ(CountersOf(*first).vertices, 1);
}

TEST_F(SceneTest, CountersSumAllObjects) {
    TDefaultWorld world;
    world.AddObject(MakeTriangleObject(world, 0));
    world.AddObject(MakeTriangleObject(world, 5));
    T3dObj* big = world.CreateIntermediate();
    for (int i = 0; i < 100; ++i) {
        big->AddVertex({double(i), 0, 0});
    }
    world.AddObject(big);
    world.AddObject(world.CreateIntermediate());
    const TCounters c = CountersOf(world);
    // The two triangle objects give 3 vertices, 1 triangle and 1 line each, the big object adds
    // 100 vertices and nothing else, and the empty object adds only to the object count, giving
    // 106, 2, 2 and 4.
    EXPECT_EQ(c.vertices, 3 + 3 + 100);
    EXPECT_EQ(c.triangles, 2);
    EXPECT_EQ(c.lines, 2);
    EXPECT_EQ(c.objects, 4);
}

// ------------------------------------------------------- layers and modes

TEST_F(SceneTest, AddObjectTakesTheLayerModeOfThatMomentUntilRefreshLayers) {
    // Each case sets one mode before AddObject and a different one after it, so the test can tell
    // which moment's mode an object carries.
    struct TCase {
        int layer;
        int modeBeforeAdd;
        int modeAfterAdd;
    };
    const TCase cases[] = {
        {0, kDrawModeHidden, kDrawModeNormal},
        {7, kDrawModeWireFrame, kDrawModeFaint},
        {1023, kDrawModeFaint, kDrawModeHidden},
        {512, kDrawModeNormal, kDrawModeWireFrame},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.layer);
        TDefaultWorld world;
        world.SetLayerDrawMode(tc.layer, tc.modeBeforeAdd);
        T3dObj* obj = MakeTriangleObject(world, tc.layer);
        // The second object always sits on a layer other than tc.layer (1 when tc.layer is 0,
        // otherwise 0), so it shows that a mode change touches only its own layer.
        T3dObj* other = MakeTriangleObject(world, tc.layer == 0 ? 1 : 0);
        world.AddObject(obj);
        world.AddObject(other);
        EXPECT_EQ(obj->renderStyle, tc.modeBeforeAdd);
        EXPECT_EQ(other->renderStyle, kDrawModeNormal);

        // Changing a layer's mode does not reach objects already added; only RefreshLayers copies
        // the new mode into renderStyle.
        world.SetLayerDrawMode(tc.layer, tc.modeAfterAdd);
        EXPECT_EQ(obj->renderStyle, tc.modeBeforeAdd);
        world.RefreshLayers();
        EXPECT_EQ(obj->renderStyle, tc.modeAfterAdd);
        EXPECT_EQ(other->renderStyle, kDrawModeNormal);
    }
}

TEST_F(SceneTest, LayerNumbersOutsideTheTableNeitherCrashNorHide) {
    TDefaultWorld world;
    // These are values just outside the table plus the extremes of int, to catch both off-by-one
    // bounds checks and overflow in index arithmetic.
    for (int layer : {-1, kNofLayers, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(layer);
        // For such layers SetLayerDrawMode is ignored and GetLayerDrawMode reports normal, so an
        // object placed on them is still drawn.
        world.SetLayerDrawMode(layer, kDrawModeHidden);
        EXPECT_EQ(world.GetLayerDrawMode(layer), kDrawModeNormal);
        T3dObj* obj = MakeTriangleObject(world, layer);
        world.AddObject(obj);
        EXPECT_EQ(obj->renderStyle, kDrawModeNormal);
    }
    // The ignored calls did not spill into the first or last real layer.
    EXPECT_EQ(world.GetLayerDrawMode(0), kDrawModeNormal);
    EXPECT_EQ(world.GetLayerDrawMode(kNofLayers - 1), kDrawModeNormal);
    world.RefreshLayers();
    // The four out-of-range objects were all still added, so the world holds four.
    EXPECT_EQ(CountersOf(world).objects, 4);
}

// ------------------------------------------------------ object management

TEST_F(SceneTest, RemovingFromTheMiddleKeepsTheOrderAndASecondRemoveDoesNothing) {
    TDefaultWorld world;
    std::vector<T3dObj*> objs;
    for (int i = 0; i < 5; ++i) {
        objs.push_back(MakeTriangleObject(world, 0));
        world.AddObject(objs.back());
    }
    // RemoveObject hands the object back to the caller, so the test takes ownership of it here in
    // order to free it at the end.
    std::unique_ptr<T3dObj> removed(objs[2]);
    world.RemoveObject(objs[2]);
    // The remaining objects keep their relative order, so removal shifts later objects down rather
    // than moving the last one into the gap.
    EXPECT_EQ(ObjectsOf(world), (std::vector<T3dObj*>{objs[0], objs[1], objs[3], objs[4]}));
    EXPECT_EQ(removed->GetWorld(), nullptr);

    // The object is no longer in the world, so a second RemoveObject finds nothing and changes
    // nothing.
    world.RemoveObject(objs[2]);
    EXPECT_EQ(ObjectsOf(world), (std::vector<T3dObj*>{objs[0], objs[1], objs[3], objs[4]}));

    // Objects that were never in this world, and none, leave it alone.
    std::unique_ptr<T3dObj> stranger(world.CreateIntermediate());
    world.RemoveObject(stranger.get());
    world.RemoveObject(nullptr);
    EXPECT_EQ(world.GetNofElements(), 4);
}

TEST_F(SceneTest, WorldFreesItsObjectsOnClearAndDestructionButNotRemovedOnes) {
    auto element = std::make_unique<TCountedElement>();
    // This object stays owned by the test throughout and passes through the world only briefly, so
    // the world must never free it.
    auto removed = std::make_unique<TCountedObj>();
    {
        TDefaultWorld world;
        for (int i = 0; i < 3; ++i) {
            auto* obj = new TCountedObj();
            obj->SetElementBase(element.get());
            world.AddObject(obj);
        }
        // Three objects are in the world, plus the one held by removed.
        EXPECT_EQ(TCountedObj::live, 4);
        world.Clear();
        // Clear deleted the three world objects but not the element they share, which leaves only
        // removed alive.
        EXPECT_EQ(TCountedObj::live, 1);
        EXPECT_EQ(world.GetNofElements(), 0);
        world.Clear();  // clearing an empty world is harmless

        world.AddObject(new TCountedObj());
        world.AddObject(removed.get());
        world.RemoveObject(removed.get());
        // One object is held by the world, plus removed, which RemoveObject handed back rather
        // than freeing.
        EXPECT_EQ(TCountedObj::live, 2);
    }
    // The destructor freed the one object left in the world; the removed one
    // is the caller's again and the element was never the scene's.
    EXPECT_EQ(TCountedObj::live, 1);
    EXPECT_EQ(TCountedElement::live, 1);
    EXPECT_EQ(removed->GetWorld(), nullptr);
}

TEST_F(SceneTest, AnObjectIsNeverOwnedTwice) {
    TDefaultWorld world;
    TDefaultWorld otherWorld;
    auto* obj = new TCountedObj();
    world.AddObject(obj);
    // Adding an object that already has a world is ignored, whether that world is this one or
    // another, and a null object is ignored too.
    world.AddObject(obj);       // already in this world
    otherWorld.AddObject(obj);  // owned by another world
    world.AddObject(nullptr);
    EXPECT_EQ(world.GetNofElements(), 1);
    EXPECT_EQ(otherWorld.GetNofElements(), 0);
    EXPECT_EQ(obj->GetWorld(), &world);

    // Once handed back it may go to another world.
    world.RemoveObject(obj);
    otherWorld.AddObject(obj);
    EXPECT_EQ(obj->GetWorld(), &otherWorld);
    otherWorld.Clear();
    // Clearing the other world deleted the object, so no counted object is left alive.
    EXPECT_EQ(TCountedObj::live, 0);
}

TEST_F(SceneTest, AddObjectKeepsTheKeptBackgroundsValidAndClearDropsThem) {
    TDefaultWorld world;
    // The kept backgrounds are the two moveOpt flags; they are set by hand here to see which calls
    // reset them.
    world.SetMoveOptimization(true);
    world.moveOpt2dValid = true;
    world.moveOpt3dValid = true;
    // Adding an object leaves both kept backgrounds valid.
    world.AddObject(MakeTriangleObject(world, 0));
    EXPECT_TRUE(world.moveOpt2dValid);
    EXPECT_TRUE(world.moveOpt3dValid);
    // Clear invalidates both kept backgrounds but leaves the optimisation itself switched on.
    world.Clear();
    EXPECT_FALSE(world.moveOpt2dValid);
    EXPECT_FALSE(world.moveOpt3dValid);
    EXPECT_TRUE(world.optimizeMoves);
}

// -------------------------------------------------------------- the view

TEST_F(SceneTest, ViewChangesStoreTheirStateAndInvalidateKeptBackgrounds) {
    TDefaultWorld world;
    const TVector3d eye{100, 50, -200};
    const TVector3d dir{0, 0, 1};
    const TVector3d up{0, 1, 0};
    world.moveOpt2dValid = world.moveOpt3dValid = true;
    // The camera transform moves the eye to the origin and looks along dir. The eye maps to
    // (0,0,0), and the point 1000 units ahead of it, (100,50,-200) plus (0,0,1000), maps to
    // (0,0,1000).
    world.SetCamera(eye, dir, up);
    ExpectVector(world.pos, eye);
    ExpectVector(world.lookAt, dir);
    ExpectVector(world.up, up);
    ExpectVector(TransformPoint(world.transform, eye), {0, 0, 0});
    ExpectVector(TransformPoint(world.transform, {100, 50, 800}), {0, 0, 1000});
    // Any camera change invalidates both kept backgrounds, since they were drawn from the old
    // view.
    EXPECT_FALSE(world.moveOpt2dValid || world.moveOpt3dValid);

    world.moveOpt2dValid = world.moveOpt3dValid = true;
    const TMatrix4x4 plan = ScaleMatrix(2, 2, 2);
    // SetTransform replaces the transform directly, here with a uniform scale by 2, and it also
    // invalidates both kept backgrounds.
    world.SetTransform(plan);
    ExpectVector(TransformPoint(world.transform, {1, 2, 3}), {2, 4, 6});
    EXPECT_FALSE(world.moveOpt2dValid || world.moveOpt3dValid);

    world.SetMode(true);
    EXPECT_TRUE(world.cameraMode);
}

TEST_F(SceneTest, SetSizeResizesTheRasterAndSetsANinetyDegreeFieldOfView) {
    struct TCase {
        int w, h;
        int expectedW, expectedH;
        double expectedDistpp;
    };
    // distpp is half the clamped width, which gives a ninety-degree horizontal field of view: 640
    // gives 320 and 3 gives 1.5. A width or height below 1 becomes 1, so a width of 0 or -5 gives
    // width 1 and distpp 0.5.
    const TCase cases[] = {
        {640, 480, 640, 480, 320.0},
        {3, 7, 3, 7, 1.5},
        {0, 0, 1, 1, 0.5},  // a minimised window
        {-5, 20, 1, 20, 0.5},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.w);
        TDefaultWorld world;
        world.moveOpt2dValid = true;
        world.SetSize(tc.w, tc.h);
        EXPECT_EQ(world.image->width, tc.expectedW);
        EXPECT_EQ(world.image->height, tc.expectedH);
        EXPECT_EQ(world.distpp, tc.expectedDistpp);
        // A resize invalidates the kept 2d background.
        EXPECT_FALSE(world.moveOpt2dValid);
    }
}

TEST_F(SceneTest, GetScreenPosProjectsWithTheCamera) {
    TDefaultWorld world;
    // With width 200, the ninety-degree view gives distpp 100, and the raster centre is (100, 50).
    world.SetSize(200, 100);  // distpp 100
    world.SetCamera({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    struct TCase {
        TVector3d p;
        int x, y;
    };
    // A point (x, y, z) in front of the camera lands at 100 + x*100/z and 50 + y*100/z. So
    // (100,50,1000) gives 100 + 10 and 50 + 5, and (-100,-50,500) gives 100 - 20 and 50 - 10. A
    // point with z equal to 0 has no projection and comes back as (0,0).
    const TCase cases[] = {
        {{0, 0, 1000}, 100, 50},     // straight ahead: the raster centre
        {{100, 50, 1000}, 110, 55},  // right and up
        {{-100, -50, 500}, 80, 40},
        {{5, 0, 0}, 0, 0},  // in the camera plane: no position
    };
    for (const TCase& tc : cases) {
        const TScreenPoint s = world.GetScreenPos(tc.p);
        EXPECT_EQ(s.x, tc.x) << tc.p.x << "," << tc.p.z;
        EXPECT_EQ(s.y, tc.y) << tc.p.x << "," << tc.p.z;
    }
}

// --------------------------------------------------------- bounding boxes

TEST_F(SceneTest, IncludingPointsIntoABox) {
    // A default-constructed box is empty. The first point makes it a single point, and later
    // points widen a, the minimum corner, and b, the maximum corner, one axis at a time.
    TAABB box;
    AABBInclude(box, {1, -2, 3});
    EXPECT_FALSE(box.empty);
    ExpectVector(box.a, {1, -2, 3});
    ExpectVector(box.b, {1, -2, 3});
    AABBInclude(box, {-4, 5, 0});
    AABBInclude(box, {0, 0, 9});
    ExpectVector(box.a, {-4, -2, 0});
    ExpectVector(box.b, {1, 5, 9});
}

TEST_F(SceneTest, NonFinitePointsStayOutOfBoxesAndGeometry) {
    // Each point has at least one NaN or infinite coordinate, and AABBInclude leaves the box empty
    // for every one of them.
    const TVector3d bad[] = {{kNaN, 0, 0}, {0, kInf, 0}, {0, 0, -kInf}, {kNaN, kNaN, kNaN}};
    for (const TVector3d& p : bad) {
        SCOPED_TRACE(p.x);
        TAABB box;
        AABBInclude(box, p);
        EXPECT_TRUE(box.empty);

        TDefaultWorld world;
        T3dObj* obj = world.CreateIntermediate();
        TVertex* good1 = obj->AddVertex({0, 0, 0});
        TVertex* good2 = obj->AddVertex({10, 10, 10});
        // AddVertex still returns a vertex for a non-finite position, so callers need not check
        // for null, but that vertex only adds to the vertex count.
        TVertex* broken = obj->AddVertex(p);
        ASSERT_NE(broken, nullptr);  // the element still gets a vertex to work with
        obj->AddTriangle(good1, good2, broken, 0, false, nullptr, false);
        obj->AddLine(broken, good1, 0);
        obj->AddLine(good1, good2, 0);
        world.AddObject(obj);

        // The broken vertex is counted, while the triangle and the line that use it are dropped
        // and only the good line remains; the world box covers just the two good vertices.
        EXPECT_EQ(obj->GetNofVertices(), 3);
        EXPECT_EQ(obj->GetNofTriangles(), 0);
        EXPECT_EQ(obj->GetNofLines(), 1);
        const TAABB worldBox = world.GetAABB();
        ExpectVector(worldBox.a, {0, 0, 0});
        ExpectVector(worldBox.b, {10, 10, 10});
    }
}

TEST_F(SceneTest, WorldBoxJoinsObjectBoxesWhateverTheirLayerAndSkipsEmptyObjects) {
    TDefaultWorld world;
    // Hiding layer 3 does not take its object out of the world box, which spans from (-50,0,0) on
    // the first object to (110,20,15) on the second.
    world.SetLayerDrawMode(3, kDrawModeHidden);
    world.AddObject(MakeTriangleObject(world, 0, {-50, 0, 0}));
    world.AddObject(MakeTriangleObject(world, 3, {100, 20, 5}));
    world.AddObject(world.CreateIntermediate());  // empty: its zero corners must not count
    const TAABB box = world.GetAABB();
    ASSERT_FALSE(box.empty);
    ExpectVector(box.a, {-50, 0, 0});
    ExpectVector(box.b, {110, 20, 15});
}

TEST_F(SceneTest, BoundingSphereUsesTheFullDiagonalAndIsInvalidatedByNewVertices) {
    // A stand-alone object, built without any world.
    T3dObj obj;
    obj.AddVertex({0, 0, 0});
    obj.AddVertex({30, 40, 0});
    // AddVertex does not compute the sphere; bsValid stays false until CalcBS is called.
    EXPECT_FALSE(obj.bsValid);
    obj.CalcBS();
    EXPECT_TRUE(obj.bsValid);
    // The centre is the middle of the bounding box, and the radius is the full length of the box
    // diagonal, here sqrt(30*30 + 40*40) = 50, not half of it.
    ExpectVector(obj.bsCenter, {15, 20, 0});
    EXPECT_DOUBLE_EQ(obj.bsRadius, 50.0);
    obj.AddVertex({1, 1, 1});
    // A new vertex may lie outside the old sphere, so adding one marks the sphere invalid again.
    EXPECT_FALSE(obj.bsValid);
}

// ------------------------------------------------------------- building

TEST_F(SceneTest, EqualPositionsGiveDistinctVertices) {
    T3dObj obj;
    // GetVertex does not merge equal positions: two calls with (1,2,3) give two separate vertices.
    TVertex* first = obj.GetVertex({1, 2, 3});
    TVertex* second = obj.GetVertex({1, 2, 3});
    EXPECT_NE(first, second);
    EXPECT_EQ(obj.GetNofVertices(), 2);
}

TEST_F(SceneTest, VertexOperationsSetTheirFields) {
    T3dObj obj;
    TSceneVertex* v = obj.AddVertex({1, 2, 3});
    TVertex* asInterface = v;
    // The setters are called through the TVertex interface to check that they reach the
    // TSceneVertex fields.
    asInterface->SetUV(0.25, 0.75);
    asInterface->SetColor(0x123456);
    asInterface->SetPos({4, 5, 6});
    ExpectVector(v->p, {4, 5, 6});
    EXPECT_EQ(v->u, 0.25);
    EXPECT_EQ(v->v, 0.75);
    EXPECT_EQ(v->color, 0x123456);
}

TEST_F(SceneTest, VertexPointersStayValidWhileTheObjectGrows) {
    T3dObj obj;
    std::vector<TVertex*> handed;
    // Adding 5000 vertices makes the storage grow many times, and the addresses handed out earlier
    // must stay the same, so growth must never move existing vertices.
    for (int i = 0; i < 5000; ++i) {
        handed.push_back(obj.AddVertex({double(i), 0, 0}));
    }
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(obj.VertexAt(i), handed[static_cast<std::size_t>(i)]) << i;
        ASSERT_EQ(obj.VertexAt(i)->p.x, double(i)) << i;
    }
    // Triangles over early and late vertices are accepted after all that growth.
    obj.AddTriangle(handed[0], handed[16], handed[4999], 0, false, nullptr, false);
    ASSERT_EQ(obj.GetNofTriangles(), 1);
    EXPECT_EQ(obj.GetTriangles()[0].vert[2]->p.x, 4999.0);
    // VertexAt returns null for any index outside 0 to count - 1.
    EXPECT_EQ(obj.VertexAt(5000), nullptr);
    EXPECT_EQ(obj.VertexAt(-1), nullptr);
}

TEST_F(SceneTest, TriangleNormals) {
    struct TCase {
        const char* name;
        TVector3d a, b, c;
        TVector3d normal;
    };
    // The normal is the cross product (b - a) x (c - a) scaled to unit length: (1,0,0) x (0,0,1) =
    // (0,-1,0), and swapping b and c flips it to (0,1,0). When the product is zero, shorter than
    // 1.6e-8 or overflows, the normal falls back to (1,0,0); the tiny case has a product of length
    // 1e-10.
    const TCase cases[] = {
        {"ground, counter-clockwise from above", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"ground, other winding", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"large and scaled to unit length", {0, 0, 0}, {0, 500, 0}, {0, 0, 700}, {1, 0, 0}},
        {"collinear corners", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {1, 0, 0}},
        {"all corners equal", {5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {1, 0, 0}},
        {"tiny (cross product below 1.6e-8)", {0, 0, 0}, {1e-5, 0, 0}, {0, 0, 1e-5}, {1, 0, 0}},
        {"cross product overflows", {-1e300, 0, 0}, {1e300, 0, 0}, {0, 0, 1e300}, {1, 0, 0}},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        T3dObj obj;
        // Each case uses a fresh object, so its single triangle is always the first.
        obj.AddTriangle(obj.AddVertex(tc.a), obj.AddVertex(tc.b), obj.AddVertex(tc.c), 0, false, nullptr,
                        false);
        ASSERT_EQ(obj.GetNofTriangles(), 1);
        ExpectVector(obj.GetTriangles()[0].normal, tc.normal);
    }
}

TEST_F(SceneTest, TrianglesAndLinesKeepWhatTheyWereGiven) {
    TDefaultWorld world;
    T3dObj obj;
    TSceneVertex* a = obj.AddVertex({0, 0, 0});
    TSceneVertex* b = obj.AddVertex({1, 0, 0});
    TSceneVertex* c = obj.AddVertex({0, 1, 0});
    // A texture made from a bitmap points at that bitmap, so img equals world.image.
    TSceneTexture* tex = obj.AddTextureFromDib(world.image.get());
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->img, world.image.get());
    // The second triangle has the reverse winding and no texture, so each stored flag can be told
    // apart from its default.
    obj.AddTriangle(a, b, c, 0x102030, true, tex, true);
    obj.AddTriangle(c, b, a, 0x405060, false, nullptr, false);
    obj.AddLine(b, c, 0x708090);

    ASSERT_EQ(obj.GetNofTriangles(), 2);
    const TSceneTriangle& t = obj.GetTriangles()[0];
    EXPECT_EQ(t.vert[0], a);
    EXPECT_EQ(t.vert[1], b);
    EXPECT_EQ(t.vert[2], c);
    EXPECT_EQ(t.color, 0x102030);
    EXPECT_EQ(t.tex, tex);
    EXPECT_TRUE(t.culled);
    EXPECT_TRUE(t.mask0);
    const TSceneTriangle& u = obj.GetTriangles()[1];
    EXPECT_EQ(u.tex, nullptr);
    EXPECT_FALSE(u.culled);
    EXPECT_FALSE(u.mask0);
    ASSERT_EQ(obj.GetNofLines(), 1);
    EXPECT_EQ(obj.GetLines()[0].a, b);
    EXPECT_EQ(obj.GetLines()[0].b, c);
    EXPECT_EQ(obj.GetLines()[0].color, 0x708090);
    // With no bitmap, no texture is made.
    EXPECT_EQ(obj.AddTextureFromDib(nullptr), nullptr);
}

TEST_F(SceneTest, ReferencesThatAreNotTheObjectsOwnAreIgnored) {
    TDefaultWorld world;
    T3dObj obj;
    T3dObj other;
    TSceneVertex stackVertex;
    obj.AddVertex({7, 7, 7});
    obj.AddVertex({8, 8, 8});
    // This vertex was handed out before Clear, so afterwards it no longer counts as one of obj's
    // vertices.
    TVertex* stale = obj.AddVertex({9, 9, 9});
    obj.Clear();
    TSceneVertex* a = obj.AddVertex({0, 0, 0});
    TSceneVertex* b = obj.AddVertex({1, 0, 0});
    TVertex* foreign = other.AddVertex({0, 1, 0});
    TTexture* foreignTexture = other.AddTextureFromDib(world.image.get());
    // Inside the storage of obj, but never handed out since the last Clear.
    TVertex* unused = a + 5;
    TVertex* misaligned = reinterpret_cast<TVertex*>(reinterpret_cast<char*>(a) + 8);

    struct TCase {
        const char* name;
        TVertex* vertex;
    };
    const TCase cases[] = {
        {"none", nullptr},
        {"another object's vertex", foreign},
        {"a vertex from before Clear", stale},
        {"an unused slot", unused},
        {"inside a vertex", misaligned},
        {"a vertex of no object", &stackVertex},
    };
    // Each bad reference must make both triangles and both lines be dropped, whichever corner it
    // fills, so nothing builds up over the cases.
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        obj.AddTriangle(a, b, tc.vertex, 0, false, nullptr, false);
        obj.AddTriangle(tc.vertex, a, b, 0, false, nullptr, false);
        obj.AddLine(a, tc.vertex, 0);
        obj.AddLine(tc.vertex, b, 0);
        EXPECT_EQ(obj.GetNofTriangles(), 0);
        EXPECT_EQ(obj.GetNofLines(), 0);
    }
    TVertex* c = obj.AddVertex({0, 1, 0});
    // A texture owned by another object makes the triangle be dropped, even when all of its
    // corners belong to obj.
    obj.AddTriangle(a, b, c, 0, false, foreignTexture, false);
    EXPECT_EQ(obj.GetNofTriangles(), 0);
    // The same corners with a texture of its own are fine.
    obj.AddTriangle(a, b, c, 0, false, obj.AddTextureFromDib(world.image.get()), false);
    EXPECT_EQ(obj.GetNofTriangles(), 1);
}

TEST_F(SceneTest, ClearEmptiesAnObjectButKeepsItsPlaceAndCapacity) {
    TDefaultWorld world;
    TCountedElement element;
    // The object goes on layer 9, set to faint, so that Clear can be shown to keep both the layer
    // and the mode taken at AddObject.
    world.SetLayerDrawMode(9, kDrawModeFaint);
    T3dObj* obj = MakeTriangleObject(world, 9);
    obj->SetElementBase(&element);
    obj->SetIsMoving(true);
    obj->AddTextureFromDib(world.image.get());
    world.AddObject(obj);
    world.AddObject(MakeTriangleObject(world, 0));
    // Saved to show that the first vertex added after Clear lands in the same storage slot.
    TVertex* firstBefore = obj->VertexAt(0);

    // Clear drops the geometry and resets the box, but the object stays in the world at the same
    // index and keeps its layer, render style, element and moving flag.
    obj->Clear();
    EXPECT_TRUE(obj->bb.empty);
    EXPECT_EQ(obj->GetNofVertices(), 0);
    EXPECT_EQ(obj->GetNofTriangles(), 0);
    EXPECT_EQ(obj->GetNofLines(), 0);
    EXPECT_EQ(obj->layer, 9);
    EXPECT_EQ(obj->renderStyle, kDrawModeFaint);
    EXPECT_EQ(obj->elementBase, &element);
    EXPECT_TRUE(obj->isMoving);
    EXPECT_EQ(world.GetElement(0), obj);
    obj->Clear();  // clearing twice is harmless

    // Rebuilding in place reuses the storage, and the reused vertex is fresh.
    TSceneVertex* firstAfter = obj->AddVertex({3, 4, 5});
    EXPECT_EQ(static_cast<TVertex*>(firstAfter), firstBefore);
    // The reused slot holds default values rather than anything left over, so u reads 0.
    EXPECT_EQ(firstAfter->u, 0.0);
    ExpectVector(obj->bb.a, {3, 4, 5});
    ExpectVector(obj->bb.b, {3, 4, 5});
    // The rebuilt object has one vertex and the other object still has three.
    EXPECT_EQ(CountersOf(world).vertices, 1 + 3);
}

}  // namespace
