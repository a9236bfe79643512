/*
 * Edits one module catalogue outside any window. ChooseModule or NewModule puts a deep copy of the
 * catalogue's tree into activeModule, ChoosePiece points activeElement into that copy, and the
 * field setters write attributes while setting changed. Pending edits are offered for saving
 * through the injectable confirm callback whenever another module is chosen or created. SaveModule
 * backs up an existing user file under a name taken from the injectable clock, writes the copy,
 * repoints the catalogue entry and gives the catalogue a further deep copy.
 */
#include "UAdminModules.h"

#include <algorithm>
#include <filesystem>

#include "UElements.h"
#include "UFileWriter.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "UModules.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace fs = std::filesystem;

namespace {

// Days from 30 December 1899 to 1 January 1970.
constexpr long kDaysTo1970 = 25569;
// With four decimals of a day, one tick is 8.64 seconds.
constexpr long kTicksPerDay = 10000;

// Days since 1 January 1970 of a proleptic Gregorian date.
long DaysFromCivil(long y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day falls at the end of the year; January and
    // February belong to the previous year.
    y -= m <= 2 ? 1 : 0;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Trace for 1 January 1970: y becomes 1969, era 4, yoe 369, doy 306, doe 134685+92-3+306 =
    // 135080, and 584388+135080-719468 = 0.
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void SetModuleAttributes(TElement* module, const TModuleFields& f) {
    module->SetAttribute("manufacturer", f.manufacturer);
    module->SetAttribute("system", f.gauge);
    module->SetAttribute("author", f.author);
    module->SetAttribute("tracksize", f.trackSize);
    module->SetAttribute("bedding", f.bedding);
    module->SetAttribute("remarks", f.remarks);
}

bool IsFileName(const std::string& name) {
    // Accepts only a single path component with no slash or backslash and no leading dot, so
    // hidden names as well as "." and ".." are refused.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.front() != '.';
}

}  // namespace

const std::vector<std::string>& AdminPieceKinds() {
    static const std::vector<std::string> kinds = {"straight",    "curve",      "switch",  "crossing",
                                                   "crossswitch", "transition", "special", "flex"};
    return kinds;
}

std::string ModuleBackupName(const std::string& file, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    const long days = DaysFromCivil(local.tm_year + 1900L, static_cast<unsigned>(local.tm_mon + 1),
                                    static_cast<unsigned>(local.tm_mday)) +
                      kDaysTo1970;
    const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    // Rounded to the fourth decimal as a fixed-notation day count would be.
    const long ticks = days * kTicksPerDay + (seconds * kTicksPerDay + 43200) / 86400;
    std::string fraction = std::to_string(ticks % kTicksPerDay);
    fraction.insert(0, 4 - fraction.size(), '0');
    return file + "." + std::to_string(ticks / kTicksPerDay) + "." + fraction + ".bak";
}

TAdminModules::TAdminModules()
    : confirm([](const std::string& question) { return ConfirmYesNo(question); }),
      now([] { return std::time(nullptr); }) {}

TAdminModules::~TAdminModules() = default;

std::vector<std::string> TAdminModules::ModuleNames() {
    const TModuleInfoList infos = GetModuleInfos();
    std::vector<std::string> names;
    for (int i = 0; i < infos.Count(); ++i) names.push_back(infos.Strings(i));
    return names;
}

bool TAdminModules::ChooseModule(const std::string& name, std::string& error) {
    // The state is reset before loading, so a failed load leaves no active module, no piece and no
    // file name.
    AskSaveChanges();
    activeElement = nullptr;
    activeModule.reset();
    moduleFileName.clear();
    elementChanged = false;
    TElement* root = nullptr;
    const TModuleInfoList infos = GetModuleInfos();
    int index = 0;
    if (!infos.Find(name, index) || !GetModule(name, root) || root == nullptr) {
        error = TranslateDef("[ModuleNotLoaded]", "Das Modul konnte nicht geladen werden:") + " " + name;
        AppLog.Add("Module administration: cannot load " + name);
        return false;
    }
    // The catalogue's tree is copied, so edits stay in activeModule until SaveModule hands a copy
    // back.
    activeModule.reset(root->DeepCopy());
    moduleFileName = infos.Objects(index)->filename;
    return true;
}

TModuleFields TAdminModules::ModuleFields() const {
    if (!activeModule)
        return {};
    const TElement* m = activeModule.get();
    return {m->GetAttributeValue("manufacturer"), m->GetAttributeValue("system"),
            m->GetAttributeValue("author"),       m->GetAttributeValue("tracksize"),
            m->GetAttributeValue("bedding"),      m->GetAttributeValue("remarks")};
}

void TAdminModules::SetModuleFields(const TModuleFields& fields) {
    if (!activeModule)
        return;
    changed = true;
    SetModuleAttributes(activeModule.get(), fields);
}

std::vector<std::string> TAdminModules::PieceNames() const {
    std::vector<std::string> names;
    if (!activeModule)
        return names;
    for (int i = 0; i < activeModule->GetNofSubElements(); ++i)
        names.push_back(activeModule->GetSubElement(i)->name);
    // FoldTextCase makes the sort case-insensitive, so lower-case and upper-case names interleave.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return FoldTextCase(a) < FoldTextCase(b); });
    return names;
}

bool TAdminModules::ChoosePiece(const std::string& name) {
    TElement* piece = nullptr;
    if (!activeModule || !activeModule->FindElement(name, piece))
        return false;
    activeElement = piece;
    return true;
}

TPieceFields TAdminModules::PieceFields() const {
    if (activeElement == nullptr)
        return {};
    const TElement* p = activeElement;
    TPieceFields f{p->GetAttributeValue("info0"),
                   p->GetAttributeValue("info1"),
                   p->GetAttributeValue("info2"),
                   p->GetAttributeValue("remark"),
                   std::string(),
                   p->GetAttributeValue("transto"),
                   p->GetAttributeValue("lflex") == "true"};
    const std::string kind = p->GetAttributeValue("kind");
    const auto& kinds = AdminPieceKinds();
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
        f.kind = kind;
    return f;
}

void TAdminModules::SetPieceFields(const TPieceFields& f) {
    if (activeElement == nullptr)
        return;
    elementChanged = true;
    changed = true;
    activeElement->SetAttribute("info0", f.info0);
    activeElement->SetAttribute("info1", f.info1);
    activeElement->SetAttribute("info2", f.info2);
    activeElement->SetAttribute("remark", f.remark);
    // An empty kind writes the four text fields only. transto and lflex are written only with
    // their own kind, so other kinds keep any earlier values.
    if (f.kind.empty())
        return;
    activeElement->SetAttribute("kind", f.kind);
    if (f.kind == "transition")
        activeElement->SetAttribute("transto", f.transto);
    if (f.kind == "flex")
        activeElement->SetAttribute("lflex", f.lflex ? "true" : "false");
}

void TAdminModules::AskSaveChanges() {
    if (changed && activeModule) {
        SaveAfterQuestion();
    }
    // changed is cleared even when the answer was no or the save failed, so the same edits are not
    // offered again.
    changed = false;
}

bool TAdminModules::SaveAfterQuestion() {
    if (!confirm(TranslateDef("[ModulInfoChangedSave?]",
                              "Die Modul - Informationen wurden geändert. Änderungen Speichern ?")))
        return false;
    std::string reason;
    if (!SaveModule(reason)) {
        ShowWarning(TranslateDef("[ModuleNotSaved]", "Das Modul konnte nicht gespeichert werden:") + "\n" +
                    moduleFileName + "\n" + reason);
        return false;
    }
    return true;
}

bool TAdminModules::SaveModule(std::string& reason) {
    if (!activeModule) {
        reason = "no module";
        return false;
    }
    // Always a user copy: the installation's catalogues stay as delivered,
    // and the user's file takes precedence at the next start.
    const std::string folder = GetDataFolder(dfModules, false);
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Only the file-name part of moduleFileName is kept, so a catalogue file from the installation
    // is redirected into the user folder under the same name.
    const std::string target = (fs::path(folder) / fs::path(moduleFileName).filename()).string();
    // With an error code, exists reports false on failure, so an unreadable target is treated as
    // absent and gets no backup.
    if (fs::exists(target, ec)) {
        const std::string backup = ModuleBackupName(target, now());
        // A backup name already taken (two saves within 8.64 s) keeps the
        // older backup; the module is written all the same.
        if (!fs::exists(backup, ec)) {
            fs::copy_file(target, backup, ec);
            if (ec)
                AppLog.Add("Module backup not written: " + backup + ": " + ec.message());
        }
    }
    // The module is written only after the backup attempt, and a failed backup is only logged; it
    // does not stop the save.
    const TFileWriteResult written = WriteFileReplacing(target, ElementFileBytes(activeModule.get(), false));
    if (!written.ok) {
        reason = written.reason;
        AppLog.Add("Module not saved: " + target + ": " + reason);
        return false;
    }
    moduleFileName = target;
    const std::string name = activeModule->GetAttributeValue("name");
    // The catalogue entry follows the user copy, so that a rescan and the
    // next start find the same file.
    int entry = ModuleCatalogue.IndexOf(name);
    if (entry >= 0)
        ModuleCatalogue.Objects(entry)->filename = target;
    // The catalogue gets its own deep copy, so activeModule and activeElement stay valid and
    // separate after the save.
    ReplaceModule(name, activeModule->DeepCopy());
    return true;
}

bool TAdminModules::NewModule(const std::string& name, std::string& error) {
    const std::string trimmed = TrimBlanks(name);
    if (!IsFileName(trimmed)) {
        error = TranslateDef("[ModuleNameNoFileName]", "Dieser Name kann kein Dateiname sein:") + " " + name;
        return false;
    }
    if (ModuleCatalogue.IndexOf(trimmed) >= 0) {
        error = TranslateDef("[ModuleNameTaken]", "Ein Modul dieses Namens gibt es schon:") + " " + trimmed;
        return false;
    }
    AskSaveChanges();
    activeElement = nullptr;
    activeModule.reset(CreateElement("Module"));
    activeModule->SetAttribute("name", trimmed);
    changed = true;
    const std::string folder = GetDataFolder(dfModules, false);
    std::error_code ec;
    fs::create_directories(folder, ec);
    moduleFileName = (fs::path(folder) / (trimmed + ".arf")).string();
    std::string reason;
    if (!SaveModule(reason)) {
        error = TranslateDef("[ModuleNotSaved]", "Das Modul konnte nicht gespeichert werden:") + " " +
                moduleFileName + ": " + reason;
        // On failure no module stays active and nothing is added to the catalogue.
        activeModule.reset();
        changed = false;
        return false;
    }
    ModuleCatalogue.Add(trimmed, new TModuleInfo(trimmed, moduleFileName, "", ""));
    // changed is cleared before ChooseModule so that its AskSaveChanges does not ask about the
    // module just written; ChooseModule then reloads that module as a deep copy.
    changed = false;
    return ChooseModule(trimmed, error);
}

bool TAdminModules::NewPiece(const std::string& name, std::string& error) {
    const std::string trimmed = TrimBlanks(name);
    TElement* existing = nullptr;
    if (!activeModule || trimmed.empty() || activeModule->FindElement(trimmed, existing)) {
        error = TranslateDef("[PieceNameTaken]", "Ein Element dieses Namens gibt es schon:") + " " + trimmed;
        return false;
    }
    TElement* piece = CreateElement("Rail");
    piece->SetAttribute("name", trimmed);
    piece->SetAttribute("kind", "straight");
    // The new piece becomes the active piece, ready for SetPieceFields.
    activeModule->AddSubElement(piece);
    activeElement = piece;
    changed = true;
    return true;
}
