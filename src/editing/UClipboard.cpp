/*
 * One process-wide store: copying replaces the held container, and pasting returns a deep copy of
 * it.
 */
#include "UClipboard.h"

#include <utility>

TClipboard Clipboard;

void TClipboard::ToClipboard(std::unique_ptr<TElement> x) {
    base = std::move(x);
}

bool TClipboard::FromClipboard(std::unique_ptr<TElement>& x) const {
    if (!base) {
        return false;
    }
    x.reset(base->DeepCopy());
    return true;
}
