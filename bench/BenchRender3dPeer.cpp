// Draws a TDefaultWorld with the machine's off-screen OpenGL so it can be compared with the
// scene's own renderer; the define before the includes makes the GL headers declare the buffer
// functions directly. The constructor opens a surfaceless EGL display with a pbuffer of the
// picture's size and leaves the context null on any failure, after which every other method
// returns at once. Upload turns the visible objects into vertex buffers, one per combination of
// texture, sidedness and alpha test plus one for all lines. RenderFrame then sets the fixed state,
// loads the camera, draws each batch and reads the picture back; Upload must come first and adds
// batches on every call.
#define GL_GLEXT_PROTOTYPES 1

#include "BenchRender3dPeer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdlib>
#include <map>
#include <tuple>

#include "URaster.h"
#include "URenderPass3d.h"

struct TSoftwareGLPeer::TContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    // One texture name per image, filled by Upload the first time a triangle uses that image and
    // shared by all later ones.
    std::map<const TImage*, GLuint> textures;
};

struct TSoftwareGLPeer::TBatch {
    GLenum mode = GL_TRIANGLES;
    GLuint texture = 0;  // 0: untextured
    bool oneSided = false;
    bool alphaTest = false;
    GLuint buffer = 0;
    // Number of vertices, not of primitives: three per triangle, two per line.
    GLsizei count = 0;
};

namespace {

// Interleaved layout; DrawBatch points GL at x, u and r with a stride of sizeof(TGLVertex).
struct TGLVertex {
    float x, y, z;
    float u, v;
    std::uint8_t r, g, b, a;
};

// Bits 10–14, 5–9 and 0–4 of the 15-bit pixel go to r, g and b, each shifted left by three; 0x7C00
// gives r 248, g 0, b 0.
TGLVertex VertexOf(const TSceneVertex& v, std::uint16_t pixel) {
    return {static_cast<float>(v.p.x),
            static_cast<float>(v.p.y),
            static_cast<float>(v.p.z),
            static_cast<float>(v.u),
            static_cast<float>(v.v),
            static_cast<std::uint8_t>(((pixel >> 10) & 31) << 3),
            static_cast<std::uint8_t>(((pixel >> 5) & 31) << 3),
            static_cast<std::uint8_t>((pixel & 31) << 3),
            255};
}

// RGBA texels; texel 0 gets alpha 0 for the alpha test.
GLuint UploadTexture(const TImage& image) {
    // Four bytes per texel, rows in image order.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint16_t p = image.GetPixel(x, y);
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(((p >> 10) & 31) << 3),
                                     static_cast<std::uint8_t>(((p >> 5) & 31) << 3),
                                     static_cast<std::uint8_t>((p & 31) << 3),
                                     static_cast<std::uint8_t>(p == 0 ? 0 : 255)});
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Nearest filtering for both; the minifying filter needs no mipmaps, so the single level makes
    // the texture complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    return name;
}

}  // namespace

TSoftwareGLPeer::TSoftwareGLPeer(int aWidth, int aHeight)
    : width(aWidth), height(aHeight), pixels(static_cast<std::size_t>(aWidth) * aHeight) {
    // Rasterizing in the calling thread, like the renderer it is compared
    // with (the benchmark also counts the CPU time of every thread).
    setenv("LP_NUM_THREADS", "0", 0);
    // An extension entry point, fetched by name; null means the extension is absent and Ready()
    // stays false.
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return;
    }
    auto c = std::make_unique<TContext>();
    c->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (c->display == EGL_NO_DISPLAY || !eglInitialize(c->display, &major, &minor)) {
        return;
    }
    // Pbuffer-capable, desktop OpenGL, at least 8 red bits and 24 depth bits; only the first
    // matching config is taken.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(c->display, configAttributes, &config, 1, &found) || found == 0 ||
        !eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(c->display);
        return;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    c->context = eglCreateContext(c->display, config, EGL_NO_CONTEXT, nullptr);
    c->surface = eglCreatePbufferSurface(c->display, config, surfaceAttributes);
    if (c->context == EGL_NO_CONTEXT || c->surface == EGL_NO_SURFACE ||
        !eglMakeCurrent(c->display, c->surface, c->surface, c->context)) {
        // Terminating the display also releases whichever of the context and surface was created
        // on it.
        eglTerminate(c->display);
        return;
    }
    // Set only here, after the context has been made current, so a non-null context means GL calls
    // are valid.
    context = std::move(c);
}

TSoftwareGLPeer::~TSoftwareGLPeer() {
    if (!context) {
        return;
    }
    // Buffers are freed while the context is still current, before it is unbound.
    for (const TBatch& b : batches) {
        glDeleteBuffers(1, &b.buffer);
    }
    eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(context->display, context->surface);
    eglDestroyContext(context->display, context->context);
    eglTerminate(context->display);
}

void TSoftwareGLPeer::Upload(const TDefaultWorld& world) {
    if (!context) {
        return;
    }
    // Triangles grouped by the state they need: texture, sidedness, alpha test.
    std::map<std::tuple<GLuint, bool, bool>, std::vector<TGLVertex>> triangles;
    std::vector<TGLVertex> lines;
    for (int i = 0; i < world.GetNofElements(); ++i) {
        const T3dObj& obj = *world.GetElement(i);
        if (obj.renderStyle == kDrawModeHidden) {
            continue;
        }
        for (const TSceneTriangle& t : obj.GetTriangles()) {
            GLuint texture = 0;
            if (t.tex != nullptr) {
                // try_emplace inserts the placeholder 0 only for an unseen image, which is then
                // uploaded once.
                auto [it, added] = context->textures.try_emplace(t.tex->img, 0);
                if (added) {
                    it->second = UploadTexture(*t.tex->img);
                }
                texture = it->second;
            }
            // Textured triangles are one-sided unless they have transparent texels, which instead
            // get the alpha test; untextured ones follow the scene's culled flag.
            const bool oneSided = texture != 0 ? !t.mask0 : t.culled;
            // The colour is lit once here with the renderer's own shading, so GL draws it unlit.
            const std::uint16_t pixel = TRenderPass3d::ShadedPixel(t.color, t.normal);
            // The map's key order sorts the batches, so they are drawn by texture name, then by
            // the two flags.
            auto& batch = triangles[{texture, oneSided, texture != 0 && t.mask0}];
            for (const TSceneVertex* v : t.vert) {
                batch.push_back(VertexOf(*v, pixel));
            }
        }
        for (const TLine& l : obj.GetLines()) {
            // Lines keep their plain colour without shading; their texture coordinates go unused
            // in the untextured line batch.
            lines.push_back(VertexOf(*l.a, ColorToBGR555(l.color)));
            lines.push_back(VertexOf(*l.b, ColorToBGR555(l.color)));
        }
    }
    const auto upload = [this](GLenum mode, GLuint texture, bool oneSided, bool alphaTest,
                               const std::vector<TGLVertex>& vertices) {
        TBatch b{mode, texture, oneSided, alphaTest, 0, static_cast<GLsizei>(vertices.size())};
        glGenBuffers(1, &b.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(TGLVertex)),
                     vertices.data(), GL_STATIC_DRAW);
        batches.push_back(b);
    };
    for (const auto& [key, vertices] : triangles) {
        upload(GL_TRIANGLES, std::get<0>(key), std::get<1>(key), std::get<2>(key), vertices);
    }
    // The line batch is always added, even empty, and last, so lines are drawn after every
    // triangle.
    upload(GL_LINES, 0, false, false, lines);
}

// The world's view matrix maps to x right, y up, z into the picture; OpenGL
// looks down -z. The frustum matches the focal distance in pixels.
void TSoftwareGLPeer::LoadCamera(const TDefaultWorld& world) const {
    constexpr double kNear = 20;
    constexpr double kFar = 100000;
    // Half-width of the near plane by similar triangles: width 1280 with distpp 1000 gives 20 ×
    // 640 / 1000 = 12.8.
    const double sx = kNear * (width / 2.0) / world.distpp;
    const double sy = kNear * (height / 2.0) / world.distpp;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-sx, sx, -sy, sy, kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Turns the view's +z into the picture into OpenGL's −z before the view matrix is applied.
    glScaled(1, 1, -1);
    // Row vectors with the translation in the last row are, read column by
    // column, exactly the matrix OpenGL expects.
    glMultMatrixd(&world.transform.m[0][0]);
}

void TSoftwareGLPeer::DrawBatch(const TBatch& b) const {
    // Each batch sets all three states itself, since the previous batch may have left them either
    // way.
    if (b.texture != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (b.oneSided) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (b.alphaTest) {
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
    // With a buffer bound, the pointer arguments are byte offsets into it.
    glVertexPointer(3, GL_FLOAT, sizeof(TGLVertex), reinterpret_cast<const void*>(offsetof(TGLVertex, x)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(TGLVertex), reinterpret_cast<const void*>(offsetof(TGLVertex, u)));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TGLVertex),
                   reinterpret_cast<const void*>(offsetof(TGLVertex, r)));
    glDrawArrays(b.mode, 0, b.count);
}

void TSoftwareGLPeer::RenderFrame(const TDefaultWorld& world) {
    if (!context) {
        return;
    }
    glViewport(0, 0, width, height);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Fragments at the same depth as what is already drawn still pass.
    glDepthFunc(GL_LEQUAL);
    // Front faces run clockwise on screen, as in the scene.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Texel 0 has alpha 0 and every other texel 255, and GL_REPLACE takes alpha from the texture,
    // so only texel 0 is discarded.
    glAlphaFunc(GL_GREATER, 0.5f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    LoadCamera(world);
    for (const TBatch& b : batches) {
        DrawBatch(b);
    }
    // BGRA with the reversed 1-5-5-5 packing puts blue in bits 0–4 and red in bits 10–14, the
    // layout VertexOf reads; the first row is the bottom of the picture.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, pixels.data());
}
