#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "UGradient.h"

// A catalogue with a straight "G1" (188 mm), a curve "R1" (radius 360 mm,
// 30 degrees to the left) and a switch "W1" (straight a-b, branch a-c along
// the curve), and plans of chains of them laid connector "a" to "b".

inline const std::string kChainModule =
    "<Module name=\"Test H0\" tracksize=\"16.5\" bedding=\"30\">\r"
    "\t<Rail name=\"G1\" info1=\"188\" kind=\"straight\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"188\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"R1\" kind=\"curve\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"180,0,48.2308546376\" dir=\"0.866025403784,0,0.5\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<CSeg rad=\"360\" arc=\"30\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"W1\" kind=\"switch\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r"
    "\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r"
    "\t\t<Connector name=\"c\" pos=\"180,0,48.2308546376\" dir=\"0.866025403784,0,0.5\"/>\r"
    "\t\t<Path a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"188\"/>\r\t\t</Path>\r"
    "\t\t<Path a=\"a\" b=\"c\">\r\t\t\t<CSeg rad=\"360\" arc=\"30\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "</Module>\r";

// Lays the pieces named in kinds one after the other, each joined by its
// "a" to the "b" of the one before, named "0", "1", ...; with closed the last
// "b" is joined to the first "a".
inline std::string ChainPlanText(const std::vector<std::string>& kinds, bool closed = false) {
    std::string s = "<Plan>\r";
    TVector3d pos{0, 0, 0};
    TVector3d dir{1, 0, 0};
    const int n = static_cast<int>(kinds.size());
    for (int i = 0; i < n; ++i) {
        const std::string prev = i > 0 ? std::to_string(i - 1) : (closed ? std::to_string(n - 1) : "");
        const std::string next = i + 1 < n ? std::to_string(i + 1) : (closed ? "0" : "");
        s += "\t<RefExt name=\"" + std::to_string(i) + "\" mod=\"Test H0\" refname=\"" + kinds[i] +
             "\" pos=\"" + Vector3dToStr(pos) + "\" dir=\"" + Vector3dToStr(dir) + "\">\r";
        s += "\t\t<Con name=\"a\"" + (prev.empty() ? std::string() : " to=\"" + prev + "\"") + "/>\r";
        s += "\t\t<Con name=\"b\"" + (next.empty() ? std::string() : " to=\"" + next + "\"") + "/>\r";
        s += "\t</RefExt>\r";
        // The next piece starts where this one's "b" lies.
        const double angle = std::atan2(dir.z, dir.x);
        const double turn = kinds[i] == "R1" ? M_PI / 6 : 0;
        const TVector3d local = kinds[i] == "R1" ? TVector3d{180, 0, 48.2308546376} : TVector3d{188, 0, 0};
        pos = {pos.x + local.x * std::cos(angle) - local.z * std::sin(angle), 0,
               pos.z + local.x * std::sin(angle) + local.z * std::cos(angle)};
        dir = {std::cos(angle + turn), 0, std::sin(angle + turn)};
    }
    // The bookkeeping elements as the editor adds them, so undo compares alike.
    s += "\t<PlanProperties name=\"PlanProperties\"/>\r\t<Layers name=\"Layers\"/>\r</Plan>\r";
    return s;
}

class ChainTest : public EditingTest {
  protected:
    void SetUp() override {
        EditingTest::SetUp();
        module = ParseElement(kChainModule);
        ASSERT_TRUE(module);
    }

    void SelectAllPieces() {
        editor.ClearSelection();
        for (int i = 0; i < editor.base->GetNofSubElements(); ++i)
            if (editor.base->GetSubElement(i)->className == "RefExt")
                editor.Select(editor.base->GetSubElement(i));
    }
};
