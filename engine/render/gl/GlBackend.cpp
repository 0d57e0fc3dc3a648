/*
 * Turns a DrawList into OpenGL ES calls and keeps the GPU objects those calls need from one frame
 * to the next. Init builds programs, buffers and vertex arrays in a private Impl and hands it over
 * once everything has succeeded; until then Render resets the statistics and returns. Render draws
 * sky, opaque meshes, water, transparent meshes, text, particles and finally the overlay, and
 * passes build on GL state left by earlier ones. Mesh copies are looked up or made during the
 * draws, and Sweep frees stale ones afterwards. Texture unit 0 holds the instance texture, unit 1
 * the atlas or a picture.
 */
#include "engine/render/gl/GlBackend.h"

#include "engine/platform/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/SdfAtlas.h"
#include "engine/render/gl/GlShaders.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

constexpr int kInstanceTexWidth = 1024;  // texels per row of the instance texture

// Returns 0 on failure, which GL does not use as a shader name, and fills `log` only then. The
// shader object is already deleted in that case, so the caller has nothing to free.
GLuint Compile(GLenum type, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;

    bool Build(const char* name, const std::string& vs, const std::string& fs, std::string* error) {
        std::string log;
        GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
        // The fragment shader is skipped when the vertex shader failed, so `log` still holds the
        // message of the stage that broke.
        GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, log) : 0;
        if (!v || !f) {
            if (error) *error = std::string("shader '") + name + "' does not compile: " + log;
            if (v) glDeleteShader(v);
            return false;
        }
        id = glCreateProgram();
        glAttachShader(id, v);
        glAttachShader(id, f);
        glLinkProgram(id);
        // Deleting an attached shader only marks it; GL keeps it until the program itself goes, so
        // the program stays usable.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buf[2048];
            glGetProgramInfoLog(id, sizeof buf, nullptr, buf);
            // `id` keeps its value after a failed link, and ~Impl deletes the program through it.
            if (error) *error = std::string("shader '") + name + "' does not link: " + buf;
            return false;
        }
        return true;
    }
    // Asks GL for a location once per name and remembers the answer, including -1 for a uniform
    // the program does not have. The glUniform calls ignore location -1, so setting such a uniform
    // has no effect.
    GLint U(const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        GLint loc = glGetUniformLocation(id, name);
        locations.emplace(name, loc);
        return loc;
    }
};

struct GpuMesh {
    // Weak, so that the cache does not keep a mesh alive; it also tells whether the mesh this copy
    // was made from still exists.
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t lastFrame = 0;
};

// Zeroes the handles after deleting them, because a zero vao is how MeshFor and MergedFor
// recognise that a copy has to be made.
void FreeMesh(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m.vao = m.vbo = m.ibo = 0;
}

// One combined buffer for an ordered run of meshes. `keys` and `sources` run in parallel, one
// entry per mesh, and record what the buffer was built from.
struct Merged {
    std::vector<const Mesh*> keys;
    std::vector<std::weak_ptr<const Mesh>> sources;
    GpuMesh gpu;
};

// A mesh with fewer normals than positions gets straight up for the rest, so vertices keep a fixed
// size.
Vec3 NormalOf(const Mesh& m, std::size_t i) { return i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0); }

// The instance stores rows while glm indexes by column first, hence the swap: the x translation in
// row0[3] lands in m[3][0]. The bottom row stays 0, 0, 0, 1 from the identity.
Mat4 ModelOf(const DrawInstance& d) {
    Mat4 m(1.0f);
    for (int c = 0; c < 4; ++c) {
        m[c][0] = d.row0[c];
        m[c][1] = d.row1[c];
        m[c][2] = d.row2[c];
    }
    return m;
}

}  // namespace

struct GlBackend::Impl {
    Program mesh, water, sky, particle, text, overlay;
    GLuint emptyVao = 0;
    GLuint instanceTex = 0;
    int instanceRows = 0;
    std::vector<float> staging;
    GLuint atlasTex = 0;
    uint64_t atlasVersion = 0;
    std::vector<GLuint> pictureTex;
    GLuint quadIbo = 0;
    std::size_t quadCapacity = 0;
    GLuint textVao = 0, textVbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0;
    GLuint particleVao = 0, particleVbo = 0, cornerVbo = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<uint64_t, Merged> merged;
    uint64_t frame = 0;
    // Points at the backend's statistics only while Render is running; DrawBatch writes through it
    // without a check.
    RenderStats* stats = nullptr;

    // Also runs on a half-built Impl when Init fails. GL ignores zero names in its delete calls,
    // so objects that were not created yet need no test.
    ~Impl() {
        for (auto& [k, m] : meshes) FreeMesh(m);
        for (auto& [k, m] : merged) FreeMesh(m.gpu);
        GLuint buffers[] = {quadIbo, textVbo, overlayVbo, particleVbo, cornerVbo};
        glDeleteBuffers(5, buffers);
        GLuint vaos[] = {emptyVao, textVao, overlayVao, particleVao};
        glDeleteVertexArrays(4, vaos);
        glDeleteTextures(1, &instanceTex);
        glDeleteTextures(1, &atlasTex);
        if (!pictureTex.empty()) glDeleteTextures(GLsizei(pictureTex.size()), pictureTex.data());
        for (Program* p : {&mesh, &water, &sky, &particle, &text, &overlay})
            if (p->id) glDeleteProgram(p->id);
    }

    // ---- meshes ----
    static void Upload(GpuMesh& g, const std::vector<float>& vertices, int floatsPerVertex,
                       const std::vector<uint32_t>& indices) {
        // The vertex array records the attribute layout and the index buffer binding, so both are
        // set while it is bound. It is unbound at the end so that later index buffer binds cannot
        // change it, which also means a caller must bind the vertex array after fetching a mesh,
        // not before.
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
        GLsizei stride = GLsizei(floatsPerVertex * sizeof(float));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        // Seven floats per vertex means a merged mesh, whose last float is its number within the
        // batch. Otherwise attribute 2 has no array and reads the constant 0.
        if (floatsPerVertex > 6) {
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        } else {
            glDisableVertexAttribArray(2);
            glVertexAttrib1f(2, 0.0f);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        g.indexCount = GLsizei(indices.size());
        glBindVertexArray(0);
    }

    static void AppendVertices(const Mesh& m, float instance, bool withIndex, std::vector<float>& out) {
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            Vec3 p = m.positions[i], n = NormalOf(m, i);
            out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            if (withIndex) out.push_back(instance);
        }
    }

    GpuMesh& MeshFor(const MeshPtr& m) {
        // Keyed by address. Map entries do not move when others are added, so the returned
        // reference holds until Sweep erases the entry.
        GpuMesh& g = meshes[m.get()];
        if (g.vao && g.source.lock() != m) FreeMesh(g);  // a new mesh at a freed one's address
        // Reuse depends on the mesh being the same object; its contents are not compared with the
        // uploaded copy.
        if (!g.vao) {
            std::vector<float> v;
            v.reserve(m->positions.size() * 6);
            AppendVertices(*m, 0.0f, false, v);
            Upload(g, v, 6, m->indices);
            g.source = m;
        }
        g.lastFrame = frame;
        return g;
    }

    GpuMesh& MergedFor(const DrawList& list, const MeshBatch& b) {
        // Mixes the mesh addresses in order, so the same meshes in a different order normally land
        // in a different slot.
        uint64_t h = 1469598103934665603ull;
        for (uint32_t i = 0; i < b.meshCount; ++i) {
            h ^= reinterpret_cast<uintptr_t>(list.meshes[b.firstMesh + i].get());
            h *= 1099511628211ull;
        }
        Merged& m = merged[h];
        // The hash only picks the slot. Comparing the run entry by entry catches two runs that
        // share a hash, and locking the weak pointers catches a new mesh at an old address; either
        // case rebuilds the buffer.
        bool same = m.gpu.vao && m.keys.size() == b.meshCount;
        for (uint32_t i = 0; same && i < b.meshCount; ++i) {
            const MeshPtr& mp = list.meshes[b.firstMesh + i];
            same = m.keys[i] == mp.get() && m.sources[i].lock() == mp;
        }
        if (!same) {
            FreeMesh(m.gpu);
            m.keys.clear();
            m.sources.clear();
            std::vector<float> v;
            std::vector<uint32_t> idx;
            for (uint32_t i = 0; i < b.meshCount; ++i) {
                const MeshPtr& mp = list.meshes[b.firstMesh + i];
                // Indices must count from the start of the combined buffer. After a first mesh of
                // 24 vertices `v` holds 168 floats, so base is 168 / 7 = 24 and index 3 of the
                // second mesh becomes 27.
                uint32_t base = uint32_t(v.size() / 7);
                AppendVertices(*mp, float(i), true, v);
                for (uint32_t k : mp->indices) idx.push_back(base + k);
                m.keys.push_back(mp.get());
                m.sources.push_back(mp);
            }
            Upload(m.gpu, v, 7, idx);
        }
        m.gpu.lastFrame = frame;
        return m.gpu;
    }

    // Merged copies go when unused, since the runs can change from frame to frame: one last drawn
    // in frame 10 is kept at 11 and 12 and freed at 13, where 10 + 2 < 13. Single copies go when
    // their mesh has died, and that scan runs on frames divisible by 30. Erasing invalidates
    // references from MeshFor and MergedFor, so this must follow the draws.
    void Sweep() {
        for (auto it = merged.begin(); it != merged.end();) {
            if (it->second.gpu.lastFrame + 2 < frame) { FreeMesh(it->second.gpu); it = merged.erase(it); }
            else ++it;
        }
        if (frame % 30 != 0) return;
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) { FreeMesh(it->second); it = meshes.erase(it); }
            else ++it;
        }
    }

    // ---- shared buffers ----
    void EnsureQuadIndices(std::size_t quads) {
        // Binding the index buffer alters the vertex array bound at the time, so call this with a
        // vertex array that uses quadIbo.
        if (quads <= quadCapacity) return;
        // Grows by more than was asked for, to avoid rebuilding on small increases: a first
        // request for 10 quads gives 256, and a later one for 300 gives 256 * 2 + 256 = 768.
        std::size_t cap = std::max<std::size_t>(quads, quadCapacity * 2 + 256);
        std::vector<uint32_t> idx;
        idx.reserve(cap * 6);
        for (uint32_t q = 0; q < cap; ++q) {
            // Four vertices and two triangles per quad; quad 1 gets 4, 5, 6 and 4, 6, 7.
            uint32_t b = q * 4;
            idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
        quadCapacity = cap;
    }

    void UploadInstances(const DrawList& list) {
        // Four texels per instance, so a row of 1024 holds 256 instances and none is split across
        // rows. 300 instances make 1200 texels, which rounds up to 2 rows.
        std::size_t texels = list.instances.size() * 4;
        int rows = std::max(1, int((texels + kInstanceTexWidth - 1) / kInstanceTexWidth));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, instanceTex);
        // Reallocating discards the old texels, which does no harm because the rows in use are
        // uploaded again below. Since `rows` is at least 1, the texture gets storage even when the
        // first list has no instances.
        if (rows > instanceRows) {
            int cap = std::max(rows, instanceRows * 2);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kInstanceTexWidth, cap, 0, GL_RGBA, GL_FLOAT, nullptr);
            instanceRows = cap;
        }
        if (list.instances.empty()) return;
        // The upload covers whole rows, so the staging copy is padded with zeros to the end of the
        // last one; otherwise GL would read past the instance data.
        staging.assign(std::size_t(rows) * kInstanceTexWidth * 4, 0.0f);
        std::memcpy(staging.data(), list.instances.data(), list.instances.size() * sizeof(DrawInstance));
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kInstanceTexWidth, rows, GL_RGBA, GL_FLOAT, staging.data());
    }

    void BindAtlas(GLenum unit) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, atlasTex);
        const SdfAtlas& atlas = SdfAtlas::Shared();
        if (atlas.version() != atlasVersion) {
            // Texels are single bytes, and GL's default alignment of 4 would expect padding after
            // rows whose width is not a multiple of 4.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.size(), atlas.size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                         atlas.texels());
            atlasVersion = atlas.version();
        }
    }

    // Returns 0, GL's name for no texture, when the index is outside the library. Creating a
    // picture binds it to the active unit, so select unit 1 first or the instance texture on unit
    // 0 is displaced.
    GLuint PictureTexture(int image) {
        const auto& images = PictureLibrary::Shared().images();
        if (image < 0 || image >= int(images.size())) return 0;
        while (int(pictureTex.size()) <= image) pictureTex.push_back(0);
        GLuint& tex = pictureTex[std::size_t(image)];
        if (!tex) {
            const PictureImage& img = images[std::size_t(image)];
            glGenTextures(1, &tex);
            glBindTexture(GL_TEXTURE_2D, tex);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         img.rgba.data());
        }
        return tex;
    }

    // ---- per-program uniforms ----
    void SetLighting(Program& p, const DrawList& l) {
        const FrameLighting& L = l.lighting;
        glUniform3fv(p.U("u_cameraPos"), 1, &l.cameraPosition.x);
        glUniform3fv(p.U("u_lightDir"), 1, &L.lightDirection.x);
        glUniform3fv(p.U("u_lightColor"), 1, &L.lightColor.x);
        glUniform3fv(p.U("u_ambientSky"), 1, &L.ambientSky.x);
        glUniform3fv(p.U("u_ambientGround"), 1, &L.ambientGround.x);
        glUniform3fv(p.U("u_fogColor"), 1, &L.fogColor.x);
        glUniform2f(p.U("u_fog"), L.fogStart, L.fogEnd);
        glUniform1f(p.U("u_fogOn"), L.fog ? 1.0f : 0.0f);
    }

    // Expects the mesh program to be current and the instance texture to be on unit 0. A merged
    // batch is one plain draw of the combined buffer; otherwise one mesh is drawn instanceCount
    // times, so 36 indices and 5 instances count as 36 / 3 * 5 = 60 triangles.
    void DrawBatch(const DrawList& list, const MeshBatch& b) {
        glUniform1f(mesh.U("u_smoothness"), b.smoothness);
        glUniform1f(mesh.U("u_unlit"), b.shading == Shading::unlit ? 1.0f : 0.0f);
        glUniform1i(mesh.U("u_baseInstance"), GLint(b.firstInstance));
        glUniform1i(mesh.U("u_merged"), b.merged ? 1 : 0);
        if (b.merged) {
            GpuMesh& g = MergedFor(list, b);
            glBindVertexArray(g.vao);
            glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
            stats->triangles += g.indexCount / 3;
        } else {
            GpuMesh& g = MeshFor(list.meshes[b.firstMesh]);
            glBindVertexArray(g.vao);
            glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.instanceCount));
            stats->triangles += g.indexCount / 3 * int(b.instanceCount);
        }
        stats->instances += int(b.instanceCount);
        ++stats->drawCalls;
    }
};

GlBackend::GlBackend() = default;

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
GlBackend::~GlBackend() = default;

std::size_t GlBackend::cachedMeshes() const { return impl_ ? impl_->meshes.size() : 0; }

bool GlBackend::Init(std::string* error) {
    // Built in a local so that an early return destroys the partial Impl and leaves impl_ as it
    // was.
    auto impl = std::make_unique<Impl>();
    using namespace glsl;
    std::string lit = std::string(kMeshFragmentHead) + kLighting + kMeshFragmentMain;
    if (!impl->mesh.Build("mesh", kMeshVertex, lit, error)) return false;
    if (!impl->water.Build("water", kWaterVertex, std::string(kWaterFragmentHead) + kLighting + kWaterFragmentMain, error))
        return false;
    if (!impl->sky.Build("sky", kSkyVertex, kSkyFragment, error)) return false;
    if (!impl->particle.Build("particle", kParticleVertex,
                              std::string(kParticleFragmentHead) + kLighting + kParticleFragmentMain, error))
        return false;
    if (!impl->text.Build("text", kTextVertex, std::string(kTextFragmentHead) + kLighting + kTextFragmentMain, error))
        return false;
    if (!impl->overlay.Build("overlay", kOverlayVertex, kOverlayFragment, error)) return false;

    glGenVertexArrays(1, &impl->emptyVao);
    glGenTextures(1, &impl->instanceTex);
    glBindTexture(GL_TEXTURE_2D, impl->instanceTex);
    // 32-bit float textures cannot be filtered in ES 3.0, and the default minification filter
    // expects mipmaps; without nearest filtering the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenTextures(1, &impl->atlasTex);
    glBindTexture(GL_TEXTURE_2D, impl->atlasTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenBuffers(1, &impl->quadIbo);

    // Text and overlay vertices: position, uv, colour; indices from the shared quad buffer.
    auto makeQuadVao = [&](GLuint& vao, GLuint& vbo, int posComponents) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        GLsizei stride = GLsizei((posComponents + 2 + 4) * sizeof(float));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, posComponents, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(posComponents * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>((posComponents + 2) * sizeof(float)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl->quadIbo);
        glBindVertexArray(0);
    };
    // The attribute offsets are computed from float counts, 3 + 2 + 4 for text and 2 + 2 + 4 for
    // the overlay, so a changed vertex struct has to stop the build here.
    static_assert(sizeof(TextVertex) == 9 * sizeof(float) && sizeof(OverlayVertex) == 8 * sizeof(float));
    makeQuadVao(impl->textVao, impl->textVbo, 3);
    makeQuadVao(impl->overlayVao, impl->overlayVbo, 2);

    // Particles: a corner strip, instanced with one ParticleDraw each.
    static_assert(sizeof(ParticleDraw) == 12 * sizeof(float));
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &impl->particleVao);
    glGenBuffers(1, &impl->cornerVbo);
    glGenBuffers(1, &impl->particleVbo);
    glBindVertexArray(impl->particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, impl->cornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // glVertexAttribPointer captures the buffer bound at that moment: attribute 0 keeps the
    // corners, while 1 to 3 read the particle buffer as three groups of four floats at bytes 0, 16
    // and 32. The divisor of 1 advances them once per particle instead of once per corner.
    glBindBuffer(GL_ARRAY_BUFFER, impl->particleVbo);
    for (GLuint a = 1; a <= 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleDraw),
                              reinterpret_cast<void*>((a - 1) * 4 * sizeof(float)));
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);

    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(err) + " while setting up the renderer";
        return false;
    }
    // From here on Render draws; this comes last so that it cannot see a renderer whose setup
    // failed.
    impl_ = std::move(impl);
    return true;
}

void GlBackend::Render(const DrawList& list) {
    stats_ = RenderStats();
    if (!impl_) return;
    Impl& g = *impl_;
    g.stats = &stats_;
    ++g.frame;

    glViewport(0, 0, list.width, list.height);
    // glClear obeys the scissor and the write masks, so they are reset before it, whatever state
    // the context was left in.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Vec3 clear = list.hasCamera && list.drawSky ? list.lighting.skyHorizon
                                                : Vec3(list.clearColor.r, list.clearColor.g, list.clearColor.b);
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Alpha has its own factors so that blending over an opaque pixel keeps it opaque: source 0.5
    // over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    if (list.hasCamera) {
        Mat4 viewProj = list.projection * list.view;
        const float* vp = &viewProj[0][0];

        if (list.drawSky) {
            // With the depth test off nothing is written to depth either, so the sky stays behind
            // whatever is drawn next. The three vertices use no buffers, hence the empty vertex
            // array.
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glUseProgram(g.sky.id);
            Mat4 inv = glm::inverse(viewProj);
            glUniformMatrix4fv(g.sky.U("u_invViewProj"), 1, GL_FALSE, &inv[0][0]);
            glUniform3fv(g.sky.U("u_cameraPos"), 1, &list.cameraPosition.x);
            glUniform3fv(g.sky.U("u_skyTop"), 1, &list.lighting.skyTop.x);
            glUniform3fv(g.sky.U("u_skyHorizon"), 1, &list.lighting.skyHorizon.x);
            glUniform3fv(g.sky.U("u_skyBottom"), 1, &list.lighting.skyBottom.x);
            glBindVertexArray(g.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats_.drawCalls;
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // the engine's winding seen through a left-handed view
        // Must precede the mesh draws, opaque and transparent, which both read this texture from
        // unit 0.
        g.UploadInstances(list);
        glUseProgram(g.mesh.id);
        glUniformMatrix4fv(g.mesh.U("u_viewProj"), 1, GL_FALSE, vp);
        glUniform1i(g.mesh.U("u_instances"), 0);
        g.SetLighting(g.mesh, list);
        for (const MeshBatch& b : list.batches)
            if (!b.transparent) g.DrawBatch(list, b);

        if (!list.water.empty()) {
            // Water is drawn from both sides, and culling is restored afterwards for the
            // transparent meshes.
            glDisable(GL_CULL_FACE);
            glUseProgram(g.water.id);
            glUniformMatrix4fv(g.water.U("u_viewProj"), 1, GL_FALSE, vp);
            glUniform1f(g.water.U("u_time"), list.time);
            g.SetLighting(g.water, list);
            for (const WaterDraw& w : list.water) {
                // One colour with alpha below 1 is enough to blend the whole surface. Depth writes
                // stay on either way, so water hides transparent things behind it that are drawn
                // later.
                bool blend = w.shallow.a < 1.0f || w.deep.a < 1.0f || w.horizon.a < 1.0f;
                if (blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
                Mat4 model = ModelOf(w.instance);
                glUniformMatrix4fv(g.water.U("u_model"), 1, GL_FALSE, &model[0][0]);
                glUniform4fv(g.water.U("u_shallow"), 1, &w.shallow.x);
                glUniform4fv(g.water.U("u_deep"), 1, &w.deep.x);
                glUniform4fv(g.water.U("u_horizon"), 1, &w.horizon.x);
                glUniform2f(g.water.U("u_distances"), w.deepDistance, w.horizonDistance);
                glUniform3f(g.water.U("u_wave"), w.waveHeight, w.waveScale, w.waveSpeed);
                GpuMesh& gm = g.MeshFor(w.mesh);
                glBindVertexArray(gm.vao);
                glDrawElements(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr);
                stats_.triangles += gm.indexCount / 3;
                ++stats_.drawCalls;
            }
            glDisable(GL_BLEND);
            glEnable(GL_CULL_FACE);
        }

        bool anyTransparent = false;
        for (const MeshBatch& b : list.batches) anyTransparent |= b.transparent;
        if (anyTransparent) {
            glEnable(GL_BLEND);
            // Transparent surfaces are still tested against depth but do not write it, so they do
            // not cut out one another. View, lighting and sampler uniforms stay in the mesh
            // program from the opaque pass and are not set again.
            glDepthMask(GL_FALSE);
            glUseProgram(g.mesh.id);
            for (const MeshBatch& b : list.batches)
                if (b.transparent) g.DrawBatch(list, b);
        }

        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        if (!list.textVertices.empty()) {
            std::size_t quads = list.textVertices.size() / 4;
            glUseProgram(g.text.id);
            glUniformMatrix4fv(g.text.U("u_viewProj"), 1, GL_FALSE, vp);
            g.SetLighting(g.text, list);
            g.BindAtlas(GL_TEXTURE1);
            glUniform1i(g.text.U("u_atlas"), 1);
            glBindVertexArray(g.textVao);
            // Comes after the vertex array is bound, since growing the indices binds quadIbo into
            // it.
            g.EnsureQuadIndices(quads);
            glBindBuffer(GL_ARRAY_BUFFER, g.textVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.textVertices.size() * sizeof(TextVertex)),
                         list.textVertices.data(), GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
            stats_.triangles += int(quads * 2);
            ++stats_.drawCalls;
        }
        if (!list.particles.empty()) {
            glUseProgram(g.particle.id);
            glUniformMatrix4fv(g.particle.U("u_viewProj"), 1, GL_FALSE, vp);
            glUniform3fv(g.particle.U("u_right"), 1, &list.cameraRight.x);
            glUniform3fv(g.particle.U("u_up"), 1, &list.cameraUp.x);
            g.SetLighting(g.particle, list);
            glBindVertexArray(g.particleVao);
            glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.particles.size() * sizeof(ParticleDraw)),
                         list.particles.data(), GL_STREAM_DRAW);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(list.particles.size()));
            stats_.triangles += int(list.particles.size() * 2);
            ++stats_.drawCalls;
        }
    }

    // Outside the camera block, so the overlay is drawn without a camera too. Batches go in list
    // order with no depth test, later ones covering earlier ones.
    if (!list.overlayBatches.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUseProgram(g.overlay.id);
        glUniform2f(g.overlay.U("u_screen"), float(list.width), float(list.height));
        glUniform1i(g.overlay.U("u_texture"), 1);
        glBindVertexArray(g.overlayVao);
        g.EnsureQuadIndices(list.overlayVertices.size() / 4);
        glBindBuffer(GL_ARRAY_BUFFER, g.overlayVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.overlayVertices.size() * sizeof(OverlayVertex)),
                     list.overlayVertices.data(), GL_STREAM_DRAW);
        for (const OverlayBatch& b : list.overlayBatches) {
            // A negative image selects the glyph atlas; other values select a picture. Both use
            // unit 1, so the sampler uniform set above holds for either.
            if (b.image < 0) {
                g.BindAtlas(GL_TEXTURE1);
                glUniform1i(g.overlay.U("u_sdf"), 1);
            } else {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, g.PictureTexture(b.image));
                glUniform1i(g.overlay.U("u_sdf"), 0);
            }
            // The offset is in bytes: a batch starting at quad 10 begins at 10 * 6 * 4 = 240.
            glDrawElements(GL_TRIANGLES, GLsizei(b.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(std::size_t(b.firstQuad) * 6 * sizeof(uint32_t)));
            stats_.triangles += int(b.quadCount * 2);
            ++stats_.drawCalls;
        }
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    g.Sweep();
    g.stats = nullptr;
}

}  // namespace engine
