#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "ScopedEnv.h"
#include "TestFiles.h"
#include "USettings.h"

// Gives a test its own documents folder (settings, plans), runtime folder
// (instance lock and socket) and, once per process, configuration folder
// (recent files), and points the program folder at the build tree's
// installation, which holds the real catalogues, sample plans and tips.
class TAppTestEnvironment {
  public:
    TAppTestEnvironment()
        : documents("XDG_DOCUMENTS_DIR", (folder.path / "Documents").string()),
          runtime("XDG_RUNTIME_DIR", (folder.path / "run").string()) {
        std::filesystem::create_directories(folder.path / "Documents");
        std::filesystem::create_directories(folder.path / "run");
        // Qt refuses a runtime folder others may read and makes its own in
        // the temporary folder instead, which no test removes.
        std::filesystem::permissions(folder.path / "run", std::filesystem::perms::owner_all);
        SetProgramFolderOverride(LOXEL_BIN_DIR);
    }
    ~TAppTestEnvironment() { SetProgramFolderOverride(""); }

    // QSettings reads the configuration folder once per process: call this
    // before anything touches QSettings.
    static void UseOwnConfigFolder() {
        static TTempFolder config;
        setenv("XDG_CONFIG_HOME", config.path.string().c_str(), 1);
    }

    static QString SamplePlan(const char* name) {
        return QString::fromStdString((std::filesystem::path(LOXEL_BIN_DIR) / "Pläne" / name).string());
    }

    QString File(const std::string& name) const {
        return QString::fromStdString((folder.path / name).string());
    }

    TTempFolder folder;

  private:
    TScopedEnv documents;
    TScopedEnv runtime;
};
