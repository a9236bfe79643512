/*
 * Wraps elements as preview fillers: each filler has the captured element pointer write its
 * geometry into the given target, and a null element gives an empty filler.
 */
#include "UPreviewElements.h"

TPreviewFiller PreviewOf(TElement* e) {
    if (e == nullptr) {
        return {};
    }
    return [e](const TMatrix4x4& mat, TIntermediate* target) { e->ToIntermediate(mat, target); };
}

std::vector<TPreviewFiller> PreviewOf(const std::vector<TElement*>& list) {
    std::vector<TPreviewFiller> fillers;
    fillers.reserve(list.size());
    for (TElement* e : list) {
        fillers.push_back(PreviewOf(e));
    }
    return fillers;
}
