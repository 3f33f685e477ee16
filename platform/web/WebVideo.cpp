/*
 * Plays videos through HTML video elements that are never added to the page, and hands their
 * frames to the engine as RGBA pixels. The backend opens streams, and a stream holds only an id
 * and the last picture copied; the rest lives on the JavaScript side under that id. Prepare
 * creates the element and starts loading, and until a duration is known the stream has no frames
 * and Advance does not start it. Times cross between the two sides in milliseconds, while the
 * stream counts in frames.
 */
#include "platform/web/WebVideo.h"

#include "engine/Log.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

// The page keeps the elements by id in Module.zimblyVideos. A frame is copied only when the
// element shows another one (its time moved), into a canvas of the video's size.
EM_JS(int, ZimblyVideoOpen, (const char* name), {
    var videos = Module.zimblyVideos || (Module.zimblyVideos = {next: 1});
    var id = videos.next++;
    var file = "video/" + UTF8ToString(name);
    videos[id] = {url: Module.locateFile ? Module.locateFile(file) : file, element: null, canvas: null, shown: -1,
                  failed: false};
    return id;
});

// A second call does nothing, since the element is kept from the first one, even after an error.
EM_JS(void, ZimblyVideoPrepare, (int id), {
    var v = Module.zimblyVideos[id];
    if (!v || v.element) return;
    var element = document.createElement("video");
    element.preload = "auto";
    element.playsInline = true;
    element.setAttribute("playsinline", "");
    element.crossOrigin = "anonymous";
    element.addEventListener("error", function() {
        // From here on the duration is reported as 0, so the stream never counts as prepared.
        v.failed = true;
        console.warn("Video: " + v.url + " cannot be played (" + (element.error ? element.error.code : "?") + ")");
    });
    element.src = v.url;
    element.load();
    v.element = element;
});

// 0: not ready; else the duration in milliseconds.
EM_JS(double, ZimblyVideoDuration, (int id), {
    var v = Module.zimblyVideos[id];
    var e = v && v.element;
    if (!e || v.failed || e.readyState < 2 || !isFinite(e.duration)) return 0;
    return e.duration * 1000;
});

EM_JS(double, ZimblyVideoTime, (int id), {
    var v = Module.zimblyVideos[id];
    return v && v.element ? v.element.currentTime * 1000 : 0;
});

EM_JS(void, ZimblyVideoSeek, (int id, double ms), {
    var v = Module.zimblyVideos[id];
    if (v && v.element) v.element.currentTime = ms / 1000;
});

// Plays (looping or not) unless it has ended; 0 once a video that does not loop has ended.
EM_JS(int, ZimblyVideoPlay, (int id, int looping), {
    var v = Module.zimblyVideos[id];
    var e = v && v.element;
    if (!e) return 1;
    e.loop = !!looping;
    if (e.ended && !looping) return 0;
    if (e.paused) {
        // play() gives a promise in current browsers but nothing in old ones, hence the check
        // before catch.
        var started = e.play();
        // Browsers start sound only after a gesture; without one the video plays silent.
        if (started && started.catch) started.catch(function() { e.muted = true; e.play().catch(function() {}); });
    }
    return 1;
});

EM_JS(void, ZimblyVideoPause, (int id), {
    var v = Module.zimblyVideos[id];
    if (v && v.element && !v.element.paused) v.element.pause();
});

// The size of a new frame's pixels (width * height * 4), or 0 when the one copied is still on show.
EM_JS(int, ZimblyVideoNewFrame, (int id, int* size), {
    var v = Module.zimblyVideos[id];
    var e = v && v.element;
    if (!e || e.readyState < 2 || !e.videoWidth) return 0;
    if (v.shown === e.currentTime && v.canvas) return 0;
    if (!v.canvas) {
        // The canvas takes its size from the first frame, and later frames are scaled to it. A 640
        // by 360 video gives 640 * 360 * 4 = 921600 bytes each time.
        v.canvas = document.createElement("canvas");
        v.canvas.width = e.videoWidth;
        v.canvas.height = e.videoHeight;
        v.context = v.canvas.getContext("2d", {willReadFrequently: true});
    }
    v.context.drawImage(e, 0, 0, v.canvas.width, v.canvas.height);
    v.pixels = v.context.getImageData(0, 0, v.canvas.width, v.canvas.height).data;
    v.shown = e.currentTime;
    HEAP32[size >> 2] = v.canvas.width;
    HEAP32[(size >> 2) + 1] = v.canvas.height;
    return v.pixels.length;
});

// Valid only right after ZimblyVideoNewFrame returned a size above 0, with room for that many
// bytes at `into`. The pixels are let go afterwards, so each frame can be taken once.
EM_JS(void, ZimblyVideoCopyFrame, (int id, unsigned char* into), {
    var v = Module.zimblyVideos[id];
    HEAPU8.set(v.pixels, into);
    v.pixels = null;
});

EM_JS(void, ZimblyVideoClose, (int id), {
    var v = Module.zimblyVideos[id];
    if (v && v.element) {
        // Without its source, load() makes the element drop the media it holds; forgetting the id
        // alone could leave it loading or playing.
        v.element.pause();
        v.element.removeAttribute("src");
        v.element.load();
    }
    delete Module.zimblyVideos[id];
});

namespace zimbly {

namespace {

class WebVideoStream : public VideoStream {
public:
    // Only the file name of the location counts: "/assets/intro.mp4" is fetched as
    // "video/intro.mp4".
    explicit WebVideoStream(const std::string& location)
        : id(ZimblyVideoOpen(std::filesystem::path(location).filename().string().c_str())) {}
    ~WebVideoStream() override { ZimblyVideoClose(id); }

    void Prepare() override { ZimblyVideoPrepare(id); }
    bool IsPrepared() const override { return ZimblyVideoDuration(id) > 0; }
    std::uint64_t FrameCount() const override {
        const double ms = ZimblyVideoDuration(id);
        // Rounded down: 2500 ms at a rate of 24 would be 60 frames.
        return ms > 0 ? static_cast<std::uint64_t>(std::floor(ms / 1000 * WebVideo::kFramesPerSecond)) : 0;
    }
    std::int64_t Frame() const override {
        // The small addition undoes rounding: a time set by Seek may come back as frame 2.9999999,
        // which would otherwise be floored to 2 instead of 3.
        const std::int64_t frame = static_cast<std::int64_t>(std::floor(ZimblyVideoTime(id) / 1000 * WebVideo::kFramesPerSecond + 1e-6));
        const std::uint64_t count = FrameCount();
        // At the very end the time equals the duration, which would give frame 60 of 60; the last
        // valid one is 59.
        return count > 0 ? std::min<std::int64_t>(frame, static_cast<std::int64_t>(count) - 1) : frame;
    }
    void Seek(std::int64_t frame) override {
        const std::int64_t count = static_cast<std::int64_t>(FrameCount());
        // With 60 frames, 75 becomes 59 and -1 becomes 0. While the duration is unknown the count
        // is 0 and every request becomes frame 0.
        const std::int64_t clamped = std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(count - 1, 0));
        ZimblyVideoSeek(id, static_cast<double>(clamped) * 1000 / WebVideo::kFramesPerSecond);
    }
    // The element keeps its own time; the player's steps only keep it playing.
    bool Advance(double, bool looping) override {
        // A video that is still loading must not be taken for one that has ended.
        if (!IsPrepared()) return true;
        return ZimblyVideoPlay(id, looping ? 1 : 0) != 0;
    }
    void Pause() override { ZimblyVideoPause(id); }
    const VideoPicture* Picture() const override {
        // Filled with width and height by the JavaScript side, which writes them as two
        // neighbouring 32-bit integers.
        int size[2] = {0, 0};
        const int bytes = ZimblyVideoNewFrame(id, size);
        if (bytes > 0) {
            picture.width = size[0];
            picture.height = size[1];
            picture.rgba.resize(static_cast<std::size_t>(bytes));
            ZimblyVideoCopyFrame(id, picture.rgba.data());
            // The buffer is reused from frame to frame, so the version is what tells a new picture
            // from the one before.
            ++picture.version;
        }
        // Null until the first frame has been copied; after that the last picture stays available,
        // owned by the stream.
        return picture.rgba.empty() ? nullptr : &picture;
    }

private:
    int id;
    mutable VideoPicture picture;
};

}  // namespace

WebVideo::WebVideo() { previous = VideoBackend::Install(this); }

// The earlier backend is put back only if this one is still installed, so that a backend installed
// later is not pushed out.
WebVideo::~WebVideo() {
    if (VideoBackend::Current() == this) VideoBackend::Install(previous);
}

std::unique_ptr<VideoStream> WebVideo::Open(const std::string& location) {
    Log::Info("Video: " + std::filesystem::path(location).filename().string());
    return std::make_unique<WebVideoStream>(location);
}

}  // namespace zimbly
