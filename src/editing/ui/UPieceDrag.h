#pragma once

#include <QString>
#include <memory>
#include <string>

class QMimeData;
class TElement;

// The drag of a catalogue piece from the quick pick strip, the piece list or
// the piece preview onto a plan view. The data names the piece, so the view
// that accepts the drop can make it current even when the press that started
// the drag never became a click.
inline constexpr const char* kPieceMimeType = "application/x-loxel-piece";

struct TDraggedPiece {
    QString module;
    QString piece;
};

std::unique_ptr<QMimeData> PieceMimeData(const QString& module, const QString& piece);
// False when the data is not a piece drag.
bool ReadPieceMimeData(const QMimeData* data, TDraggedPiece& piece);

// The name of the catalogue a catalogue piece belongs to: its root's "name".
std::string ModuleNameOfPiece(const TElement* piece);
