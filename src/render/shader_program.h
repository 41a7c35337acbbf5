// Compiling shader stages and linking programs, with the driver's log going to the failure
// handler of the GL table.
#pragma once

#include <span>
#include <vector>

#include "render/gl_functions.h"

namespace vtr {

// A linked program and, for the programs drawn many times per frame, the uniform locations
// queried once after linking, in the order of the name list it was built with.
struct ShaderProgram {
    GLuint program = 0;
    std::vector<GLint> uniforms;

    // -1 (setting it is a no-op) for an index past the list.
    GLint uniform(size_t index) const { return index < uniforms.size() ? uniforms[index] : -1; }
};

inline constexpr size_t kShaderLogSize = 4096;

// Creates, sources and compiles one stage. On a compile error hands the log to
// gl.shaderFailure with the caption "Shader hiba" and returns 0.
GLuint compileStage(const GlFunctions& gl, GLenum stage, const char* source);
// Compiles the vertex then the fragment stage, attaches both, links. On a link error hands the
// log to gl.shaderFailure with the caption "Shader link error". 0 on any failure.
GLuint buildProgram(const GlFunctions& gl, const char* vertexSource, const char* fragmentSource);
// buildProgram, then the locations of the named uniforms.
ShaderProgram buildProgramWithUniforms(const GlFunctions& gl, const char* vertexSource,
                                       const char* fragmentSource,
                                       std::span<const char* const> uniformNames);

}  // namespace vtr
