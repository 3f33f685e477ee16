// The stb functions the shared renderer calls, compiled into the page: on the desktop they come
// from Debian's libstb, a library of the host, not of the browser. The PNG decoder is
// platform/gles/PngFile.cpp's own.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
