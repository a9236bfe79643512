#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScopedEnv.h"
#include "USettings.h"

// A scratch installation for one test of the command-line tool: a folder
// named after the test, holding an installation folder with one shipped
// catalogue and a home and documents folder of its own. The program folder
// points there while it lives; everything is removed when it ends.
class TCliInstallation {
  public:
    TCliInstallation(const std::string& prefix, const std::string& catalogueFile)
        : dir(std::filesystem::temp_directory_path() /
              (prefix + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          home("HOME", (dir / "home").string()),
          documents("XDG_DOCUMENTS_DIR", (dir / "documents").string()) {
        std::filesystem::create_directories(dir / "install" / "Modules");
        std::filesystem::copy_file(std::filesystem::path(LOXEL_SOURCE_DATA_DIR) / "Modules" / catalogueFile,
                                   dir / "install" / "Modules" / catalogueFile);
        SetProgramFolderOverride((dir / "install").string());
    }
    ~TCliInstallation() {
        SetProgramFolderOverride("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    TCliInstallation(const TCliInstallation&) = delete;
    TCliInstallation& operator=(const TCliInstallation&) = delete;

    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }

    const std::filesystem::path dir;

  private:
    TScopedEnv home;
    TScopedEnv documents;
};
