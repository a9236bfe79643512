#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "UImporter.h"

class TElement;

// Reads plans of the three older generations (".LXP", one extension for all
// of them) into a plan root: generation 3 is recognised by its header, then
// generation 2 is tried and last generation 1.
class TQTP123PlanImporter : public TImporter {
  public:
    TQTP123PlanImporter();

    // 0 when one generation read the file, 1 when none could (logged as
    // "Import failes (tried ..."). What a failed attempt added stays in e.
    int Import(const std::string& fileName, TElement* e) override;
    // The same for the file's bytes already in memory.
    int ImportBytes(std::string_view bytes, const std::string& fileName, TElement* e);

    // Finds a catalogue piece by module and piece name (the module library
    // unless replaced); nullptr when there is none.
    std::function<TElement*(const std::string& moduleName, const std::string& pieceName)> findPiece;
    // Shows the pieces the catalogues lack, once per import (a message box
    // unless replaced).
    std::function<void(const std::string& text)> warn;

    // While and after an import: the plan root and the modules the plan uses.
    TElement* plan = nullptr;
    std::vector<std::string> moduleList;
    // Which generation read the file (3, 2 or 1), 0 when none did.
    int generation = 0;
    // Pieces of generation 3 references that no catalogue holds, each once.
    std::vector<std::string> missingPieces;

  private:
    bool ImportQTP3(std::string_view bytes);
    bool ImportQTP2(std::string_view bytes);
    bool ImportQTP1(std::string_view bytes);

    void ReadElementList(TByteReader& r, TElement* parent, int depth);
    void ReadReference3(TByteReader& r, TElement* ref);
    void PlaceFoundPiece3(TElement* ref, const TElement* piece, const TVector3d& P, double A0, double A2,
                          int k);
    void AddFlexRail3(TElement* ref, const std::vector<TVector3d>& q, double h, double A0, double S0,
                      double S1, int k);
    void ReadPolygon3(TByteReader& r, TElement* polygon);
    void ReadText3(TByteReader& r, TElement* text);
    void ReadMast3(TByteReader& r, TElement* mast);
    void ReadOptions3(TByteReader& r);

    bool ReadReference2(TByteReader& r);
    void AddFlexRail2(TElement* ref, const std::vector<TVector3d>& q, double start, double end);
    bool ReadReference1(TByteReader& r);

    void NoteModule(const std::string& moduleName);
    void NoteMissingPiece(const std::string& pieceName);
    void ReportMissingPieces();

    TCoordinateGuard guard;
};

// The first line of the banner that opens every generation 1 plan; its
// second line is the maker's notice.
inline constexpr std::string_view kQTP1Banner = "This is a KORVANTE .LXP-File. Use KORVANTE to view it.";

// Installs the importer as the model editor's reader of older plans.
void InstallLegacyPlanImporter();
