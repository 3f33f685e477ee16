/*
 * Turns a course's level records and its pupils' attempts and visits into the figures a class
 * report shows, and escapes the text that goes into it. ReadReportCourse builds the course outline
 * and BuildReports gathers one report per pupil; WhoNeedsHelp and the two Finished functions then
 * read both, matching levels by id. The last part is separate: ProgramHtml splits a program text
 * into boxes, and Commands walks the tokens recursively to draw nested blocks.
 */
#include "school_server/ClassReport.h"

#include "game_state/RecordText.h"

#include <algorithm>

namespace zimbly::school {

namespace {

// Moves decide only between two results of 300; two results of 200 with 9 and 7 moves tie, and the
// lower id wins. That last step makes the choice independent of the order in which attempts
// arrive.
bool Better(const Attempt& candidate, const Attempt& kept) {
    if (candidate.score != kept.score) return candidate.score > kept.score;
    if (candidate.score == 300 && candidate.moves != kept.moves) return candidate.moves < kept.moves;
    return candidate.id < kept.id;
}

}  // namespace

// Consecutive records with the same topic id form one topic, so an id that returns after another
// topic starts a new entry. The topic's name and enabled flag come from the first record of the
// run, even when that is an introduction page.
ReportCourse ReadReportCourse(const Course& course) {
    ReportCourse out;
    out.id = course.id;
    out.name = course.name;
    std::optional<int> previousTopic;
    for (const std::string& record : course.records) {
        const auto fields = RecordText::SplitFields(record);
        // Field 17 is the highest one read below, so a shorter record would be indexed out of
        // range.
        if (fields.size() < 18) continue;
        const auto topic = RecordText::ParseInt(fields[1]);
        const auto levelId = RecordText::ParseInt(fields[0]);
        if (!topic || !levelId) continue;
        if (topic != previousTopic) {
            out.topics.push_back(ReportTopic{*topic, std::string(fields[8]), RecordText::ParseInt(fields[10]) == 1, {}});
            previousTopic = topic;
        }
        // Introduction pages are read, not played: nothing to finish.
        if (fields[2].find("Intro-") != std::string_view::npos) continue;
        ReportTopic& current = out.topics.back();
        ReportLevel level;
        level.levelId = *levelId;
        level.topicId = *topic;
        level.topicIndex = out.topics.size() - 1;
        // Both this number and the index stored below are taken before the push, so the first
        // level of a topic gets number 1 and the index of the slot it is about to fill.
        // Introduction pages never get here and leave no gap in the numbering.
        level.number = static_cast<int>(current.levels.size()) + 1;
        level.title = std::string(fields[3]);
        level.target = RecordText::ParseInt(fields[5]).value_or(0);
        level.normal = RecordText::ParseInt(fields[17]) == 1;
        current.levels.push_back(out.levels.size());
        out.levels.push_back(std::move(level));
    }
    return out;
}

// The pointer goes into `levels` and holds only while that vector is unchanged. If an id occurs
// twice, the first level wins.
const ReportLevel* ReportCourse::Find(std::int64_t levelId) const {
    for (const ReportLevel& level : levels) {
        if (level.levelId == levelId) return &level;
    }
    return nullptr;
}

// The topic number is the position of its run, not the topic id: the third playable level of the
// second run has topicIndex 1 and number 3, which gives "T2 L3".
std::string ReportCourse::Short(std::int64_t levelId) const {
    const ReportLevel* level = Find(levelId);
    if (!level) return "";
    return "T" + std::to_string(level->topicIndex + 1) + " L" + std::to_string(level->number);
}

// A level outside the course still gets a readable name, such as "level 57", since attempts may
// refer to levels the course does not list.
std::string ReportCourse::Long(std::int64_t levelId) const {
    const ReportLevel* level = Find(levelId);
    if (!level) return "level " + std::to_string(levelId);
    return topics[level->topicIndex].name + ", " + level->title;
}

// Each pupil gets a report, in the order given, even without any attempt. Rows of users who are
// not in `pupils` are dropped.
std::vector<PupilReport> BuildReports(const std::vector<User>& pupils, const std::vector<Attempt>& attempts,
                                      const std::vector<LevelVisits>& visits) {
    std::vector<PupilReport> reports;
    // Maps a pupil's id to an index rather than a pointer, because `reports` may reallocate while
    // it grows.
    std::map<std::int64_t, std::size_t> at;
    for (const User& pupil : pupils) {
        at[pupil.id] = reports.size();
        reports.push_back(PupilReport{pupil, {}, 0, 0});
    }
    for (const Attempt& attempt : attempts) {
        auto found = at.find(attempt.userId);
        if (found == at.end()) continue;
        PupilReport& report = reports[found->second];
        Standing& standing = report.levels[attempt.levelId];
        ++standing.attempts;
        if (attempt.score == 100) ++standing.oneStars;
        // A score of 0 counts as an attempt but never becomes the best, so an empty `best` means
        // the level is not finished. The other functions here rely on that.
        if (attempt.score > 0 && (!standing.best || Better(attempt, *standing.best))) standing.best = attempt;
        standing.lastActivity = std::max(standing.lastActivity, attempt.uploaded);
        report.lastResult = std::max(report.lastResult, attempt.uploaded);
    }
    for (const LevelVisits& visit : visits) {
        auto found = at.find(visit.userId);
        if (found == at.end()) continue;
        Standing& standing = reports[found->second].levels[visit.levelId];
        // The count is assigned, not added, so `visits` should hold one row per pupil and level. A
        // visit moves lastActivity but not lastResult: opening a level does not end a quiet spell.
        standing.visits = visit.count;
        standing.lastActivity = std::max(standing.lastActivity, visit.last);
    }
    // Stars are summed only now, when each best is final; 300 gives 3. Every level in the map
    // counts, whether or not a given course lists it.
    for (PupilReport& report : reports) {
        for (const auto& [level, standing] : report.levels) {
            if (standing.best) report.stars += standing.best->score / 100;
        }
    }
    return reports;
}

// The entries point into `reports`, which must outlive the answer and not be resized. One pupil
// can appear several times: once for each level in trouble and once more for being quiet.
std::vector<HelpNeeded> WhoNeedsHelp(const std::vector<PupilReport>& reports, const ReportCourse& course, Seconds now) {
    std::vector<HelpNeeded> help;
    for (const PupilReport& report : reports) {
        for (const auto& [levelId, standing] : report.levels) {
            if (!course.Find(levelId)) continue;
            if (!standing.best && standing.visits >= openingsWithoutFinish) {
                help.push_back({&report, levelId,
                                "opened it " + std::to_string(standing.visits) + " times without finishing it",
                                standing.lastActivity});
            } else if (standing.best && standing.best->score == 100 && standing.oneStars >= repeatedOneStars) {
                // A best of 100 proves that no attempt did better, so three one-star results here
                // mean repetition without progress.
                help.push_back({&report, levelId,
                                std::to_string(standing.oneStars) + " one-star results and none better",
                                standing.lastActivity});
            }
        }
        // Quiet for a week: no result since, while the course is not finished.
        const Seconds since = report.lastResult != 0 ? report.lastResult : report.pupil.registered;
        // The limit is 7 * 86400 = 604800 seconds. The day count below rounds down, so eight and a
        // half days read as 8.
        if (now - since >= quietDays * 86400 && !FinishedCourse(report, course)) {
            const std::int64_t days = (now - since) / 86400;
            help.push_back({&report, report.pupil.lastLevel,
                            report.lastResult != 0 ? "no new result for " + std::to_string(days) + " days"
                                                   : "no result yet, " + std::to_string(days) + " days after joining",
                            since});
        }
    }
    // The stable sort keeps entries of equal time in pupil order, and within a pupil by ascending
    // level id.
    std::stable_sort(help.begin(), help.end(), [](const HelpNeeded& a, const HelpNeeded& b) { return a.when > b.when; });
    return help;
}

// Levels that are not normal add their stars and date when done but are not required. Two normal
// levels at 300 and 200 and another level at 100 give 6 stars; with one normal level missing there
// is no result at all.
std::optional<Finished> FinishedTopic(const PupilReport& report, const ReportCourse& course, const ReportTopic& topic) {
    Finished finished;
    bool any = false;
    for (std::size_t index : topic.levels) {
        const ReportLevel& level = course.levels[index];
        auto standing = report.levels.find(level.levelId);
        const bool done = standing != report.levels.end() && standing->second.best;
        if (done) {
            finished.stars += standing->second.best->score / 100;
            finished.when = std::max(finished.when, standing->second.best->uploaded);
        }
        if (level.normal) {
            if (!done) return std::nullopt;
            any = true;
        }
    }
    // Without this check a topic that has no normal level would count as finished by every pupil.
    if (!any) return std::nullopt;
    return finished;
}

std::optional<Finished> FinishedCourse(const PupilReport& report, const ReportCourse& course) {
    Finished finished;
    bool any = false;
    for (const ReportTopic& topic : course.topics) {
        // A topic of introduction pages alone has nothing to finish; FinishedTopic would return
        // nothing for it and so block the whole course.
        if (topic.levels.empty()) continue;
        auto done = FinishedTopic(report, course, topic);
        if (!done) return std::nullopt;
        any = true;
        finished.stars += done->stars;
        finished.when = std::max(finished.when, done->when);
    }
    if (!any) return std::nullopt;
    return finished;
}

std::string CsvField(std::string_view text) {
    std::string out = "\"";
    // The apostrophe goes inside the quotes, where the spreadsheet sees it as the first character
    // of the cell: =1+1 becomes "'=1+1".
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) out += '\'';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// One pass over the input, so the "&" of an inserted entity is not escaped again. Bytes of
// multi-byte UTF-8 characters match no case and pass through unchanged.
std::string Html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {

std::string Condition(std::string_view value) {
    if (value == "0") return "on the finish tile";
    if (value == "1") return "on a coin";
    if (value == "2") return "on a white tile";
    if (value == "3") return "on a blue tile";
    if (value == "4") return "on a diamond";
    return "condition " + std::string(value);
}

// An empty token or one with a sign is not a number, and Commands therefore never takes it as a
// value.
bool IsDigits(std::string_view token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A simple command's symbol and words.
std::pair<std::string, std::string> Simple(char letter, std::string_view value) {
    const std::string v(value);
    switch (letter) {
        case 'W': return {"\u2191", "Walk"};
        case 'L': return {"\u21B6", "Turn left"};
        case 'R': return {"\u21B7", "Turn right"};
        case 'T': return {"\u21BB", "Turn round"};
        case 'P': return {"\u25CF", "Pick up"};
        case 'G': return {"\u25C6", "Diamond"};
        case 'C': return {v == "0" ? "\u25CF" : "\u25C6", v == "0" ? "Pick up coin" : "Pick up diamond"};
        case 'F': return {"\u0192", "Function"};
        case 'E': return {"\u2194", "Else"};
        case 'S': return {"c", "c = " + v};
        case 'A': return {"c", "c + " + v};
        case 'X': return {"d", "d = " + v};
        case 'Y': return {"d", "d + " + v};
        default: return {"?", "Unknown"};
    }
}

std::string BlockHead(char letter, std::string_view value) {
    const std::string v(value);
    switch (letter) {
        case 'D': return "\u27F3 Repeat " + v + " times";
        case 'M': return std::string("\u27F3 Repeat ") + (v == "1" ? "d" : "c") + " times";
        case 'U': return "\u27F3 Repeat until " + Condition(value);
        case 'H': return "\u27F3 While " + Condition(value);
        case 'I': return "? If " + Condition(value);
        case 'B': return "? If c < " + v;
        case 'N': return "? If d < " + v;
        default: return "?";
    }
}

// These letters must agree with the cases of BlockHead; one added only here would get "?" as its
// head.
bool IsBlockLetter(char c) { return std::string_view("DUIBNHM").find(c) != std::string_view::npos; }

// Reads commands from `tokens` at `at` until a block's closing value (inside a block) or the end.
std::string Commands(const std::vector<std::string_view>& tokens, std::size_t& at, bool inBlock, int depth) {
    // `at` is shared by all nesting levels, so each call resumes where the inner one stopped. In
    // D,W,1,L,1,4 the D opens a block, W and L each take their 1, and the 4 ends the block as
    // "Repeat 4 times". The last simple command in a block needs a number of its own, or it takes
    // the block's.
    std::string out;
    while (at < tokens.size()) {
        const std::string_view token = tokens[at];
        if (token.empty()) {
            ++at;
            continue;
        }
        if (IsDigits(token)) {
            if (inBlock) return out;  // the block's value: its caller takes it
            ++at;
            continue;
        }
        const char letter = token.size() == 1 ? token.front() : '?';
        ++at;
        // The limit bounds the recursion on deeply nested input. Sixteen blocks can nest; a block
        // letter below that falls through and is shown as an unknown command.
        if (IsBlockLetter(letter) && depth < 16) {
            std::string body = Commands(tokens, at, true, depth + 1);
            // The inner call stopped on the closing number or at the end of the tokens. Consuming
            // the number here keeps the enclosing block from taking it as its own; at the end the
            // value stays empty.
            const std::string_view value = at < tokens.size() ? tokens[at++] : std::string_view();
            // `body` is finished HTML and must not be escaped again, whereas the head contains
            // program text and must be.
            out += "<div class=\"block k" + std::string(1, letter) + "\"><div class=\"head\">" + Html(BlockHead(letter, value)) +
                   "</div><div class=\"body\">" + (body.empty() ? "<span class=\"empty\">empty</span>" : body) +
                   "</div></div>";
            continue;
        }
        std::string_view value;
        if (at < tokens.size() && IsDigits(tokens[at])) value = tokens[at++];
        // The class name takes only letters that Simple knows; anything else becomes Q, so no
        // character of the program reaches the attribute unchecked. A new case in Simple needs its
        // letter here too.
        const char kind = std::string_view("WLRTPGCFESAXY").find(letter) != std::string_view::npos ? letter : 'Q';
        auto [symbol, words] = Simple(letter, value);
        if (kind == 'Q') words = std::string(token);  // what the program holds, shown as it is
        out += "<span class=\"cmd k" + std::string(1, kind) + "\"><b aria-hidden=\"true\">" + Html(symbol) + "</b> " +
               Html(words) + "</span>";
    }
    return out;
}

std::string Box(std::string_view name, std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    // With `<=` an empty text, or one that ends in a comma, yields a final empty token, which
    // Commands skips.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string_view token = text.substr(start, comma - start);
        while (!token.empty() && (token.front() == ' ' || token.front() == '\n' || token.front() == '\r')) token.remove_prefix(1);
        while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r')) token.remove_suffix(1);
        tokens.push_back(token);
        start = comma + 1;
    }
    std::size_t at = 0;
    std::string commands;
    while (at < tokens.size()) commands += Commands(tokens, at, false, 0);
    return "<div class=\"box\"><div class=\"boxname\">" + Html(name) + "</div>" +
           (commands.empty() ? "<span class=\"empty\">empty</span>" : commands) + "</div>";
}

}  // namespace

// The first dash separates the two parts, and each loses everything up to its first "="; a part
// without "=" is used whole. An empty program still gets its box, an empty function gets none.
std::string ProgramHtml(std::string_view program) {
    std::string_view main = program, function;
    if (const std::size_t dash = program.find('-'); dash != std::string_view::npos) {
        main = program.substr(0, dash);
        function = program.substr(dash + 1);
    }
    auto afterEquals = [](std::string_view part) {
        const std::size_t equals = part.find('=');
        return equals == std::string_view::npos ? part : part.substr(equals + 1);
    };
    std::string out = "<div class=\"program\">" + Box("Program", afterEquals(main));
    if (!afterEquals(function).empty()) out += Box("Function", afterEquals(function));
    return out + "</div>";
}

}  // namespace zimbly::school
