#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "UAttributeStore.h"
#include "UObject.h"
#include "UVectors.h"

// The element tree: every plan, catalogue and piece of scenery is a tree of
// named elements with ordered string attributes. The attributes are the
// persistent truth; subclasses parse some of them into typed fields and give
// the element geometry.

class TIntermediate;
class TNewPath;

struct TAttribute {
    std::string name;
    std::string value;
};

// Reports the share of a file read so far (0..1).
using TPercentUpcall = std::function<void(double)>;

class TElement : public TObject {
  public:
    TElement();
    ~TElement() override;
    TElement(const TElement&) = delete;
    TElement& operator=(const TElement&) = delete;

    virtual TElement* DeepCopy() const;
    virtual void BeginUpdate();
    virtual void EndUpdate();
    // Appends the element as file text to s (see the element file writer).
    virtual void ToStream(std::string& s, bool utf8, int indent) const;
    virtual int GetNofSubElements() const;
    virtual TElement* GetSubElement(int i) const;
    virtual void AddSubElement(TElement* t);
    virtual void InsertSubElement(int pos, TElement* t);
    virtual void RemoveSubElement(TElement* t);
    virtual int IndexOf(const TElement* t) const;
    virtual int GetNofDefAttr() const;
    virtual std::string GetDefAttrName(int i) const;
    virtual int GetNofAttibutes() const;
    virtual TAttribute GetAttribute(int i) const;
    // Takes the value by value so that readers can move long texts in.
    virtual void SetAttribute(const std::string& aName, std::string value);
    virtual std::string GetAttributeValue(const std::string& aName) const;
    virtual std::string GetAttributeValue2(const std::string& aName) const;
    virtual void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl);
    virtual void AddPathFrom(const TMatrix4x4& mat, const TVector3d& p, bool complete, TNewPath* path);
    virtual void ApplyTransform(const TMatrix4x4& trans);
    virtual void Rename(const std::string& aName);
    virtual void RenameNotification(const std::string& oldName, const std::string& newName);
    virtual int GetNofEditPoints() const;
    virtual TVector3d GetEditPointPos(int index) const;
    virtual void SetEditPointPos(int index, const TVector3d& pos);
    virtual bool FindElement(const std::string& searchname, TElement*& e) const;
    virtual bool FindByClass(const std::string& aClassName, TElement*& e) const;
    virtual void AttributesToStream(std::string& s, bool utf8) const;

    bool HasAttribute(const std::string& aName) const;
    // Makes room for n attributes in one allocation (readers know the count,
    // and with textBytes the length of their names and values together).
    void ReserveAttributes(int n, std::size_t textBytes = 0);
    bool IsUniqueName(const std::string& aName) const;
    // Appends the header line (UTF-8 mode only) and the element tree to s.
    void WriteToStream(std::string& s, bool utf8) const;

    // Owns its sub-elements and destroys them with itself. Editors clear it on
    // temporary containers that only gather references.
    bool freeSubElements = true;
    bool graphical = false;
    // Beside the other flags, so that no padding follows each of them: a plan
    // holds hundreds of thousands of elements.
    bool updating = true;
    // Free for editors (for example an element's index before an edit); not stored.
    int tag = 0;
    std::string className;
    std::string name;  // mirror of the attribute "name"
    TElement* parent = nullptr;

  protected:
    // Stores the pair without any subclass parsing.
    void StoreAttribute(const std::string& aName, std::string value);
    // Copies attributes and sub-elements of this element into copy, which the
    // caller created with the right class.
    void CopyContentTo(TElement* copy) const;

    TAttributeStore attributes;
    std::vector<TElement*> subElements;
};

// Element factory: the reader and DeepCopy create every element through it.
using TElementFactory = TElement* (*)();

struct TElementFactoryInfo {
    std::string name;
    TElementFactory factory = nullptr;
};

void RegisterElementClass(const std::string& tag, TElementFactory factory);
TElement* CreateElement(const std::string& tag);
// A settled element of the registered class for tag with the attributes set in
// order (code that builds elements: generators, tools, tests).
TElement* CreateElementWith(const std::string& tag, const std::vector<TAttribute>& attributes);
// Empties the table (program end, tests).
void ClearElementClasses();

// Reading and writing element files.

// What a load found beyond the tree itself.
struct TElementLoadReport {
    // A fault that makes the load fail (a missing end tag, a truncated file);
    // the first such message and the byte it was found at.
    bool structuralError = false;
    std::string firstError;
    std::size_t errorPosition = 0;
    // Faults read over as before (a missing "=", an unquoted value, a
    // duplicate attribute, data after the root, a second root, a stray end tag).
    int irregularities = 0;
    bool readAny = false;
    int elements = 0;
    std::size_t size = 0;
    // Why the file could not be read at all (the system's reason).
    std::string readError;
};
//
// LoadElementFile: with root == nullptr the first element read becomes the
// root; further top-level elements become its sub-elements. With a root given,
// every top-level element read is added to it. Returns false when the file does
// not exist, holds no element or had a structural error; what could be read is
// returned all the same. Every problem is logged to AppLog.
// Irregularities that older files may hold are read over and only reported.
bool LoadElementFile(const std::string& fileName, TElement*& root, const TPercentUpcall& progress = {},
                     TElementLoadReport* report = nullptr);
// The same for bytes already in memory (the whole content of a file).
bool LoadElementBytes(std::string_view data, TElement*& root, const TPercentUpcall& progress = {},
                      TElementLoadReport* report = nullptr);

// Writes the tree in Windows-1252 (UTF-8 with its header line when utf8 is set
// or when the tree holds a character Windows-1252 cannot represent). The
// previous file is kept as fileName + ".bak"; the new content is written to a
// temporary file first, so a failed write never destroys the previous file
// (see WriteFileReplacing). On failure reason receives the system's reason.
bool SaveElementFile(const std::string& fileName, const TElement* element, bool utf8,
                     std::string* reason = nullptr);
// The bytes SaveElementFile would write.
std::string ElementFileBytes(const TElement* element, bool utf8);

// The 38-byte header line that marks a UTF-8 file (followed by a carriage return).
inline constexpr std::string_view kUtf8Header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Deeper nesting than this is refused as damage; real files nest a few levels.
inline constexpr int kMaxElementDepth = 1000;
// Larger files are refused before anything is allocated for them.
inline constexpr long long kMaxElementFileSize = 1LL << 31;

// Tokenizer of element files. Symbol codes: 0 "<", 1 "</", 2 name, 3 "=",
// 4 quoted string, 5 ">", 7 "/>".
enum : int {
    symStartTag = 0,
    symEndTag = 1,
    symName = 2,
    symEquals = 3,
    symString = 4,
    symClose = 5,
    symEmptyClose = 7
};

class TXMLScanner : public TObject {
  public:
    virtual void Next() = 0;

    int sym = symStartTag;
    std::string str;
};

class TFileScanner : public TXMLScanner {
  public:
    // Scans the whole content of a file, which must outlive the scanner;
    // detects the UTF-8 header, reads the first character and the first symbol.
    explicit TFileScanner(std::string_view data);

    void Next() override;
    // Byte position of the next character to read.
    std::size_t Position() const { return pos; }
    // Byte offset at which the current symbol starts.
    std::size_t SymbolStart() const { return symbolStart; }
    std::size_t Size() const { return fs.size(); }
    // Ends scanning at once (used when the reader gives up on damaged input).
    void StopAtEnd();

    std::string_view fs;
    unsigned char ch = 0;
    bool eof = false;
    bool isUtf8 = false;

  private:
    void ReadChar();
    void DetectHeader();
    // Collects a name up to a delimiter; false when the data ended first.
    bool CollectName();
    void CollectString();
    // Take a quoted string or a name that is one plain run straight into str.
    bool TakeSimpleString();
    bool TakeSimpleName();
    void AssignText(std::string_view run);
    void SetStrFromCollected();

    std::size_t pos = 0;
    std::size_t symbolStart = 0;
    std::string collected;
};
