#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "UElements.h"
#include "ULoxelLog.h"
#include "UStandardElements.h"

// Helpers shared by the element tests.

struct TElementDeleter {
    void operator()(TElement* e) const { delete e; }
};
using TElementPtr = std::unique_ptr<TElement, TElementDeleter>;

inline TElement* NewElement(const std::string& tag, const std::vector<TAttribute>& attrs = {}) {
    return CreateElementWith(tag, attrs);
}

// Reads bytes as an element file; returns the root (may be null) and the result.
struct TLoadResult {
    bool ok = false;
    TElementPtr root;
    std::vector<std::string> log;  // messages logged during the load
};

inline TLoadResult LoadBytes(const std::string& bytes) {
    TLoadResult r;
    std::vector<std::string> messages;
    AppLog.onAdd = [&messages](const std::string&) {
        messages.push_back(AppLog.Message(AppLog.Count() - 1));
    };
    TElement* root = nullptr;
    r.ok = LoadElementBytes(bytes, root);
    AppLog.onAdd = nullptr;
    r.root.reset(root);
    r.log = messages;
    return r;
}

// Registers the standard classes once per test program.
class TStandardElementsEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { RegisterStandardElements(); }
};

// A canonical text of a tree: tags, the attributes a file can hold (those
// with a value) and the children, with lengths so that no two trees share one.
inline void AppendTreeText(std::string& out, const TElement* e) {
    out += std::to_string(e->className.size()) + ":" + e->className + "{";
    for (int i = 0; i < e->GetNofAttibutes(); ++i) {
        const TAttribute a = e->GetAttribute(i);
        if (a.value.empty())
            continue;
        out += std::to_string(a.name.size()) + ":" + a.name + "=" + std::to_string(a.value.size()) + ":" +
               a.value;
    }
    for (int i = 0; i < e->GetNofSubElements(); ++i) AppendTreeText(out, e->GetSubElement(i));
    out += "}";
}

inline std::string TreeText(const TElement* e) {
    std::string out;
    if (e != nullptr)
        AppendTreeText(out, e);
    return out;
}
