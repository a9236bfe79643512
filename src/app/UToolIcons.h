#pragma once

#include <QIcon>

// The pictures of the toolbar buttons and of the program. They are painted
// here instead of taken from the desktop's icon theme: a fresh machine may
// have no theme at all, and a button must never fall back to a clipped word.
QIcon CutIcon();
QIcon CopyIcon();
QIcon PasteIcon();
QIcon DeleteIcon();
QIcon ShowAllIcon();
QIcon ZoomInIcon();
QIcon ZoomOutIcon();
// A curved piece of track with sleepers: the program's window icon, painted
// at each of these sizes (the desktop's icon theme gets the same pictures).
inline constexpr int kPlannerIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
QIcon PlannerIcon();
