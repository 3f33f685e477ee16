#include "editor/CommandTemplates.h"

#include "editor/ChangeChoice.h"
#include "editor/ChangeParam.h"
#include "editor/ChangeVariable.h"
#include "editor/ClickCommand.h"
#include "editor/ClickCommandBox.h"
#include "editor/CommandTable.h"
#include "editor/DragCommand.h"
#include "editor/EditorHelpers.h"
#include "editor/HighlightCommand.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/TemplateRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"

#include <vector>

namespace zimbly {

namespace {

// How an element looks and what its value display starts with.
struct CommandLook {
    char letter;
    Color colour;
    // The header's picture in the renderer's atlas.
    std::string_view icon;
    int startValue;  // number steppers only
    std::string_view prefix;  // number steppers only
};

// The families that share a palette differ in lightness as well as in hue, so that a child who
// sees red and green (or blue and yellow) alike still tells them apart: walk's green, the turns'
// blue and the function's purple are a shade darker than the bright ones beside them.
constexpr CommandLook kLooks[] = {
    {'W', Color::FromBytes(65, 149, 68), "command-forward", 1, ""},
    {'L', Color::FromBytes(25, 112, 182), "command-turn-left", 1, ""},
    {'R', Color::FromBytes(25, 112, 182), "command-turn-right", 1, ""},
    {'T', Color::FromBytes(63, 81, 181), "command-turn-around", 1, ""},
    {'C', Color::FromBytes(255, 193, 7), "command-collect-choice", 1, ""},
    {'G', Color::FromBytes(0, 188, 212), "command-collect-diamond", 1, ""},
    {'P', Color::FromBytes(255, 193, 7), "command-collect-coin", 1, ""},
    {'F', Color::FromBytes(109, 27, 123), "command-function", 1, ""},
    {'M', Color::FromBytes(255, 112, 67), "command-for-loop-var", 1, ""},
    // Repeating once is no loop at all, so a new For Loop offers two passes.
    {'D', Color::FromBytes(255, 152, 0), "command-for-loop", 2, ""},
    {'U', Color::FromBytes(240, 98, 146), "command-repeat-until", 1, ""},
    {'B', Color::FromBytes(141, 110, 99), "command-if-less-than-c", 1, "c<"},
    {'N', Color::FromBytes(141, 110, 99), "command-if-less-than-d", 1, "d<"},
    {'I', Color::FromBytes(233, 30, 99), "command-if", 1, ""},
    {'E', Color::FromBytes(233, 30, 99), "command-else", 1, ""},
    {'S', Color::FromBytes(96, 125, 139), "command-initialise-c", 1, ""},
    {'A', Color::FromBytes(96, 125, 139), "command-increment-c", 1, ""},
    {'X', Color::FromBytes(120, 144, 156), "command-initialise-d", 1, ""},
    {'Y', Color::FromBytes(120, 144, 156), "command-increment-d", 1, ""},
    {'H', Color::FromBytes(38, 166, 154), "command-while-loop", 1, ""},
};

// In the order of the condition indexes: finish, coin, white tile, blue tile, diamond.
const std::vector<std::string> kConditionPictures = {"condition-finish", "condition-coin", "condition-white-tile",
                                                     "condition-blue-tile", "condition-diamond"};
// 0 collects a coin, 1 a diamond.
const std::vector<std::string> kCollectPictures = {"collect-coin", "collect-diamond"};
const std::vector<std::string> kCounterNames = {"c", "d"};

constexpr float kCommandSize = Helpers::defaultButtonWidth;
// A value the child taps to change is a badge of its own, a thumb's width, hanging over the
// header's lower edge: a tap meant for the value lands on it, and the header above it stays
// free for the tap that takes the command out. A value nobody edits keeps a small place.
constexpr Vector2 kValueSize{44, 28};
constexpr Vector2 kBadgeSize{44, 44};
// Room for a prefix ("c<3").
constexpr Vector2 kWideBadgeSize{60, 44};
constexpr float kBadgeBelowHeader = 16;
constexpr int kValueFontSize = 24;
const Color kBadgeInk = Color::FromBytes(50, 45, 60);
// How strongly a block's body shows its colour while it is the tap target.
constexpr float kHighlightAlpha = 0.7f;

const CommandLook& LookOf(char letter) {
    for (const CommandLook& look : kLooks) {
        if (look.letter == letter) return look;
    }
    return kLooks[0];
}

// In high contrast a block is a darker shade of its colour, so that its white symbol stands out
// more strongly (about twice the contrast on the light colours).
Color ShownColour(const CommandLook& look) {
    if (!Preferences::Current().highContrast) return look.colour;
    constexpr float shade = 0.62f;
    return {look.colour.r * shade, look.colour.g * shade, look.colour.b * shade, look.colour.a};
}

RectTransform& AddRect(GameObject& object, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetSizeDelta(size);
    rect.pivot = pivot;
    return rect;
}

// The white disc behind a number or a name.
void AddBadge(GameObject& parameter) {
    auto& badge = parameter.AddComponent<Image>();
    badge.sprite = "value-badge";
}

void AddValueDisplay(GameObject& element, const CommandInfo& row, const CommandLook& look, float headerX) {
    GameObject* parameter = element.GetScene().CreateObject("Parameter", &element);
    const float headerBottom = -kCommandSize / 2;
    if (row.valueEditor == ValueEditor::None) {
        AddRect(*parameter, kValueSize).SetAnchoredPosition({headerX, headerBottom + kValueSize.y / 2});
    } else {
        const Vector2 size = look.prefix.empty() ? kBadgeSize : kWideBadgeSize;
        AddRect(*parameter, size).SetAnchoredPosition({headerX, headerBottom + size.y / 2 - kBadgeBelowHeader});
    }
    parameter->AddComponent<LayoutElement>().ignoreLayout = true;
    switch (row.valueEditor) {
        case ValueEditor::None:
            // Plain commands show no number.
            break;
        case ValueEditor::ChangeParam: {
            AddBadge(*parameter);
            auto& text = parameter->AddComponent<Text>();
            text.fontSize = kValueFontSize;
            text.color = kBadgeInk;
            auto& stepper = parameter->AddComponent<ChangeParam>();
            stepper.currentParam = look.startValue;
            stepper.prefix = std::string(look.prefix);
            break;
        }
        case ValueEditor::ChangeChoice: {
            parameter->AddComponent<Image>();
            auto& choice = parameter->AddComponent<ChangeChoice>();
            choice.choiceList = row.letter == 'C' ? kCollectPictures : kConditionPictures;
            break;
        }
        case ValueEditor::ChangeVariable: {
            AddBadge(*parameter);
            auto& text = parameter->AddComponent<Text>();
            text.fontSize = kValueFontSize;
            text.color = kBadgeInk;
            auto& variable = parameter->AddComponent<ChangeVariable>();
            variable.choiceList = kCounterNames;
            text.text = kCounterNames[static_cast<size_t>(variable.defaultChoice)];
            break;
        }
    }
}

GameObject* BuildCommandElement(const CommandInfo& row, Scene& scene, GameObject* parent) {
    const CommandLook& look = LookOf(row.letter);
    GameObject* element = scene.CreateObject(std::string(row.elementName) + " Command", parent);
    element->tag = std::string(row.IsBlock() ? Tags::CommandBox : Tags::Command);

    auto& drag = element->AddComponent<DragCommand>();
    drag.command = row.kind;
    drag.isInStartMode = false;
    drag.isInDropZone = true;
    element->AddComponent<CanvasGroup>();

    // A block's pivot is its left edge, so that its header stays put while its body grows.
    const Vector2 pivot = row.IsBlock() ? Vector2{0, 0.5f} : Vector2{0.5f, 0.5f};
    const Vector2 size = row.IsBlock() ? Vector2{Helpers::emptyBlockWidth, Helpers::defaultContainerHeight}
                                       : Vector2{kCommandSize, kCommandSize};
    AddRect(*element, size, pivot);
    const float headerX = row.IsBlock() ? kCommandSize / 2 : 0;

    if (row.IsBlock()) {
        const Color colour = ShownColour(look);
        Color body = colour;
        body.a = 0.35f;
        element->AddComponent<Image>().color = body;
        element->AddComponent<CommandBox>().commandType = *row.blockKind;
        // A tap on the body makes the block the tap target; it then glows in its own colour.
        auto& tapTarget = element->AddComponent<ClickCommandBox>();
        tapTarget.defaultColour = body;
        tapTarget.hoverColour = body;
        tapTarget.highlightColour = colour;
        tapTarget.highlightColour.a = kHighlightAlpha;
        // The body flows to the right of the header, buttonWidthOffset apart.
        auto& rowLayout = element->AddComponent<HorizontalLayoutGroup>();
        rowLayout.paddingLeft = kCommandSize;
        rowLayout.spacing = Helpers::buttonWidthOffset;
    }

    GameObject* button = scene.CreateObject("Button", element);
    AddRect(*button, {kCommandSize, kCommandSize}).SetAnchoredPosition({headerX, 0});
    button->AddComponent<LayoutElement>().ignoreLayout = true;
    auto& icon = button->AddComponent<Image>();
    icon.color = ShownColour(look);
    icon.sprite = std::string(look.icon);
    // A tap on the header adds the command (in the palette) or takes it out (in a box).
    button->AddComponent<ClickCommand>().commandTemplate = CommandTemplateName(row.elementName);

    AddValueDisplay(*element, row, look, headerX);
    // The bright ring of the command being run, shown by its run-time highlight.
    element->AddComponent<Outline>().SetEnabled(false);
    element->AddComponent<HighlightCommand>();
    return element;
}

// What the game state's resize request runs: the editor's full pass.
class EditorRelayout final : public ContainerRelayout {
public:
    void ResizeAllContainers() override { Helpers::ResizeAllContainers(); }
};

}  // namespace

std::string CommandTemplateName(std::string_view elementName) {
    return "Commands/" + std::string(elementName) + " Command";
}

void RegisterCommandTemplates(TemplateRegistry& templates) {
    static EditorRelayout editorRelayout;
    GameManager::containerRelayout = &editorRelayout;
    for (const CommandInfo& row : commandTable) {
        std::string name = CommandTemplateName(row.elementName);
        if (templates.Contains(name)) continue;
        templates.Register(std::move(name), [&row](Scene& scene, GameObject* parent) {
            return BuildCommandElement(row, scene, parent);
        });
    }
}

}  // namespace zimbly
