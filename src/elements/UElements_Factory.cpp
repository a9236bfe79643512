/*
 * Keeps a table that maps element tags to factory functions, searched in order. CreateElement
 * falls back to a plain TElement for an unregistered tag, and always sets className to the tag
 * asked for.
 */
#include "UElements.h"

namespace {

// Built on first use, so registering from static initialisers of other files finds the table
// ready.
std::vector<TElementFactoryInfo>& FactoryTable() {
    static std::vector<TElementFactoryInfo> table = [] {
        std::vector<TElementFactoryInfo> t;
        t.reserve(16);
        return t;
    }();
    return table;
}

}  // namespace

void RegisterElementClass(const std::string& tag, TElementFactory factory) {
    for (TElementFactoryInfo& info : FactoryTable()) {
        // Registering a tag again replaces its factory and keeps its place, so the table never
        // holds a tag twice.
        if (info.name == tag) {
            info.factory = factory;
            return;
        }
    }
    FactoryTable().push_back(TElementFactoryInfo{tag, factory});
}

TElement* CreateElement(const std::string& tag) {
    TElement* e = nullptr;
    for (const TElementFactoryInfo& info : FactoryTable()) {
        if (info.name == tag) {
            e = info.factory();
            break;
        }
    }
    // An unknown tag still yields an element, so its attributes and sub-elements are kept.
    if (e == nullptr) {
        e = new TElement();
    }
    e->className = tag;
    return e;
}

TElement* CreateElementWith(const std::string& tag, const std::vector<TAttribute>& attributes) {
    TElement* e = CreateElement(tag);
    for (const TAttribute& a : attributes) e->SetAttribute(a.name, a.value);
    // Called only after every attribute is set, which closes the update that each new element
    // starts in.
    e->EndUpdate();
    return e;
}

void ClearElementClasses() { FactoryTable().clear(); }
