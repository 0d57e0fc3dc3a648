// Pipelines: the program and fixed-function state a pass draws with, baked once.
//
// Model: a Pipeline names its program and whether its draws test depth, write depth, blend
// (straight alpha over what is drawn: colour by source alpha, alpha accumulated), cull back
// faces and write colour. The backend makes its pipelines once, at Init, and each pass applies its pipeline
// once before its draws. GlStateCache knows what is set in the context and changes only what
// differs; Reset() forgets it at the start of a frame (other code may have touched the
// context), so the first Apply of a frame sets everything. State every pipeline shares (the
// depth function, the blend equation, the winding) is set once per frame by Reset().
//
// Not here: the passes themselves (GlBackend.cpp), uniforms and buffers.
#pragma once

#include <GLES3/gl3.h>

namespace engine {

class GlProgram;

struct PipelineState {
    bool depthTest = false;
    bool depthWrite = false;
    bool blend = false;
    bool cullBack = false;
    bool colorWrite = true;  // false: depth only (a pre-pass)
};

struct Pipeline {
    GlProgram* program = nullptr;
    PipelineState state;
};

class GlStateCache {
public:
    void Reset();
    void Apply(const Pipeline& pipeline);

private:
    bool known_ = false;
    PipelineState current_;
    GLuint program_ = 0;
};

}  // namespace engine
