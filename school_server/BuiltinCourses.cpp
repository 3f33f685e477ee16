#include "school_server/BuiltinCourses.h"

#include "engine/Assert.h"
#include "game_state/LevelRecords.h"
#include "game_state/RecordText.h"
#include "game_state/SamplerLevelData.h"
#include "school_server/CourseFile.h"

namespace zimbly::school {

namespace {

constexpr std::string_view scenePrefix = "Sampler-";
constexpr std::size_t sceneField = 2;
constexpr std::size_t enabledField = 10;

Course FromTable(std::span<const std::string_view> table, std::string name) {
    Course course;
    course.name = std::move(name);
    // Element 0 of a course table is not a record.
    for (std::string_view record : table.subspan(1)) {
        const auto fields = RecordText::SplitFields(record);
        std::string rewritten;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) rewritten += RecordText::fieldSeparator;
            if (i == sceneField) rewritten += scenePrefix;
            // The Sampler tables open only the first topic, since the Sampler opens each next
            // topic itself; a school gets the whole course open, and a teacher locks topics for a
            // class on the teachers' pages.
            rewritten += i == enabledField ? std::string_view("1") : fields[i];
        }
        course.records.push_back(std::move(rewritten));
    }
    auto first = ParseLevelRecord(course.records.front(), LevelRecordForm::Server);
    ZIMBLY_ASSERT(first.ok() && "the built-in course tables must hold valid level records");
    course.id = first->CourseID;
    return course;
}

}  // namespace

std::vector<Course> BuiltinCourses() {
    auto year = CourseFile::Parse(yearCourseText, "content/courses/Year.course");
    ZIMBLY_ASSERT(year.ok() && "the year course file must import");
    return {FromTable(SamplerLevelData::courseEasy, "Easy course"), FromTable(SamplerLevelData::courseHard, "Hard course"),
            std::move(*year)};
}

Result<int> InstallBuiltinCourses(SchoolStore& store, Seconds now) {
    int added = 0;
    for (const Course& course : BuiltinCourses()) {
        auto existing = store.GetCourse(course.id);
        if (!existing) return Result<int>::Failure(existing.error());
        if (existing->has_value()) continue;
        if (Status put = store.PutCourse(course, false, now); !put) return Result<int>::Failure(put.error());
        ++added;
    }
    return added;
}

}  // namespace zimbly::school
