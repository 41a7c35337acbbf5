/*
 * Turns GLSL source into a linked program through the GL function table, one stage at a time. A
 * failure is reported where it happens and then travels up as 0, from compileStage through
 * buildProgram to buildProgramWithUniforms, so a caller only has to test the program name.
 */
#include "render/shader_program.h"

#include <string>

namespace vtr {

namespace {

// The handler is optional; without one the returned 0 is the only sign of the failure.
void reportFailure(const GlFunctions& gl, const char* caption, const char* log) {
    if (gl.shaderFailure) {
        gl.shaderFailure(caption, log);
    }
}

}  // namespace

GLuint compileStage(const GlFunctions& gl, GLenum stage, const char* source) {
    GLuint shader = gl.glCreateShader(stage);
    // With null for the lengths GL reads up to the terminating zero, so the source must be a
    // zero-terminated string.
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0) {
        char log[kShaderLogSize] = {};
        gl.glGetShaderInfoLog(shader, static_cast<GLsizei>(sizeof(log)), nullptr, log);
        // The log always ends within the buffer, even when the driver has more text than fits.
        log[sizeof(log) - 1] = '\0';
        reportFailure(gl, "Shader hiba", log);
        return 0;
    }
    return shader;
}

GLuint buildProgram(const GlFunctions& gl, const char* vertexSource, const char* fragmentSource) {
    GLuint program = gl.glCreateProgram();
    GLuint vertex = compileStage(gl, GL_VERTEX_SHADER, vertexSource);
    // Stopping here means a program with two bad stages reports only the vertex one.
    if (vertex == 0) {
        return 0;
    }
    GLuint fragment = compileStage(gl, GL_FRAGMENT_SHADER, fragmentSource);
    if (fragment == 0) {
        return 0;
    }
    gl.glAttachShader(program, vertex);
    gl.glAttachShader(program, fragment);
    gl.glLinkProgram(program);
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0) {
        char log[kShaderLogSize] = {};
        gl.glGetProgramInfoLog(program, static_cast<GLsizei>(sizeof(log)), nullptr, log);
        log[sizeof(log) - 1] = '\0';
        reportFailure(gl, "Shader link error", log);
        return 0;
    }
    return program;
}

ShaderProgram buildProgramWithUniforms(const GlFunctions& gl, const char* vertexSource,
                                       const char* fragmentSource,
                                       std::span<const char* const> uniformNames) {
    ShaderProgram result;
    result.program = buildProgram(gl, vertexSource, fragmentSource);
    // The location list stays empty, so uniform() answers -1 for every index.
    if (result.program == 0) {
        return result;
    }
    result.uniforms.reserve(uniformNames.size());
    for (const char* name : uniformNames) {
        // A name that is not an active uniform gives -1 but still takes its slot, which keeps the
        // indices in step with the name list.
        result.uniforms.push_back(gl.glGetUniformLocation(result.program, name));
    }
    return result;
}

}  // namespace vtr
