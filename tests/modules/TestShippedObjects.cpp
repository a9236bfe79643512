#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestFiles.h"
#include "UDefaultI3d.h"
#include "UElements.h"
#include "UObjectGenerator.h"
#include "URegisterElements.h"
#include "URepository.h"

// The object repositories shipped in data/Objects are exactly what the
// generator makes (so a changed object is regenerated, not edited by hand),
// and every object in them has a scale, its gauge and something to show.

namespace {

struct TShipped {
    double scale;
    const char* system;
    const char* file;
};

class ShippedObjects : public ::testing::TestWithParam<TShipped> {
  protected:
    void SetUp() override { RegisterElementClasses(); }
    void TearDown() override { ClearElementClasses(); }
};

TEST_P(ShippedObjects, AreWhatTheGeneratorMakes) {
    const TShipped& s = GetParam();
    const std::string path = std::string(LOXEL_SOURCE_DATA_DIR) + "/Objects/" + s.file;
    const std::unique_ptr<TElement> made = BuildObjectRepository(s.scale, s.system);
    EXPECT_EQ(ReadFileBytes(path), ElementFileBytes(made.get(), false))
        << "run the target regenerate_objects";

    TRepositoryFile shipped = LoadRepository(path);
    ASSERT_FALSE(shipped.damaged) << shipped.problem;
    const auto names = RepositoryObjectNames(shipped.base.get());
    EXPECT_GE(names.size(), 10u);
    for (const std::string& name : names) {
        const TElement* object = FindRepositoryObject(shipped.base.get(), name);
        EXPECT_EQ(StrToFloatDefault(object->GetAttributeValue("scale"), 0), s.scale) << name;
        EXPECT_EQ(object->GetAttributeValue("system"), s.system) << name;
        T3dObj scene;
        ASSERT_NE(StoredElement(object), nullptr) << name;
        StoredElement(object)->ToIntermediate(IdentityMatrix, &scene);
        EXPECT_GT(scene.GetNofTriangles(), 10) << name;
        // Objects stand on the ground around the origin, where they hang at
        // the pointer when placed.
        EXPECT_LT(scene.bb.a.x, 0) << name;
        EXPECT_GT(scene.bb.b.x, 0) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedObjects,
                         ::testing::Values(TShipped{87, "HO", "Bahnanlagen H0.arf"},
                                           TShipped{120, "TT", "Bahnanlagen TT.arf"},
                                           TShipped{160, "N", "Bahnanlagen N.arf"}),
                         [](const ::testing::TestParamInfo<TShipped>& p) {
                             return std::string(p.param.system);
                         });

}  // namespace
