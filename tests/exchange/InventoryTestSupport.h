/*
 * Fixture and text builders for inventory tests. Two catalogues, Alpha and Beta, share the piece
 * name G1. The builders produce plan text with plain references and with bent flex copies. The
 * fixture registers the element classes and parses both catalogues. It serves pieces to references
 * by catalogue name and piece name and reads remarks from the piece, and TearDown clears both
 * finders.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "UBasicElements.h"
#include "UElements.h"
#include "UInventory.h"
#include "ULoxelLog.h"
#include "URegisterElements.h"

// Two small catalogues that share a piece name: "Alpha" with a straight "G1"
// (188 mm) and a flex piece "F1" (500 mm), "Beta" with its own "G1".
inline const std::string kAlphaCatalogue =
    "<Module name=\"Alpha\">\r"
    "\t<Rail name=\"G1\" kind=\"straight\" info1=\"188\" remark=\"Gerade\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r\t\t<Connector name=\"b\" pos=\"188,0,0\"/>\r"
    "\t\t<Path name=\"p0\" a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"188\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "\t<Rail name=\"F1\" kind=\"flex\" lflex=\"true\" info1=\"500\" artnr=\"A-500\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r\t\t<Connector name=\"b\" pos=\"500,0,0\"/>\r"
    "\t\t<Path name=\"p0\" a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"500\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "</Module>\r";
// Beta's G1 is 230 long rather than 188, so a lookup that picks the wrong catalogue changes the
// result.
inline const std::string kBetaCatalogue =
    "<Module name=\"Beta\">\r"
    "\t<Rail name=\"G1\" kind=\"straight\" info1=\"230\">\r"
    "\t\t<Connector name=\"a\" dir=\"-1,0,0\"/>\r\t\t<Connector name=\"b\" pos=\"230,0,0\"/>\r"
    "\t\t<Path name=\"p0\" a=\"a\" b=\"b\">\r\t\t\t<LSeg len=\"230\"/>\r\t\t</Path>\r"
    "\t</Rail>\r"
    "</Module>\r";

// The returned pointer owns the loaded root and is empty when loading leaves root null.
inline std::unique_ptr<TElement> ParseTree(const std::string& bytes) {
    TElement* root = nullptr;
    LoadElementBytes(bytes, root);
    return std::unique_ptr<TElement>(root);
}

// A reference to a catalogue piece, directly in a plan.
inline std::string Ref(const std::string& name, const std::string& mod, const std::string& piece) {
    // Tab-indented and CR-terminated, matching the lines PlanOf wraps.
    return "\t<RefExt name=\"" + name + "\" mod=\"" + mod + "\" refname=\"" + piece + "\"/>\r";
}

// A flex piece bent into a straight of the given length: an edited copy of
// the catalogue piece carried by the reference.
inline std::string BentFlex(const std::string& name, const std::string& piece, const std::string& length) {
    // The copy's rail has connectors c0 and c1 and one path of the given length. length is pasted
    // as text into both pos and len, so it must be a number in file syntax.
    return "\t<RefExt name=\"" + name + "\" mod=\"Alpha\" refname=\"" + piece +
           "\" modified=\"true\">\r"
           "\t\t<Rail name=\"flex\">\r"
           "\t\t\t<Connector name=\"c0\" dir=\"-1,0,0\"/>\r\t\t\t<Connector name=\"c1\" pos=\"" +
           length +
           ",0,0\"/>\r"
           "\t\t\t<Path name=\"p0\" a=\"c0\" b=\"c1\">\r\t\t\t\t<LSeg len=\"" +
           length +
           "\"/>\r\t\t\t</Path>\r"
           "\t\t</Rail>\r"
           "\t</RefExt>\r";
}

// Wraps the given child lines in a Plan element.
inline std::string PlanOf(const std::string& body) {
    return "<Plan>\r" + body + "</Plan>\r";
}

// Registers the element classes and serves the two catalogues to references.
class InventoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterElementClasses();
        catalogues.push_back(ParseTree(kAlphaCatalogue));
        catalogues.push_back(ParseTree(kBetaCatalogue));
        // Catalogues are searched in order; the first one whose name matches and that holds the
        // piece supplies it.
        SetModuleElementFinder([this](const std::string& mod, const std::string& piece) -> TElement* {
            for (const auto& catalogue : catalogues) {
                TElement* found = nullptr;
                if (catalogue->GetAttributeValue("name") == mod && catalogue->FindElement(piece, found)) {
                    return found;
                }
            }
            return nullptr;
        });
        SetRemarkFinder(
            [](const std::string&, const TElement* piece) { return piece->GetAttributeValue("remark"); });
    }
    void TearDown() override {
        SetModuleElementFinder(nullptr);
        SetRemarkFinder(nullptr);
    }

    // The raw pointers stay owned by the fixture and are valid only while it exists.
    std::vector<TElement*> Catalogues() const {
        std::vector<TElement*> roots;
        for (const auto& catalogue : catalogues) roots.push_back(catalogue.get());
        return roots;
    }

    std::vector<std::unique_ptr<TElement>> catalogues;
};

