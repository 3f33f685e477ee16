/*
 * Builds an OpenGL ES program from two GLSL sources in the current context, stopping at the first
 * step that fails and leaving no shader or program behind then.
 */
#include "platform/gles/GlesProgram.h"

#include <algorithm>
#include <string>

namespace zimbly {

namespace {

Result<GLuint> CompileShader(GLenum type, const char* source, std::string_view what) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length counts the closing zero; without a log it is 0, and the string still gets one
    // zero byte.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    return Result<GLuint>::Failure(std::string(what) + " shader does not compile: " + log);
}

}  // namespace

Result<GLuint> LinkShaderProgram(const char* vertexSource, const char* fragmentSource, std::string_view what) {
    auto vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, what);
    if (!vertex) return vertex;
    auto fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, what);
    if (!fragment) {
        // No program holds the compiled vertex shader yet, so this frees it at once.
        glDeleteShader(*vertex);
        return fragment;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, *vertex);
    glAttachShader(program, *fragment);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go with the program, so deleting that
    // after a failed link frees all three.
    glDeleteShader(*vertex);
    glDeleteShader(*fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) return program;
    glDeleteProgram(program);
    return Result<GLuint>::Failure(std::string(what) + " shader program does not link");
}

}  // namespace zimbly
