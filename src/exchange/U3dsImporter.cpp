/*
 * Reads the chunk stream of a 3DS file flatly, without tracking nesting. Editor and mesh chunk
 * headers are stepped into, and an object chunk starts a new Group under the target element. Each
 * vertex chunk replaces the current vertex list, and each face chunk adds one Tri per valid face
 * to the current group. Every other chunk is skipped by its stated length. The counts of objects,
 * triangles and refused faces live in the importer's fields and are reset on each import. Only an
 * unreadable file or a missing main chunk returns 2; damaged content ends the read early and is
 * reported in the log.
 */
#include "U3dsImporter.h"

#include "UElements.h"
#include "ULoxelLog.h"

namespace {

constexpr std::uint16_t kMainChunk = 0x4D4D;
constexpr std::uint16_t kEditorChunk = 0x3D3D;
constexpr std::uint16_t kObjectChunk = 0x4000;
constexpr std::uint16_t kMeshChunk = 0x4100;
constexpr std::uint16_t kVertexChunk = 0x4110;
constexpr std::uint16_t kFaceChunk = 0x4120;
constexpr std::size_t kChunkHeader = 6;
// Object names of the format are short; a longer run without NUL is damage.
constexpr std::size_t kMaxObjectName = 256;

}  // namespace

int T3dsImporter::Import(const std::string& fileName, TElement* e) {
    std::string bytes;
    std::string reason;
    if (!ReadImportFile(fileName, bytes, reason)) {
        AppLog.Add("3DS file not imported: " + fileName + ": " + reason);
        // The counts are reset so that a failed import does not report the figures of an earlier
        // one.
        objects = triangles = badFaces = 0;
        return 2;
    }
    return ImportBytes(bytes, fileName, e);
}

int T3dsImporter::ImportBytes(std::string_view bytes, const std::string& fileName, TElement* e) {
    objects = triangles = badFaces = 0;
    TByteReader r(bytes);
    if (r.Word() != kMainChunk || r.Failed()) {
        AppLog.Add("3DS file not imported: " + fileName + " does not start with the main chunk");
        return 2;
    }
    // The main chunk's length is read and not used; the loop runs to the end of the bytes instead.
    r.Int32();
    TCoordinateGuard guard;
    std::vector<TVector3d> vertices;
    TElement* group = nullptr;
    while (!r.AtEnd()) {
        const std::uint16_t id = r.Word();
        const std::uint32_t length = static_cast<std::uint32_t>(r.Int32());
        if (r.Failed()) {
            break;
        }
        switch (id) {
            case kEditorChunk:
            case kMeshChunk:
                break;  // their sub-chunks follow
            case kObjectChunk: {
                // The previous object's group is finished before a new one starts. The last group
                // is finished after the loop.
                if (group != nullptr) {
                    group->EndUpdate();
                }
                group = CreateElement("Group");
                group->parent = e;
                group->SetAttribute("name", r.NulTerminated(kMaxObjectName));
                e->AddSubElement(group);
                // Vertices belong to one object, so a new object starts with an empty list.
                vertices.clear();
                ++objects;
                break;
            }
            case kVertexChunk: {
                const std::uint16_t count = r.Word();
                vertices.clear();
                // The count is a 16-bit word, so at most 65535 vertices are read per chunk. The
                // loop stops at the first failed read.
                for (int i = 0; i < count && !r.Failed(); ++i) {
                    const double x = guard.Sane(r.Single());
                    const double y = guard.Sane(r.Single());
                    const double z = guard.Sane(r.Single());
                    if (!r.Failed()) {
                        // The file's z goes into y, the vertical axis here, and its y goes into z.
                        vertices.push_back({x, z, y});
                    }
                }
                break;
            }
            case kFaceChunk: {
                const std::uint16_t count = r.Word();
                for (int i = 0; i < count && !r.Failed(); ++i) {
                    const std::uint16_t a = r.Word();
                    const std::uint16_t b = r.Word();
                    const std::uint16_t c = r.Word();
                    // The fourth word of each face is not used, but it must be read to stay in
                    // step with the stream.
                    r.Word();
                    // Faces that come before any object chunk are read past and dropped without
                    // being counted as bad.
                    if (r.Failed() || group == nullptr) {
                        continue;
                    }
                    // A face must name corners of the vertex list before it.
                    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
                        ++badFaces;
                        continue;
                    }
                    TElement* tri = CreateElementWith("Tri", {{"a", Vector3dToStr(vertices[a])},
                                                              {"b", Vector3dToStr(vertices[b])},
                                                              {"c", Vector3dToStr(vertices[c])}});
                    tri->parent = group;
                    group->AddSubElement(tri);
                    ++triangles;
                }
                break;
            }
            default:
                // The length includes the 6-byte header, so only the rest is skipped. For example,
                // a length of 20 skips 14 bytes. A length of 6 or less skips nothing, and the next
                // header is read at once.
                if (length > kChunkHeader) {
                    r.Skip(length - kChunkHeader);
                }
                break;
        }
    }
    if (group != nullptr) {
        group->EndUpdate();
    }
    if (badFaces > 0) {
        AppLog.Add("3DS " + fileName + ": " + std::to_string(badFaces) +
                   " faces name corners beyond their vertex list and were left out");
    }
    if (guard.Replaced() > 0) {
        AppLog.Add("3DS " + fileName + ": " + std::to_string(guard.Replaced()) +
                   " coordinates were not numbers or out of range and count as 0");
    }
    if (r.Failed()) {
        AppLog.Add("3DS " + fileName + ": the file ends inside a chunk; what came before was read");
    }
    // A truncated or partly refused file still returns 0, keeping whatever was read.
    return 0;
}
