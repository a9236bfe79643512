/*
 * Checks TMastPresets, a library of named mast elements kept in "Maste.dat" inside a temporary
 * folder. Each test changes the library through Save or Delete, persists it with WriteIfChanged,
 * then opens the file again with a fresh TMastPresets to see what reached disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "TestFiles.h"
#include "UMastPresets.h"
#include "URegisterElements.h"

namespace {

// Only the height differs between presets, so it tells which one survived.
TPoleDefaults Mast(double height) {
    TPoleDefaults v;
    v.height = height;
    return v;
}

class MastPresets : public ::testing::Test {
  protected:
    void SetUp() override { RegisterElementClasses(); }
    TTempFolder folder;
    std::string File() const { return (folder / "Maste.dat").string(); }
};

TEST_F(MastPresets, AMissingOrDamagedFileIsAnEmptyLibrary) {
    EXPECT_TRUE(TMastPresets(File()).Names().empty());
    WriteFileBytes(folder / "Maste.dat", "\x01\x02not an element file <<<");
    TMastPresets damaged(File());
    EXPECT_TRUE(damaged.Names().empty());
    // Nothing changed, so the damaged file is left as it is.
    EXPECT_TRUE(damaged.WriteIfChanged());
    EXPECT_EQ(ReadFileBytes(folder / "Maste.dat"), "\x01\x02not an element file <<<");
}

TEST_F(MastPresets, APresetSavedUnderAnExistingNameReplacesIt) {
    {
        TMastPresets presets(File());
        ASSERT_TRUE(presets.Save("DB Einheitsmast", *BuildMast(Mast(120))));
        ASSERT_TRUE(presets.Save("Quertragwerk", *BuildMast(Mast(160))));
        ASSERT_TRUE(presets.Save("DB Einheitsmast", *BuildMast(Mast(130))));
        EXPECT_FALSE(presets.Save("", *BuildMast(Mast(100))));
        EXPECT_TRUE(presets.WriteIfChanged());
    }
    TMastPresets again(File());
    // Saving under an existing name replaces it and moves that name to the end; the empty name was
    // refused.
    EXPECT_EQ(again.Names(), (std::vector<std::string>{"Quertragwerk", "DB Einheitsmast"}));
    const TElement* replaced = again.Find("DB Einheitsmast");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetAttributeValue("height"), "130");
    EXPECT_EQ(again.Find("Unbekannt"), nullptr);
}

TEST_F(MastPresets, DeletingReachesTheFileOnlyWhenWritten) {
    {
        TMastPresets presets(File());
        presets.Save("A", *BuildMast(Mast(120)));
        presets.WriteIfChanged();
    }
    TMastPresets presets(File());
    EXPECT_FALSE(presets.Delete("B"));
    EXPECT_FALSE(presets.Changed());
    EXPECT_TRUE(presets.Delete("A"));
    EXPECT_TRUE(presets.Changed());
    // Until WriteIfChanged runs, another reader still sees the deleted preset.
    EXPECT_EQ(TMastPresets(File()).Names().size(), 1u);
    presets.WriteIfChanged();
    EXPECT_TRUE(TMastPresets(File()).Names().empty());
}

}  // namespace
