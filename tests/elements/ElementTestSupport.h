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
    AppLog.onAdd = [&messages](const std::string&) { messages.push_back(AppLog.Message(AppLog.Count() - 1)); };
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
