#pragma once

#include <vector>

#include "UElements.h"
#include "UPreviewHelper.h"

// Plan elements as contents of a 3D preview: each converts itself into the
// preview's scene object. The elements must outlive the preview's next
// SetElement call only; the preview keeps the geometry, not the element.
TPreviewFiller PreviewOf(TElement* e);
std::vector<TPreviewFiller> PreviewOf(const std::vector<TElement*>& list);
