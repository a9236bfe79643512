#include "UPlanGrid.h"

#include <cmath>

#include "UScreenMapping.h"

namespace {

// Lines that fit in 2 * half pixels at step pixels apart.
int GridCount(int half, double step) {
    return RoundToInt(2.0 * half / step + 0.5);
}

}  // namespace

TGridLayout PlanGridLayout(const TMatrix4x4& trans, int wHalf, int hHalf, double rx, double rz,
                           double zDirection) {
    TGridLayout layout;
    if (!(std::isfinite(rx) && std::isfinite(rz)) || rx == 0 || rz == 0) {
        return layout;
    }
    // The plan point under the view's corner; InvertMatrix gives the identity
    // for a singular matrix, and the steps below then tell that nothing fits.
    const TVector3d corner = ApplyTransform(InvertMatrix(trans), TVector3d{-1.0 * wHalf, 0, -1.0 * hHalf});
    const TVector3d g0{rx * RoundHalfEven(corner.x / rx + 0.5), 0, rz * RoundHalfEven(corner.z / rz + 0.5)};
    const TVector3d g1{g0.x + rx, 0, g0.z + zDirection * rz};
    const TVector3d s0 = ApplyTransform(trans, g0);
    const TVector3d s1 = ApplyTransform(trans, g1);
    layout.stepX = s1.x - s0.x;
    layout.stepZ = s1.z - s0.z;
    if (!IsFiniteVector(s0) || !IsFiniteVector(s1) || !(std::fabs(layout.stepX) > kMinGridStep) ||
        !(std::fabs(layout.stepZ) > kMinGridStep)) {
        return layout;
    }
    layout.visible = true;
    layout.firstColumn = s0.x + wHalf;
    layout.firstRow = s0.z + hHalf;
    layout.nofColumns = GridCount(wHalf, layout.stepX);
    layout.nofRows = GridCount(hHalf, layout.stepZ);
    return layout;
}
