// Every English text the game shows has its translation in each language's catalogue: the texts
// marked in the code (Tr, Translatable) and the titles, descriptions and topic names of the built-in
// courses and of the course files the school server ships. A missing one fails with the text and
// where it is used.
#include "engine/FileSystem.h"
#include "engine/Languages.h"
#include "game_state/CourseText.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace zimbly {
namespace {

const std::filesystem::path kSource = ZIMBLY_SOURCE_DIR;

// English text -> where it is used ("menus/X.cpp:12", "the easy course, level 132").
using Texts = std::map<std::string, std::vector<std::string>>;

// The C++ literal (or adjacent literals) starting at `at`, unescaped; `at` moves past it.
std::string ReadLiterals(const std::string& code, std::size_t& at) {
    std::string text;
    while (true) {
        while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at]))) ++at;
        if (at >= code.size() || code[at] != '"') return text;
        for (++at; at < code.size() && code[at] != '"'; ++at) {
            if (code[at] != '\\') {
                text += code[at];
                continue;
            }
            const char escaped = code[++at];
            text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        }
        ++at;
    }
}

Texts MarkedTexts() {
    Texts texts;
    const std::regex marker(R"(\b(Tr|Translatable)\(\s*")");
    for (const char* folder : {"apps", "scenes", "game_state", "editor", "execution", "world", "solver", "presentation",
                               "ui_layout", "scoring", "sound", "menus", "video", "effects", "tutorial", "server", "engine"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            const std::string code = *ReadFile(entry.path());
            const std::string name = std::filesystem::relative(entry.path(), kSource).string();
            for (auto it = std::sregex_iterator(code.begin(), code.end(), marker); it != std::sregex_iterator(); ++it) {
                const std::size_t lineStart = code.rfind('\n', static_cast<std::size_t>(it->position())) + 1;
                if (code.compare(code.find_first_not_of(" \t", lineStart), 2, "//") == 0) continue;  // a comment's example
                std::size_t at = static_cast<std::size_t>(it->position() + it->length()) - 1;
                const std::string text = ReadLiterals(code, at);
                const auto line = std::count(code.begin(), code.begin() + it->position(), '\n') + 1;
                texts[text].push_back(name + ":" + std::to_string(line));
            }
        }
    }
    return texts;
}

Texts CourseTexts() {
    Texts texts;
    auto add = [&](std::string text, const std::string& where) {
        std::erase(text, '\r');
        if (!text.empty()) texts[text].push_back(where);
    };
    for (const auto& [course, table] : {std::pair{"easy", &SamplerLevelData::courseEasy}, std::pair{"hard", &SamplerLevelData::courseHard}}) {
        for (std::string_view record : *table) {
            auto level = ParseLevelRecord(record, LevelRecordForm::Sampler);
            if (!level) continue;  // element 0 is not a record
            const std::string where = std::string("the ") + course + " course, level " + std::to_string(level->LevelID);
            add(level->LevelTitle, where + " (title)");
            add(level->LevelDescription, where + " (description)");
            add(level->TopicName, where + " (topic)");
        }
    }
    // The course files are read as the server imports them, so a record the server would refuse
    // fails here too instead of hiding its texts from the check.
    for (const char* name : {"Year.course"}) {
        const auto file = kSource / "content" / "courses" / name;
        auto read = ReadFile(file);
        if (!read) {
            ADD_FAILURE() << read.error();
            continue;
        }
        auto course = CourseText::Parse(*read, file.string());
        if (!course) {
            ADD_FAILURE() << course.error();
            continue;
        }
        for (const std::string& record : course->records) {
            auto level = ParseLevelRecord(record, LevelRecordForm::Server);
            if (!level) {
                ADD_FAILURE() << name << ": " << level.error();
                continue;
            }
            const std::string where = std::string(name) + ", level " + std::to_string(level->LevelID);
            add(level->LevelTitle, where + " (title)");
            add(level->LevelDescription, where + " (description)");
            add(level->TopicName, where + " (topic)");
        }
    }
    return texts;
}

std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> found;
    const std::regex placeholder(R"(\{[0-9]\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it) found.insert(it->str());
    return found;
}

TEST(LanguageCataloguesTest, TheScanFindsTextsInTheCodeAndTheCourses) {
    // Guards the scan itself: a scan that finds nothing passes every catalogue.
    const Texts marked = MarkedTexts(), courses = CourseTexts();
    EXPECT_TRUE(marked.contains("Help the cat find its way!"));
    EXPECT_TRUE(marked.contains("You used {0} commands. See if you can use {1} or fewer to earn 3 stars."));
    EXPECT_TRUE(marked.contains("You have been logged out.\nPlease log in again.")) << "escapes unescaped";
    EXPECT_TRUE(courses.contains("Sequencing - Movement"));
    EXPECT_TRUE(courses.contains("Debugging is the process of finding problems in your code\n(bugs) and fixing them."));
    EXPECT_TRUE(courses.contains("Steps and Turns")) << "the course files' topics";
    EXPECT_TRUE(std::ranges::any_of(courses, [](const auto& entry) {
        return entry.first.starts_with("The cat does what your program says, one block after the other.\nWalk moves one tile.");
    })) << "a course file's line breaks unescaped";
}

TEST(LanguageCataloguesTest, EveryTextHasATranslationInEachLanguageWithTheSameValues) {
    Texts texts = MarkedTexts();
    for (auto& [text, where] : CourseTexts()) texts[text].insert(texts[text].end(), where.begin(), where.end());
    for (const GameLanguage& language : gameLanguages) {
        if (language.code == "en") continue;
        const auto file = Languages::CatalogueFile(language.code);
        auto read = ReadFile(file);
        ASSERT_TRUE(read) << read.error();
        const auto catalogue = Languages::ParseCatalogue(*read, file.string());
        for (const auto& [english, where] : texts) {
            auto found = catalogue.find(english);
            if (found == catalogue.end()) {
                ADD_FAILURE() << file.filename().string() << " has no translation of \"" << english << "\", used at " << where.front()
                              << (where.size() > 1 ? " and " + std::to_string(where.size() - 1) + " more places" : "");
                continue;
            }
            EXPECT_FALSE(found->second.empty()) << file.filename().string() << ": \"" << english << "\"";
            EXPECT_EQ(Placeholders(found->second), Placeholders(english))
                << file.filename().string() << ": the translation of \"" << english << "\" must show the same values";
            EXPECT_EQ(std::count(found->second.begin(), found->second.end(), '{'), std::count(english.begin(), english.end(), '{'))
                << file.filename().string() << ": a brace that is no value in \"" << found->second << "\"";
            if (where.front().find("(topic)") != std::string::npos) {
                EXPECT_EQ(std::count(found->second.begin(), found->second.end(), '-'), std::count(english.begin(), english.end(), '-'))
                    << file.filename().string() << ": a topic name is split at its dashes: \"" << found->second << "\"";
            }
        }
    }
}

}  // namespace
}  // namespace zimbly
