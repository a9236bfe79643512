#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "UObject.h"
#include "UVectors.h"

class TElement;

// One line of the parts list: a catalogue piece, how many the plan uses, how
// many the user owns and what one costs.
class TInventoryListEntry : public TObject {
  public:
    TInventoryListEntry(std::string M, std::string E, int C, int H);

    // One more piece of this kind used by the plan.
    void OneMore();

    std::string Module;
    std::string Element;
    int Count = 0;
    int Has = 0;
    TCurrency Price = 0;
    // Millimetres of track, filled for flex pieces by the counting.
    double Length = 0;

    // What the catalogue says about the piece, refreshed by every count:
    // whether it knows the piece at all (a loaded inventory may name pieces
    // of catalogues that are not installed), its article number and its
    // length, radius, angle and remark texts.
    bool Known = false;
    std::string ArticleNumber;
    std::string Description;
};

// The parts list of one plan window: the pieces the plan uses, joined with the
// pieces the user owns. Keys are (Module, Element), compared exactly; a list
// never holds a key twice.
class TInventory : public TObject {
  public:
    TInventory();
    ~TInventory() override;
    TInventory(const TInventory&) = delete;
    TInventory& operator=(const TInventory&) = delete;

    void Reset();
    // Counts and lengths to 0; entries that then carry nothing the user gave
    // (no owned pieces, no price) are removed.
    void ResetCount();
    bool Find(const std::string& M, const std::string& E, int& Nr) const;
    void Know(const std::string& M, const std::string& E);
    void Enter(const std::string& M, const std::string& E);
    void Has(const std::string& M, const std::string& E, int X);
    void Costs(const std::string& M, const std::string& E, TCurrency P);
    void IncLength(const std::string& M, const std::string& E, double L);
    // By Module, then Element, by byte order (which is code point order for
    // the UTF-8 text the program holds), never by locale.
    void Sort();
    // Takes over the entries of other, which is left empty.
    void Swap(TInventory& other);

    int Count() const { return static_cast<int>(List.size()); }
    TInventoryListEntry& operator[](int i) const { return *List[static_cast<std::size_t>(i)]; }

    std::vector<std::unique_ptr<TInventoryListEntry>> List;

  private:
    TInventoryListEntry& Entry(const std::string& M, const std::string& E);
    void RebuildIndex();
    // Key to position in List, so that counting a large plan does not search
    // the list once per piece.
    std::unordered_map<std::string, int> index;
};

// The two totals of the parts list: the value of the owned pieces
// (sum of Has x Price) and the value of the missing ones (sum of
// (Count - Has) x Price where fewer are owned than used). Sums that leave
// the 64-bit range stay at its limit.
struct TInventoryTotals {
    TCurrency value = 0;
    TCurrency missing = 0;
};
TInventoryTotals InventoryTotals(const TInventory& inventory);
// The value of the pieces of one entry still to buy; 0 when enough are owned.
TCurrency MissingValue(const TInventoryListEntry& entry);
// Pieces still to buy; 0 when enough are owned.
int MissingPieces(const TInventoryListEntry& entry);

// ---- Counting (UInventory_Count.cpp) ----

// Counts the pieces of a plan: ResetCount; with showAll every piece of the
// given catalogues gets a line; every catalogue reference directly in the
// plan adds one to its piece (references inside groups are not visited);
// flex pieces add their length; then Sort and the catalogue facts of every
// entry are looked up.
void CountInventory(TInventory& inventory, const TElement* plan, const std::vector<TElement*>& catalogues,
                    bool showAll);
// True for a reference that stands for flex track: an edited copy of a piece,
// or a reference to a catalogue piece of kind "flex".
bool IsFlexReference(const TElement* reference);

// ---- Files (UInventory_Files.cpp) ----

inline constexpr const char* kInventoryHeader = "LOXEL for Windows 3.xx Inventory File";
inline constexpr const char* kOldInventoryHeader = "LOXEL for Windows 2.xx Inventory File";

enum class TInventoryLoad {
    Loaded,        // read; problems in single lines were logged
    NotInventory,  // the first line is no inventory header; nothing taken
    Unreadable,    // missing, unreadable or far too large; nothing taken
};

// Reads the bytes of an inventory file into inventory, replacing its entries
// only when the bytes are an inventory file. Lines whose count or price does
// not read are logged with their line number and field and taken with 0.
TInventoryLoad ReadInventoryBytes(std::string_view bytes, TInventory& inventory);
TInventoryLoad LoadInventoryFile(const std::string& fileName, TInventory& inventory);

// The bytes of an inventory file: header, then four lines per entry that has
// owned pieces or a price. Windows-1252 with CR LF; text that Windows-1252
// cannot hold makes the whole file UTF-8 with a byte order mark instead.
std::string InventoryFileBytes(const TInventory& inventory);
// Writes through a temporary file beside the target and renames it into
// place, so the previous file stays whole when writing fails.
bool SaveInventoryFile(const std::string& fileName, const TInventory& inventory);

// The length of flex track in an entry in millimetres, empty for other pieces.
std::string LengthText(const TInventoryListEntry& entry);

// The tab-separated text export. titles are the column titles of the grid
// (Module, Element, thumbnail, Has, Count, difference, Price, missing value,
// article number, description, length).
std::string InventoryExportBytes(const TInventory& inventory, const std::vector<std::string>& titles,
                                 bool withPrices, bool withHeader);
bool ExportInventoryFile(const std::string& fileName, const TInventory& inventory,
                         const std::vector<std::string>& titles, bool withPrices, bool withHeader);

// Writes bytes through a temporary file beside fileName and renames it into
// place; the previous file is untouched when anything fails.
bool ReplaceFileContents(const std::string& fileName, std::string_view bytes);
