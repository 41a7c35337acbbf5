// The OpenGL 1.1 types, constants and entry points the program calls directly, declared here so
// that no operating-system header is needed. Newer entry points come through GlFunctions.
#pragma once

#include <cstddef>
#include <cstdint>

// 32-bit Windows uses the stdcall convention for the system GL library; every other target uses
// the default one.
#if defined(_WIN32) && !defined(_WIN64)
#define VTR_GLAPI __stdcall
#else
#define VTR_GLAPI
#endif

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLbyte = signed char;
using GLshort = short;
using GLint = int;
using GLsizei = int;
using GLubyte = unsigned char;
using GLushort = unsigned short;
using GLuint = unsigned int;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLchar = char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

// These are typed constants, not macros. A system GL header included earlier would define the same
// names as macros and turn these lines into syntax errors.
inline constexpr GLenum GL_NO_ERROR = 0;
inline constexpr GLenum GL_FALSE = 0;
inline constexpr GLenum GL_TRUE = 1;
inline constexpr GLenum GL_POINTS = 0x0000;
inline constexpr GLenum GL_LINES = 0x0001;
inline constexpr GLenum GL_TRIANGLES = 0x0004;
inline constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
// The three buffer bits are masks to be joined with |: colour and depth together are 0x4100.
inline constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
inline constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x00000400;
inline constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;
inline constexpr GLenum GL_SRC_ALPHA = 0x0302;
inline constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr GLenum GL_FRONT = 0x0404;
inline constexpr GLenum GL_BACK = 0x0405;
inline constexpr GLenum GL_CULL_FACE = 0x0B44;
inline constexpr GLenum GL_DEPTH_TEST = 0x0B71;
inline constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
inline constexpr GLenum GL_STENCIL_TEST = 0x0B90;
inline constexpr GLenum GL_BLEND = 0x0BE2;
// Rows are taken to start at multiples of this many bytes, 4 by default. An RGB row of 5 pixels
// has 15 bytes, so tightly packed data needs 1.
inline constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
inline constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
inline constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
inline constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
inline constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
inline constexpr GLenum GL_UNSIGNED_INT = 0x1405;
inline constexpr GLenum GL_FLOAT = 0x1406;
inline constexpr GLenum GL_RED = 0x1903;
inline constexpr GLenum GL_RGB = 0x1907;
inline constexpr GLenum GL_RGBA = 0x1908;
inline constexpr GLenum GL_VENDOR = 0x1F00;
inline constexpr GLenum GL_RENDERER = 0x1F01;
inline constexpr GLenum GL_VERSION = 0x1F02;
inline constexpr GLenum GL_NEAREST = 0x2600;
inline constexpr GLenum GL_LINEAR = 0x2601;
// Valid for the MIN filter only, and the texture needs its mipmap levels to be complete.
inline constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
inline constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
inline constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
inline constexpr GLenum GL_REPEAT = 0x2901;
inline constexpr GLenum GL_POLYGON_OFFSET_FILL = 0x8037;
inline constexpr GLenum GL_RGBA8 = 0x8058;
// From here on the names are newer than GL 1.1. As plain numbers they need nothing from the system
// library, unlike the functions that take them.
inline constexpr GLenum GL_BGRA = 0x80E1;
inline constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;
// Unit n is GL_TEXTURE0 + n, so unit 3 is 0x84C3.
inline constexpr GLenum GL_TEXTURE0 = 0x84C0;
inline constexpr GLenum GL_TEXTURE_2D_ARRAY = 0x8C1A;
inline constexpr GLenum GL_ARRAY_BUFFER = 0x8892;
inline constexpr GLenum GL_ELEMENT_ARRAY_BUFFER = 0x8893;
inline constexpr GLenum GL_STATIC_DRAW = 0x88E4;
inline constexpr GLenum GL_DYNAMIC_DRAW = 0x88E8;
inline constexpr GLenum GL_R8 = 0x8229;
inline constexpr GLenum GL_RG = 0x8227;
// An integer format: its pixels are uploaded as GL_RG_INTEGER, not GL_RG, and it cannot be
// filtered linearly.
inline constexpr GLenum GL_RG8UI = 0x8238;
inline constexpr GLenum GL_RG_INTEGER = 0x8228;
inline constexpr GLenum GL_FRAGMENT_SHADER = 0x8B30;
inline constexpr GLenum GL_VERTEX_SHADER = 0x8B31;
inline constexpr GLenum GL_COMPILE_STATUS = 0x8B81;
inline constexpr GLenum GL_LINK_STATUS = 0x8B82;
// The length includes the closing null character.
inline constexpr GLenum GL_INFO_LOG_LENGTH = 0x8B84;

extern "C" {
// C linkage and the calling convention must both match the system library, or linking fails or the
// stack is damaged. The texture calls below act on whatever is bound here.
void VTR_GLAPI glBindTexture(GLenum target, GLuint texture);
void VTR_GLAPI glBlendFunc(GLenum sfactor, GLenum dfactor);
void VTR_GLAPI glClear(GLbitfield mask);
void VTR_GLAPI glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void VTR_GLAPI glCullFace(GLenum mode);
void VTR_GLAPI glDeleteTextures(GLsizei n, const GLuint* textures);
// Also governs glClear: with depth writes off, the depth buffer is not cleared.
void VTR_GLAPI glDepthMask(GLboolean flag);
void VTR_GLAPI glDisable(GLenum cap);
void VTR_GLAPI glDrawArrays(GLenum mode, GLint first, GLsizei count);
// With an element buffer bound, indices is a byte offset into it, not an address.
void VTR_GLAPI glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void VTR_GLAPI glEnable(GLenum cap);
void VTR_GLAPI glFinish();
void VTR_GLAPI glGenTextures(GLsizei n, GLuint* textures);
// Reading an error also resets it, so a later call does not report it again.
GLenum VTR_GLAPI glGetError();
void VTR_GLAPI glGetTexParameteriv(GLenum target, GLenum pname, GLint* params);
// The string belongs to GL and must not be freed.
const GLubyte* VTR_GLAPI glGetString(GLenum name);
void VTR_GLAPI glPixelStorei(GLenum pname, GLint param);
// Works on filled polygons only while GL_POLYGON_OFFSET_FILL is enabled.
void VTR_GLAPI glPolygonOffset(GLfloat factor, GLfloat units);
// The bottom row comes first, so an image stored top-down has to be flipped.
void VTR_GLAPI glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, void* pixels);
// y counts from the bottom: in a 600-pixel-high window, a box 50 high whose top is 10 below the
// upper edge has y = 540.
void VTR_GLAPI glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
// Null pixels reserve the storage without filling it.
void VTR_GLAPI glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                            GLsizei height, GLint border, GLenum format, GLenum type,
                            const void* pixels);
void VTR_GLAPI glTexParameteri(GLenum target, GLenum pname, GLint param);
// Replaces part of a level that must already have storage; the rectangle has to lie inside it.
void VTR_GLAPI glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                               GLsizei width, GLsizei height, GLenum format, GLenum type,
                               const void* pixels);
void VTR_GLAPI glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
}
