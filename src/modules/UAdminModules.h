#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TElement;

// Module administration without a window: a deep copy of one catalogue
// ("activeModule") whose descriptive attributes and pieces the user edits,
// saved as a user copy (earlier versions kept with a date-time suffix) and
// handed to the catalogue so that new look-ups find the edited pieces.

// The module attributes the dialog edits, in the order of its fields.
struct TModuleFields {
    std::string manufacturer;  // "manufacturer"
    std::string gauge;         // "system"
    std::string author;        // "author"
    std::string trackSize;     // "tracksize"
    std::string bedding;       // "bedding"
    std::string remarks;       // "remarks"
};

// The piece attributes the dialog edits. kind empty: no kind button is
// checked, and the piece keeps its kind.
struct TPieceFields {
    std::string info0;
    std::string info1;
    std::string info2;
    std::string remark;
    std::string kind;
    std::string transto;  // for kind "transition"
    bool lflex = false;   // for kind "flex"
};

// The kind values of the kind buttons, in the order they are tested.
const std::vector<std::string>& AdminPieceKinds();

// "<file>.<days>" with the local time as days since 30 December 1899, the
// time of day as fraction, four decimals ("alpha.arf.46004.4375").
std::string ModuleBackupName(const std::string& file, std::time_t now);

class TAdminModules {
  public:
    TAdminModules();
    ~TAdminModules();
    TAdminModules(const TAdminModules&) = delete;
    TAdminModules& operator=(const TAdminModules&) = delete;

    // Asks a yes/no question; the message box by default, tests script it.
    std::function<bool(const std::string& question)> confirm;
    // The clock of the backup names; tests set it.
    std::function<std::time_t()> now;

    bool changed = false;
    bool elementChanged = false;
    std::unique_ptr<TElement> activeModule;
    TElement* activeElement = nullptr;  // inside activeModule
    std::string moduleFileName;

    // The catalogue's module names, sorted as the catalogue lists them.
    static std::vector<std::string> ModuleNames();

    // Asks to save pending changes, then loads a deep copy of the module.
    // False (and no active module) when it cannot be loaded; error says why.
    bool ChooseModule(const std::string& name, std::string& error);
    TModuleFields ModuleFields() const;
    // Sets all six attributes and marks the module changed.
    void SetModuleFields(const TModuleFields& fields);

    // The names of the active module's pieces, sorted.
    std::vector<std::string> PieceNames() const;
    bool ChoosePiece(const std::string& name);
    TPieceFields PieceFields() const;
    void SetPieceFields(const TPieceFields& fields);

    // With pending changes: asks, saves on yes; changed is false afterwards.
    void AskSaveChanges();
    // Writes activeModule into the user's module folder (keeping the earlier
    // file as backup) and replaces the catalogue's tree. False with the
    // system's reason when the file cannot be written; nothing else changes
    // then.
    bool SaveModule(std::string& reason);
    // A new empty module: written at once and chosen. Refused (false, the
    // reason in error) for a name that is no file name or that the catalogue
    // already holds.
    bool NewModule(const std::string& name, std::string& error);
    // A new straight piece in the active module; refused when there is no
    // active module or the name is empty or taken.
    bool NewPiece(const std::string& name, std::string& error);

  private:
    bool SaveAfterQuestion();
};
