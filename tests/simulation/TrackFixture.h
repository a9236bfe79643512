#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UBasicElements.h"
#include "UElements.h"
#include "URegisterElements.h"

// A tiny catalogue and plans laid from it by hand, so that every position a
// test expects can be worked out on paper:
//   G1  straight a-b, 188 mm along x;
//   R1  curve a-b, radius 360 mm, 30 degrees turning towards +z;
//   W1  left switch: straight a-b 188 mm, curved a-c (radius 360, 30 degrees),
//       settings "gerade" (a to b) and "abzweig" (a to c).
inline const char* const kTrackModule =
    "<Module name=\"Test H0\" tracksize=\"16.5\">\r"
    "\t<Rail name=\"G1\" kind=\"straight\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"188\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"R1\" kind=\"curve\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"180,0,48.2309\" dir=\"0.866025,0,0.5\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<CSeg rad=\"360\" arc=\"30\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"W1\" kind=\"switch\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r"
    "\t\t<Connector name=\"c\" pos=\"180,0,48.2309\" dir=\"0.866025,0,0.5\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"188\"/>\r\t\t</Path>\r"
    "\t\t<Path a=\"a\" b=\"c\">\r\t\t\t<CSeg rad=\"360\" arc=\"30\"/>\r\t\t</Path>\r"
    "\t\t<Setting name=\"gerade\">\r\t\t\t<AP from=\"a\" to=\"b\"/>\r\t\t</Setting>\r"
    "\t\t<Setting name=\"abzweig\">\r\t\t\t<AP from=\"a\" to=\"c\"/>\r\t\t</Setting>\r"
    "\t</Rail>\r"
    "</Module>\r";

struct TElementTreeDeleter {
    void operator()(TElement* e) const { delete e; }
};
using TElementTree = std::unique_ptr<TElement, TElementTreeDeleter>;

inline TElementTree ReadTree(const std::string& bytes) {
    TElement* root = nullptr;
    LoadElementBytes(bytes, root);
    return TElementTree(root);
}

// One placed piece: name, catalogue piece, position, direction, joins
// ("b=2 a=" gives <Con name="b" to="2"/>).
inline std::string Piece(const std::string& name, const std::string& piece, const std::string& pos,
                         const std::string& dir, const std::string& cons, const std::string& extra = "",
                         const std::string& up = "0,1,0") {
    std::string s = "\t<RefExt name=\"" + name + "\" mod=\"Test H0\" refname=\"" + piece + "\" pos=\"" + pos +
                    "\" dir=\"" + dir + "\" up=\"" + up + "\"" + extra + ">\r";
    std::size_t i = 0;
    while (i < cons.size()) {
        const std::size_t end = cons.find(' ', i);
        const std::string item = cons.substr(i, end == std::string::npos ? std::string::npos : end - i);
        const std::size_t eq = item.find('=');
        s += "\t\t<Con name=\"" + item.substr(0, eq) + "\" to=\"" + item.substr(eq + 1) + "\"/>\r";
        if (end == std::string::npos)
            break;
        i = end + 1;
    }
    return s + "\t</RefExt>\r";
}

inline std::string PlanOf(const std::string& pieces) {
    return "<Plan name=\"p\">\r" + pieces + "</Plan>\r";
}

// Registers the element classes and resolves references to the test catalogue.
class TrackFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterElementClasses();
        module = ReadTree(kTrackModule);
        ASSERT_NE(module, nullptr);
        SetModuleElementFinder([this](const std::string& mod, const std::string& piece) -> TElement* {
            TElement* found = nullptr;
            if (mod != "Test H0" || !module->FindElement(piece, found))
                return nullptr;
            return found;
        });
    }
    void TearDown() override { SetModuleElementFinder(nullptr); }

    TElement* Named(const TElementTree& plan, const std::string& name) {
        TElement* e = nullptr;
        plan->FindElement(name, e);
        return e;
    }

    TElementTree module;
};

// Three straights along x: 1 at 0, 2 at 188, 3 at 376 (end of track at 564).
inline std::string ThreeStraights() {
    return PlanOf(Piece("1", "G1", "0,0,0", "1,0,0", "a= b=2") +
                  Piece("2", "G1", "188,0,0", "1,0,0", "a=1 b=3") +
                  Piece("3", "G1", "376,0,0", "1,0,0", "a=2 b="));
}
