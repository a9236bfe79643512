/*
 * Checks the in-memory element tree and its ownership rules. It covers the default flags of a new
 * TElement, the attribute list with its mirrored name, child insertion and removal, lookups by
 * name, class and ancestor, update brackets, rename notifications across the tree, and DeepCopy of
 * registered and unregistered classes. Elements are built with NewElement or CreateElement and
 * held at the root by TElementPtr, which frees the children the root owns. A global environment
 * registers the standard classes before any test runs.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "ElementTestSupport.h"

namespace {

// The reader and DeepCopy need the standard classes registered.
::testing::Environment* const kStandardElements =
    ::testing::AddGlobalTestEnvironment(new TStandardElementsEnvironment);

TEST(ElementTree, NewElementIsUpdatingOwnsChildrenAndIsNotGraphical) {
    // A bare TElement starts inside an update bracket and owns whatever children are added to it.
    TElement e;
    EXPECT_TRUE(e.updating);
    EXPECT_TRUE(e.freeSubElements);
    EXPECT_FALSE(e.graphical);
    EXPECT_EQ(e.parent, nullptr);
    EXPECT_EQ(e.name, "");
}

TEST(ElementTree, NameAttributeIsMirroredAndStoredOnce) {
    TElement e;
    // Setting name updates both the name field and the attribute. Setting it again must not add a
    // second slot, and the slot keeps the position it first took.
    e.SetAttribute("name", "A");
    e.SetAttribute("len", "5");
    e.SetAttribute("name", "B");
    EXPECT_EQ(e.name, "B");
    EXPECT_EQ(e.GetAttributeValue("name"), "B");
    ASSERT_EQ(e.GetNofAttibutes(), 2);
    EXPECT_EQ(e.GetAttribute(0).name, "name");
    EXPECT_EQ(e.GetAttribute(1).name, "len");
}

TEST(ElementTree, AttributeNamesAreCaseSensitiveAndEmptyValueKeepsTheSlot) {
    TElement e;
    e.SetAttribute("Pos", "1");
    e.SetAttribute("pos", "2");
    EXPECT_EQ(e.GetAttributeValue("Pos"), "1");
    EXPECT_EQ(e.GetAttributeValue("pos"), "2");
    // An empty value still counts as present for HasAttribute, while GetAttributeValue gives an
    // empty string both for that and for a missing name.
    e.SetAttribute("pos", "");
    EXPECT_TRUE(e.HasAttribute("pos"));
    EXPECT_EQ(e.GetAttributeValue("missing"), "");
    EXPECT_FALSE(e.HasAttribute("missing"));
}

TEST(ElementTree, ManyAttributesKeepOrderAndLookUp) {
    // Enough attributes to pass the size at which a hash index takes over.
    TElement e;
    for (int i = 0; i < 200; ++i) e.SetAttribute("a" + std::to_string(i), std::to_string(i));
    // Overwriting a7 changes its value in place, keeping the count at 200 and the order of first
    // insertion.
    e.SetAttribute("a7", "seven");
    ASSERT_EQ(e.GetNofAttibutes(), 200);
    EXPECT_EQ(e.GetAttributeValue("a7"), "seven");
    EXPECT_EQ(e.GetAttributeValue("a199"), "199");
    EXPECT_EQ(e.GetAttribute(150).name, "a150");
    EXPECT_FALSE(e.HasAttribute("a200"));
}

// pos is the index passed to InsertSubElement; expected lists the children's names afterwards.
struct TInsertCase {
    int pos;
    std::vector<std::string> expected;
};

class ElementInsert : public ::testing::TestWithParam<TInsertCase> {};

TEST_P(ElementInsert, PositionsOutsideTheListAppend) {
    TElementPtr root(NewElement("R"));
    root->AddSubElement(NewElement("x", {{"name", "1"}}));
    root->AddSubElement(NewElement("x", {{"name", "2"}}));
    TElement* t = NewElement("x", {{"name", "new"}});
    // Insertion sets the new child's parent as well as placing it.
    root->InsertSubElement(GetParam().pos, t);
    std::vector<std::string> names;
    for (int i = 0; i < root->GetNofSubElements(); ++i) names.push_back(root->GetSubElement(i)->name);
    EXPECT_EQ(names, GetParam().expected);
    EXPECT_EQ(t->parent, root.get());
}

// Negative indices, indices past the end and 2 (the current size) all append; 0 and 1 insert
// before the child at that index.
INSTANTIATE_TEST_SUITE_P(Positions, ElementInsert,
                         ::testing::Values(TInsertCase{-1, {"1", "2", "new"}}, TInsertCase{99, {"1", "2", "new"}},
                                           TInsertCase{0, {"new", "1", "2"}}, TInsertCase{1, {"1", "new", "2"}},
                                           TInsertCase{2, {"1", "2", "new"}}));

TEST(ElementTree, RemoveSubElementHandsOwnershipBack) {
    TElementPtr root(NewElement("R"));
    TElement* a = NewElement("a");
    TElement* b = NewElement("b");
    root->AddSubElement(a);
    root->AddSubElement(b);
    TElementPtr stranger(NewElement("c"));
    // Removing an element that is not a child changes nothing.
    root->RemoveSubElement(stranger.get());
    EXPECT_EQ(root->GetNofSubElements(), 2);
    root->RemoveSubElement(a);
    ASSERT_EQ(root->GetNofSubElements(), 1);
    EXPECT_EQ(root->GetSubElement(0), b);
    EXPECT_EQ(root->IndexOf(a), -1);
    EXPECT_EQ(root->IndexOf(b), 0);
    EXPECT_EQ(a->parent, root.get());  // keeps its old parent; the caller owns it now
    // Once removed, the element is no longer freed by root, so the test deletes it.
    delete a;
}

TEST(ElementTree, GetAttributeValue2SearchesTheAncestors) {
    TElementPtr root(NewElement("R", {{"color", "ff0000"}}));
    TElement* mid = NewElement("M");
    TElement* leaf = NewElement("L");
    root->AddSubElement(mid);
    mid->AddSubElement(leaf);
    // The leaf has no color, so the lookup climbs to the nearest ancestor that has one: first the
    // root, then mid once it gets its own value.
    EXPECT_EQ(leaf->GetAttributeValue2("color"), "ff0000");
    mid->SetAttribute("color", "00ff00");
    EXPECT_EQ(leaf->GetAttributeValue2("color"), "00ff00");
    // An attribute missing on every level gives an empty string.
    EXPECT_EQ(leaf->GetAttributeValue2("layer"), "");
}

TEST(ElementTree, FindElementAndFindByClass) {
    TElementPtr root(NewElement("R"));
    root->AddSubElement(NewElement("a"));  // no name
    root->AddSubElement(NewElement("b", {{"name", "7"}}));
    // found starts as a non-null dummy, so the test can see that the search with an empty name
    // writes nullptr into it.
    TElement* found = reinterpret_cast<TElement*>(1);
    // An empty name does not match the unnamed child.
    EXPECT_FALSE(root->FindElement("", found));
    EXPECT_EQ(found, nullptr);
    ASSERT_TRUE(root->FindElement("7", found));
    EXPECT_EQ(found->className, "b");
    EXPECT_FALSE(root->FindElement("8", found));
    ASSERT_TRUE(root->FindByClass("a", found));
    EXPECT_EQ(found, root->GetSubElement(0));
    EXPECT_FALSE(root->FindByClass("c", found));
    // IsUniqueName is false for a name that an element in the tree already has.
    EXPECT_TRUE(root->IsUniqueName("8"));
    EXPECT_FALSE(root->IsUniqueName("7"));
}

TEST(ElementTree, UpdateBracketCoversTheWholeSubtree) {
    TElementPtr root(NewElement("R"));
    TElement* child = NewElement("c");
    TElement* grandChild = NewElement("g");
    root->AddSubElement(child);
    child->AddSubElement(grandChild);
    // BeginUpdate reaches the grandchild, not only the element it is called on.
    root->BeginUpdate();
    EXPECT_TRUE(grandChild->updating);
    root->BeginUpdate();  // brackets do not nest: one EndUpdate settles all
    root->EndUpdate();
    EXPECT_FALSE(root->updating);
    EXPECT_FALSE(grandChild->updating);
}

// Records rename notifications, as connectors do to follow their targets.
class TRenameWatcher : public TElement {
public:
    // Moves its to attribute along when its target is renamed, then hands on to the base
    // implementation.
    void RenameNotification(const std::string& oldName, const std::string& newName) override {
        if (GetAttributeValue("to") == oldName) SetAttribute("to", newName);
        TElement::RenameNotification(oldName, newName);
    }
};

TEST(ElementTree, RenameNotifiesTheWholeTree) {
    TElementPtr root(NewElement("Plan"));
    TElement* piece = NewElement("Rail", {{"name", "1"}});
    TElement* other = NewElement("Rail", {{"name", "2"}});
    auto* watcher = new TRenameWatcher();
    watcher->SetAttribute("to", "1");
    // Closes the update bracket that a new element starts in.
    watcher->EndUpdate();
    root->AddSubElement(piece);
    root->AddSubElement(other);
    // The watcher sits under a different rail from the one renamed, so the notification must
    // spread across the tree, not just down from the renamed element.
    other->AddSubElement(watcher);
    piece->Rename("17");
    EXPECT_EQ(piece->name, "17");
    EXPECT_EQ(piece->GetAttributeValue("name"), "17");
    EXPECT_EQ(watcher->GetAttributeValue("to"), "17");
}

TEST(ElementTree, DeepCopyOfAnUnregisteredTagKeepsEverything) {
    TElementPtr root(NewElement("Unknown", {{"a", "1"}, {"b", "two"}}));
    // tag is set by hand so the test can check that the copy carries it.
    root->tag = 42;
    root->AddSubElement(NewElement("Child", {{"name", "c"}}));
    root->GetSubElement(0)->AddSubElement(NewElement("Grand"));
    TElementPtr copy(root->DeepCopy());
    EXPECT_EQ(copy->className, "Unknown");
    EXPECT_EQ(copy->tag, 42);
    EXPECT_EQ(copy->parent, nullptr);
    // The copy is detached and not updating, unlike a freshly made element.
    EXPECT_FALSE(copy->updating);
    // Equal written bytes show that the copy kept the class, the attributes and the children in
    // order.
    EXPECT_EQ(ElementFileBytes(copy.get(), false), ElementFileBytes(root.get(), false));
    ASSERT_EQ(copy->GetNofSubElements(), 1);
    // The children are new objects whose parent is the copy, not shared with the source.
    EXPECT_NE(copy->GetSubElement(0), root->GetSubElement(0));
    EXPECT_EQ(copy->GetSubElement(0)->parent, copy.get());
}

TEST(ElementTree, DeepCopyCreatesTheRegisteredClass) {
    TElementPtr p(CreateElement("Point"));
    p->SetAttribute("pos", "1,2,3");
    TElementPtr copy(p->DeepCopy());
    // Point is registered, so DeepCopy makes a TPoint whose p reflects the pos attribute.
    auto* point = dynamic_cast<TPoint*>(copy.get());
    ASSERT_NE(point, nullptr);
    EXPECT_DOUBLE_EQ(point->p.z, 3);
}

TEST(ElementTree, ContainerWithoutOwnershipLeavesChildrenAlive) {
    TElementPtr owner(NewElement("R"));
    TElement* shared = NewElement("x");
    owner->AddSubElement(shared);
    {
        TElementPtr gatherer(NewElement("tmp"));
        // With freeSubElements off, destroying the gatherer leaves its children alive.
        gatherer->freeSubElements = false;
        gatherer->AddSubElement(shared);
    }
    // Adding shared to the gatherer repointed its parent; setting it back leaves owner's tree
    // consistent when owner frees it.
    shared->parent = owner.get();
    EXPECT_EQ(owner->GetSubElement(0)->className, "x");
}

}  // namespace

