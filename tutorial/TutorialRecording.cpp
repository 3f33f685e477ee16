/*
 * Films a level frame by frame while a TutorialDirector plays it, passing pixels and sound to a
 * video encoder. RecordTutorial runs one frame first, because the frame size and the scene are
 * needed to create the encoder and the director. Each turn of its loop then encodes the current
 * frame, looks after the thumbnail, checks the director and runs the next frame. A failure returns
 * at once, and the encoder's Finish is reached only when the director has finished and a requested
 * thumbnail has been taken.
 */
#include "tutorial/TutorialRecording.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/video/FrameRecorder.h"
#include "scoring/FinishDetector.h"
#include "tutorial/TutorialDirector.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace zimbly {

namespace {

constexpr int kThumbnailWidth = RecordedTutorial::thumbnailWidth, kThumbnailHeight = RecordedTutorial::thumbnailHeight;
// The thumbnail shows the moment this long before the run completes: the cat stepping onto the
// finish, before the result's status panel and popup cover the board.
constexpr double kThumbnailBeforeFinish = 0.3;

// Each thumbnail pixel is the average of the frame's pixels under it.
std::vector<std::uint8_t> Shrink(const std::vector<std::uint8_t>& rgba, int width, int height, int toWidth, int toHeight) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(toWidth) * static_cast<std::size_t>(toHeight) * 4);
    for (int y = 0; y < toHeight; ++y) {
        // Source rows y0 up to but not including y1 fall under this row: from 1080 to 270 rows,
        // row 1 covers 4 to 7. The maximum keeps at least one row when the source is smaller than
        // the target, so the pixel count below is not zero.
        const int y0 = y * height / toHeight, y1 = std::max(y0 + 1, (y + 1) * height / toHeight);
        for (int x = 0; x < toWidth; ++x) {
            const int x0 = x * width / toWidth, x1 = std::max(x0 + 1, (x + 1) * width / toWidth);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const std::size_t i = (static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(sx)) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += rgba[i + static_cast<std::size_t>(c)];
                }
            }
            const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            const std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(toWidth) + static_cast<std::size_t>(x)) * 4;
            // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives
            // 3, where plain division would give 2.
            for (int c = 0; c < 4; ++c) out[o + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return out;
}

// One completed detector is enough; a scene without detectors counts as not completed.
bool RunCompleted(const Engine& engine) {
    for (FinishDetector* detector : engine.FindObjectsOfType<FinishDetector>()) {
        if (detector->isComplete) return true;
    }
    return false;
}

}  // namespace

Result<RecordedTutorial> RecordTutorial(FrameRecorder& recorder, const TutorialRecording& recording) {
    using Failure = Result<RecordedTutorial>;
    Engine& engine = recorder.RecordedEngine();
    const double frameSeconds = 1.0 / recording.framesPerSecond;
    VideoEncoderOptions encoding;
    encoding.framesPerSecond = recording.framesPerSecond;
    encoding.audioSampleRate = recorder.SampleRate();

    // The first frame builds the level scene and starts it; the director joins it then.
    if (!recorder.RunFrame()) return Failure::Failure("the window closed before the level opened");
    // The encoder is created for this size, and the loop compares every later frame with it.
    encoding.width = recorder.FrameWidth();
    encoding.height = recorder.FrameHeight();
    auto encoder = recorder.CreateEncoder(recording.video, encoding);
    if (!encoder) return Failure::Failure(encoder.error());
    TutorialDirector& director = engine.ActiveScene().CreateObject("Tutorial Director")->AddComponent<TutorialDirector>();
    // The director belongs to the scene and can go away with it, so the loop tests this reference
    // before each use.
    ObjectRef<TutorialDirector> watched = director;

    RecordedTutorial made;
    made.videoCodec = (*encoder)->VideoCodecName();
    // When no thumbnail is wanted it counts as taken, which skips the shrinking and satisfies the
    // check after the loop.
    bool thumbnailTaken = !recording.thumbnail;
    // Handed out only once the video is complete: a failed recording leaves the old pair as it was.
    std::vector<std::uint8_t> thumbnail;
    const std::size_t frameBytes = static_cast<std::size_t>(encoding.width) * static_cast<std::size_t>(encoding.height) * 4;
    // The last frames, shrunk, so the thumbnail can be a moment before the completion is known.
    std::deque<std::vector<std::uint8_t>> recent;
    // At 30 frames a second this is 9 + 1 = 10: the oldest of ten frames lies nine frames, or 0.3
    // s, before the newest.
    const std::size_t recentFrames = static_cast<std::size_t>(kThumbnailBeforeFinish * recording.framesPerSecond) + 1;
    const int frameLimit = static_cast<int>(recording.maxSeconds * recording.framesPerSecond);
    // The frame run above is still unencoded, so each turn encodes first and runs the next frame
    // last.
    for (;;) {
        // AddFrame receives only a pointer, so a buffer of another size has to be caught before
        // the call.
        if (recorder.FramePixels().size() != frameBytes) return Failure::Failure("the window's size changed during the recording");
        if (Status added = (*encoder)->AddFrame(recorder.FramePixels().data()); !added) return Failure::Failure(added.error());
        const std::vector<float> samples = recorder.TakeSamples();
        if (Status added = (*encoder)->AddAudio(samples.data(), samples.size()); !added) return Failure::Failure(added.error());
        ++made.frames;

        if (!thumbnailTaken) {
            recent.push_back(Shrink(recorder.FramePixels(), encoding.width, encoding.height, kThumbnailWidth, kThumbnailHeight));
            if (recent.size() > recentFrames) recent.pop_front();
            // The current frame has just been pushed, so the queue is not empty here. If the run
            // completes before the queue has filled, the front is simply the oldest frame so far.
            if (RunCompleted(engine)) {
                thumbnail = std::move(recent.front());
                thumbnailTaken = true;
                recent.clear();
            }
        }

        // The director is checked after encoding, so the frame in which it finishes is part of the
        // video. Finishing is tested before the limit, so a tutorial that ends on the last allowed
        // frame still succeeds.
        if (!watched) return Failure::Failure("the level scene went away during the recording");
        if (watched->Failed()) return Failure::Failure(watched->Error());
        if (watched->Finished()) break;
        if (made.frames >= frameLimit) {
            return Failure::Failure("the tutorial did not finish within " + std::to_string(static_cast<int>(recording.maxSeconds)) + " s");
        }
        if (!recorder.RunFrame()) return Failure::Failure("the window closed during the recording");
    }
    // This comes before Finish, so a run without its requested thumbnail does not complete the
    // video.
    if (!thumbnailTaken) return Failure::Failure("the run never completed, so there is no thumbnail");
    if (Status finished = (*encoder)->Finish(); !finished) return Failure::Failure(finished.error());
    made.thumbnail = std::move(thumbnail);
    // The length follows from the frame count, not from a clock: 450 frames at 30 a second are 15
    // s.
    made.seconds = made.frames * frameSeconds;
    return made;
}

}  // namespace zimbly
