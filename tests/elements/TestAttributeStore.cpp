// The packed attribute list of an element: values of every length, names
// set again with shorter, equal and longer values, many attributes, copies
// that outlive the tree they came from.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UElements.h"

namespace {

std::unique_ptr<TElement> NewElement(const std::string& tag) {
    return std::unique_ptr<TElement>(CreateElement(tag));
}

std::vector<TAttribute> AttributesOf(const TElement& e) {
    std::vector<TAttribute> list;
    for (int i = 0; i < e.GetNofAttibutes(); ++i) list.push_back(e.GetAttribute(i));
    return list;
}

void ExpectAttributes(const TElement& e, const std::vector<TAttribute>& expected) {
    const std::vector<TAttribute> actual = AttributesOf(e);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << i;
        EXPECT_EQ(actual[i].value, expected[i].value) << i;
        EXPECT_EQ(e.GetAttributeValue(expected[i].name), expected[i].value) << expected[i].name;
    }
}

const std::string kLong(300, 'x');  // its length takes two bytes
const std::string kUmlauts =
    "Bahnhof S\xC3\xBC"
    "d \xE2\x82\xAC";  // UTF-8 inside the program
const std::string kWithNul = std::string("a\0b", 3);

// Each value replaces the one before in the middle of three attributes; the
// neighbours must stay intact whatever the length.
TEST(AttributeStore, ReplacingAValueOfAnyLengthKeepsTheOthersAndTheOrder) {
    const std::vector<std::string> values = {"",
                                             "1",
                                             "12345678",
                                             "0,1,0",
                                             kLong,
                                             "short",
                                             kUmlauts,
                                             kWithNul,
                                             kLong + "y",
                                             "",
                                             "same!",
                                             "SAME!",
                                             std::string(127, 'z'),
                                             std::string(128, 'z')};
    auto e = NewElement("RefExt");
    e->SetAttribute("pos", "10664.3617732389,46,18514.769803515");
    e->SetAttribute("mod", "start");
    e->SetAttribute("dir", "-0.266691659161502,0,-0.963781904236475");
    for (const std::string& v : values) {
        SCOPED_TRACE(v.size());
        e->SetAttribute("mod", v);
        ExpectAttributes(*e, {{"pos", "10664.3617732389,46,18514.769803515"},
                              {"mod", v},
                              {"dir", "-0.266691659161502,0,-0.963781904236475"}});
        EXPECT_TRUE(e->HasAttribute("mod"));
    }
    EXPECT_FALSE(e->HasAttribute("mo"));
    EXPECT_FALSE(e->HasAttribute("mods"));
    EXPECT_EQ(e->GetAttributeValue("missing"), "");
}

// Names are compared exactly: prefixes, case and non-ASCII names are distinct.
TEST(AttributeStore, NamesAreDistinctByEveryByte) {
    auto e = NewElement("X");
    const std::vector<TAttribute> pairs = {{"a", "1"},        {"A", "2"},   {"ab", "3"},        {"b", "4"},
                                           {"\xC3\xA4", "5"}, {kLong, "6"}, {"name", "Gleis 1"}};
    for (const TAttribute& a : pairs) e->SetAttribute(a.name, a.value);
    ExpectAttributes(*e, pairs);
    EXPECT_EQ(e->name, "Gleis 1");
}

// Elements of generated or damaged files can hold very many attributes: set,
// replaced and read back in order, and fast enough that reading such a file
// stays linear.
TEST(AttributeStore, ManyAttributesKeepOrderAndValues) {
    for (const int count : {31, 32, 33, 5000}) {
        SCOPED_TRACE(count);
        auto e = NewElement("X");
        std::vector<TAttribute> expected;
        for (int i = 0; i < count; ++i) {
            expected.push_back({"k" + std::to_string(i), std::string(static_cast<std::size_t>(i % 40), 'v')});
            e->SetAttribute(expected.back().name, expected.back().value);
        }
        for (int i = 0; i < count; i += 3) {
            expected[static_cast<std::size_t>(i)].value = "changed " + std::to_string(i);
            e->SetAttribute("k" + std::to_string(i), expected[static_cast<std::size_t>(i)].value);
        }
        e->SetAttribute("k1", "");
        expected[1].value = "";
        ExpectAttributes(*e, expected);
    }
}

// A copy owns its own text: freeing the tree it came from, or changing the
// original, leaves the copy as it was (and the other way round).
TEST(AttributeStore, CopiesOutliveAndIgnoreTheirOriginals) {
    auto plan = NewElement("Plan");
    TElement* piece = CreateElement("RefExt");
    piece->SetAttribute("name", "7");
    piece->SetAttribute("remark", kLong);
    piece->SetAttribute("text", kUmlauts);
    TElement* con = CreateElement("Con");
    con->SetAttribute("to", "8");
    piece->AddSubElement(con);
    piece->EndUpdate();
    plan->AddSubElement(piece);

    std::unique_ptr<TElement> copy(piece->DeepCopy());
    auto otherTree = NewElement("Plan");
    otherTree->AddSubElement(piece->DeepCopy());
    piece->SetAttribute("remark", "short now");
    con->SetAttribute("to", "9");
    plan.reset();

    for (const TElement* c : {copy.get(), otherTree->GetSubElement(0)}) {
        ExpectAttributes(*c, {{"name", "7"}, {"remark", kLong}, {"text", kUmlauts}});
        EXPECT_EQ(c->name, "7");
        ASSERT_EQ(c->GetNofSubElements(), 1);
        EXPECT_EQ(c->GetSubElement(0)->GetAttributeValue("to"), "8");
    }
    copy->SetAttribute("text", "");
    EXPECT_EQ(otherTree->GetSubElement(0)->GetAttributeValue("text"), kUmlauts);
}

// What the file reader reserves must not limit what is set afterwards.
TEST(AttributeStore, ReservedRoomGrowsWhenMoreIsSet) {
    auto e = NewElement("X");
    e->ReserveAttributes(2, 4);
    std::vector<TAttribute> expected;
    for (int i = 0; i < 10; ++i) {
        expected.push_back({"n" + std::to_string(i), kLong.substr(0, static_cast<std::size_t>(i * 30))});
        e->SetAttribute(expected.back().name, expected.back().value);
    }
    ExpectAttributes(*e, expected);
}

// Written and read back, every kind of value comes through; a value that is
// empty is not written and so not read.
TEST(AttributeStore, FileRoundTripOfPackedValues) {
    auto e = NewElement("Text");
    e->SetAttribute("text", kUmlauts + " & <\"'>");
    e->SetAttribute("empty", "");
    e->SetAttribute("long", kLong);
    e->SetAttribute("path", "C:\\Pl\xC3\xA4ne\\a.arf");
    e->EndUpdate();
    const std::string bytes = ElementFileBytes(e.get(), false);
    TElement* read = nullptr;
    ASSERT_TRUE(LoadElementBytes(bytes, read));
    std::unique_ptr<TElement> owned(read);
    ExpectAttributes(*read,
                     {{"text", kUmlauts + " & <\"'>"}, {"long", kLong}, {"path", "C:\\Pl\xC3\xA4ne\\a.arf"}});
    EXPECT_EQ(ElementFileBytes(read, false), bytes);
}

}  // namespace
