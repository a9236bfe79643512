#include "UToolWindowPlace.h"

#include <QWidget>
#include <algorithm>

#include "USettings.h"

namespace {
// A damaged settings file must not make a window vanish or fill the desktop.
constexpr int kMinToolWindowSide = 40;
constexpr int kMaxToolWindowSide = 8192;
constexpr int kMaxToolWindowOffset = 100000;
}  // namespace

void RestoreToolWindowPlace(QWidget& window, const std::string& prefix, bool withSize) {
    // A window that was never shown has no place of its own yet; storing its
    // current one as the default would pin it there for good, and the main
    // window could never put it beside the plans on first use.
    if (LocalRegistry->IndexOfName(prefix + ".Left") < 0) {
        return;
    }
    const int left = LocalRegistry->GetIntValueDef(prefix + ".Left", window.x());
    const int top = LocalRegistry->GetIntValueDef(prefix + ".Top", window.y());
    window.move(std::clamp(left, -kMaxToolWindowOffset, kMaxToolWindowOffset),
                std::clamp(top, -kMaxToolWindowOffset, kMaxToolWindowOffset));
    if (withSize) {
        const int width = LocalRegistry->GetIntValueDef(prefix + ".Width", window.width());
        const int height = LocalRegistry->GetIntValueDef(prefix + ".Height", window.height());
        window.resize(std::clamp(width, kMinToolWindowSide, kMaxToolWindowSide),
                      std::clamp(height, kMinToolWindowSide, kMaxToolWindowSide));
    }
}

void StoreToolWindowPlace(const QWidget& window, const std::string& prefix, bool withSize) {
    LocalRegistry->SetIntValue(prefix + ".Left", window.x());
    LocalRegistry->SetIntValue(prefix + ".Top", window.y());
    if (withSize) {
        LocalRegistry->SetIntValue(prefix + ".Width", window.width());
        LocalRegistry->SetIntValue(prefix + ".Height", window.height());
    }
}

void ShowToolWindowActivation(QWidget& window) {
    window.setWindowOpacity(window.isActiveWindow() ? 1.0 : kInactiveToolWindowOpacity);
}
