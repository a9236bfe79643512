#pragma once

#include <string>

class QWidget;

// The floating tool windows keep their place (and, where the user may size
// them, their size) in the settings store between runs. The default of every
// key is the window's current value, so a first run keeps the layout's
// place.
void RestoreToolWindowPlace(QWidget& window, const std::string& prefix, bool withSize);
void StoreToolWindowPlace(const QWidget& window, const std::string& prefix, bool withSize);

// Tool windows stay on top of the main window and are drawn half transparent
// while another window is active, so they do not hide the plan.
inline constexpr double kInactiveToolWindowOpacity = 150.0 / 255.0;
void ShowToolWindowActivation(QWidget& window);
