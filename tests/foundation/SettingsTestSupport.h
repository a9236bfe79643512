#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ScopedEnv.h"
#include "ULoxelLog.h"

// Helpers shared by the settings, translation and message box tests.

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh folder below the system's temporary folder, removed at the end.
class TScratchFolder {
  public:
    TScratchFolder() {
        std::mt19937_64 random(
            std::random_device{}() ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        do {
            path_ =
                std::filesystem::temp_directory_path() / ("loxel-settings-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder as text with a trailing "/", the form the folder functions return.
    std::string Folder(const std::string& sub = {}) const {
        return (path_ / sub).string() + (sub.empty() ? "" : "/");
    }

  private:
    std::filesystem::path path_;
};


