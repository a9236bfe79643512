#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "UObject.h"
#include "UVectors.h"

class TElement;

// Reads a file of an outside or older format and adds what it holds to an
// element. The importers never write in those formats.
class TImporter : public TObject {
  public:
    // Adds the content of fileName to e. The meaning of the result is the
    // importer's own (0 usually means "read").
    virtual int Import(const std::string& fileName, TElement* e) = 0;
};

// Larger files are refused before anything is read: no plan, catalogue or
// outline of a model railway comes near it, and a damaged or foreign file
// must not take the machine's memory.
inline constexpr std::uintmax_t kMaxImportFileBytes = 512u * 1024u * 1024u;

// Reads the whole file into data; false with the reason (the system's, or
// "is a folder", "too large") otherwise.
bool ReadImportFile(const std::string& fileName, std::string& data, std::string& reason);

// Little-endian reader over bytes in memory. A read past the end yields 0 (or
// an empty text), moves to the end and marks the reader failed, so a damaged
// file ends the reading instead of reading memory that is not there.
class TByteReader {
  public:
    explicit TByteReader(std::string_view bytes) : data(bytes) {}

    std::int32_t Int32();
    std::int16_t Int16();
    std::uint16_t Word();
    std::uint8_t Byte();
    double Double();
    float Single();
    // The 6-byte real of the oldest files: exponent byte (bias 129, 0 for the
    // value 0), then 5 mantissa bytes, least significant first, the sign in
    // the top bit of the last one and an implicit leading 1.
    double Real6();
    // A fixed field of size bytes holding text up to the first NUL.
    std::string CString(std::size_t size);
    // A 32-bit byte count and that many characters; empty when the file ends
    // inside it (the position then is the end and the reader failed).
    std::string CountedString();
    // Characters up to and including a NUL, at most maxBytes of them.
    std::string NulTerminated(std::size_t maxBytes);
    void Skip(std::size_t n);
    // The next size bytes as a reader of their own (fewer when the data ends).
    TByteReader Sub(std::size_t size);

    bool Failed() const { return failed; }
    bool AtEnd() const { return pos >= data.size(); }
    std::size_t Position() const { return pos; }
    std::size_t Remaining() const { return data.size() - pos; }

  private:
    bool Take(std::size_t n, const char*& bytes);

    std::string_view data;
    std::size_t pos = 0;
    bool failed = false;
};

// Coordinates of outside files that are not numbers or lie beyond any
// layout (more than 10^21 mm) become 0; counts how many did.
class TCoordinateGuard {
  public:
    double Sane(double v);
    TVector3d Sane(const TVector3d& v);
    int Replaced() const { return replaced; }

  private:
    int replaced = 0;
};

// An old colour 0x00BBGGRR as the attribute text "RRGGBB".
std::string OldColourText(std::int32_t colour);
// Sets "color" (or attribute) from an old colour unless it is 0 ("none").
void SetOldColour(TElement* e, const std::string& attribute, std::int32_t colour);
// Text of the system code page (Windows-1252) as the program's UTF-8.
std::string OldText(const std::string& ansi);
