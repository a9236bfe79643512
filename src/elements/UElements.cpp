/*
 * Provides the base element of the plan tree. Each element holds named string attributes, a cached
 * name, a parent pointer and an ordered list of children, which it deletes on destruction only
 * when freeSubElements is set. Most tree-wide operations, such as update brackets, drawing,
 * transforms and rename notices, recurse into the children, and subclasses override these virtual
 * hooks. Copies are created by class name through CreateElement, so each copy is of the registered
 * subclass and refills its attributes through the virtual SetAttribute.
 */
#include "UElements.h"

#include <algorithm>
#include <utility>

TElement::TElement() = default;

TElement::~TElement() {
    // Children are deleted only when this element owns them.
    if (freeSubElements) {
        for (TElement* e : subElements) {
            delete e;
        }
    }
}

TElement* TElement::DeepCopy() const {
    // Creating by class name makes the registered subclass's constructor and overrides run for the
    // copy.
    TElement* copy = CreateElement(className);
    copy->tag = tag;
    CopyContentTo(copy);
    return copy;
}

void TElement::CopyContentTo(TElement* copy) const {
    // Attributes arrive inside an update bracket, and the closing EndUpdate lets subclasses finish
    // work that needs all attributes, such as resolving a reference. Children copied below have
    // already run their own EndUpdate and get a second one from that call.
    copy->BeginUpdate();
    // One block for all of them: undo snapshots copy whole plans.
    std::size_t textBytes = 0;
    attributes.ForEach([&textBytes](std::string_view aName, std::string_view value) {
        textBytes += aName.size() + value.size();
    });
    copy->ReserveAttributes(attributes.Count(), textBytes);
    attributes.ForEach([copy](std::string_view aName, std::string_view value) {
        // Each attribute goes through the virtual SetAttribute, so subclass caches are filled just
        // as they are on load.
        copy->SetAttribute(std::string(aName), std::string(value));
    });
    for (const TElement* e : subElements) {
        copy->AddSubElement(e->DeepCopy());
    }
    copy->freeSubElements = freeSubElements;
    copy->EndUpdate();
}

void TElement::BeginUpdate() {
    updating = true;
    for (TElement* e : subElements) {
        e->BeginUpdate();
    }
}

void TElement::EndUpdate() {
    updating = false;
    for (TElement* e : subElements) {
        e->EndUpdate();
    }
}

int TElement::GetNofSubElements() const { return static_cast<int>(subElements.size()); }

TElement* TElement::GetSubElement(int i) const { return subElements[static_cast<std::size_t>(i)]; }

void TElement::AddSubElement(TElement* t) {
    if (subElements.empty()) {
        subElements.reserve(4);
    }
    subElements.push_back(t);
    // The parent link is set, but the element is not removed from any earlier parent.
    t->parent = this;
}

void TElement::InsertSubElement(int pos, TElement* t) {
    const int oldCount = GetNofSubElements();
    // Any position outside 0..count appends. Example: with 3 children, pos -1 or 7 becomes 3.
    if (pos < 0 || pos >= oldCount + 1) {
        pos = oldCount;
    }
    subElements.insert(subElements.begin() + pos, t);
    t->parent = this;
}

void TElement::RemoveSubElement(TElement* t) {
    auto it = std::find(subElements.begin(), subElements.end(), t);
    if (it != subElements.end()) {
        // Only the first occurrence is removed; the element is not deleted and keeps its parent
        // pointer.
        subElements.erase(it);
    }
}

int TElement::IndexOf(const TElement* t) const {
    auto it = std::find(subElements.begin(), subElements.end(), t);
    return it == subElements.end() ? -1 : static_cast<int>(it - subElements.begin());
}

int TElement::GetNofDefAttr() const { return 0; }

std::string TElement::GetDefAttrName(int) const { return {}; }

int TElement::GetNofAttibutes() const { return attributes.Count(); }

TAttribute TElement::GetAttribute(int i) const {
    return TAttribute{std::string(attributes.NameAt(i)), std::string(attributes.ValueAt(i))};
}

void TElement::StoreAttribute(const std::string& aName, std::string value) {
    if (aName == "name") {
        // The name field mirrors the "name" attribute, so FindElement and IsUniqueName compare
        // names without searching attributes.
        name = value;
    }
    attributes.Set(aName, value);
}

void TElement::SetAttribute(const std::string& aName, std::string value) { StoreAttribute(aName, std::move(value)); }

std::string TElement::GetAttributeValue(const std::string& aName) const {
    std::string_view value;
    // A missing attribute and an empty one both give an empty string; HasAttribute tells them
    // apart.
    return attributes.Find(aName, value) ? std::string(value) : std::string();
}

std::string TElement::GetAttributeValue2(const std::string& aName) const {
    // Walking up the parents lets an attribute set on an ancestor be inherited, with the nearest
    // one winning.
    for (const TElement* e = this; e != nullptr; e = e->parent) {
        if (e->HasAttribute(aName)) {
            return e->GetAttributeValue(aName);
        }
    }
    return {};
}

void TElement::ReserveAttributes(int n, std::size_t textBytes) {
    if (n > 0) attributes.Reserve(static_cast<std::size_t>(n), textBytes);
}

bool TElement::HasAttribute(const std::string& aName) const {
    std::string_view value;
    return attributes.Find(aName, value);
}

bool TElement::IsUniqueName(const std::string& aName) const {
    // Only direct children are checked.
    return std::none_of(subElements.begin(), subElements.end(),
                        [&](const TElement* e) { return e->name == aName; });
}

void TElement::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    for (TElement* e : subElements) {
        // The matrix is passed on unchanged; subclasses with their own transform combine it first.
        e->ToIntermediate(mat, tl);
    }
}

void TElement::AddPathFrom(const TMatrix4x4&, const TVector3d&, bool, TNewPath*) {}

void TElement::ApplyTransform(const TMatrix4x4& trans) {
    for (TElement* e : subElements) {
        e->ApplyTransform(trans);
    }
}

void TElement::Rename(const std::string& aName) {
    const std::string oldName = name;
    SetAttribute("name", aName);
    // The notice starts from the root, so every element of the tree sees the rename, using the
    // name as actually stored.
    TElement* root = this;
    while (root->parent != nullptr) {
        root = root->parent;
    }
    root->RenameNotification(oldName, name);
}

void TElement::RenameNotification(const std::string& oldName, const std::string& newName) {
    for (TElement* e : subElements) {
        e->RenameNotification(oldName, newName);
    }
}

int TElement::GetNofEditPoints() const { return 0; }

TVector3d TElement::GetEditPointPos(int) const { return TVector3d{}; }

void TElement::SetEditPointPos(int, const TVector3d&) {}

bool TElement::FindElement(const std::string& searchname, TElement*& e) const {
    e = nullptr;
    // An empty search name never matches, not even an unnamed child. Only direct children are
    // searched, and the first match wins.
    if (searchname.empty()) {
        return false;
    }
    for (TElement* s : subElements) {
        if (s->name == searchname) {
            e = s;
            return true;
        }
    }
    return false;
}

bool TElement::FindByClass(const std::string& aClassName, TElement*& e) const {
    // e is null whenever false is returned.
    e = nullptr;
    for (TElement* s : subElements) {
        if (s->className == aClassName) {
            e = s;
            return true;
        }
    }
    return false;
}
