/*
 * Fixtures for tests of the plan logic run against the catalogues of the installation folder.
 * TInstallationEnvironment points the settings at a registry of its own, sets the program folder
 * and loads the module library, and undoes this in reverse order in TearDown. PlanEditorTest gives
 * each test a TPlanEditor wired to a TRecordingHost, message boxes answered by
 * TAnsweringMessageBoxes, a 680 x 436 view and a temporary folder of its own. The host only stores
 * each request in public fields and returns answers a test sets beforehand, so tests check what
 * the logic asked of its window by reading those fields. PikoRowPlan and LinesPlan2000x1000 build
 * plan texts for Adopt.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "UModules.h"
#include "UPlanEditor.h"
#include "USettings.h"

// The plan logic with the real catalogues of the installation, a recording
// host and scripted message boxes.

inline const std::string kInstallationFolder = LOXEL_TEST_DATA_DIR "/../../data/";
// The catalogue that Piece searches; PikoRowPlan writes the same name as its mod attribute.
inline const std::string kPiko = "Piko A track";

// Remembers what the logic asked of its window.
class TRecordingHost : public TPlanEditorHost {
  public:
    void RepaintNow() override { ++repaintsNow; }
    // Each delayed repaint is kept with its delay, in the order asked.
    void RepaintLater(int afterMs) override { repaintsLater.push_back(afterMs); }
    void ShowContextMenu(int x, int y) override { contextMenus.push_back({x, y}); }
    void SetCursorKind(TPlanCursor c) override { cursor = c; }
    void ShowPositionInfo(const std::string& name, const std::string& info) override {
        nameLine = name;
        infoLine = info;
    }
    void ShowMousePosition(const std::string& text) override { mousePosition = text; }
    void ShowReferenceLines(const std::vector<TReferenceLine>& lines) override { referenceLines = lines; }
    bool ReferenceLinesShown() override { return referencePanel; }
    void FillPieceList(const std::vector<TPieceListItem>& items) override { pieceList = items; }
    void SelectInPieceList(const std::string& m, const std::string& p) override {
        selectedInList = m + "/" + p;
    }
    void PressKindButton(int kind) override { kindButtons.push_back(kind); }
    void ScrollPositionsChanged(int x, int y) override { scroll = {x, y}; }
    // Keeps the active names offered and returns moduleAnswer as it stands, an empty optional
    // until a test sets one.
    std::optional<std::vector<std::string>> AskModuleNames(const std::vector<std::string>& active) override {
        askedModules = active;
        return moduleAnswer;
    }
    // Counts the questions, keeps each proposed name, and returns saveAnswer, which is empty
    // unless a test sets it.
    std::optional<std::string> AskSaveFileName(const std::string& proposed) override {
        ++saveQuestions;
        proposedNames.push_back(proposed);
        return saveAnswer;
    }
    void PlanSaved(const std::string& fileName) override { savedNames.push_back(fileName); }
    void LayerConfiguration() override { ++layerConfigurations; }
    void SwitchAheadOfTrain() override { ++switches; }
    void TrainSpeedStep(int delta) override { speedSteps.push_back(delta); }
    // Keeps the offered items and returns flexChoice, the index 0 unless a test changes it.
    int ChooseFlexPiece(const std::vector<std::string>& items) override {
        flexItems = items;
        return flexChoice;
    }

    int repaintsNow = 0;
    std::vector<int> repaintsLater;
    std::vector<std::pair<int, int>> contextMenus;
    TPlanCursor cursor = TPlanCursor::Cross;
    std::string nameLine;
    std::string infoLine;
    std::string mousePosition;
    // The answer ReferenceLinesShown gives; false until a test sets it.
    bool referencePanel = false;
    std::vector<TReferenceLine> referenceLines;
    std::vector<TPieceListItem> pieceList;
    std::string selectedInList;
    std::vector<int> kindButtons;
    // {-1, -1} tells a test that ScrollPositionsChanged has not been called, unless it was called
    // with those very values.
    std::pair<int, int> scroll{-1, -1};
    std::optional<std::vector<std::string>> askedModules;
    std::optional<std::vector<std::string>> moduleAnswer;
    int saveQuestions = 0;
    std::optional<std::string> saveAnswer;
    std::vector<std::string> proposedNames;
    std::vector<std::string> savedNames;
    int layerConfigurations = 0;
    std::vector<std::string> flexItems;
    int flexChoice = 0;  // -1 cancels
    int switches = 0;
    std::vector<int> speedSteps;
};

// Answers every question with the scripted answer.
class TAnsweringMessageBoxes : public TMessageBoxHandler {
  public:
    // A request with only an Ok button always gets Ok; any other gets answer, which is Yes until a
    // test changes it.
    TMessageBoxAnswer Show(const TMessageBoxRequest& request) override {
        shown.push_back(request);
        return request.buttons == TMessageBoxButtons::Ok ? TMessageBoxAnswer::Ok : answer;
    }
    TMessageBoxAnswer answer = TMessageBoxAnswer::Yes;
    std::vector<TMessageBoxRequest> shown;
};

// The module library of the installation, loaded once for all tests.
class TInstallationEnvironment : public ::testing::Environment {
  public:
    // The previous registry is kept so TearDown can restore it. The program folder is overridden
    // before the library is cleared and initialised, so the catalogue loaded afterwards comes from
    // kInstallationFolder.
    void SetUp() override {
        previous = LocalRegistry;
        LocalRegistry = &settings;
        SetProgramFolderOverride(kInstallationFolder);
        ClearModuleLibrary();
        InitModuleLibrary();
        RegisterElementClasses();
        LoadModuleCatalogue();
    }
    void TearDown() override {
        ClearModuleLibrary();
        SetProgramFolderOverride("");
        LocalRegistry = previous;
    }

  private:
    // LocalRegistry points at this member from SetUp to TearDown, so the environment has to
    // outlive every test that reads settings.
    TLocalRegistry settings;
    TLocalRegistry* previous = nullptr;
};

class PlanEditorTest : public ::testing::Test {
  protected:
    // Each test gets its own folder, named by FolderName and created here; Adopt writes into it.
    void SetUp() override {
        SetMessageBoxHandler(&boxes);
        plan.SetViewSize(680, 436);
        folder = std::filesystem::temp_directory_path() / FolderName();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        // The error_code overload of remove_all does not throw, so a folder that cannot be removed
        // does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // One folder directly in the temporary folder. Names of parameterised
    // tests hold a "/" ("KeyActsOutsideInsertion/3"), which would make a
    // nested folder whose parent TearDown never removes.
    static std::string FolderName() {
        // The process id keeps folders of parallel test runs apart; "KeyActsOutsideInsertion/3"
        // becomes "plan-editor-<pid>-KeyActsOutsideInsertion-3".
        std::string name = "plan-editor-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        return name;
    }

    // Makes the plan text the current plan, as loading it would.
    void Adopt(const std::string& text) {
        // Every call overwrites the same file. An ASSERT_TRUE inside a helper only returns from
        // the helper, so a failed load does not stop the calling test by itself.
        const std::string file = (folder / "adopted.arf").string();
        WriteFileBytes(file, text);
        ASSERT_TRUE(plan.Load(file));
    }
    static void WriteFileBytes(const std::string& file, const std::string& bytes) {
        // Binary mode writes the "\r" line ends exactly as given.
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    // Searches the plan's top level by name; the result stays null when FindElement does not set
    // it.
    TElement* Named(const std::string& name) const {
        TElement* e = nullptr;
        plan.Editor().base->FindElement(name, e);
        return e;
    }
    // Looks the piece up by name in the kPiko catalogue, so it needs the module library loaded.
    const TElement* Piece(const std::string& name) const {
        TElement* e = nullptr;
        FindModuleElement(kPiko, name, e);
        return e;
    }
    // Names in the order GetSelection returns them.
    std::vector<std::string> SelectedNames() const {
        std::vector<std::string> names;
        for (const TElement* e : plan.Editor().GetSelection()) names.push_back(e->name);
        return names;
    }

    TRecordingHost host;
    // Declared after host, so the host already exists when its address is handed to the plan.
    TPlanEditor plan{&host};
    TAnsweringMessageBoxes boxes;
    std::filesystem::path folder;
};

// Two lines spanning 2000 x 1000 mm from the origin.
inline std::string LinesPlan2000x1000() {
    // The first line gives no dir and takes the default direction; the second points along z.
    return "<Plan>\r"
           "\t<LSeg name=\"1\" len=\"2000\"/>\r"
           "\t<LSeg name=\"2\" len=\"1000\" dir=\"0,0,1\"/>\r"
           "</Plan>\r";
}

// count Piko straights "55200" (239.07 mm) joined in a row along x.
inline std::string PikoRowPlan(int count) {
    // Pieces are named from "1" and placed at i * 239.07 mm, written by to_string with six
    // decimals. For count 3, piece "2" lies at "239.070000,0,0" with "a" to "1" and "b" to "3".
    // The ends of the row get no Con element at all, unlike PieceText, which writes one without a
    // "to".
    std::string s = "<Plan>\r";
    for (int i = 0; i < count; ++i) {
        s += "\t<RefExt name=\"" + std::to_string(i + 1) +
             "\" mod=\"Piko A track\" refname=\"55200\" pos=\"" + std::to_string(i * 239.07) + ",0,0\">\r";
        if (i > 0)
            s += "\t\t<Con name=\"a\" to=\"" + std::to_string(i) + "\"/>\r";
        if (i + 1 < count)
            s += "\t\t<Con name=\"b\" to=\"" + std::to_string(i + 2) + "\"/>\r";
        s += "\t</RefExt>\r";
    }
    return s + "</Plan>\r";
}
