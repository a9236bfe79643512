/*
 * Collects each message added to AppLog while an instance lives; copying is deleted and the
 * destructor clears AppLog.onAdd.
 */
#pragma once

#include <string>
#include <vector>

#include "ULoxelLog.h"

// Collects the messages added to AppLog while it lives.
class TLogCapture {
  public:
    TLogCapture() {
        // The handler ignores its argument and copies the newest stored message instead.
        AppLog.onAdd = [this](const std::string&) { lines.push_back(AppLog.Message(AppLog.Count() - 1)); };
    }
    ~TLogCapture() { AppLog.onAdd = nullptr; }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    bool Contains(const std::string& part) const {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> lines;
};
