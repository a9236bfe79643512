#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestFiles.h"
#include "UBasicElements.h"
#include "UElements.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "UModelEditor.h"
#include "URegisterElements.h"

// Helpers shared by the editing tests.

using TElementPtr = std::unique_ptr<TElement>;

// A catalogue with one straight piece "G1": connector "a" at the origin
// facing -x, connector "b" 188 mm along x facing +x.
inline const std::string kTestModule =
    "<Module name=\"Test H0\" tracksize=\"16.5\" bedding=\"30\">\r"
    "\t<Rail name=\"G1\" info1=\"188\" kind=\"straight\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"188\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "</Module>\r";

inline constexpr double kPieceLength = 188;

inline TElementPtr ParseElement(const std::string& bytes) {
    TElement* root = nullptr;
    LoadElementBytes(bytes, root);
    return TElementPtr(root);
}

inline std::string PlanBytes(const TModelEditor& editor) {
    return ElementFileBytes(editor.base, false);
}

// A reference to "G1" named name at x along the x axis, joined to the
// pieces named in toA and toB (empty: free).
inline std::string PieceText(const std::string& name, double x, const std::string& toA,
                             const std::string& toB, const std::string& extra = "") {
    std::string s = "\t<RefExt name=\"" + name + "\" mod=\"Test H0\" refname=\"G1\" pos=\"" +
                    std::to_string(x) + ",0,0\"" + extra + ">\r";
    // A free connector has no "to" in a file: empty values are not written.
    s += "\t\t<Con name=\"a\"" + (toA.empty() ? std::string() : " to=\"" + toA + "\"") + "/>\r";
    s += "\t\t<Con name=\"b\"" + (toB.empty() ? std::string() : " to=\"" + toB + "\"") + "/>\r";
    s += "\t</RefExt>\r";
    return s;
}

// A plan of count joined straight pieces "0".."count-1" along x, with a
// layer table and plan properties in front.
inline std::string TrackPlanText(int count,
                                 const std::string& rootAttributes = " author=\"Ann\" remark=\"test\"") {
    std::string s = "<Plan" + rootAttributes + ">\r";
    s += "\t<Layers name=\"1000\">\r\t\t<Layer name=\"4\" alias=\"hidden\" mode=\"0\"/>\r\t</Layers>\r";
    s += "\t<PlanProperties name=\"1001\" zoom=\"1\"/>\r";
    for (int i = 0; i < count; ++i) {
        s += PieceText(std::to_string(i), i * kPieceLength, i > 0 ? std::to_string(i - 1) : "",
                       i + 1 < count ? std::to_string(i + 1) : "");
    }
    s += "</Plan>\r";
    return s;
}

inline void AdoptText(TModelEditor& editor, const std::string& text) {
    ASSERT_TRUE(editor.AdoptPlan(ParseElement(text)));
}

inline TElement* Child(const TModelEditor& editor, const std::string& name) {
    TElement* e = nullptr;
    editor.base->FindElement(name, e);
    return e;
}

inline std::string LinkOf(const TElement* piece, const std::string& connector) {
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* con = piece->GetSubElement(i);
        if (con->className == "Con" && con->name == connector)
            return con->GetAttributeValue("to");
    }
    return "<no Con>";
}

inline std::vector<std::string> RootNames(const TElement* root) {
    std::vector<std::string> names;
    for (int i = 0; i < root->GetNofSubElements(); ++i) names.push_back(root->GetSubElement(i)->name);
    return names;
}

// A container (as the insertion mode builds it) with one "G1" placed at x.
inline TElementPtr PieceContainer(double x, const std::string& name = "") {
    return ParseElement("<Base>\r\t<RefExt" + (name.empty() ? std::string() : " name=\"" + name + "\"") +
                        " mod=\"Test H0\" refname=\"G1\" pos=\"" + std::to_string(x) + ",0,0\"/>\r</Base>\r");
}

// Message boxes answered from a script; every request is kept.
class TScriptedMessageBoxes : public TMessageBoxHandler {
  public:
    TMessageBoxAnswer Show(const TMessageBoxRequest& request) override {
        shown.push_back(request);
        return request.buttons == TMessageBoxButtons::Ok ? TMessageBoxAnswer::Ok : TMessageBoxAnswer::Yes;
    }
    std::vector<TMessageBoxRequest> shown;
};

// Registers the element classes and serves the test catalogue to references;
// message boxes are answered by a script.
class EditingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterElementClasses();
        module = ParseElement(kTestModule);
        ASSERT_TRUE(module);
        SetModuleElementFinder([this](const std::string& mod, const std::string& piece) -> TElement* {
            TElement* found = nullptr;
            if (mod != module->GetAttributeValue("name") || !module->FindElement(piece, found))
                return nullptr;
            return found;
        });
        SetMessageBoxHandler(&boxes);
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        SetModuleElementFinder(nullptr);
    }

    TElementPtr module;
    TScriptedMessageBoxes boxes;
    TModelEditor editor;
};
