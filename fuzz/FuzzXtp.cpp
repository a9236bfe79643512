// Fuzz target of the track parameter file reader: any bytes must read
// without a crash, a hang or unbounded memory, and every piece it keeps must
// hold routes that run from their first end to their last.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "UXtpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TXtpLibrary library;
    std::string error;
    if (!ReadXtpText(bytes, "fuzz.xtp", library, error)) {
        if (error.empty() || !library.systems.empty())
            std::abort();
        return 0;
    }
    int pieces = 0;
    for (const TTrackSystem& system : library.systems) {
        for (const TTrackPiece& piece : system.pieces) {
            ++pieces;
            if (piece.kind.empty() || piece.ends.empty() ||
                RouteProblem(piece, kXtpPositionToleranceMm, kXtpHeadingToleranceDeg))
                std::abort();
        }
    }
    if (pieces != library.piecesRead)
        std::abort();
    return 0;
}
