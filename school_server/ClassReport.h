#pragma once

#include "school_server/TeacherStore.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zimbly::school {

// One playable level of a course (topic introduction pages are left out) as a report shows it.
struct ReportLevel {
    std::int64_t levelId = 0;
    std::int64_t topicId = 0;
    std::size_t topicIndex = 0;  // 0-based run of the course
    int number = 0;              // 1-based within its topic
    std::string title;
    std::int64_t target = 0;
    bool normal = true;
};

struct ReportTopic {
    std::int64_t topicId = 0;
    std::string name;
    bool enabledInCourse = false;  // the enabled flag of its first record as the course holds it
    std::vector<std::size_t> levels;  // indexes into ReportCourse::levels
};

struct ReportCourse {
    std::int64_t id = 0;
    std::string name;
    std::vector<ReportLevel> levels;
    std::vector<ReportTopic> topics;
    // "T2 L3" for a level of the course, "" for another.
    std::string Short(std::int64_t levelId) const;
    std::string Long(std::int64_t levelId) const;
    const ReportLevel* Find(std::int64_t levelId) const;
};

ReportCourse ReadReportCourse(const Course& course);

// One pupil's standing on one level.
struct Standing {
    std::optional<Attempt> best;  // the one the game keeps: highest score, then fewest moves at 3 stars
    std::int64_t attempts = 0;
    std::int64_t oneStars = 0;
    std::int64_t visits = 0;  // openings of the level (position saves)
    Seconds lastActivity = 0;
};

struct PupilReport {
    User pupil;
    std::map<std::int64_t, Standing> levels;  // by level id
    std::int64_t stars = 0;
    Seconds lastResult = 0;
};

std::vector<PupilReport> BuildReports(const std::vector<User>& pupils, const std::vector<Attempt>& attempts,
                                      const std::vector<LevelVisits>& visits);

// Why a pupil may need help, newest first.
struct HelpNeeded {
    const PupilReport* pupil = nullptr;
    std::optional<std::int64_t> levelId;
    std::string reason;
    Seconds when = 0;
};
inline constexpr std::int64_t openingsWithoutFinish = 3;
inline constexpr std::int64_t repeatedOneStars = 3;
inline constexpr Seconds quietDays = 7;

std::vector<HelpNeeded> WhoNeedsHelp(const std::vector<PupilReport>& reports, const ReportCourse& course, Seconds now);

// A topic (or, with no topic, the whole course) every normal level of which the pupil has
// finished: its stars and the date of the last result that finished it.
struct Finished {
    std::int64_t stars = 0;
    Seconds when = 0;
};
std::optional<Finished> FinishedTopic(const PupilReport& report, const ReportCourse& course, const ReportTopic& topic);
std::optional<Finished> FinishedCourse(const PupilReport& report, const ReportCourse& course);

// A CSV field, quoted, with a text that a spreadsheet would take for a formula ("=", "+", "-",
// "@", a tab or a carriage return first) made plain text by a leading apostrophe.
std::string CsvField(std::string_view text);
// Text for HTML, element content and quoted attribute values alike.
std::string Html(std::string_view text);
// A program text ("Program=...-Function=...") drawn as its blocks.
std::string ProgramHtml(std::string_view program);

}  // namespace zimbly::school
