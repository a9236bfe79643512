/*
 * Carries out the special object editor's commands and mouse handling on plain state. Three
 * indices choose what commands act on: activeObj picks the part, activeHL its outline and selpoint
 * a point. ActiveObj and ActiveHL return null for an index out of range, and commands check them
 * first, so a stale index makes a command do nothing. PickPart resets the outline and point choice
 * and is called after parts are added, removed or loaded. Mouse handling expects MouseDown, then
 * any number of MouseMove calls, then MouseUp.
 */
#include "UHLObjectEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

THL* THLObjectEditor::ActiveHL() {
    THLObject* part = ActiveObj();
    if (part == nullptr || activeHL < 0 || activeHL >= static_cast<int>(part->hls.size())) {
        return nullptr;
    }
    return &part->hls[static_cast<std::size_t>(activeHL)];
}

// After adding, the first part is the active one, not the new part.
void THLObjectEditor::AddHLO() {
    objects.push_back(NewHLObject());
    // The lists are filled anew, which makes the first part the active one.
    PickPart(0);
}

// The indices are cleared before PickPart(0), so when no part is left PickPart fails and they stay
// -1.
void THLObjectEditor::RemoveHLO() {
    if (ActiveObj() == nullptr) {
        return;
    }
    objects.erase(objects.begin() + activeObj);
    activeObj = -1;
    activeHL = -1;
    selpoint = -1;
    PickPart(0);
}

bool THLObjectEditor::PickPart(int index) {
    if (!valid(index)) {
        return false;
    }
    activeObj = index;
    activeHL = 0;
    selpoint = -1;
    return true;
}

bool THLObjectEditor::PickOutline(int index) {
    THLObject* part = ActiveObj();
    if (part == nullptr || index < 0 || index >= static_cast<int>(part->hls.size())) {
        return false;
    }
    activeHL = index;
    return true;
}

// The copy goes to the end of the list, so it becomes the top outline; the chosen point becomes 0.
void THLObjectEditor::AddHL() {
    THLObject* part = ActiveObj();
    if (part == nullptr || part->hls.empty()) {
        return;
    }
    part->hls.push_back(part->hls.back());
    activeHL = static_cast<int>(part->hls.size()) - 1;
    selpoint = 0;
}

// With two outlines or fewer nothing is removed, because a part is only read back with at least
// two. The first outline becomes the active one.
void THLObjectEditor::DeleteHL() {
    THLObject* part = ActiveObj();
    if (part == nullptr || ActiveHL() == nullptr || part->hls.size() <= 2) {
        return;
    }
    part->hls.erase(part->hls.begin() + activeHL);
    activeHL = 0;
}

void THLObjectEditor::SetHeight(double y) {
    if (THL* outline = ActiveHL()) {
        for (TPointInfo& p : outline->points) p.pos.y = y;
    }
}

// A point is added at the same index in every outline, so all outlines keep equal point counts. n
// is the first outline's count, and the successor wraps around. With four points and selpoint 3,
// the new point lies midway between points 3 and 0 and becomes point 4. The chosen point stays as
// it was.
void THLObjectEditor::AddPoint() {
    THLObject* part = ActiveObj();
    if (part == nullptr || part->hls.empty() || selpoint < 0) {
        return;
    }
    const std::size_t n = part->hls.front().points.size();
    const auto at = static_cast<std::size_t>(selpoint);
    if (at >= n) {
        return;
    }
    for (THL& outline : part->hls) {
        if (at >= outline.points.size()) {
            continue;
        }
        const TVector3d a = outline.points[at].pos;
        const TVector3d b = outline.points[(at + 1) % n % outline.points.size()].pos;
        outline.points.insert(outline.points.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                              TPointInfo{Vec3Scale(Vec3Add(a, b), 0.5)});
    }
}

// Deletes only while the active outline has more than three points, keeping the three a cap needs;
// the chosen point is cleared in every case.
void THLObjectEditor::DeletePoint() {
    THLObject* part = ActiveObj();
    THL* outline = ActiveHL();
    if (part != nullptr && outline != nullptr && selpoint >= 0 && outline->points.size() > 3) {
        const auto at = static_cast<std::size_t>(selpoint);
        for (THL& each : part->hls) {
            if (at < each.points.size()) {
                each.points.erase(each.points.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
    }
    selpoint = -1;
}

void THLObjectEditor::SetPointPosition(const TVector3d& p) {
    THL* outline = ActiveHL();
    if (outline != nullptr && selpoint >= 0 && selpoint < static_cast<int>(outline->points.size())) {
        outline->points[static_cast<std::size_t>(selpoint)].pos = p;
    }
}

// Example: (-2, 1, 0) becomes r 0, o 1 and l 1.
void THLObjectEditor::SetCorners(int r, int o, int l) {
    r = std::max(r, 0);
    o = std::max(o, r);
    l = std::max(l, o);
    if (THLObject* part = ActiveObj()) {
        part->frontBitmap.clear();
        part->r = r;
        part->o = o;
        part->l = l;
    }
}

// The box is computed again before the picture is stored, because picture coordinates are taken
// relative to it.
void THLObjectEditor::AssignPicture(THLSide side, bool top, const std::string& name) {
    THLObject* part = ActiveObj();
    if (part == nullptr) {
        return;
    }
    TVector3d a, b;
    GetPartBox(*part, a, b);
    part->aabb = {false, a, b};
    if (top) {
        part->topBitmap = name;
        return;
    }
    switch (side) {
        case THLSide::Front:
            part->frontBitmap = name;
            break;
        case THLSide::Right:
            part->rightBitmap = name;
            break;
        case THLSide::Back:
            part->backBitmap = name;
            break;
        case THLSide::Left:
            part->leftBitmap = name;
            break;
    }
}

// The window centre shows CenterPos; x grows to the right and z upwards, so z is subtracted for
// screen y. Example: factor 2, width 400 and a point 10 to the right of the centre gives x 220.
// Offsets are rounded to whole pixels.
TVector2d THLObjectEditor::ScreenOf(const TVector3d& p, int width, int height) const {
    return {static_cast<double>(width / 2 + std::lround((p.x - CenterPos.x) * factor)),
            static_cast<double>(height / 2 - std::lround((p.z - CenterPos.z) * factor))};
}

// The inverse of ScreenOf onto the ground: y is 0 and nothing is rounded.
TVector3d THLObjectEditor::GroundOf(int x, int y, int width, int height) const {
    return {CenterPos.x + (x - width / 2) / factor, 0, CenterPos.z + (height / 2 - y) / factor};
}

// Dragging starts even when no point is hit; points are tested in order and the first within 5
// pixels wins.
void THLObjectEditor::MouseDown(int x, int y, int width, int height) {
    THL* outline = ActiveHL();
    if (outline == nullptr) {
        return;
    }
    drag = true;
    selpoint = -1;
    for (std::size_t i = 0; i < outline->points.size(); ++i) {
        const TVector2d s = ScreenOf(outline->points[i].pos, width, height);
        if (std::abs(s.x - x) < 5 && std::abs(s.y - y) < 5) {
            selpoint = static_cast<int>(i);
            return;
        }
    }
}

bool THLObjectEditor::MouseMove(int x, int y, int width, int height) {
    THL* outline = ActiveHL();
    if (!drag || outline == nullptr || selpoint < 0 || selpoint >= static_cast<int>(outline->points.size())) {
        return false;
    }
    // Only x and z change, so the point keeps its height. Snapping needs both raster steps above
    // 0: with a step of 10, 23.7 becomes 20.
    TVector3d g = GroundOf(x, y, width, height);
    if (rasterOn && rasterX > 0 && rasterZ > 0) {
        g.x = std::round(g.x / rasterX) * rasterX;
        g.z = std::round(g.z / rasterZ) * rasterZ;
    }
    TVector3d& p = outline->points[static_cast<std::size_t>(selpoint)].pos;
    p.x = g.x;
    p.z = g.z;
    return true;
}

bool THLObjectEditor::MouseUp() {
    const bool dragged = drag && selpoint >= 0;
    drag = false;
    return dragged;
}

// On the horizontal bar, 0 centres the view on the box's left edge and 1000 on its right edge. The
// vertical bar is reversed, so 0 shows the top. Example: a vertical value of 250 puts the centre
// three quarters of the way up the box's z range.
void THLObjectEditor::Scroll(int horizontal, int vertical) {
    const TtAABB box = GetTotalBox(objects);
    CenterPos.x = box.a.x + (box.b.x - box.a.x) * horizontal / 1000.0;
    CenterPos.z = box.a.z + (box.b.z - box.a.z) * (1000 - vertical) / 1000.0;
}

bool THLObjectEditor::Save(const std::string& fileName, std::string& reason) const {
    return SaveHLObjectFile(fileName, objects, reason);
}

// The indices are reset and the first part picked only after a successful read.
bool THLObjectEditor::Load(const std::string& fileName, std::string& reason) {
    if (!LoadHLObjectFile(fileName, objects, reason)) {
        return false;
    }
    activeObj = -1;
    activeHL = -1;
    selpoint = -1;
    PickPart(0);
    return true;
}
