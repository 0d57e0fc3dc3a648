/*
 * Builds GL programs from source text and caches their uniform locations by name. Build compiles
 * both stages through Compile, links them and passes on the driver's log on failure. U asks GL
 * about id_, so it is for use after a Build that succeeded.
 */
#include "engine/gl/GlProgram.h"

namespace engine {
namespace {

template <class Get> std::string InfoLog(GLuint object, Get get) {
    char buf[2048];
    buf[0] = 0;
    get(object, sizeof buf, nullptr, buf);
    return buf;
}

GLuint Compile(GLenum type, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log = InfoLog(s, glGetShaderInfoLog);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* name, const std::string& vs, const std::string& fs, std::string* error) {
    std::string log;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    // Skipped when the vertex stage failed, so `log` still holds that stage's message.
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, log) : 0;
    if (!v || !f) {
        if (error) *error = std::string("shader '") + name + "' does not compile: " + log;
        if (v) glDeleteShader(v);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion here; GL frees them when the program goes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = std::string("shader '") + name + "' does not link: " + InfoLog(id_, glGetProgramInfoLog);
        // id_ keeps the unlinked program, and the destructor deletes it.
        return false;
    }
    return true;
}

GLint GlProgram::U(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    locations_.emplace(name, loc);
    return loc;
}

}  // namespace engine
