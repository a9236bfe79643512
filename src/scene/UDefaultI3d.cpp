#include "UDefaultI3d.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <typeinfo>

#include "URaster.h"

// ------------------------------------------------------------- vertex pool

// Chunk 0 holds the first 16 vertices; chunk k >= 1 holds 16 << (k - 1), so
// after k + 1 chunks the capacity is 16 << k and index i lives in the chunk
// given by the bit width of i / 16.
int TSceneVertexPool::ChunkOf(int i) {
    return std::bit_width(static_cast<unsigned>(i) / kFirstChunkSize);
}

int TSceneVertexPool::ChunkStart(int k) {
    return k == 0 ? 0 : kFirstChunkSize << (k - 1);
}

int TSceneVertexPool::ChunkSize(int k) {
    return k == 0 ? kFirstChunkSize : kFirstChunkSize << (k - 1);
}

int TSceneVertexPool::Capacity() const {
    return chunks.empty() ? 0 : kFirstChunkSize << (chunks.size() - 1);
}

TSceneVertex* TSceneVertexPool::Add(const TVector3d& p) {
    const int k = ChunkOf(count);
    if (k == static_cast<int>(chunks.size())) {
        chunks.push_back(std::make_unique<TSceneVertex[]>(static_cast<std::size_t>(ChunkSize(k))));
    }
    TSceneVertex* v = &chunks[static_cast<std::size_t>(k)][static_cast<std::size_t>(count - ChunkStart(k))];
    // A reused slot must not keep the texture coordinates or screen position
    // of the vertex that lived there before the last Clear.
    *v = TSceneVertex(p);
    ++count;
    return v;
}

TSceneVertex* TSceneVertexPool::At(int i) const {
    if (i < 0 || i >= count) {
        return nullptr;
    }
    const int k = ChunkOf(i);
    return &chunks[static_cast<std::size_t>(k)][static_cast<std::size_t>(i - ChunkStart(k))];
}

TSceneVertex* TSceneVertexPool::Find(const TVertex* v) const {
    if (v == nullptr || count == 0) {
        return nullptr;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(v);
    // Elements refer mostly to the vertices they added last: search the newest
    // chunk first.
    for (int k = ChunkOf(count - 1); k >= 0; --k) {
        TSceneVertex* chunk = chunks[static_cast<std::size_t>(k)].get();
        const auto first = reinterpret_cast<std::uintptr_t>(static_cast<const TVertex*>(chunk));
        if (address < first) {
            continue;
        }
        const std::uintptr_t offset = address - first;
        const std::uintptr_t slot = offset / sizeof(TSceneVertex);
        const int used = std::min(ChunkSize(k), count - ChunkStart(k));
        if (slot < static_cast<std::uintptr_t>(used) && offset % sizeof(TSceneVertex) == 0) {
            return &chunk[slot];
        }
    }
    return nullptr;
}

// ------------------------------------------------------------------ T3dObj

namespace {

constexpr std::size_t kInitialLines = 8;
constexpr std::size_t kInitialTriangles = 8;

// Full arrays double before an append; the first append reserves the
// initial capacity, so empty objects (the insertion object) cost nothing.
template <typename T>
void GrowIfFull(std::vector<T>& array, std::size_t initialCapacity) {
    if (array.size() == array.capacity()) {
        array.reserve(std::max(initialCapacity, 2 * array.capacity()));
    }
}

TVector3d TriangleNormal(const TVector3d& a, const TVector3d& b, const TVector3d& c) {
    const TVector3d n = Vec3Normalize(Vec3Cross(Vec3Sub(b, a), Vec3Sub(c, a)));
    // Finite corners far apart can still overflow the cross product; such a
    // triangle gets the same normal as a degenerate one.
    return IsFiniteVector(n) ? n : TVector3d{1, 0, 0};
}

}  // namespace

T3dObj::~T3dObj() = default;

TSceneVertex* T3dObj::AddVertex(const TVector3d& p) {
    TSceneVertex* v = vertices.Add(p);
    detail.Reset();
    AABBInclude(bb, p);
    bsValid = false;
    return v;
}

void T3dObj::SetElementBase(TObject* o) {
    elementBase = o;
}

TSceneVertex* T3dObj::GetVertex(const TVector3d& p) {
    return AddVertex(p);
}

bool T3dObj::ResolveCorners(TVertex* const* in, TSceneVertex** out, int n) const {
    for (int i = 0; i < n; ++i) {
        out[i] = vertices.Find(in[i]);
        if (out[i] == nullptr || !IsFiniteVector(out[i]->p)) {
            return false;
        }
    }
    return true;
}

TSceneTexture* T3dObj::FindOwnTexture(const TTexture* tex) const {
    for (auto it = killList.rbegin(); it != killList.rend(); ++it) {
        if (static_cast<const TTexture*>(it->get()) == tex) {
            return it->get();
        }
    }
    return nullptr;
}

void T3dObj::AddTriangle(TVertex* a, TVertex* b, TVertex* c, int color, bool culled, TTexture* tex,
                         bool mask0) {
    TVertex* const corners[3] = {a, b, c};
    TSceneTriangle t;
    if (!ResolveCorners(corners, t.vert, 3)) {
        return;
    }
    if (tex != nullptr) {
        t.tex = FindOwnTexture(tex);
        if (t.tex == nullptr) {
            return;
        }
    }
    t.normal = TriangleNormal(t.vert[0]->p, t.vert[1]->p, t.vert[2]->p);
    t.color = color;
    t.mask0 = mask0;
    t.culled = culled;
    GrowIfFull(triangles, kInitialTriangles);
    triangles.push_back(t);
    detail.Reset();
}

void T3dObj::AddLine(TVertex* a, TVertex* b, int color) {
    TVertex* const ends[2] = {a, b};
    TSceneVertex* resolved[2] = {nullptr, nullptr};
    if (!ResolveCorners(ends, resolved, 2)) {
        return;
    }
    GrowIfFull(lines, kInitialLines);
    lines.push_back(TLine{resolved[0], resolved[1], color});
    detail.Reset();
}

void T3dObj::Clear() {
    bb = TAABB{};
    bsValid = false;
    vertices.Clear();
    lines.clear();
    triangles.clear();
    killList.clear();
    detail.Reset();
}

void T3dObj::Reset() {
    Clear();
    elementBase = nullptr;
    layer = 0;
    renderStyle = kDrawModeHidden;
    isMoving = false;
    world = nullptr;
}

void T3dObj::SetLayer(int x) {
    layer = x;
}

void T3dObj::SetIsMoving(bool moving) {
    isMoving = moving;
}

TSceneTexture* T3dObj::AddTextureFromDib(TImage* dib) {
    if (dib == nullptr) {
        return nullptr;
    }
    killList.push_back(std::make_unique<TSceneTexture>(dib));
    return killList.back().get();
}

void T3dObj::CalcBS() {
    bsCenter = Vec3Scale(Vec3Add(bb.a, bb.b), 0.5);
    bsRadius = Vec3Dist(bb.a, bb.b);
    bsValid = true;
}

// ----------------------------------------------------------- TDefaultWorld

namespace {

constexpr std::size_t kInitialElements = 1024;
constexpr int kInitialImageSize = 64;

}  // namespace

TDefaultWorld::TDefaultWorld()
    : image(std::make_unique<TImage>(BGR555, kInitialImageSize, kInitialImageSize)) {
    layerInfo.fill(kDrawModeNormal);
    elements.reserve(kInitialElements);
    Clear();
}

TDefaultWorld::~TDefaultWorld() = default;

T3dObj* TDefaultWorld::CreateIntermediate() {
    if (spareObjects.empty()) {
        return new T3dObj();
    }
    T3dObj* obj = spareObjects.back().release();
    spareObjects.pop_back();
    return obj;
}

void TDefaultWorld::AddObject(TIntermediate* x) {
    auto* obj = dynamic_cast<T3dObj*>(x);
    if (obj == nullptr || obj->world != nullptr) {
        return;
    }
    obj->renderStyle = GetLayerDrawMode(obj->layer);
    elements.push_back(std::unique_ptr<T3dObj>(obj));
    obj->world = this;
}

void TDefaultWorld::RemoveObject(TIntermediate* x) {
    // Compares pointers only: x may be anything the caller holds, even an
    // object that was never added.
    const auto it = std::find_if(elements.begin(), elements.end(),
                                 [x](const std::unique_ptr<T3dObj>& e) { return e.get() == x; });
    if (it == elements.end()) {
        return;
    }
    T3dObj* obj = it->release();
    elements.erase(it);
    obj->world = nullptr;
}

void TDefaultWorld::Clear() {
    // Kept last to first, so that a rebuild in the same order gets back the
    // object each element had, with storage of the right size.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        // Subclasses (tests, future special objects) are really freed: only a
        // plain T3dObj can stand in for a new one.
        if (typeid(**it) == typeid(T3dObj)) {
            (*it)->Reset();
            spareObjects.push_back(std::move(*it));
        }
    }
    elements.clear();
    moveOpt2dValid = false;
    moveOpt3dValid = false;
}

std::vector<std::unique_ptr<T3dObj>> TDefaultWorld::ReleaseObjects() {
    std::vector<std::unique_ptr<T3dObj>> released;
    released.swap(elements);
    elements.reserve(released.capacity());
    for (const auto& obj : released) {
        obj->world = nullptr;
    }
    moveOpt2dValid = false;
    moveOpt3dValid = false;
    return released;
}

void TDefaultWorld::SetMode(bool camera) {
    cameraMode = camera;
}

void TDefaultWorld::SetCamera(const TVector3d& aPos, const TVector3d& aLookAt, const TVector3d& aUp) {
    pos = aPos;
    lookAt = aLookAt;
    up = aUp;
    transform = ViewMatrix(pos, lookAt, up);
    moveOpt2dValid = false;
    moveOpt3dValid = false;
}

void TDefaultWorld::SetTransform(const TMatrix4x4& m) {
    transform = m;
    moveOpt2dValid = false;
    moveOpt3dValid = false;
}

void TDefaultWorld::SetSize(int w, int h) {
    // The image comes first: the z-buffer's depth and owner buffers take
    // their size and row stride from it.
    image->SetSize(std::max(w, 1), std::max(h, 1));
    // From the width the raster really got (huge sizes are limited), so that
    // projection and raster agree: a horizontal field of view of 90 degrees.
    distpp = image->width / 2.0;
    // The depth and owner buffers follow the raster; owners recorded for the
    // old size mean nothing now.
    rasterizer->SetSize(image->width, image->height);
    invertable = false;
    // The kept backgrounds have the old size.
    moveOpt2dValid = false;
    moveOpt3dValid = false;
}

void TDefaultWorld::SetLayerDrawMode(int x, int layerDrawMode) {
    if (x < 0 || x >= kNofLayers) {
        return;
    }
    layerInfo[static_cast<std::size_t>(x)] = layerDrawMode;
}

int TDefaultWorld::GetLayerDrawMode(int x) const {
    if (x < 0 || x >= kNofLayers) {
        return kDrawModeNormal;
    }
    return layerInfo[static_cast<std::size_t>(x)];
}

void TDefaultWorld::RefreshLayers() {
    for (const auto& obj : elements) {
        obj->renderStyle = GetLayerDrawMode(obj->layer);
    }
}

void TDefaultWorld::GetCounters(int& nofVertices, int& nofTri, int& nofLines, int& nofObjects) {
    nofVertices = 0;
    nofTri = 0;
    nofLines = 0;
    for (const auto& obj : elements) {
        nofVertices += obj->GetNofVertices();
        nofTri += obj->GetNofTriangles();
        nofLines += obj->GetNofLines();
    }
    nofObjects = GetNofElements();
}

TAABB TDefaultWorld::GetAABB() const {
    TAABB box;
    for (const auto& obj : elements) {
        if (!obj->bb.empty) {
            AABBInclude(box, obj->bb.a);
            AABBInclude(box, obj->bb.b);
        }
    }
    return box;
}

bool TDefaultWorld::SaveBMP(const std::string& fileName, int bits, std::string* reason) const {
    return SaveImageToBMP(*image, fileName, bits, reason);
}

T3dObj* TDefaultWorld::GetElement(int i) const {
    if (i < 0 || i >= GetNofElements()) {
        return nullptr;
    }
    return elements[static_cast<std::size_t>(i)].get();
}

TInterWorld* CreateDefaultWorld() {
    return new TDefaultWorld();
}
