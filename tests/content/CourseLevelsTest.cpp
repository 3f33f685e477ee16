// The built-in levels of both Sampler courses and of the year course file, played as a child
// plays them: the Sampler course chosen on the course choice screen (the year course's records
// taken as the school edition takes the server's level list), the level's record active, its
// program in the boxes, the run button pressed, and the real robot, interpreter and finish
// detector at work.

#include "tests/execution/LevelRunTest.h"

#include "game_state/CourseText.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerChooseCourse.h"
#include "game_state/SamplerLevelData.h"
#include "scoring/FinishDetector.h"
#include "scoring/LevelCompletePopup.h"
#include "scenes/SamplerCourseStart.h"
#include "world/CameraViewpoints.h"
#include "world/LevelFileParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zimbly::testing {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels";
const std::filesystem::path kYearCourse = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "courses" / "Year.course";

// One playable level of a course: a record with an official program (the topics' introduction
// pages have none).
struct CourseLevel {
    std::optional<SamplerChooseCourse::Course> course;  // none: the year course file
    int position;                                       // in the course's level list
    LevelProgress record;
};

std::string CourseNameOf(const CourseLevel& level) { return level.course ? SamplerChooseCourse::CourseName(*level.course) : "year"; }

std::ostream& operator<<(std::ostream& out, const CourseLevel& level) {
    return out << CourseNameOf(level) << " " << level.record.LevelID << " " << level.record.LevelFilename;
}

CourseText YearCourse() {
    std::ifstream in(kYearCourse, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto course = CourseText::Parse(text.str(), kYearCourse.string());
    EXPECT_TRUE(course.ok()) << course.error();
    return course.ok() ? *course : CourseText{};
}

std::vector<CourseLevel> PlayableLevels(bool onlyWithAStartProgram) {
    std::vector<CourseLevel> levels;
    for (auto course : {SamplerChooseCourse::Course::Easy, SamplerChooseCourse::Course::Hard}) {
        const auto& table = course == SamplerChooseCourse::Course::Hard ? SamplerLevelData::courseHard : SamplerLevelData::courseEasy;
        // Element 0 of a table is not a record; element i is the level at position i - 1.
        for (std::size_t i = 1; i < table.size(); ++i) {
            Result<LevelProgress> record = ParseLevelRecord(table[i], LevelRecordForm::Sampler);
            if (!record || record->OfficialSolution.empty()) continue;
            const bool hasOwnStart = !record->StartSolution.empty() && record->StartSolution != record->OfficialSolution;
            if (onlyWithAStartProgram && !hasOwnStart) continue;
            levels.push_back({course, static_cast<int>(i) - 1, *record});
        }
    }
    const CourseText year = YearCourse();
    for (std::size_t i = 0; i < year.records.size(); ++i) {
        Result<LevelProgress> record = ParseLevelRecord(year.records[i], LevelRecordForm::Server);
        if (!record || record->OfficialSolution.empty()) continue;
        const bool hasOwnStart = !record->StartSolution.empty() && record->StartSolution != record->OfficialSolution;
        if (onlyWithAStartProgram && !hasOwnStart) continue;
        levels.push_back({std::nullopt, static_cast<int>(i), *record});
    }
    return levels;
}

std::string TestName(const ::testing::TestParamInfo<CourseLevel>& info) {
    std::string name = CourseNameOf(info.param) + "_" + std::to_string(info.param.record.LevelID) + "_" +
                       info.param.record.LevelFilename;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// An axis-aligned box that can stand between the camera and what the child must see.
struct Occluder {
    std::string name;
    Vector3 low, high;
};

// Whether the segment from `from` to `to` passes through the box (slab test).
bool Crosses(const Vector3& from, const Vector3& to, const Occluder& box) {
    float enter = 0, leave = 1;
    const float start[3] = {from.x, from.y, from.z}, end[3] = {to.x, to.y, to.z};
    const float low[3] = {box.low.x, box.low.y, box.low.z}, high[3] = {box.high.x, box.high.y, box.high.z};
    for (int axis = 0; axis < 3; ++axis) {
        const float d = end[axis] - start[axis];
        if (std::abs(d) < 1e-6f) {
            if (start[axis] < low[axis] || start[axis] > high[axis]) return false;
            continue;
        }
        float a = (low[axis] - start[axis]) / d, b = (high[axis] - start[axis]) / d;
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (enter > leave) return false;
    }
    return true;
}

// Everything of a layout that stands above the tiles: walls, raised tiles, scenery.
std::vector<Occluder> OccludersOf(const LevelWorld& world, const LevelLayout& layout) {
    std::vector<Occluder> boxes;
    for (const LevelCell& cell : layout.cells) {
        const Vector3 top{cell.position.x, cell.position.y, cell.position.z};
        const std::string at = " at row " + std::to_string(cell.row + 1) + ", column " + std::to_string(cell.column + 1);
        if (cell.kind == LevelCellKind::Wall) boxes.push_back({"the wall" + at, top + Vector3{-0.5f, 0, -0.5f}, top + Vector3{0.5f, 1, 0.5f}});
        if (cell.kind != LevelCellKind::Nothing && cell.kind != LevelCellKind::Hole) {
            boxes.push_back({"the tile" + at, top + Vector3{-0.5f, -1, -0.5f}, top + Vector3{0.5f, 0, 0.5f}});
        }
    }
    for (const LevelScenery& piece : world.scenery) {
        const float halfX = piece.size.x / 2, halfZ = (piece.shape == LevelSceneryShape::Box ? piece.size.z : piece.size.x) / 2;
        const Vector3 base{piece.position.x, piece.position.y, piece.position.z};
        boxes.push_back({"scenery \"" + piece.name + "\"", base + Vector3{-halfX, 0, -halfZ}, base + Vector3{halfX, piece.size.y, halfZ}});
    }
    return boxes;
}

class CourseLevelTest : public LevelRunTest, public ::testing::WithParamInterface<CourseLevel> {
protected:
    void SetUp() override {
        LevelRunTest::SetUp();
        platform.UseTemporaryDataFolder();
        engine().Scenes().Register("SamplerLevelSelect", [](Scene&) {});
        // Where the robot stands whenever a box issues a command: every tile the run stops on.
        CommandBox::commandListener = [this](const CommandBox&, const GameObject&, int) { standsOn.push_back(RobotTile()); };
    }

    // The course button of the course choice screen, then the level chosen as the level select
    // chooses it, with `programText` in the boxes.
    void OpenLevel(const std::string& programText) {
        if (GetParam().course) {
            auto& button = engine().ActiveScene().CreateObject("Course")->AddComponent<SamplerChooseCourse>();
            button.course = *GetParam().course;
            button.GoToLevelSelect();
            platform.Step();
            ASSERT_TRUE(manager().hasProgressLoaded);
        } else {
            ASSERT_TRUE(PrepareCourseFile(engine(), YearCourse()).ok());
        }
        manager().SetLevelIndex(GetParam().position);
        LevelSceneOptions options;
        options.level = manager().GetActiveLevelProgress();
        ASSERT_EQ(options.level->LevelID, GetParam().record.LevelID);
        options.levelFile = kLevels / (options.level->LevelFilename + ".level");
        options.program = programText;
        Open(options);
        standsOn.clear();
    }
    FinishDetector& Detector() {
        for (FinishDetector* detector : engine().FindObjectsOfType<FinishDetector>()) {
            if (detector->isComplete) return *detector;
        }
        return *engine().FindObjectOfType<FinishDetector>();
    }
    bool PopupOpen() { return engine().FindObjectOfType<LevelCompletePopup>() != nullptr; }

    std::vector<Vector3> standsOn;
};

using OfficialProgramTest = CourseLevelTest;
using StartProgramTest = CourseLevelTest;

TEST_P(OfficialProgramTest, EarnsThreeStarsWithTheTargetsMovesAndEverythingItPassesIsInView) {
    const LevelProgress& record = GetParam().record;
    OpenLevel(record.OfficialSolution);
    run().ButtonClick();
    ASSERT_TRUE(RunToEnd(600));
    const Vector3 end = RobotTile();
    ASSERT_TRUE(platform.RunUntil([this] { return PopupOpen(); }, 5)) << "the run ended at " << end.x << ", " << end.z;
    EXPECT_TRUE(Detector().isComplete);
    EXPECT_EQ(Detector().score, 300);
    EXPECT_EQ(Detector().movesTaken, record.MovesTarget);

    // Seen from the record's camera, no wall, higher tile or scenery hides a tile the cat stops
    // on, a coin or the finish.
    Result<LevelWorld> world = LoadLevelFile((kLevels / (record.LevelFilename + ".level")).string());
    ASSERT_TRUE(world.ok()) << world.error();
    const LevelLayout* layout = world->FindLayout(record.Layout);
    ASSERT_TRUE(layout);
    std::vector<Vector3> mustSee = standsOn;
    mustSee.push_back(end);
    const auto add = [&](const LevelCell& cell) { mustSee.push_back({cell.position.x, cell.position.y, cell.position.z}); };
    add(layout->FinishCell());
    for (int coin : layout->coins) add(layout->cells[static_cast<std::size_t>(coin)]);
    const int camera = record.Camera >= 0 && record.Camera <= 3 ? record.Camera : 0;
    const Vector3 eye = cameraViewpointPositions[static_cast<std::size_t>(camera)];
    const std::vector<Occluder> boxes = OccludersOf(*world, *layout);
    for (const Vector3& point : mustSee) {
        // The height of a coin or of the cat's body above the tile top.
        const Vector3 seen{point.x, point.y + 0.3f, point.z};
        for (const Occluder& box : boxes) {
            const bool ownTile = point.x > box.low.x && point.x < box.high.x && point.z > box.low.z && point.z < box.high.z;
            if (!ownTile && Crosses(seen, eye, box)) {
                ADD_FAILURE() << "the tile at x " << point.x << ", z " << point.z << " is hidden by " << box.name << " from camera " << camera;
                break;
            }
        }
    }
}

TEST_P(StartProgramTest, DoesNotFinishTheLevel) {
    OpenLevel(GetParam().record.StartSolution);
    run().ButtonClick();
    ASSERT_TRUE(RunToEnd(600));
    platform.RunSeconds(4);
    EXPECT_FALSE(Detector().isComplete);
    EXPECT_FALSE(PopupOpen());
}

INSTANTIATE_TEST_SUITE_P(EveryCourse, OfficialProgramTest, ::testing::ValuesIn(PlayableLevels(false)), TestName);
INSTANTIATE_TEST_SUITE_P(EveryCourse, StartProgramTest, ::testing::ValuesIn(PlayableLevels(true)), TestName);

TEST(CourseLevelFilesTest, EveryPlayableSceneHasAWorldWithItsRecordsLayoutAndEveryWorldIsPlayed) {
    std::set<std::string> named;
    for (const CourseLevel& level : PlayableLevels(false)) {
        SCOPED_TRACE(::testing::PrintToString(level));
        const std::filesystem::path file = kLevels / (level.record.LevelFilename + ".level");
        named.insert(file.filename().string());
        Result<LevelWorld> world = LoadLevelFile(file.string());
        ASSERT_TRUE(world.ok()) << world.error();
        EXPECT_TRUE(world->FindLayout(level.record.Layout)) << "no layout L" << level.record.Layout;
    }
    for (const auto& entry : std::filesystem::directory_iterator(kLevels)) {
        if (entry.path().extension() != ".level") continue;
        EXPECT_TRUE(named.count(entry.path().filename().string())) << entry.path() << " is no course's level";
    }
}

}  // namespace
}  // namespace zimbly::testing
