#include "UPieceDrag.h"

#include <QByteArray>
#include <QMimeData>

#include "UElements.h"

// Module and piece are joined by a line feed: neither name can hold one (a
// line break ends an attribute in a catalogue), while a tab can.
std::unique_ptr<QMimeData> PieceMimeData(const QString& module, const QString& piece) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kPieceMimeType), (module + QLatin1Char('\n') + piece).toUtf8());
    data->setText(piece);
    return data;
}

bool ReadPieceMimeData(const QMimeData* data, TDraggedPiece& piece) {
    if (data == nullptr || !data->hasFormat(QString::fromLatin1(kPieceMimeType))) {
        return false;
    }
    const QString text = QString::fromUtf8(data->data(QString::fromLatin1(kPieceMimeType)));
    const qsizetype split = text.indexOf(QLatin1Char('\n'));
    if (split < 0) {
        return false;
    }
    piece.module = text.left(split);
    piece.piece = text.mid(split + 1);
    return true;
}

std::string ModuleNameOfPiece(const TElement* piece) {
    if (piece == nullptr) {
        return {};
    }
    const TElement* root = piece;
    while (root->parent != nullptr) {
        root = root->parent;
    }
    return root->GetAttributeValue("name");
}
