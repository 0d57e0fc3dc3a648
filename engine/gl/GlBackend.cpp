#include "engine/gl/GlBackend.h"

#include "engine/render/DrawList.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/SdfAtlas.h"
#include "engine/gl/GlMeshCache.h"
#include "engine/gl/GlPipeline.h"
#include "engine/gl/GlProgram.h"
#include "engine/gl/GlShaders.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr int kSkyColumns = 6, kSkyRows = 48;  // cells of the sky's grid over the screen

Mat4 ModelOf(const DrawInstance& d) {
    Mat4 m(1.0f);
    for (int c = 0; c < 4; ++c) {
        m[c][0] = d.row0[c];
        m[c][1] = d.row1[c];
        m[c][2] = d.row2[c];
    }
    return m;
}

// A new texture, bound, filtered linearly and clamped at its edges.
GLuint NewSmoothTexture() {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

// The fixed-function state of each pass (see GlPipeline.h).
// The sky is drawn at the far plane after the opaque surfaces, so only the pixels they leave
// uncovered are shaded.
constexpr PipelineState kSkyState{.depthTest = true, .depthWrite = false, .blend = false, .cullBack = false};
constexpr PipelineState kOpaqueState{.depthTest = true, .depthWrite = true, .blend = false, .cullBack = true};
constexpr PipelineState kWaterState{.depthTest = true, .depthWrite = true, .blend = false, .cullBack = false};
constexpr PipelineState kWaterBlendedState{.depthTest = true, .depthWrite = true, .blend = true, .cullBack = false};
constexpr PipelineState kTransparentState{.depthTest = true, .depthWrite = false, .blend = true, .cullBack = true};
// Text and particles are flat and seen from either side.
constexpr PipelineState kBillboardState{.depthTest = true, .depthWrite = false, .blend = true, .cullBack = false};
// Labels among the world: their depth first (where their letters cover), then their colour
// tested against it, so a label hides what is behind it and its soft edges blend.
constexpr PipelineState kTextDepthState{.depthTest = true, .depthWrite = true, .blend = false, .cullBack = false,
                                        .colorWrite = false};
constexpr PipelineState kOverlayState{.depthTest = false, .depthWrite = false, .blend = true, .cullBack = false};

}  // namespace

struct GlBackend::Impl {
    GlProgram meshProgram, bodyProgram, waterProgram, skyProgram, particleProgram, textProgram, overlayProgram;
    Pipeline sky{&skyProgram, kSkyState};
    Pipeline opaque{&meshProgram, kOpaqueState};
    Pipeline bodies{&bodyProgram, kOpaqueState};
    Pipeline water{&waterProgram, kWaterState};
    Pipeline waterBlended{&waterProgram, kWaterBlendedState};
    Pipeline transparent{&meshProgram, kTransparentState};
    Pipeline textDepth{&textProgram, kTextDepthState};
    Pipeline text{&textProgram, kBillboardState};
    Pipeline particles{&particleProgram, kBillboardState};
    Pipeline overlays{&overlayProgram, kOverlayState};
    GlStateCache state;
    GlMeshCache meshes;

    GLuint skyVao = 0, skyVbo = 0, skyIbo = 0;
    GLsizei skyIndexCount = 0;
    GLuint instanceVbo = 0;
    GLuint bodyTex = 0;
    GLsizei bodyRows = 0;  // the texture's height
    GLuint atlasTex = 0;
    uint64_t atlasVersion = 0;
    std::vector<GLuint> pictureTex;
    GLuint quadIbo = 0;
    std::size_t quadCapacity = 0;
    GLuint textVao = 0, textVbo = 0;
    uint64_t textUploaded = ~0ull;  // the frame whose text vertices the buffer holds
    GLuint overlayVao = 0, overlayVbo = 0;
    GLuint particleVao = 0, particleVbo = 0, cornerVbo = 0;

    // The frame being drawn.
    uint64_t frame = 0;
    const DrawList* list = nullptr;
    Mat4 viewProj{1.0f};
    RenderStats* stats = nullptr;

    ~Impl() {
        GLuint buffers[] = {quadIbo, textVbo, overlayVbo, particleVbo, cornerVbo, skyVbo, skyIbo, instanceVbo};
        glDeleteBuffers(8, buffers);
        GLuint vaos[] = {skyVao, textVao, overlayVao, particleVao};
        glDeleteVertexArrays(4, vaos);
        glDeleteTextures(1, &atlasTex);
        glDeleteTextures(1, &bodyTex);
        if (!pictureTex.empty()) glDeleteTextures(GLsizei(pictureTex.size()), pictureTex.data());
    }

    bool Init(std::string* error);
    void MakeSkyGrid();

    // ---- the passes, in drawing order ----
    void BeginFrame(const DrawList& l, RenderStats& s);
    void BodyPass();
    void OpaquePass();
    void WaterPass(bool blended);  // the opaque water before the sky, the blended after it
    void SkyPass();
    int CoveredSkyRows() const;
    void TransparentPass();
    // The labels of textVertices[begin, end): depth only, or colour.
    void TextPass(std::size_t begin, std::size_t end, bool depthOnly);
    void ParticlePass();
    void OverlayPass();
    void EndFrame();

    // ---- helpers ----
    // Applies the pipeline; true when its program is used for the first time this frame, so
    // the caller sets the program's per-frame uniforms.
    bool Use(const Pipeline& p) {
        state.Apply(p);
        if (p.program->frame == frame) return false;
        p.program->frame = frame;
        return true;
    }
    void SetLighting(GlProgram& p);
    void SetMeshFrameUniforms();
    void SetSurface(GlProgram& p, Shading shading, float smoothness);
    void DrawBatches(bool transparentOnes);
    void DrawBatch(const MeshBatch& b);
    void UploadInstances();
    void EnsureQuadIndices(std::size_t quads);
    void BindAtlas(GLenum unit);
    GLuint PictureTexture(int image);
};

bool GlBackend::Impl::Init(std::string* error) {
    using namespace glsl;
    if (!meshProgram.Build("mesh", std::string(kVertexHead) + kSurfaceVertex + kMeshVertexMain, kSurfaceFragment, error))
        return false;
    if (!bodyProgram.Build("body", std::string(kVertexHead) + kSurfaceVertex + kBodyVertexMain, kSurfaceFragment, error))
        return false;
    if (!waterProgram.Build("water", kWaterVertex, std::string(kWaterFragmentHead) + kLighting + kWaterFragmentMain,
                            error))
        return false;
    if (!skyProgram.Build("sky", kSkyVertex, kSkyFragment, error)) return false;
    if (!particleProgram.Build("particle", kParticleVertex,
                               std::string(kParticleFragmentHead) + kLighting + kParticleFragmentMain, error))
        return false;
    if (!textProgram.Build("text", kTextVertex, std::string(kTextFragmentHead) + kLighting + kTextFragmentMain, error))
        return false;
    if (!overlayProgram.Build("overlay", kOverlayVertex, kOverlayFragment, error)) return false;

    MakeSkyGrid();
    glGenBuffers(1, &instanceVbo);
    glGenTextures(1, &bodyTex);
    glBindTexture(GL_TEXTURE_2D, bodyTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    atlasTex = NewSmoothTexture();
    glGenBuffers(1, &quadIbo);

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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBindVertexArray(0);
    };
    static_assert(sizeof(TextVertex) == 9 * sizeof(float) && sizeof(OverlayVertex) == 8 * sizeof(float));
    makeQuadVao(textVao, textVbo, 3);
    makeQuadVao(overlayVao, overlayVbo, 2);

    // Particles: a corner strip, instanced with one ParticleDraw each.
    static_assert(sizeof(ParticleDraw) == 12 * sizeof(float));
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &cornerVbo);
    glGenBuffers(1, &particleVbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, cornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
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
    return true;
}

// A grid of kSkyColumns x kSkyRows cells over the whole screen, in normalised device
// coordinates.
void GlBackend::Impl::MakeSkyGrid() {
    std::vector<float> corners;
    for (int r = 0; r <= kSkyRows; ++r)
        for (int c = 0; c <= kSkyColumns; ++c)
            corners.insert(corners.end(), {2.0f * float(c) / kSkyColumns - 1.0f, 2.0f * float(r) / kSkyRows - 1.0f});
    std::vector<uint16_t> idx;
    for (int r = 0; r < kSkyRows; ++r)
        for (int c = 0; c < kSkyColumns; ++c) {
            auto at = [](int row, int col) { return uint16_t(row * (kSkyColumns + 1) + col); };
            idx.insert(idx.end(), {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r, c), at(r + 1, c + 1), at(r + 1, c)});
        }
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &skyVbo);
    glGenBuffers(1, &skyIbo);
    glBindVertexArray(skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    skyIndexCount = GLsizei(idx.size());
}

// ---- passes ----

// The target cleared to the sky's horizon colour (or the camera's clear colour) and depth 1.
void GlBackend::Impl::BeginFrame(const DrawList& l, RenderStats& s) {
    ++frame;
    list = &l;
    stats = &s;
    viewProj = l.projection * l.view;
    meshes.BeginFrame();
    state.Reset();
    glViewport(0, 0, l.width, l.height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Vec3 clear = l.hasCamera && l.drawSky ? l.lighting.skyHorizon : Vec3(l.clearColor.r, l.clearColor.g, l.clearColor.b);
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A gradient from the horizon to the top and the bottom colour, wherever the opaque surfaces
// left the far plane showing.
void GlBackend::Impl::SkyPass() {
    if (!list->drawSky) return;
    if (Use(sky)) {
        Mat4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(skyProgram.U("u_invViewProj"), 1, GL_FALSE, &inv[0][0]);
        glUniform3fv(skyProgram.U("u_cameraPos"), 1, &list->cameraPosition.x);
        glUniform3fv(skyProgram.U("u_skyTop"), 1, &list->lighting.skyTop.x);
        glUniform3fv(skyProgram.U("u_skyHorizon"), 1, &list->lighting.skyHorizon.x);
        glUniform3fv(skyProgram.U("u_skyBottom"), 1, &list->lighting.skyBottom.x);
    }
    // The rows of the grid from the bottom that an opaque water surface covers whole are left
    // out (their pixels would only be depth-tested away).
    const int skipped = CoveredSkyRows();
    const GLsizei cellsIndices = 6 * kSkyColumns;
    glBindVertexArray(skyVao);
    glDrawElements(GL_TRIANGLES, skyIndexCount - skipped * cellsIndices, GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(std::size_t(skipped) * cellsIndices * sizeof(uint16_t)));
    stats->triangles += (skyIndexCount - skipped * cellsIndices) / 3;
    ++stats->drawCalls;
}

// A row of the sky's grid is covered when every ray through it meets an opaque water sheet
// (a flat mesh) inside its edges, shrunk by a unit, and before the far plane, wherever its
// waves put it: the rays of a row form a convex cone, so its four corner rays decide. Rows
// count from the bottom, up to the first that is not covered.
int GlBackend::Impl::CoveredSkyRows() const {
    const Mat4 inv = glm::inverse(viewProj);
    auto point = [&](float x, float y, float z) {
        const Vec4 p = inv * Vec4(x, y, z, 1.0f);
        return Vec3(p) / p.w;
    };
    int covered = 0;
    for (int r = 0; r < kSkyRows; ++r) {
        bool row = true;
        for (int corner = 0; corner < 4 && row; ++corner) {
            const float x = corner % 2 == 0 ? -1.0f : 1.0f;
            const float y = 2.0f * float(r + corner / 2) / kSkyRows - 1.0f;
            const Vec3 nearPoint = point(x, y, -1.0f), farPoint = point(x, y, 1.0f);
            bool hit = false;
            for (const WaterDraw& w : list->water) {
                if (w.shallow.a < 1.0f || w.deep.a < 1.0f || w.horizon.a < 1.0f) continue;
                const Bounds& b = w.mesh->bounds;
                if (b.size().y > 1e-4f) continue;  // not a flat sheet
                const Mat4 toLocal = glm::inverse(ModelOf(w.instance));
                const Vec3 a = Vec3(toLocal * Vec4(nearPoint, 1.0f)), f = Vec3(toLocal * Vec4(farPoint, 1.0f));
                const float scaleY = glm::length(Vec3(w.instance.row0.y, w.instance.row1.y, w.instance.row2.y));
                const float waves = scaleY > 0.0f ? 1.5f * std::abs(w.waveHeight) / scaleY : 0.0f;
                const Vec3 scale(glm::length(Vec3(w.instance.row0.x, w.instance.row1.x, w.instance.row2.x)), scaleY,
                                 glm::length(Vec3(w.instance.row0.z, w.instance.row1.z, w.instance.row2.z)));
                if (!(scale.x > 0.0f && scale.z > 0.0f)) continue;
                bool inside = true;
                for (float level : {b.min.y - waves, b.max.y + waves}) {
                    const float t = (level - a.y) / (f.y - a.y);
                    const Vec3 at = a + (f - a) * t;
                    inside = inside && t >= 0.0f && t <= 1.0f && at.x >= b.min.x + 1.0f / scale.x &&
                             at.x <= b.max.x - 1.0f / scale.x && at.z >= b.min.z + 1.0f / scale.z &&
                             at.z <= b.max.z - 1.0f / scale.z;
                }
                if (inside) {
                    hit = true;
                    break;
                }
            }
            row = hit;
        }
        if (!row) break;
        ++covered;
    }
    return covered;
}

// Merged bodies first: near the eye and in front of much of the rest. Their rows go up as
// one float texture (grown to the next power of two of rows when short).
void GlBackend::Impl::BodyPass() {
    if (list->bodyBatches.empty()) return;
    const auto rows = GLsizei(list->bodyTexels.size() / kBodyRowTexels);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, bodyTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (rows > bodyRows) {
        bodyRows = 64;
        while (bodyRows < rows) bodyRows *= 2;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, GLsizei(kBodyRowTexels), bodyRows, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(kBodyRowTexels), rows, GL_RGBA, GL_FLOAT, list->bodyTexels.data());
    if (Use(bodies)) {
        glUniformMatrix4fv(bodyProgram.U("u_viewProj"), 1, GL_FALSE, &viewProj[0][0]);
        SetLighting(bodyProgram);
        glUniform1i(bodyProgram.U("u_bodies"), 2);
    }
    for (const BodyBatch& b : list->bodyBatches) {
        SetSurface(bodyProgram, b.shading, -1.0f);
        glUniform1i(bodyProgram.U("u_firstBody"), GLint(b.firstBody));
        const GpuMesh& g = meshes.Single(b.mesh);
        glBindVertexArray(g.vao);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.bodyCount));
        stats->triangles += g.indexCount / 3 * int(b.bodyCount);
        stats->instances += int(b.bodyCount);
        ++stats->drawCalls;
    }
}

void GlBackend::Impl::OpaquePass() {
    UploadInstances();
    DrawBatches(false);
}

// Water surfaces in list order: the opaque ones before the sky, the ones whose colours are
// see-through after it, blending over it.
void GlBackend::Impl::WaterPass(bool blended) {
    for (const WaterDraw& w : list->water) {
        bool blend = w.shallow.a < 1.0f || w.deep.a < 1.0f || w.horizon.a < 1.0f;
        if (blend != blended) continue;
        if (Use(blend ? waterBlended : water)) {
            glUniformMatrix4fv(waterProgram.U("u_viewProj"), 1, GL_FALSE, &viewProj[0][0]);
            glUniform1f(waterProgram.U("u_time"), list->time);
            SetLighting(waterProgram);
        }
        Mat4 model = ModelOf(w.instance);
        glUniformMatrix4fv(waterProgram.U("u_model"), 1, GL_FALSE, &model[0][0]);
        glUniform4fv(waterProgram.U("u_shallow"), 1, &w.shallow.x);
        glUniform4fv(waterProgram.U("u_deep"), 1, &w.deep.x);
        glUniform4fv(waterProgram.U("u_horizon"), 1, &w.horizon.x);
        // smoothstep(0, deep, d) and smoothstep(deep, horizon, d) as scale and offset of d.
        const float deepEnd = std::max(w.deepDistance, 0.001f);
        const float horizonSpan = std::max(w.horizonDistance, w.deepDistance + 0.001f) - w.deepDistance;
        glUniform2f(waterProgram.U("u_rampScale"), 1.0f / deepEnd, 1.0f / horizonSpan);
        glUniform2f(waterProgram.U("u_rampOffset"), 0.0f, -w.deepDistance / horizonSpan);
        glUniform3f(waterProgram.U("u_wave"), w.waveHeight, w.waveScale, w.waveSpeed);
        const GpuMesh& gm = meshes.Single(w.mesh);
        glBindVertexArray(gm.vao);
        glDrawElements(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr);
        stats->triangles += gm.indexCount / 3;
        ++stats->drawCalls;
    }
}

void GlBackend::Impl::TransparentPass() { DrawBatches(true); }

// Text in the scene: one draw of a run of glyph quads, sampled from the signed-distance
// atlas. The frame's vertices go up once, at its first text draw.
void GlBackend::Impl::TextPass(std::size_t begin, std::size_t end, bool depthOnly) {
    if (end <= begin) return;
    const Pipeline& pipeline = depthOnly ? textDepth : text;
    if (Use(pipeline)) {
        glUniformMatrix4fv(textProgram.U("u_viewProj"), 1, GL_FALSE, &viewProj[0][0]);
        SetLighting(textProgram);
        glUniform1i(textProgram.U("u_atlas"), 1);
        // A near-black outline 2.4 atlas texels wide (0.06 em).
        glUniform4f(textProgram.U("u_outline"), 0.05f, 0.06f, 0.1f, 0.85f);
        glUniform1f(textProgram.U("u_outlineWidth"), 0.24f);
    }
    glUniform1i(textProgram.U("u_depthOnly"), depthOnly ? 1 : 0);
    BindAtlas(GL_TEXTURE1);
    glBindVertexArray(textVao);
    const std::size_t quads = list->textVertices.size() / 4;
    EnsureQuadIndices(quads);
    if (textUploaded != frame) {
        glBindBuffer(GL_ARRAY_BUFFER, textVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->textVertices.size() * sizeof(TextVertex)),
                     list->textVertices.data(), GL_STREAM_DRAW);
        textUploaded = frame;
    }
    const std::size_t firstQuad = begin / 4, count = (end - begin) / 4;
    glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(firstQuad * 6 * sizeof(GLuint)));
    stats->triangles += int(count * 2);
    ++stats->drawCalls;
}

// Camera-facing quads, one instanced draw, far to near as listed.
void GlBackend::Impl::ParticlePass() {
    if (list->particles.empty()) return;
    if (Use(particles)) {
        glUniformMatrix4fv(particleProgram.U("u_viewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glUniform3fv(particleProgram.U("u_right"), 1, &list->cameraRight.x);
        glUniform3fv(particleProgram.U("u_up"), 1, &list->cameraUp.x);
        SetLighting(particleProgram);
    }
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->particles.size() * sizeof(ParticleDraw)), list->particles.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(list->particles.size()));
    stats->triangles += int(list->particles.size() * 2);
    ++stats->drawCalls;
}

// Screen-space quads over everything, one draw per run of quads sharing a texture.
void GlBackend::Impl::OverlayPass() {
    if (list->overlayBatches.empty()) return;
    if (Use(overlays)) {
        glUniform2f(overlayProgram.U("u_screen"), float(list->width), float(list->height));
        glUniform1i(overlayProgram.U("u_texture"), 1);
    }
    glBindVertexArray(overlayVao);
    EnsureQuadIndices(list->overlayVertices.size() / 4);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->overlayVertices.size() * sizeof(OverlayVertex)),
                 list->overlayVertices.data(), GL_STREAM_DRAW);
    for (const OverlayBatch& b : list->overlayBatches) {
        if (b.image < 0) {
            BindAtlas(GL_TEXTURE1);
            glUniform1i(overlayProgram.U("u_sdf"), 1);
        } else {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, PictureTexture(b.image));
            glUniform1i(overlayProgram.U("u_sdf"), 0);
        }
        glDrawElements(GL_TRIANGLES, GLsizei(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(std::size_t(b.firstQuad) * 6 * sizeof(uint32_t)));
        stats->triangles += int(b.quadCount * 2);
        ++stats->drawCalls;
    }
}

void GlBackend::Impl::EndFrame() {
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    meshes.EndFrame();
    list = nullptr;
    stats = nullptr;
}

// ---- helpers ----

void GlBackend::Impl::SetLighting(GlProgram& p) {
    const FrameLighting& L = list->lighting;
    glUniform3fv(p.U("u_cameraPos"), 1, &list->cameraPosition.x);
    glUniform3fv(p.U("u_lightDir"), 1, &L.lightDirection.x);
    glUniform3fv(p.U("u_lightColor"), 1, &L.lightColor.x);
    glUniform3fv(p.U("u_ambientSky"), 1, &L.ambientSky.x);
    glUniform3fv(p.U("u_ambientGround"), 1, &L.ambientGround.x);
    glUniform3fv(p.U("u_fogColor"), 1, &L.fogColor.x);
    // clamp(d * scale + offset) = clamp((d - start) / (end - start)).
    const float fogScale = L.fog ? 1.0f / std::max(L.fogEnd - L.fogStart, 0.001f) : 0.0f;
    glUniform2f(p.U("u_fog"), fogScale, -L.fogStart * fogScale);
}

// A batch's shading: unlit or lit, and the smoothness of a see-through batch (-1 for opaque
// ones, whose instances carry theirs; kSurfaceFragment).
void GlBackend::Impl::SetSurface(GlProgram& p, Shading shading, float smoothness) {
    glUniform1f(p.U("u_smoothness"), smoothness);
    glUniform1f(p.U("u_unlit"), shading == Shading::unlit ? 1.0f : 0.0f);
}

void GlBackend::Impl::SetMeshFrameUniforms() {
    glUniformMatrix4fv(meshProgram.U("u_viewProj"), 1, GL_FALSE, &viewProj[0][0]);
    SetLighting(meshProgram);
}

// The opaque or the transparent mesh batches, in list order.
void GlBackend::Impl::DrawBatches(bool transparentOnes) {
    bool applied = false;
    for (const MeshBatch& b : list->batches) {
        if (b.transparent != transparentOnes) continue;
        if (!applied && Use(transparentOnes ? transparent : opaque)) SetMeshFrameUniforms();
        applied = true;
        DrawBatch(b);
    }
}

void GlBackend::Impl::DrawBatch(const MeshBatch& b) {
    SetSurface(meshProgram, b.shading, b.smoothness);
    if (b.merged) {
        // World-space vertices with their colours: the instance rows read as the identity.
        const GpuMesh& g =
            meshes.Merged(&list->meshes[b.firstMesh], &list->instances[b.firstInstance], b.meshCount);
        glBindVertexArray(g.vao);
        glVertexAttrib4f(GlMeshCache::kRow0, 1, 0, 0, 0);
        glVertexAttrib4f(GlMeshCache::kRow0 + 1, 0, 1, 0, 0);
        glVertexAttrib4f(GlMeshCache::kRow0 + 2, 0, 0, 1, 0);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
        stats->triangles += g.indexCount / 3;
    } else {
        const GpuMesh& g = meshes.Single(list->meshes[b.firstMesh]);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const std::size_t first = std::size_t(b.firstInstance) * sizeof(DrawInstance);
        for (GLuint k = 0; k < 4; ++k) {
            glEnableVertexAttribArray(GlMeshCache::kRow0 + k);
            glVertexAttribPointer(GlMeshCache::kRow0 + k, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                                  reinterpret_cast<void*>(first + k * sizeof(Vec4)));
        }
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.instanceCount));
        stats->triangles += g.indexCount / 3 * int(b.instanceCount);
    }
    stats->instances += int(b.instanceCount);
    ++stats->drawCalls;
}

// Every instance of the frame in one upload, read by instanced draws as vertex attributes
// (DrawInstance's three rows and colour, one step per instance).
void GlBackend::Impl::UploadInstances() {
    static_assert(sizeof(DrawInstance) == 4 * sizeof(Vec4));
    if (list->instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->instances.size() * sizeof(DrawInstance)), list->instances.data(),
                 GL_STREAM_DRAW);
}

void GlBackend::Impl::EnsureQuadIndices(std::size_t quads) {
    if (quads <= quadCapacity) return;
    std::size_t cap = std::max<std::size_t>(quads, quadCapacity * 2 + 256);
    std::vector<uint32_t> idx;
    idx.reserve(cap * 6);
    for (uint32_t q = 0; q < cap; ++q) {
        uint32_t b = q * 4;
        idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    quadCapacity = cap;
}

void GlBackend::Impl::BindAtlas(GLenum unit) {
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    const SdfAtlas& atlas = SdfAtlas::Shared();
    if (atlas.version() != atlasVersion) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.size(), atlas.size(), 0, GL_RED, GL_UNSIGNED_BYTE, atlas.texels());
        atlasVersion = atlas.version();
    }
}

GLuint GlBackend::Impl::PictureTexture(int image) {
    const auto& images = PictureLibrary::Shared().images();
    if (image < 0 || image >= int(images.size())) return 0;
    while (int(pictureTex.size()) <= image) pictureTex.push_back(0);
    GLuint& tex = pictureTex[std::size_t(image)];
    if (!tex) {
        const PictureImage& img = images[std::size_t(image)];
        tex = NewSmoothTexture();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    }
    return tex;
}

// ---- the backend ----

GlBackend::GlBackend() = default;

GlBackend::~GlBackend() = default;

std::size_t GlBackend::cachedMeshes() const { return impl_ ? impl_->meshes.singleCount() : 0; }

bool GlBackend::Init(std::string* error) {
    auto impl = std::make_unique<Impl>();
    if (!impl->Init(error)) return false;
    impl_ = std::move(impl);
    return true;
}

void GlBackend::Render(const DrawList& list) {
    stats_ = RenderStats();
    if (!impl_) return;
    Impl& g = *impl_;
    g.BeginFrame(list, stats_);
    if (list.hasCamera) {
        g.BodyPass();
        g.OpaquePass();
        g.WaterPass(false);
        g.SkyPass();
        g.WaterPass(true);
        const std::size_t among = list.overTextBegin, all = list.textVertices.size();
        g.TextPass(0, among, true);
        g.TextPass(0, among, false);
        g.TransparentPass();
        g.ParticlePass();
        g.TextPass(among, all, false);
    }
    g.OverlayPass();
    g.EndFrame();
}

}  // namespace engine
