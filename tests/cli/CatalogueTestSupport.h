#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "UBasicElements.h"
#include "UElements.h"
#include "ULoxelLog.h"
#include "UPath.h"
#include "URegisterElements.h"
#include "UVectors.h"

// Helpers shared by the catalogue tests.

struct TLoadedCatalogue {
    bool ok = false;
    std::unique_ptr<TElement> root;
    std::vector<std::string> log;  // every line the reader logged
};

inline TLoadedCatalogue LoadCatalogue(const std::string& file) {
    RegisterElementClasses();
    TLoadedCatalogue c;
    AppLog.onAdd = [&c](const std::string& line) { c.log.push_back(line); };
    TElement* root = nullptr;
    c.ok = LoadElementFile(file, root);
    AppLog.onAdd = nullptr;
    c.root.reset(root);
    return c;
}

inline std::vector<const TElement*> Children(const TElement* e, const std::string& className) {
    std::vector<const TElement*> found;
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        if (e->GetSubElement(i)->className == className)
            found.push_back(e->GetSubElement(i));
    }
    return found;
}

inline const TElement* FindConnector(const TElement* piece, const std::string& name) {
    for (const TElement* c : Children(piece, "Connector")) {
        if (c->name == name)
            return c;
    }
    return nullptr;
}

inline TVector3d VectorAttribute(const TElement* e, const char* name, const TVector3d& fallback) {
    return e->HasAttribute(name) ? StrToVector3d(e->GetAttributeValue(name)) : fallback;
}

inline TVector3d ConnectorPos(const TElement* c) {
    return VectorAttribute(c, "pos", {0, 0, 0});
}
inline TVector3d ConnectorDir(const TElement* c) {
    return Vec3Normalize(VectorAttribute(c, "dir", {1, 0, 0}));
}

inline double AngleBetweenDeg(const TVector3d& u, const TVector3d& v) {
    return std::atan2(Vec3Length(Vec3Cross(u, v)), Vec3Dot(u, v)) * 180 / std::numbers::pi;
}

// The route from connector a to b as the planner drives it: through a
// reference placed at the origin that stands for the piece.
inline std::unique_ptr<TNewPath> DriveThrough(TElement* piece, const std::string& a, const std::string& b) {
    TRefExt reference;
    reference.ref = piece;
    reference.EndUpdate();
    return std::unique_ptr<TNewPath>(BuildConnectorPath(IdentityMatrix, &reference, a, true, b));
}

struct TPathState {
    TVector3d pos;
    TVector3d dir;
};

// Where a path starts and ends, with the direction of travel there.
inline TPathState PathStart(const TNewPath& path) {
    TPathState s;
    TVector3d up;
    path.GetPosDirUp(0, s.pos, s.dir, up);
    return s;
}

inline TPathState PathEnd(const TNewPath& path) {
    TPathState s;
    TVector3d up;
    // The path answers only for distances short of its length.
    path.GetPosDirUp(path.GetLength() - 1e-7, s.pos, s.dir, up);
    s.pos = path.GetEndPoint();
    return s;
}
