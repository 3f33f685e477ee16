#include "world/LevelFileParser.h"

#include "world/LevelFileText.h"
#include "world/LevelLegend.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <tuple>

namespace zimbly {

namespace {

using level_text::Glyph;
using level_text::Word;

constexpr int maxLayoutNumber = 99;
constexpr double minSpeed = 0.1, maxSpeed = 10.0;
// Scenery stays near the board and is never too small to see or too large to draw.
struct Range {
    double low, high;
    const char* text;
};
constexpr Range positionRange{-100.0, 100.0, "-100 to 100"};
constexpr Range sizeRange{0.01, 100.0, "0.01 to 100"};
constexpr std::size_t maxSceneNameLength = 100;
constexpr std::size_t maxKeptErrors = 4 * levelMaxReportedErrors;

// "L" followed by the layout's number, as the layout manager reads its children's names.
std::optional<int> LayoutNumber(const std::string& text) {
    if (text.size() < 2 || text.size() > 3 || text[0] != 'L') return std::nullopt;
    auto n = level_text::ParseWhole(text.substr(1));
    if (!n || *n > maxLayoutNumber) return std::nullopt;
    return n;
}

std::string LayoutName(int number) { return "L" + std::to_string(number); }

struct GridRow {
    int line = 0;
    std::vector<Glyph> cells;
};

struct Grid {
    bool present = false;
    int line = 0;
    int column = 0;
    std::vector<GridRow> rows;
};

struct LayoutSection {
    int number = 0;
    int line = 0;
    int column = 0;
    Grid board;
    Grid heights;
};

struct Diagnostic {
    int line;
    int column;
    std::string message;
    bool operator==(const Diagnostic&) const = default;
    // By place, then text (spelled out: the web build's std::string has no <=> yet).
    bool operator<(const Diagnostic& other) const {
        return std::tie(line, column, message) < std::tie(other.line, other.column, other.message);
    }
};

class Parser {
public:
    Parser(std::string_view text, std::string fileName) : fileName(std::move(fileName)) {
        lines = level_text::SplitLines(text);
    }

    Result<LevelWorld> Run() {
        ReadLines();
        ResolveBoards();
        if (!errors.empty()) return Result<LevelWorld>::Failure(Report());
        return std::move(world);
    }

private:
    // Past a few hundred mistakes a file is not a level at all; counting the rest is enough.
    void Error(int line, int column, std::string message) {
        if (errors.size() < maxKeptErrors) {
            errors.push_back({line, column, std::move(message)});
        } else {
            ++uncountedErrors;
        }
    }
    void Error(const Word& word, std::string message) { Error(word.line, word.column, std::move(message)); }

    // Sorted by place, each mistake once, and no more than a reader can use.
    std::string Report() {
        std::sort(errors.begin(), errors.end());
        errors.erase(std::unique(errors.begin(), errors.end()), errors.end());
        std::string out;
        const std::size_t total = errors.size() + uncountedErrors;
        const int shown = std::min<int>(static_cast<int>(errors.size()), levelMaxReportedErrors);
        for (int i = 0; i < shown; ++i) {
            const Diagnostic& d = errors[i];
            out += fileName + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message + "\n";
        }
        if (total > static_cast<std::size_t>(shown)) {
            out += fileName + ": " + std::to_string(total - shown) + " more mistakes not shown\n";
        }
        out.pop_back();
        return out;
    }

    // ---- Reading the lines -------------------------------------------------------------------

    void ReadLines() {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int lineNumber = static_cast<int>(i) + 1;
            std::vector<Word> words = level_text::SplitWords(lines[i], lineNumber);
            if (words.empty()) continue;
            const std::string& key = words[0].text;
            if (key == "board" || key == "heights") {
                Grid* grid = GridFor(words[0]);
                i = ReadGrid(i, grid, words);
                continue;
            }
            if (key == "layout") {
                ReadLayout(words);
                continue;
            }
            if (!sections.empty() && IsLevelWideWord(key)) {
                Error(words[0], "'" + key + "' belongs to the whole level: move it above the first 'layout' line (line " +
                                    std::to_string(sections.front().line) + ")");
                continue;
            }
            if (key == "speed") {
                ReadSpeed(words);
            } else if (key == "camera") {
                ReadCamera(words);
            } else if (key == "default-layout") {
                ReadDefaultLayout(words);
            } else if (key == "legend") {
                legend.Define(words, [this](int line, int column, std::string message) {
                    Error(line, column, std::move(message));
                });
            } else if (key == "box" || key == "cylinder") {
                ReadScenery(words);
            } else {
                Error(words[0], "unknown word '" + key +
                                    "': a line starts with board, heights, legend, speed, camera, default-layout, box, "
                                    "cylinder or layout");
            }
        }
    }

    static bool IsLevelWideWord(const std::string& key) {
        return key == "speed" || key == "camera" || key == "default-layout" || key == "legend" || key == "box" ||
               key == "cylinder";
    }

    // The grid a 'board' or 'heights' line starts; a second one of the same section is reported
    // and read into a scratch grid, so that its rows are still skipped as rows.
    Grid* GridFor(const Word& keyword) {
        const bool isBoard = keyword.text == "board";
        Grid* grid = nullptr;
        std::string owner = "the main board";
        if (sections.empty()) {
            grid = isBoard ? &mainBoard : &mainHeights;
        } else {
            grid = isBoard ? &sections.back().board : &sections.back().heights;
            owner = "layout " + LayoutName(sections.back().number);
        }
        if (grid->present) {
            Error(keyword, "a second '" + keyword.text + "' for " + owner + " (the first is at line " +
                               std::to_string(grid->line) + ")");
            scratch = Grid{};
            grid = &scratch;
        }
        grid->present = true;
        grid->line = keyword.line;
        grid->column = keyword.column;
        return grid;
    }

    // Reads the rows below line `keywordIndex` up to the first empty line or statement; returns
    // the index of the last row.
    std::size_t ReadGrid(std::size_t keywordIndex, Grid* grid, const std::vector<Word>& words) {
        if (words.size() > 1) {
            Error(words[1], "'" + words[0].text + "' stands alone on its line: draw its rows on the lines below it");
        }
        std::size_t i = keywordIndex + 1;
        for (; i < lines.size(); ++i) {
            const int lineNumber = static_cast<int>(i) + 1;
            std::vector<Glyph> glyphs = level_text::Decode(lines[i]);
            std::size_t k = 0;
            while (k < glyphs.size() && glyphs[k].IsSpace()) ++k;
            if (k == glyphs.size()) break;
            // The row runs to its comment (a '#' after a space) or the end of the line. A space
            // inside it stays a cell, so that the row keeps its length and the space is reported.
            std::size_t end = k;
            while (end < glyphs.size() && !(end > k && glyphs[end].text == "#" && glyphs[end - 1].IsSpace())) ++end;
            while (end > k && glyphs[end - 1].IsSpace()) --end;
            GridRow row{lineNumber, std::vector<Glyph>(glyphs.begin() + k, glyphs.begin() + end)};
            std::size_t firstWordEnd = 0;
            while (firstWordEnd < row.cells.size() && !row.cells[firstWordEnd].IsSpace()) ++firstWordEnd;
            // A line that starts a statement ends the grid, even without the empty line.
            const std::vector<Glyph> firstWord(row.cells.begin(), row.cells.begin() + firstWordEnd);
            if (IsStatementWord(level_text::JoinText(firstWord))) break;
            grid->rows.push_back(std::move(row));
        }
        return i - 1;
    }

    static bool IsStatementWord(const std::string& word) {
        return word == "board" || word == "heights" || word == "layout" || IsLevelWideWord(word);
    }

    void ReadLayout(const std::vector<Word>& words) {
        if (words.size() < 2) {
            Error(words[0], "'layout' needs the layout's name, L and a number from 0 to 99: layout L1");
            return;
        }
        auto number = LayoutNumber(words[1].text);
        if (!number) {
            Error(words[1], "'" + words[1].text + "' is not a layout name: L and a number from 0 to 99, like L1");
            return;
        }
        if (words.size() > 2) Error(words[2], "'layout " + words[1].text + "' stands alone on its line");
        for (const LayoutSection& s : sections) {
            if (s.number == *number) {
                Error(words[1], "layout " + LayoutName(*number) + " is already defined at line " + std::to_string(s.line));
                break;
            }
        }
        LayoutSection section;
        section.number = *number;
        section.line = words[0].line;
        section.column = words[0].column;
        sections.push_back(std::move(section));
    }

    // A setting given twice is a mistake: the reader cannot tell which one the author meant.
    bool FirstTime(const Word& key, int& seenAt) {
        if (seenAt != 0) {
            Error(key, "'" + key.text + "' is already set at line " + std::to_string(seenAt));
            return false;
        }
        seenAt = key.line;
        return true;
    }

    bool ExpectCount(const std::vector<Word>& words, std::size_t count, const std::string& form) {
        if (words.size() < count) {
            const Word& last = words.back();
            Error(last.line, last.column + static_cast<int>(level_text::Decode(last.text).size()) + 1,
                  "'" + words[0].text + "' is written: " + form);
            return false;
        }
        if (words.size() > count) {
            Error(words[count], "too much on the line: '" + words[0].text + "' is written: " + form);
            return false;
        }
        return true;
    }

    void ReadSpeed(const std::vector<Word>& words) {
        if (!FirstTime(words[0], speedLine) || !ExpectCount(words, 2, "speed N (tiles per second)")) return;
        auto value = level_text::ParseDecimal(words[1].text);
        if (!value || *value < minSpeed || *value > maxSpeed) {
            Error(words[1], "the speed '" + words[1].text + "' is not a number from 0.1 to 10 (tiles per second)");
            return;
        }
        world.speed = static_cast<float>(*value);
    }

    void ReadCamera(const std::vector<Word>& words) {
        if (!FirstTime(words[0], cameraLine) || !ExpectCount(words, 2, "camera fixed, or camera random")) return;
        if (words[1].text == "fixed") {
            world.camera = LevelCameraMode::Fixed;
        } else if (words[1].text == "random") {
            world.camera = LevelCameraMode::Random;
        } else {
            Error(words[1], "the camera is 'fixed' (the level record's viewpoint) or 'random', not '" + words[1].text + "'");
        }
    }

    void ReadDefaultLayout(const std::vector<Word>& words) {
        if (!FirstTime(words[0], defaultLayoutLine) || !ExpectCount(words, 2, "default-layout L1")) return;
        auto number = LayoutNumber(words[1].text);
        if (!number) {
            Error(words[1], "'" + words[1].text + "' is not a layout name: L and a number from 0 to 99, like L1");
            return;
        }
        defaultLayoutWord = words[1];
        world.defaultLayout = *number;
    }

    // ---- Scenery -------------------------------------------------------------------------------

    void ReadScenery(const std::vector<Word>& words) {
        const bool isBox = words[0].text == "box";
        const std::string form = isBox ? "box NAME at X Y Z size SX SY SZ [colour RRGGBB]"
                                       : "cylinder NAME at X Y Z size DIAMETER HEIGHT [colour RRGGBB]";
        const std::size_t sizeCount = isBox ? 3 : 2;
        const std::size_t plain = 7 + sizeCount;  // shape, name, at, x, y, z, size, sizes
        if (words.size() >= 2 && words[1].text == "at") {
            Error(words[1], "the " + words[0].text + " needs a name before 'at': " + form);
            return;
        }
        if (words.size() != plain && words.size() != plain + 2) {
            const Word& where = words.size() > plain + 2 ? words[plain + 2] : words.back();
            Error(where, "'" + words[0].text + "' is written: " + form +
                             (words.back().text == "colour" || words.back().text == "color"
                                  ? " (no '#' before the colour: it starts a comment)"
                                  : ""));
            return;
        }
        LevelScenery scenery;
        scenery.shape = isBox ? LevelSceneryShape::Box : LevelSceneryShape::Cylinder;
        scenery.name = words[1].text;
        scenery.line = words[0].line;
        bool ok = true;
        if (!level_text::IsLevelName(scenery.name, true)) {
            Error(words[1], "a scenery name is letters, digits, '-' and '_' (at most 40), not '" + scenery.name + "'");
            ok = false;
        }
        auto expect = [&](std::size_t i, const char* keyword) {
            if (words[i].text != keyword) {
                Error(words[i], std::string("expected '") + keyword + "' here: " + form);
                ok = false;
                return false;
            }
            return true;
        };
        auto number = [&](std::size_t i, const Range& range, const char* what) {
            auto value = level_text::ParseDecimal(words[i].text);
            if (!value || *value < range.low || *value > range.high) {
                Error(words[i], std::string(what) + " '" + words[i].text + "' is not a number from " + range.text);
                ok = false;
                return 0.0f;
            }
            return static_cast<float>(*value);
        };
        if (expect(2, "at")) {
            scenery.position = {number(3, positionRange, "the position"), number(4, positionRange, "the position"),
                                number(5, positionRange, "the position")};
        }
        if (expect(6, "size")) {
            const float a = number(7, sizeRange, "the size");
            const float b = number(8, sizeRange, "the size");
            scenery.size = isBox ? LevelVector{a, b, number(9, sizeRange, "the size")}
                                 : LevelVector{a, b, a};
        }
        if (words.size() == plain + 2) {
            const Word& key = words[plain];
            if (key.text != "colour" && key.text != "color") {
                Error(key, "expected 'colour' here: " + form);
                ok = false;
            } else if (auto colour = level_text::ParseColour(words[plain + 1].text)) {
                scenery.colour = *colour;
            } else {
                Error(words[plain + 1], "a colour is six hexadecimal digits RRGGBB, not '" + words[plain + 1].text + "'");
                ok = false;
            }
        }
        if (ok) {
            for (const LevelScenery& other : world.scenery) {
                if (other.name == scenery.name) {
                    Error(words[1], "the scenery name '" + scenery.name + "' is already used at line " +
                                        std::to_string(other.line));
                    return;
                }
            }
            world.scenery.push_back(scenery);
        }
    }

    // ---- Grids into layouts --------------------------------------------------------------------

    // Checks a grid's shape against rows x columns; reports every row of the wrong length.
    bool CheckShape(const Grid& grid, const char* what, int rows, int columns) {
        bool ok = true;
        if (static_cast<int>(grid.rows.size()) != rows) {
            const int line = grid.rows.empty() ? grid.line : grid.rows.back().line;
            Error(line, 1, std::string(what) + " has " + std::to_string(grid.rows.size()) + " rows, the board has " +
                               std::to_string(rows));
            ok = false;
        }
        for (const GridRow& row : grid.rows) {
            const int n = static_cast<int>(row.cells.size());
            if (n != columns) {
                const int column = n > columns ? row.cells[columns].column : row.cells.back().column + 1;
                Error(row.line, column, std::string(what) + ": this row has " + std::to_string(n) +
                                            " cells, the board has " + std::to_string(columns) + " columns");
                ok = false;
            }
        }
        return ok;
    }

    const LevelLegendEntry* Lookup(const Glyph& glyph, int line) {
        if (glyph.text.size() == 1) {
            if (const LevelLegendEntry* entry = legend.Find(glyph.text[0])) return entry;
        }
        if (errors.size() >= maxKeptErrors) {
            ++uncountedErrors;
            return nullptr;
        }
        if (glyph.IsSpace()) {
            Error(line, glyph.column,
                  "a space on the board: use '-' for a cell with no tile (and leave an empty line after a grid's "
                  "last row)");
            return nullptr;
        }
        std::string hint;
        if (glyph.text == "S" || glyph.text == "s") hint = " (the start is drawn ^ > v < for the robot facing N, E, S, W)";
        if (glyph.text == "=") hint = " ('=' means \"as on the main board\" only in a layout's board)";
        if (glyph.text == "+") hint = " (in a legend, '+' joins a tile and a thing)";
        Error(line, glyph.column, "unknown character " + level_text::Quote(glyph.text) + " on the board: use one of " +
                                      LevelLegend::BuiltInCharacters() + ", or define it with 'legend'" + hint);
        return nullptr;
    }

    void ResolveBoards() {
        if (!mainBoard.present) {
            Error(1, 1, "the file has no board: write 'board' and draw the rows on the lines below it");
            return;
        }
        if (mainBoard.rows.empty()) {
            Error(mainBoard.line, mainBoard.column, "the board has no rows: draw them on the lines right below 'board'");
            return;
        }
        const int rows = static_cast<int>(mainBoard.rows.size());
        const int columns = static_cast<int>(mainBoard.rows.front().cells.size());
        // The size limits come first: the cell tables below are as large as the board.
        if (rows > levelMaxRows) {
            Error(mainBoard.rows[levelMaxRows].line, 1, "a board has at most 32 rows");
        }
        if (columns > levelMaxColumns) {
            Error(mainBoard.rows.front().line, mainBoard.rows.front().cells[levelMaxColumns].column,
                  "a board row has at most 32 cells");
        }
        if (rows > levelMaxRows || columns > levelMaxColumns) return;
        bool shapeOk = CheckShape(mainBoard, "the board", rows, columns);
        world.rows = rows;
        world.columns = columns;

        // The main board's cells, then each section's changes to them. Unknown characters are
        // reported and read as no tile, so that the rest of the board is still checked.
        static const LevelLegendEntry nothing = [] {
            LevelLegendEntry e;
            e.kind = LevelCellKind::Nothing;
            return e;
        }();
        auto at = [&](int r, int c) { return r * columns + c; };
        std::vector<const LevelLegendEntry*> mainEntries(static_cast<std::size_t>(rows) * columns, &nothing);
        std::vector<char> mainSymbols(mainEntries.size(), '-');
        std::vector<int> mainHeightSteps(mainEntries.size(), 0);
        std::vector<std::pair<int, int>> mainSources(mainEntries.size());
        for (int r = 0; r < rows; ++r) {
            const GridRow& row = mainBoard.rows[r];
            for (int c = 0; c < static_cast<int>(row.cells.size()); ++c) {
                const LevelLegendEntry* entry = Lookup(row.cells[c], row.line);
                if (!shapeOk || c >= columns) continue;
                if (entry) {
                    mainEntries[at(r, c)] = entry;
                    mainSymbols[at(r, c)] = row.cells[c].text[0];
                }
                mainSources[at(r, c)] = {row.line, row.cells[c].column};
            }
        }
        if (mainHeights.present) ReadHeights(mainHeights, "heights", rows, columns, false, mainHeightSteps, shapeOk);

        struct Overlay {
            std::vector<const LevelLegendEntry*> entries;
            std::vector<char> symbols;
            std::vector<int> heightSteps;
            std::vector<std::pair<int, int>> sources;
        };
        std::vector<Overlay> overlays;
        for (const LayoutSection& section : sections) {
            Overlay o{mainEntries, mainSymbols, mainHeightSteps, mainSources};
            const std::string name = "layout " + LayoutName(section.number);
            if (section.board.present) {
                const bool ok = shapeOk && CheckShape(section.board, (name + "'s board").c_str(), rows, columns);
                for (int r = 0; r < static_cast<int>(section.board.rows.size()); ++r) {
                    const GridRow& row = section.board.rows[r];
                    for (int c = 0; c < static_cast<int>(row.cells.size()); ++c) {
                        const Glyph& glyph = row.cells[c];
                        if (glyph.text.size() == 1 && glyph.text[0] == levelKeepCell) continue;
                        const LevelLegendEntry* entry = Lookup(glyph, row.line);
                        if (!ok) continue;
                        o.entries[at(r, c)] = entry ? entry : &nothing;
                        o.symbols[at(r, c)] = entry ? glyph.text[0] : '-';
                        o.sources[at(r, c)] = {row.line, glyph.column};
                    }
                }
            }
            if (section.heights.present) {
                ReadHeights(section.heights, (name + "'s heights").c_str(), rows, columns, true, o.heightSteps, shapeOk);
            }
            overlays.push_back(std::move(o));
        }
        if (!shapeOk) return;

        // L0 is the main board itself unless a section redraws it.
        std::vector<int> numbers;
        for (const LayoutSection& s : sections) numbers.push_back(s.number);
        const bool hasL0 = std::find(numbers.begin(), numbers.end(), 0) != numbers.end();
        const bool named = sections.size() + (hasL0 ? 0 : 1) > 1;
        if (!hasL0) {
            world.layouts.push_back(BuildLayout(0, mainBoard.line, mainEntries, mainSymbols, mainHeightSteps, mainSources,
                                                named));
        }
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const Overlay& o = overlays[i];
            world.layouts.push_back(
                BuildLayout(sections[i].number, sections[i].line, o.entries, o.symbols, o.heightSteps, o.sources, named));
        }
        std::sort(world.layouts.begin(), world.layouts.end(),
                  [](const LevelLayout& a, const LevelLayout& b) { return a.number < b.number; });
        if (defaultLayoutLine != 0 && !world.FindLayout(world.defaultLayout)) {
            std::string have;
            for (const LevelLayout& l : world.layouts) have += (have.empty() ? "" : ", ") + l.name;
            Error(defaultLayoutWord, "the level has no layout " + defaultLayoutWord.text + " (it has " + have + ")");
        }
    }

    void ReadHeights(const Grid& grid, const char* what, int rows, int columns, bool allowKeep, std::vector<int>& steps,
                     bool& shapeOk) {
        const bool ok = CheckShape(grid, what, rows, columns);
        for (int r = 0; r < static_cast<int>(grid.rows.size()); ++r) {
            const GridRow& row = grid.rows[r];
            for (int c = 0; c < static_cast<int>(row.cells.size()); ++c) {
                const std::string& t = row.cells[c].text;
                if (allowKeep && t.size() == 1 && t[0] == levelKeepCell) continue;
                if (t.size() != 1 || t[0] < '0' || t[0] > '9') {
                    Error(row.line, row.cells[c].column,
                          std::string(what) + ": " + level_text::Quote(t) + " is not a height: use a digit from 0 to 9" +
                              (allowKeep ? ", or '=' for the main board's height" : ""));
                    continue;
                }
                if (ok && r < rows && c < columns) steps[r * columns + c] = t[0] - '0';
            }
        }
        shapeOk = shapeOk && ok;
    }

    LevelLayout BuildLayout(int number, int line, const std::vector<const LevelLegendEntry*>& entries,
                            const std::vector<char>& symbols, const std::vector<int>& heightSteps,
                            const std::vector<std::pair<int, int>>& sources, bool named) {
        LevelLayout layout;
        layout.number = number;
        layout.name = LayoutName(number);
        const std::string in = named ? " in layout " + layout.name : "";
        std::vector<int> starts, finishes;
        // Pads of each pair in reading order: the first is "_1", the second "_2".
        std::map<std::string, std::vector<int>> pads;
        layout.cells.reserve(static_cast<std::size_t>(world.rows) * world.columns);
        for (int r = 0; r < world.rows; ++r) {
            for (int c = 0; c < world.columns; ++c) {
                const int i = r * world.columns + c;
                const LevelLegendEntry& e = *entries[i];
                LevelCell cell;
                cell.row = r;
                cell.column = c;
                cell.kind = e.kind;
                cell.heightStep = heightSteps[i];
                cell.position = LevelCellPosition(world.rows, world.columns, r, c, heightSteps[i]);
                cell.symbol = symbols[i];
                cell.object = e.object;
                cell.direction = e.direction;
                cell.count = e.count;
                cell.isRandomNumber = e.isRandomNumber;
                cell.detector = e.detector;
                std::tie(cell.line, cell.sourceColumn) = sources[i];
                switch (e.kind) {
                    case LevelCellKind::Wall: layout.walls.push_back(i); break;
                    case LevelCellKind::Hole: layout.holes.push_back(i); break;
                    case LevelCellKind::WhiteTile: layout.whiteTiles.push_back(i); break;
                    case LevelCellKind::BlueTile: layout.blueTiles.push_back(i); break;
                    case LevelCellKind::Finish: finishes.push_back(i); break;
                    case LevelCellKind::Teleporter: {
                        std::vector<int>& list = pads[e.teleporterBase];
                        list.push_back(i);
                        cell.teleporterName = e.teleporterBase + (list.size() == 1 ? "_1" : "_2");
                        break;
                    }
                    case LevelCellKind::Nothing:
                    case LevelCellKind::Ground: break;
                }
                switch (e.object) {
                    case LevelObjectKind::Start: starts.push_back(i); break;
                    case LevelObjectKind::Coin:
                    case LevelObjectKind::CoinStack: layout.coins.push_back(i); break;
                    case LevelObjectKind::Diamond: layout.diamonds.push_back(i); break;
                    case LevelObjectKind::Crate: layout.crates.push_back(i); break;
                    case LevelObjectKind::Counter: layout.counters.push_back(i); break;
                    case LevelObjectKind::None: break;
                }
                layout.cells.push_back(std::move(cell));
            }
        }
        auto place = [&](int i) {
            const LevelCell& cell = layout.cells[i];
            return "line " + std::to_string(cell.line) + ", column " + std::to_string(cell.sourceColumn);
        };
        auto exactlyOne = [&](const std::vector<int>& found, const std::string& what, const std::string& how) {
            if (found.empty()) {
                Error(line, 1, "the board has no " + what + in + ": " + how);
                return 0;
            }
            for (std::size_t k = 1; k < found.size(); ++k) {
                const LevelCell& extra = layout.cells[found[k]];
                Error(extra.line, extra.sourceColumn,
                      "a second " + what + in + ": a board has exactly one (the first is at " + place(found[0]) + ")");
            }
            return found[0];
        };
        layout.start = exactlyOne(starts, "start", "draw the robot as ^ > v < (facing North, East, South, West)");
        layout.finish = exactlyOne(finishes, "finish tile", "draw it as F");
        for (const auto& [base, list] : pads) {
            const LevelCell& first = layout.cells[list[0]];
            if (list.size() == 1) {
                Error(first.line, first.sourceColumn, "the teleporter '" + base + "' has one pad" + in +
                                                          ": draw '" + std::string(1, first.symbol) + "' a second time");
                continue;
            }
            for (std::size_t k = 2; k < list.size(); ++k) {
                const LevelCell& extra = layout.cells[list[k]];
                Error(extra.line, extra.sourceColumn, "a third pad of the teleporter '" + base + "'" + in +
                                                          ": a pair has exactly two (the first two are at " +
                                                          place(list[0]) + " and " + place(list[1]) + ")");
            }
            layout.teleporters.push_back({base, list[0], list[1]});
        }
        return layout;
    }

    std::string fileName;
    std::vector<std::string> lines;
    std::vector<Diagnostic> errors;
    std::size_t uncountedErrors = 0;
    LevelWorld world;
    LevelLegend legend;
    Grid mainBoard, mainHeights, scratch;
    std::vector<LayoutSection> sections;
    int speedLine = 0, cameraLine = 0, defaultLayoutLine = 0;
    Word defaultLayoutWord;
};

}  // namespace

Result<LevelWorld> ParseLevelFile(std::string_view text, const std::string& fileName) {
    Result<LevelWorld> result = Parser(text, fileName).Run();
    if (result) result->fileName = fileName;
    return result;
}

Result<LevelWorld> LoadLevelFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<LevelWorld>::Failure(path + ": cannot open the level file");
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > levelMaxFileBytes) {
            return Result<LevelWorld>::Failure(path + ": the file is larger than a level file can be (1 MiB)");
        }
    }
    if (in.bad()) return Result<LevelWorld>::Failure(path + ": cannot read the level file");
    return ParseLevelFile(text, path);
}

Result<std::string> LevelFilePathForScene(const std::string& levelsFolder, const std::string& sceneName) {
    const bool ok = !sceneName.empty() && sceneName.size() <= maxSceneNameLength &&
                    std::all_of(sceneName.begin(), sceneName.end(), [](char c) {
                        return level_text::IsLevelName(std::string_view(&c, 1), true);
                    });
    if (!ok) {
        return Result<std::string>::Failure("'" + sceneName + "' is not a level scene name");
    }
    return levelsFolder + "/" + sceneName + ".level";
}

}  // namespace zimbly
