// Stand-ins for the 28 GL entry points: every shader compiles, every program links, names count
// up. Enough for the shell's set-up to run without a driver.
#pragma once

#include <cstring>
#include <string>

#include "render/gl_functions.h"

namespace vtrtest {

// Everything is static because a GL entry point is a plain function pointer with no object behind
// it. The two counters are therefore shared by the whole process and are not reset here, so a test
// should look at how far they moved, not at their absolute value.
struct FakeGl {
    // Starts at 1 because 0 is GL's "no object". Shaders, programs and generated objects all draw
    // from this one counter, so their names never coincide.
    static inline GLuint nextName = 1;
    static inline int programsLinked = 0;

    static GLuint VTR_GLAPI createShader(GLenum) { return nextName++; }
    static void VTR_GLAPI shaderSource(GLuint, GLsizei, const GLchar* const*, const GLint*) {}
    static void VTR_GLAPI compileShader(GLuint) {}
    // Answers 1 to whatever is asked: a compile status reads as true, and a log length leaves room
    // for just the terminator.
    static void VTR_GLAPI getShaderiv(GLuint, GLenum, GLint* p) { *p = 1; }
    // Writes only the terminator, so the buffer needs at least one byte; the length output is left
    // untouched.
    static void VTR_GLAPI getInfoLog(GLuint, GLsizei, GLsizei*, GLchar* log) { log[0] = 0; }
    static GLuint VTR_GLAPI createProgram() { return nextName++; }
    static void VTR_GLAPI attachShader(GLuint, GLuint) {}
    static void VTR_GLAPI linkProgram(GLuint) { ++programsLinked; }
    static void VTR_GLAPI getProgramiv(GLuint, GLenum, GLint* p) { *p = 1; }
    static void VTR_GLAPI useProgram(GLuint) {}
    static GLint VTR_GLAPI getUniformLocation(GLuint, const GLchar*) { return 0; }
    // Shared by vertex arrays and buffers, whose generating functions have the same signature.
    static void VTR_GLAPI genObjects(GLsizei n, GLuint* out) {
        for (GLsizei i = 0; i < n; ++i)
            out[i] = nextName++;
    }
    static void VTR_GLAPI anything() {}

    template <typename Fn>
    static void* address(Fn fn) {
        void* p = nullptr;
        // Copies the bits because static_cast cannot turn a function pointer into void*. This
        // relies on both kinds of pointer having the same size.
        std::memcpy(&p, &fn, sizeof(p));
        return p;
    }

    // A getProc answering every name of the table.
    static void* proc(const char* name) {
        const std::string n = name;
        if (n == "glCreateShader")
            return address(&createShader);
        if (n == "glShaderSource")
            return address(&shaderSource);
        if (n == "glCompileShader")
            return address(&compileShader);
        if (n == "glGetShaderiv")
            return address(&getShaderiv);
        if (n == "glGetShaderInfoLog" || n == "glGetProgramInfoLog")
            return address(&getInfoLog);
        if (n == "glCreateProgram")
            return address(&createProgram);
        if (n == "glAttachShader")
            return address(&attachShader);
        if (n == "glLinkProgram")
            return address(&linkProgram);
        if (n == "glGetProgramiv")
            return address(&getProgramiv);
        if (n == "glUseProgram")
            return address(&useProgram);
        if (n == "glGetUniformLocation")
            return address(&getUniformLocation);
        if (n == "glGenVertexArrays" || n == "glGenBuffers")
            return address(&genObjects);
        // The rest are never called during set-up; any non-null address will do.
        return address(&anything);
    }
};

}  // namespace vtrtest
