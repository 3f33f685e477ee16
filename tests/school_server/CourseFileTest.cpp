/*
 * Checks the text form of a course, in which each level record takes one line, and the courses
 * built into the server. The first tests write and parse course files, with their comments,
 * escapes and error messages. The later ones pass the built-in records to the game's own reader,
 * so a record that the server stores but the game cannot read shows up here.
 */
#include "school_server/CourseFile.h"

#include "game_state/LevelRecords.h"
#include "school_server/BuiltinCourses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

namespace zimbly::school {
namespace {

// A valid record with the course id in its twelfth field. The description goes in as it is, so a
// caller gives the escaped form for file text and the plain form for the record expected from it.
std::string Record(int levelId, int courseId, std::string_view description = "") {
    return std::to_string(levelId) + "|10|Sampler-Forward-Demo|Level 1|" + std::string(description) +
           "|4|W||Topic|Program=W,1-Function=|1|" + std::to_string(courseId) + "|0|D1E7C1|D0D98A|527B51|0|1";
}

TEST(CourseFileTest, BuiltinCoursesRoundTripWithTheirLineBreaks) {
    for (const Course& course : BuiltinCourses()) {
        const std::string text = CourseFile::Write(course);
        auto back = CourseFile::Parse(text, "course.txt");
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(back->id, course.id);
        EXPECT_EQ(back->name, course.name);
        EXPECT_EQ(back->records, course.records);
    }
}

TEST(CourseFileTest, ReadsCommentsBlankLinesAndWindowsLineEnds) {
    // In the file the description is a\nb\\c, typed with backslashes. Parsing turns it into a, a
    // line break, b, one backslash and c.
    const std::string text = "# name: Ocean topics\r\n\r\n# a comment\r\n" + Record(1, 9, "a\\nb\\\\c") + "\r\n" +
                             Record(2, 9) + "\n";
    auto course = CourseFile::Parse(text, "ocean.txt");
    ASSERT_TRUE(course.ok()) << course.error();
    EXPECT_EQ(course->id, 9);
    EXPECT_EQ(course->name, "Ocean topics");
    ASSERT_EQ(course->records.size(), 2u);
    EXPECT_EQ(course->records[0], Record(1, 9, "a\nb\\c"));
    // Without a "# name:" line the name is made from the id. The last line needs no line end.
    auto unnamed = CourseFile::Parse(Record(1, 9), "x");
    EXPECT_EQ(unnamed->name, "Course 9");
}

TEST(CourseFileTest, RefusesWithFileAndLine) {
    // Lines count from 1. A fault of the file as a whole, such as having no records, names no
    // line.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "f.txt: no level records"},
        {"# only a comment\n", "f.txt: no level records"},
        {Record(1, 9) + "\n1|2|3\n", "f.txt:2: "},
        {Record(1, 9) + "\n" + Record(2, 8) + "\n", "f.txt:2: the record is of course 8"},
        {Record(1, 9) + "\n" + Record(1, 9) + "\n", "f.txt:2: level 1 is in the course twice"},
        {Record(1, 9, "bad \\t escape") + "\n", "f.txt:1: \"\\t\" is no escape"},
        {Record(1, 9, "x") + "\\", "f.txt:1: a \"\\\" ends the line"},
        {"x|10|S|T|D|4|W||N|P|1|9|0|A|B|C|0|1\n", "f.txt:1: "},
    };
    for (const auto& c : cases) {
        auto course = CourseFile::Parse(c.text, "f.txt");
        ASSERT_FALSE(course.ok()) << c.text;
        EXPECT_TRUE(course.error().starts_with(c.error)) << course.error();
    }
    EXPECT_FALSE(CourseFile::Parse(std::string(CourseFile::maximumBytes + 1, '#'), "big").ok());
}

TEST(BuiltinCoursesTest, TheGameReadsThemAsTheSamplerCoursesUnderTheContentSceneNames) {
    const auto courses = BuiltinCourses();
    ASSERT_EQ(courses.size(), 3u);
    EXPECT_EQ(courses[0].id, 2);
    EXPECT_EQ(courses[1].id, 3);
    for (const Course& course : std::span(courses).first(2)) {
        // One leading entry and then the records, read from index 0 as the game reads a server's
        // answer.
        std::vector<std::string> answer = {"course"};
        answer.insert(answer.end(), course.records.begin(), course.records.end());
        LevelList levels;
        std::vector<TopicData> topics;
        auto index = GetLevelDataSuccess(std::span<const std::string>(answer), 0, levels, topics);
        ASSERT_TRUE(index.ok());
        ASSERT_EQ(levels.size(), 25u);
        EXPECT_EQ(topics.size(), 5u);
        for (const auto& level : levels) {
            EXPECT_TRUE(level->LevelFilename.starts_with("Sampler-")) << level->LevelFilename;
            EXPECT_EQ(level->CourseID, course.id);
        }
    }
    // The 28 characters are the level id, the second field and the level file name, each with its
    // separator.
    EXPECT_EQ(courses[0].records[1].substr(0, 28), "132|10|Sampler-Forward-Demo|");
}

TEST(BuiltinCoursesTest, TheYearCourseIsTheCourseFileWithAWorldForEveryLevel) {
    const Course year = BuiltinCourses().at(2);
    EXPECT_EQ(year.id, 4);
    EXPECT_EQ(year.name, "Year course");
    std::ifstream file(std::string(ZIMBLY_SOURCE_DIR) + "/content/courses/Year.course", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // If the file could not be opened the text is empty, which Parse refuses, so the next line
    // reports it. The comparison after that fails when the file and the built-in course are not
    // changed together.
    auto fromFile = CourseFile::Parse(text.str(), "Year.course");
    ASSERT_TRUE(fromFile.ok()) << fromFile.error();
    EXPECT_EQ(fromFile->records, year.records);

    std::vector<std::string> answer = {"course"};
    answer.insert(answer.end(), year.records.begin(), year.records.end());
    LevelList levels;
    std::vector<TopicData> topics;
    ASSERT_TRUE(GetLevelDataSuccess(std::span<const std::string>(answer), 0, levels, topics).ok());
    EXPECT_GE(topics.size(), 10u);
    for (const auto& level : levels) {
        // Levels with "Intro-" in their name are not expected to have a .level file in the content
        // folder.
        if (level->LevelFilename.find("Intro-") != std::string::npos) continue;
        EXPECT_TRUE(std::filesystem::exists(std::string(ZIMBLY_SOURCE_DIR) + "/content/levels/" + level->LevelFilename + ".level"))
            << level->LevelFilename;
    }
}

}  // namespace
}  // namespace zimbly::school
