// The OpenGL entry points newer than 1.1, fetched once from the current context.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "render/gl_core.h"

namespace vtr {

// A compile or link failure: the caption of the box the user sees and the driver's log. The
// shell's handler shows it and ends the process.
using ShaderFailureHandler =
    std::function<void(const std::string& caption, const std::string& log)>;

struct GlFunctions {
    using GetProc = std::function<void*(const char* name)>;

    // Pointers in the order they are fetched.
    GLuint(VTR_GLAPI* glCreateShader)(GLenum type) = nullptr;
    void(VTR_GLAPI* glShaderSource)(GLuint shader, GLsizei count, const GLchar* const* string,
                                    const GLint* length) = nullptr;
    void(VTR_GLAPI* glCompileShader)(GLuint shader) = nullptr;
    void(VTR_GLAPI* glGetShaderiv)(GLuint shader, GLenum pname, GLint* params) = nullptr;
    void(VTR_GLAPI* glGetShaderInfoLog)(GLuint shader, GLsizei bufSize, GLsizei* length,
                                        GLchar* infoLog) = nullptr;
    GLuint(VTR_GLAPI* glCreateProgram)() = nullptr;
    void(VTR_GLAPI* glAttachShader)(GLuint program, GLuint shader) = nullptr;
    void(VTR_GLAPI* glLinkProgram)(GLuint program) = nullptr;
    void(VTR_GLAPI* glGetProgramiv)(GLuint program, GLenum pname, GLint* params) = nullptr;
    void(VTR_GLAPI* glGetProgramInfoLog)(GLuint program, GLsizei bufSize, GLsizei* length,
                                         GLchar* infoLog) = nullptr;
    void(VTR_GLAPI* glUseProgram)(GLuint program) = nullptr;
    GLint(VTR_GLAPI* glGetUniformLocation)(GLuint program, const GLchar* name) = nullptr;
    void(VTR_GLAPI* glUniform1i)(GLint location, GLint v0) = nullptr;
    void(VTR_GLAPI* glUniform1f)(GLint location, GLfloat v0) = nullptr;
    void(VTR_GLAPI* glUniform3f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) = nullptr;
    void(VTR_GLAPI* glUniform3fv)(GLint location, GLsizei count, const GLfloat* value) = nullptr;
    void(VTR_GLAPI* glUniformMatrix3fv)(GLint location, GLsizei count, GLboolean transpose,
                                        const GLfloat* value) = nullptr;
    void(VTR_GLAPI* glUniformMatrix4fv)(GLint location, GLsizei count, GLboolean transpose,
                                        const GLfloat* value) = nullptr;
    void(VTR_GLAPI* glGenVertexArrays)(GLsizei n, GLuint* arrays) = nullptr;
    void(VTR_GLAPI* glBindVertexArray)(GLuint array) = nullptr;
    void(VTR_GLAPI* glGenBuffers)(GLsizei n, GLuint* buffers) = nullptr;
    void(VTR_GLAPI* glBindBuffer)(GLenum target, GLuint buffer) = nullptr;
    void(VTR_GLAPI* glBufferData)(GLenum target, GLsizeiptr size, const void* data,
                                  GLenum usage) = nullptr;
    void(VTR_GLAPI* glEnableVertexAttribArray)(GLuint index) = nullptr;
    void(VTR_GLAPI* glVertexAttribPointer)(GLuint index, GLint size, GLenum type,
                                           GLboolean normalized, GLsizei stride,
                                           const void* pointer) = nullptr;
    void(VTR_GLAPI* glTexImage3D)(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                  GLsizei height, GLsizei depth, GLint border, GLenum format,
                                  GLenum type, const void* pixels) = nullptr;
    void(VTR_GLAPI* glGenerateMipmap)(GLenum target) = nullptr;
    void(VTR_GLAPI* glActiveTexture)(GLenum texture) = nullptr;

    // Optional (GL 1.4, core in 3.3), fetched by loadOptional without a report; callers fall
    // back to single draws where it is missing.
    void(VTR_GLAPI* glMultiDrawElements)(GLenum mode, const GLsizei* count, GLenum type,
                                         const void* const* indices, GLsizei drawcount) = nullptr;

    static constexpr int kCount = 28;

    // Optional: offscreen framebuffers, for a 3D picture drawn at a lower resolution than the
    // window and scaled up. Not among the entry points above, so a driver without them still
    // runs (the picture is then drawn at the window's resolution).
    void(VTR_GLAPI* glGenFramebuffers)(GLsizei n, GLuint* framebuffers) = nullptr;
    void(VTR_GLAPI* glDeleteFramebuffers)(GLsizei n, const GLuint* framebuffers) = nullptr;
    void(VTR_GLAPI* glBindFramebuffer)(GLenum target, GLuint framebuffer) = nullptr;
    void(VTR_GLAPI* glFramebufferTexture2D)(GLenum target, GLenum attachment, GLenum textarget,
                                            GLuint texture, GLint level) = nullptr;
    void(VTR_GLAPI* glGenRenderbuffers)(GLsizei n, GLuint* renderbuffers) = nullptr;
    void(VTR_GLAPI* glDeleteRenderbuffers)(GLsizei n, const GLuint* renderbuffers) = nullptr;
    void(VTR_GLAPI* glBindRenderbuffer)(GLenum target, GLuint renderbuffer) = nullptr;
    void(VTR_GLAPI* glRenderbufferStorage)(GLenum target, GLenum internalformat, GLsizei width,
                                           GLsizei height) = nullptr;
    void(VTR_GLAPI* glFramebufferRenderbuffer)(GLenum target, GLenum attachment,
                                               GLenum renderbuffertarget,
                                               GLuint renderbuffer) = nullptr;
    GLenum(VTR_GLAPI* glCheckFramebufferStatus)(GLenum target) = nullptr;
    void(VTR_GLAPI* glBlitFramebuffer)(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1,
                                       GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1,
                                       GLbitfield mask, GLenum filter) = nullptr;
    // Fetches them, silently; true when the driver has all of them.
    bool loadFramebuffers(const GetProc& getProc);
    bool hasFramebuffers() const { return framebuffers_; }
    // The names in fetch order.
    static const char* const kNames[kCount];

    // Called by the program builders when a stage does not compile or a program does not link.
    // Programs built on first use (long after start-up) find it here.
    ShaderFailureHandler shaderFailure;

    // Fetches every entry point, printing "Missing GL function: <name>" to report for each one
    // the driver lacks and going on with the rest. True when all were found.
    bool load(const GetProc& getProc, std::FILE* report = stderr);
    bool loaded() const { return loaded_; }
    // The optional entry points above, after load.
    void loadOptional(const GetProc& getProc);

private:
    bool loaded_ = false;
    bool framebuffers_ = false;
};

}  // namespace vtr
