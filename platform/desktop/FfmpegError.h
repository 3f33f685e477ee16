#pragma once

extern "C" {
#include <libavutil/error.h>
}

#include <string>

namespace zimbly {

// libav's words for one of its error codes, for the messages of the video decoder and encoder.
inline std::string FfmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace zimbly
