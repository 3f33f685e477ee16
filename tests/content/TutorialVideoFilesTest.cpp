// Every introduction page of both courses has the tutorial video and the thumbnail its scene
// looks for, under the names the video scene builds, and the looping introduction is there.
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "video/DisplayVideoThumbnail.h"
#include "video/PlayTutorialVideo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace zimbly {
namespace {

namespace fs = std::filesystem;

const fs::path kVideos = fs::path(ZIMBLY_SOURCE_DIR) / "content" / "video";

TEST(TutorialVideoFilesTest, EveryIntroductionPageHasItsVideoAndThumbnailAndTheLoopIsThere) {
    std::set<std::string> wanted = {"intro-loop-video.mp4"};
    for (const auto* course : {&SamplerLevelData::courseEasy, &SamplerLevelData::courseHard}) {
        for (std::size_t i = 1; i < course->size(); ++i) {
            Result<LevelProgress> level = ParseLevelRecord((*course)[i], LevelRecordForm::Sampler);
            ASSERT_TRUE(level) << level.error();
            if (level->LevelFilename.find("Intro-") == std::string::npos) continue;
            wanted.insert(PlayTutorialVideo::VideoFileFor(level->LevelFilename));
            wanted.insert(DisplayVideoThumbnail::ThumbnailNameFor(level->LevelFilename) + ".png");
        }
    }
    for (const std::string& file : wanted) EXPECT_TRUE(fs::is_regular_file(kVideos / file)) << file << " (scripts/make-videos)";
}

}  // namespace
}  // namespace zimbly
