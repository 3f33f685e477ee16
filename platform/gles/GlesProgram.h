#pragma once

#include "engine/Result.h"

#include <GLES3/gl3.h>

#include <string_view>

namespace zimbly {

// Compiles a vertex and a fragment shader and links them into a program; the shaders are freed
// either way. The error names `what` ("interface", "world") and carries the driver's log.
Result<GLuint> LinkShaderProgram(const char* vertexSource, const char* fragmentSource, std::string_view what);

}  // namespace zimbly
