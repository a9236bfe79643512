#pragma once

#include <memory>

#include "UElements.h"
#include "UObject.h"

// The plan clipboard: one store of copied elements for the whole process,
// shared by all plan windows and independent of the system's clipboard (whose
// other programs could not use a plan's elements anyway).
class TClipboard : public TObject {
  public:
    // Keeps x (a container of copied elements) in place of what was held.
    void ToClipboard(std::unique_ptr<TElement> x);
    // A deep copy of the held container in x; false when nothing is held.
    bool FromClipboard(std::unique_ptr<TElement>& x) const;

    std::unique_ptr<TElement> base;
};

// The process-wide clipboard.
extern TClipboard Clipboard;
