#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <string>
#include <vector>

namespace zimbly {

class RegisterScript;
class Text;
class RectTransform;

// The class administration screen's list: as many rows of the RegisterScript's pupils as its
// rectangle has room for (name, user name, what happened), a page at a time, following the pupil
// being registered during a run; above them the screen's message wrapped to a few lines. It lays
// its pieces out from its own top edge every frame, after the proportional layout has sized it.
class ClassListView : public Component {
public:
    static constexpr float rowHeight = 30;
    static constexpr float messageLineHeight = 26;

    ObjectRef<RegisterScript> source;
    // The message the view wraps (the RegisterScript's listMessage, on an object not drawn).
    ObjectRef<Text> message;
    ObjectRef<Text> heading;
    std::vector<ObjectRef<Text>> messageLines;
    ObjectRef<Text> columnHeads[3];
    // Each row: name, user name, state; all rows the view may show, hidden when out of room.
    struct RowCells {
        ObjectRef<Text> cells[3];
    };
    std::vector<RowCells> rowCells;
    ObjectRef<Text> pageLabel;
    // The paging buttons, laid out at the bottom.
    ObjectRef<RectTransform> previousButton, nextButton;

    int firstRow = 0;

    void PreviousPage();
    void NextPage();
    // How many rows fit at the view's present size.
    int VisibleRows() const;
    // `text` cut into lines no wider than `width` at `fontSize`, at spaces where it can.
    std::vector<std::string> Wrap(const std::string& text, float width, int fontSize) const;

protected:
    void LateUpdate() override;

private:
    int followed = -1;
};

}  // namespace zimbly
