#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "UImporter.h"

class TElement;

// The reader of generation 2 module files (".mdl"). Its classes keep the
// names of the old unit; the namespace keeps them apart from the element
// tree's TElement and the module library's TModuleInfo.
namespace OldModule {

// The 381-byte module header.
struct TModuleInfo {
    std::string Description;
    std::string Signature;
    std::string Name;
    std::string System;
    std::string Manufacturer;
    std::string Author;
    std::string Remark;
    double Spurweite = 0;
    double ElWidth = 0;
};

// The 111-byte head of a piece record.
struct TElementInfo {
    std::string Name;
    std::string Remark;
    int TheType = 0;
    std::string Uebergang;
    float TheRadius = 0;
    float TheLength = 0;
    float TheAngle = 0;
};

class TElement;

// A piece's drawing atoms; EditState bit value 2 marks track.
struct TAtom {
    virtual ~TAtom() = default;
    int code = 0;
    std::uint16_t EditState = 0;
};
struct TLineAtom : TAtom {
    TVector2d A{}, B{};
    double w = 0;
};
struct TCSegAtom : TAtom {
    TVector2d Center{};
    double r = 0, w = 0, dw = 0;
};
struct TCnctAtom : TAtom {
    TVector2d P{};
    double w = 0;
    std::int32_t Nr = 0;
};
struct TPolyLineAtom : TAtom {
    std::uint8_t FillStyle = 0;
    std::int32_t BrushCol = 0;
    std::int32_t PenCol = 0;
    bool Transparent = false;
    std::vector<TVector2d> points;
};
struct TGroupAtom : TAtom {
    std::unique_ptr<TElement> members;
};

// One piece record: its head and its atoms.
class TElement {
  public:
    TElementInfo info;
    std::vector<std::unique_ptr<TAtom>> atoms;
    // False with the reason when the record is cut off or holds an unknown atom.
    bool FromStream(TByteReader& s, int depth, std::string& error);
};

class TModule {
  public:
    TModuleInfo info;
    // Sorted by name without regard to case; a second piece of a name is dropped.
    std::vector<std::unique_ptr<TElement>> pieces;
    // Reads the header and, when the signature is "QTP2.0MDL", the pieces.
    bool Load(std::string_view bytes, std::string& error);
};

}  // namespace OldModule

// Turns a generation 2 module file into a "Module" element: the catalogue's
// attributes and one "Rail" per piece with its connectors, segments and
// outlines, its routes and switch settings derived.
class TQTP123mdlImporter : public TImporter {
  public:
    // 0 when the file was converted, 1 when it could not be read (the reason
    // is logged; nothing is added to e).
    int Import(const std::string& fileName, TElement* e) override;
    int ImportBytes(std::string_view bytes, const std::string& fileName, TElement* e);

  private:
    void SetModuleAttributes(const OldModule::TModuleInfo& info, TElement* e);
    void AddRail(const OldModule::TElement& piece, TElement* e);
    void AddAtoms(const OldModule::TElement& piece, TElement* rail);

    TCoordinateGuard guard;
};

// Converts each module file into "<name>.arf" in the modules folder, asking
// before an existing file is replaced ("Yes" only replaces). Returns the
// written files; problems go to the log and, per file, to a message.
std::vector<std::string> ConvertModuleFiles(const std::vector<std::string>& files);
