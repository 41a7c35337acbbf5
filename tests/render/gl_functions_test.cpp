/*
 * Tests GL entry-point loading, program building and the shader sources without a driver.
 * ScriptedGl hands out stub functions by name, and its static statuses decide whether the stubbed
 * compile and link succeed. The loader test wraps that lookup to record which names are requested,
 * while the program test sets the statuses before each buildProgram call and compares what reaches
 * the failure handler. The last test makes no GL calls and only searches the shader text.
 */
#include "render/gl_functions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/programs.h"
#include "render/shader_program.h"

namespace {

using namespace vtr;

// Copies the pointer's bytes because C++ does not guarantee a cast from a function pointer to
// void*. It reads sizeof(void*) bytes from fn, so a function pointer must be at least that large.
template <typename Fn>
void* address(Fn fn) {
    void* p = nullptr;
    std::memcpy(&p, &fn, sizeof(p));
    return p;
}

// A driver whose compile and link results the test chooses.
struct ScriptedGl {
    // Static because the stubs are plain functions with no object to carry state. The values
    // therefore outlast a test and must be put back.
    static inline GLint compileStatus = 1;
    static inline GLint linkStatus = 1;
    static inline int compiles = 0;

    static GLuint VTR_GLAPI create(GLenum) { return 7; }
    // Differs from the shader handle 7, so a result of 9 from buildProgram can only be the
    // program.
    static GLuint VTR_GLAPI createProgram() { return 9; }
    static void VTR_GLAPI source(GLuint, GLsizei, const GLchar* const*, const GLint*) {}
    static void VTR_GLAPI compile(GLuint) { ++compiles; }
    static void VTR_GLAPI shaderiv(GLuint, GLenum, GLint* p) { *p = compileStatus; }
    static void VTR_GLAPI programiv(GLuint, GLenum, GLint* p) { *p = linkStatus; }
    // The text has 17 characters, so strncpy terminates it only when n is 18 or more. The length
    // output is left unwritten.
    static void VTR_GLAPI shaderLog(GLuint, GLsizei n, GLsizei*, GLchar* log) {
        std::strncpy(log, "0:3: syntax error", static_cast<size_t>(n));
    }
    static void VTR_GLAPI programLog(GLuint, GLsizei n, GLsizei*, GLchar* log) {
        std::strncpy(log, "link: missing main", static_cast<size_t>(n));
    }
    static void VTR_GLAPI nothing() {}

    static void* proc(const char* name) {
        const std::string n = name;
        if (n == "glGenerateMipmap")
            return nullptr;  // the one missing entry point
        if (n == "glCreateShader")
            return address(&create);
        if (n == "glCreateProgram")
            return address(&createProgram);
        if (n == "glShaderSource")
            return address(&source);
        if (n == "glCompileShader")
            return address(&compile);
        if (n == "glGetShaderiv")
            return address(&shaderiv);
        if (n == "glGetProgramiv")
            return address(&programiv);
        if (n == "glGetShaderInfoLog")
            return address(&shaderLog);
        if (n == "glGetProgramInfoLog")
            return address(&programLog);
        // Non-null for all remaining names, so glGenerateMipmap is the only one that counts as
        // missing.
        return address(&nothing);
    }
};

TEST(GlFunctions, MissingEntryPointIsReportedAndTheRestAreFetched) {
    std::vector<std::string> asked;
    std::FILE* report = std::tmpfile();
    ASSERT_NE(report, nullptr);
    GlFunctions gl;
    EXPECT_FALSE(gl.load(
        [&](const char* name) {
            // Recorded before the lookup, so the missing name is in the list too.
            asked.push_back(name);
            return ScriptedGl::proc(name);
        },
        report));
    EXPECT_FALSE(gl.loaded());
    // Fatal on a mismatch, because the loop below indexes asked by position.
    ASSERT_EQ(asked.size(), 28u);
    for (int i = 0; i < GlFunctions::kCount; ++i)
        EXPECT_EQ(asked[i], GlFunctions::kNames[i]);
    EXPECT_EQ(gl.glGenerateMipmap, nullptr);
    EXPECT_NE(gl.glActiveTexture, nullptr);  // fetched after the missing one
    EXPECT_NE(gl.glCreateShader, nullptr);

    // The stream was just written, so it must be repositioned before it can be read.
    std::rewind(report);
    char text[256] = {};
    size_t n = std::fread(text, 1, sizeof(text) - 1, report);
    std::fclose(report);
    // An exact match also proves that no second name was reported.
    EXPECT_EQ(std::string(text, n), "Missing GL function: glGenerateMipmap\n");
}

TEST(ShaderProgram, FailuresGoToTheHandlerWithTheirCaption) {
    GlFunctions gl;
    // The result is ignored: glGenerateMipmap is still missing, but the shader functions are
    // fetched all the same.
    gl.load(ScriptedGl::proc, nullptr);
    std::vector<std::pair<std::string, std::string>> failures;
    gl.shaderFailure = [&](const std::string& caption, const std::string& log) {
        failures.emplace_back(caption, log);
    };
    struct {
        GLint compile, link;
        GLuint expected;
        const char* caption;
        const char* log;
    } cases[] = {
        {1, 1, 9, nullptr, nullptr},
        {0, 1, 0, "Shader hiba", "0:3: syntax error"},
        {1, 0, 0, "Shader link error", "link: missing main"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        failures.clear();
        ScriptedGl::compileStatus = c.compile;
        ScriptedGl::linkStatus = c.link;
        EXPECT_EQ(buildProgram(gl, "v", "f"), c.expected);
        if (c.caption) {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].first, c.caption);
            EXPECT_EQ(failures[0].second, c.log);
        } else {
            EXPECT_TRUE(failures.empty());
        }
    }
    // Restores success for any test that runs later in the same process.
    ScriptedGl::compileStatus = ScriptedGl::linkStatus = 1;
}

TEST(Programs, SourcesDeclareEveryCachedUniform) {
    for (int i = 0; i < kProgramCount; ++i) {
        ProgramSource s = programSource(static_cast<ProgramId>(i));
        ASSERT_NE(s.vertex, nullptr);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(std::string(s.vertex).rfind("#version 330 core\n", 0), 0u);
        EXPECT_EQ(std::string(s.fragment).rfind("#version 330 core\n", 0), 0u);
        EXPECT_NE(std::string(s.fragment).find("out vec4 o;"), std::string::npos);
    }
    // The leading space and the semicolon stop a name from matching inside a longer one. Both
    // stages are joined because either may hold the declaration.
    auto declares = [](ProgramId id, const char* name) {
        ProgramSource s = programSource(id);
        std::string all = std::string(s.vertex) + s.fragment;
        return all.find(std::string(" ") + name + ";") != std::string::npos;
    };
    for (const char* name : kTerrainUniforms)
        EXPECT_TRUE(declares(ProgramId::Terrain, name)) << name;
    for (const char* name : kModelUniforms)
        EXPECT_TRUE(declares(ProgramId::Model, name)) << name;
}

}  // namespace
