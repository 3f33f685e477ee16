#include "menus/ClassListView.h"

#include "engine/Engine.h"
#include "engine/FontMetrics.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "menus/RegisterScript.h"

#include <algorithm>

namespace zimbly {
namespace {

constexpr float headingHeight = 50;
constexpr float columnHeadHeight = 32;
constexpr float footerHeight = 64;
// The share of the width each column gets: name, user name, state.
constexpr float columnShares[3] = {0.36f, 0.24f, 0.40f};

void Place(Component* part, Vector2 centre, Vector2 size) {
    if (!part) return;
    if (auto* rect = part->GetComponent<RectTransform>()) {
        rect->SetAnchoredPosition(centre);
        rect->SetSizeDelta(size);
    }
}

std::string StateText(const RegisterScript::Row& row) {
    std::string note = row.note;
    if (note.starts_with("ERROR: ")) note = note.substr(7);
    switch (row.state) {
        case RegisterScript::Row::State::Listed: return note;
        case RegisterScript::Row::State::Registered: return note.empty() ? Tr("registered") : Tr("registered; {0}", {note});
        case RegisterScript::Row::State::Skipped: return note;
        case RegisterScript::Row::State::NotRegistered: return Tr("not registered: {0}", {note});
    }
    return note;
}

}  // namespace

int ClassListView::VisibleRows() const {
    const auto* rect = GetComponent<RectTransform>();
    if (!rect) return 0;
    const float room = rect->Height() - headingHeight - messageLineHeight * static_cast<float>(messageLines.size()) -
                       columnHeadHeight - footerHeight;
    return std::clamp(static_cast<int>(room / rowHeight), 0, static_cast<int>(rowCells.size()));
}

void ClassListView::PreviousPage() { firstRow = std::max(0, firstRow - std::max(1, VisibleRows())); }

void ClassListView::NextPage() {
    const RegisterScript* list = source.Get();
    const int count = list ? static_cast<int>(list->rows.size()) : 0;
    if (firstRow + VisibleRows() < count) firstRow += std::max(1, VisibleRows());
}

std::vector<std::string> ClassListView::Wrap(const std::string& text, float width, int fontSize) const {
    FontMetrics& metrics = engine().GetFontMetrics();
    const auto size = static_cast<float>(fontSize);
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (metrics.Width(joined, size) <= width || line.empty()) {
            line = joined;
        } else {
            lines.push_back(line);
            line = word;
        }
        // A path has no spaces to break at: it breaks where it must.
        while (metrics.Width(line, size) > width && line.size() > 1) {
            std::size_t cut = line.size() - 1;
            while (cut > 1 && metrics.Width(line.substr(0, cut), size) > width) --cut;
            while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            lines.push_back(line.substr(0, cut));
            line = line.substr(cut);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void ClassListView::LateUpdate() {
    const auto* rect = GetComponent<RectTransform>();
    const RegisterScript* list = source.Get();
    if (!rect || !list) return;
    const float width = rect->Width() - 24, top = rect->Height() / 2;
    float y = top;

    Place(heading.Get(), {0, y - headingHeight / 2}, {width, headingHeight});
    y -= headingHeight;

    // The message, wrapped; what does not fit ends in "...".
    const int messageSize = messageLines.empty() || !messageLines[0] ? 20 : messageLines[0]->fontSize;
    std::vector<std::string> wrapped = Wrap(message ? message->text : "", width, messageSize);
    if (wrapped.size() > messageLines.size() && !messageLines.empty()) {
        wrapped.resize(messageLines.size());
        wrapped.back() += "...";
    }
    for (std::size_t i = 0; i < messageLines.size(); ++i) {
        Text* line = messageLines[i].Get();
        if (!line) continue;
        line->text = i < wrapped.size() ? wrapped[i] : "";
        Place(line, {0, y - messageLineHeight / 2}, {width, messageLineHeight});
        y -= messageLineHeight;
    }

    float x = -width / 2;
    float columnLeft[3], columnWidth[3];
    for (int c = 0; c < 3; ++c) {
        columnLeft[c] = x;
        columnWidth[c] = width * columnShares[c];
        x += columnWidth[c];
        Place(columnHeads[c].Get(), {columnLeft[c] + columnWidth[c] / 2, y - columnHeadHeight / 2}, {columnWidth[c], columnHeadHeight});
    }
    y -= columnHeadHeight;

    const int count = static_cast<int>(list->rows.size());
    const int visible = VisibleRows();
    // During a run the page follows the pupil being registered.
    if (list->IsRunning() && list->studentNum != followed) {
        followed = list->studentNum;
        if (visible > 0 && (followed < firstRow || followed >= firstRow + visible)) firstRow = followed - followed % visible;
    }
    firstRow = std::clamp(firstRow, 0, std::max(0, count - 1));
    for (std::size_t r = 0; r < rowCells.size(); ++r) {
        const int index = firstRow + static_cast<int>(r);
        const bool shown = static_cast<int>(r) < visible && index < count;
        for (int c = 0; c < 3; ++c) {
            Text* cell = rowCells[r].cells[c].Get();
            if (!cell) continue;
            cell->gameObject().SetActive(shown);
            if (!shown) continue;
            const RegisterScript::Row& row = list->rows[static_cast<std::size_t>(index)];
            std::string text = c == 0 ? row.pupil.forename + " " + row.pupil.surname : c == 1 ? row.username : StateText(row);
            // A cell keeps to its column: a long note is cut.
            const float room = columnWidth[c] - 8;
            if (engine().GetFontMetrics().Width(text, static_cast<float>(cell->fontSize)) > room) {
                std::vector<std::string> pieces = Wrap(text, room - engine().GetFontMetrics().Width("...", static_cast<float>(cell->fontSize)), cell->fontSize);
                text = pieces.empty() ? "" : pieces[0] + "...";
            }
            cell->text = text;
            cell->color = row.state == RegisterScript::Row::State::Registered ? Color::FromBytes(40, 130, 70)
                          : row.state == RegisterScript::Row::State::Listed  ? Color::FromBytes(70, 70, 80)
                                                                              : Color::FromBytes(190, 60, 50);
            Place(cell, {columnLeft[c] + columnWidth[c] / 2, y - rowHeight * (static_cast<float>(r) + 0.5f)}, {columnWidth[c], rowHeight});
        }
    }

    const float footerY = -top + footerHeight / 2;
    if (Text* label = pageLabel.Get()) {
        const int last = std::min(count, firstRow + visible);
        label->text = count == 0 ? Tr("No class list yet")
                                 : Tr("Pupils {0} to {1} of {2}", {std::to_string(firstRow + 1), std::to_string(last), std::to_string(count)});
        Place(label, {0, footerY}, {width - 260, footerHeight - 12});
    }
    if (RectTransform* button = previousButton.Get()) button->SetAnchoredPosition({-width / 2 + 60, footerY});
    if (RectTransform* button = nextButton.Get()) button->SetAnchoredPosition({width / 2 - 60, footerY});
}

}  // namespace zimbly
