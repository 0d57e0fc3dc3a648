/*
 * Turns a Pipeline into GL calls by comparing it with a copy of the last one applied. known_ says
 * whether the copied flags still count, while the program is compared by its id alone.
 */
#include "engine/gl/GlPipeline.h"

#include "engine/gl/GlProgram.h"

namespace engine {
namespace {

void Toggle(GLenum cap, bool on) {
    if (on) glEnable(cap);
    else glDisable(cap);
}

}  // namespace

void GlStateCache::Reset() {
    known_ = false;
    // GL gives no program the name 0, so the next pipeline with a built program calls
    // glUseProgram.
    program_ = 0;
    // LEQUAL rather than LESS lets the sky, drawn at depth 1, pass over a buffer cleared to 1.
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the engine's winding seen through a left-handed view
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GlStateCache::Apply(const Pipeline& p) {
    const PipelineState& s = p.state;
    if (!known_ || s.depthTest != current_.depthTest) Toggle(GL_DEPTH_TEST, s.depthTest);
    if (!known_ || s.depthWrite != current_.depthWrite) glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    if (!known_ || s.blend != current_.blend) Toggle(GL_BLEND, s.blend);
    if (!known_ || s.cullBack != current_.cullBack) Toggle(GL_CULL_FACE, s.cullBack);
    if (!known_ || s.colorWrite != current_.colorWrite) {
        const GLboolean c = s.colorWrite ? GL_TRUE : GL_FALSE;
        glColorMask(c, c, c, c);
    }
    current_ = s;
    known_ = true;
    GLuint id = p.program ? p.program->id() : 0;
    if (id != program_) {
        glUseProgram(id);
        program_ = id;
    }
}

}  // namespace engine
