// A linked GLSL ES program and its uniform locations. Internal to engine/gl.
//
// Model: Build() compiles and links a vertex and a fragment source in the current context;
// U() looks a uniform's location up once and remembers it (-1 for a uniform the compiler
// dropped, which GL then ignores). `frame` is the backend's frame in which the program's
// per-frame uniforms were last set, so each program gets them once per frame, on first use.
//
// Not here: which programs exist (GlBackend), their sources (GlShaders.h).
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // False, with "shader '<name>' does not compile|link: <log>" in `error`, on failure.
    bool Build(const char* name, const std::string& vertex, const std::string& fragment, std::string* error);
    GLint U(const char* name);
    GLuint id() const { return id_; }

    uint64_t frame = 0;

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace engine
