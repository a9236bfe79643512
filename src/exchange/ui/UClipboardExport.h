#pragma once

#include <string>
#include <vector>

class QMimeData;
class TElement;

// The selection on the desktop's clipboard as pictures other programs paste:
// an enhanced metafile (the same drawing as the metafile export), an SVG
// drawing with its size in millimetres and a bitmap of the same drawing.

// The clipboard data of the selected elements of plan; none when the
// selection draws nothing.
QMimeData* SelectionMimeData(TElement* plan, const std::vector<TElement*>& selection,
                             const std::string& planName);
// Puts that data on the clipboard (SelectionToClipboard); false when there was
// nothing to copy.
bool SelectionToClipboard(TElement* plan, const std::vector<TElement*>& selection,
                          const std::string& planName);
