/*
 * Fills a table of function pointers by asking the caller's getProc for each OpenGL name. A shared
 * helper stores whatever address comes back, null included, and says whether there was one. The
 * required group pairs each pointer with a name by position and reports gaps, while the
 * framebuffer group and the single optional pointer are fetched silently. The first two groups
 * each record an all-or-nothing flag, which the header's accessors expose.
 */
#include "render/gl_functions.h"

#include <cstring>

namespace vtr {

// The order must match the sequence of take calls in load, which pairs names with pointers by
// position alone. Swapping two entries here would store a driver address in a pointer of another
// signature, and nothing would report it.
const char* const GlFunctions::kNames[GlFunctions::kCount] = {
    "glCreateShader",        "glShaderSource",     "glCompileShader",
    "glGetShaderiv",         "glGetShaderInfoLog", "glCreateProgram",
    "glAttachShader",        "glLinkProgram",      "glGetProgramiv",
    "glGetProgramInfoLog",   "glUseProgram",       "glGetUniformLocation",
    "glUniform1i",           "glUniform1f",        "glUniform3f",
    "glUniform3fv",          "glUniformMatrix3fv", "glUniformMatrix4fv",
    "glGenVertexArrays",     "glBindVertexArray",  "glGenBuffers",
    "glBindBuffer",          "glBufferData",       "glEnableVertexAttribArray",
    "glVertexAttribPointer", "glTexImage3D",       "glGenerateMipmap",
    "glActiveTexture",
};

namespace {

// Function and object pointers are not interconvertible by cast in standard C++; copying the
// bits is the portable way to turn the driver's address into a typed pointer.
template <typename Fn>
bool fetch(const GlFunctions::GetProc& getProc, const char* name, Fn& out, std::FILE* report) {
    void* address = getProc ? getProc(name) : nullptr;
    static_assert(sizeof(Fn) == sizeof(void*));
    // The copy runs for a null address too, so a failed fetch overwrites any pointer left from an
    // earlier load.
    std::memcpy(&out, &address, sizeof(out));
    if (address == nullptr) {
        if (report != nullptr) {
            std::fprintf(report, "Missing GL function: %s\n", name);
        }
        return false;
    }
    return true;
}

}  // namespace

bool GlFunctions::load(const GetProc& getProc, std::FILE* report) {
    bool ok = true;
    int i = 0;
    // The fetch stands left of && so that it still runs once ok is false; the other way round, the
    // first missing name would stop the remaining fetches and leave i behind.
    auto take = [&](auto& pointer) { ok = fetch(getProc, kNames[i++], pointer, report) && ok; };
    take(glCreateShader);
    take(glShaderSource);
    take(glCompileShader);
    take(glGetShaderiv);
    take(glGetShaderInfoLog);
    take(glCreateProgram);
    take(glAttachShader);
    take(glLinkProgram);
    take(glGetProgramiv);
    take(glGetProgramInfoLog);
    take(glUseProgram);
    take(glGetUniformLocation);
    take(glUniform1i);
    take(glUniform1f);
    take(glUniform3f);
    take(glUniform3fv);
    take(glUniformMatrix3fv);
    take(glUniformMatrix4fv);
    take(glGenVertexArrays);
    take(glBindVertexArray);
    take(glGenBuffers);
    take(glBindBuffer);
    take(glBufferData);
    take(glEnableVertexAttribArray);
    take(glVertexAttribPointer);
    take(glTexImage3D);
    take(glGenerateMipmap);
    take(glActiveTexture);
    loaded_ = ok;
    return ok;
}

bool GlFunctions::loadFramebuffers(const GetProc& getProc) {
    bool optional = true;
    auto maybe = [&](const char* name, auto& pointer) {
        // As in load, the fetch comes first so that one gap does not skip the rest.
        optional = fetch(getProc, name, pointer, nullptr) && optional;
    };
    maybe("glGenFramebuffers", glGenFramebuffers);
    maybe("glDeleteFramebuffers", glDeleteFramebuffers);
    maybe("glBindFramebuffer", glBindFramebuffer);
    maybe("glFramebufferTexture2D", glFramebufferTexture2D);
    maybe("glGenRenderbuffers", glGenRenderbuffers);
    maybe("glDeleteRenderbuffers", glDeleteRenderbuffers);
    maybe("glBindRenderbuffer", glBindRenderbuffer);
    maybe("glRenderbufferStorage", glRenderbufferStorage);
    maybe("glFramebufferRenderbuffer", glFramebufferRenderbuffer);
    maybe("glCheckFramebufferStatus", glCheckFramebufferStatus);
    maybe("glBlitFramebuffer", glBlitFramebuffer);
    framebuffers_ = optional;
    return optional;
}

// The result is dropped and no flag is set, so callers have to test the pointer itself for null.
void GlFunctions::loadOptional(const GetProc& getProc) {
    fetch(getProc, "glMultiDrawElements", glMultiDrawElements, nullptr);
}

}  // namespace vtr
