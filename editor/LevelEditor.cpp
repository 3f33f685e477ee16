#include "editor/LevelEditor.h"

#include "editor/ClickCommandBox.h"
#include "editor/CommandTable.h"
#include "editor/CommandTemplates.h"
#include "editor/CustomPointerInputModule.h"
#include "editor/DetermineActiveCommands.h"
#include "editor/DragCommand.h"
#include "editor/DragDetector.h"
#include "editor/DropZoneDetector.h"
#include "editor/ShowSolution.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "execution/CommandBox.h"
#include "game_state/GameTags.h"

namespace zimbly {

namespace {

namespace L = LevelEditorLayout;

RectTransform& RectOf(GameObject& object) {
    RectTransform* rect = object.GetComponent<RectTransform>();
    return rect ? *rect : object.AddComponent<RectTransform>();
}

void Place(GameObject& object, Vector2 position, Vector2 size, Vector2 pivot) {
    RectTransform& rect = RectOf(object);
    rect.pivot = pivot;
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
}

GameObject* BuildDropZone(Scene& scene, GameObject* canvas) {
    GameObject* zone = scene.CreateObject("DropZoneDetector", canvas);
    const float bottom = -360;
    const float height = L::boxY + L::boxHeight / 2 + L::dropZoneAbove - bottom;
    Place(*zone, {0, bottom}, {1280, height}, {0.5f, 0});
    // Invisible, but it catches the pointer over the whole area so that enter and exit follow it.
    zone->AddComponent<Image>().color = Color::Clear();
    zone->AddComponent<DropZoneDetector>();
    return zone;
}

void PlaceBox(GameObject& box, GameObject& zone, float boxLeft, float width) {
    box.SetParent(&zone, false);
    // Pivoted on the left edge, so that a box that widens grows to the right.
    const Vector2 zonePlace = RectOf(zone).AnchoredPosition();
    Place(box, Vector2{boxLeft, L::boxY} - zonePlace, {width, L::boxHeight}, {0, 0.5f});
    // Run control stops the pointer reaching a box during a run through its group.
    if (!box.GetComponent<CanvasGroup>()) box.AddComponent<CanvasGroup>();
}

}  // namespace

GameObject* CreatePaletteElement(Engine& engine, GameObject* palette, const CommandInfo& row) {
    const std::string templateName = CommandTemplateName(row.elementName);
    GameObject* element = engine.Instantiate(templateName, palette);
    if (!element) return nullptr;
    // Neither a placed command nor a box: drops, taps to add and the run pass it by.
    element->tag = std::string(Tags::Untagged);
    if (auto* drag = element->GetComponent<DragCommand>()) drag->SetEnabled(false);
    if (auto* box = element->GetComponent<CommandBox>()) box->SetEnabled(false);
    if (auto* tapTarget = element->GetComponent<ClickCommandBox>()) tapTarget->SetEnabled(false);
    element->AddComponent<DragDetector>().commandTemplate = templateName;
    // A tap on the value shown goes to the header: palette values are not edited.
    if (GameObject* parameter = element->Find("Parameter")) {
        if (auto* text = parameter->GetComponent<Text>()) text->raycastTarget = false;
        if (auto* image = parameter->GetComponent<Image>()) image->raycastTarget = false;
    }
    // A block shows only its header in the palette; the copy is a whole block.
    if (row.IsBlock()) RectOf(*element).SetWidth(L::paletteCell - 2);
    if (!element->GetComponent<CanvasGroup>()) element->AddComponent<CanvasGroup>();
    return element;
}

void LayOutPalette(GameObject* palette) {
    if (!palette) return;
    int index = 0;
    for (GameObject* element : palette->Children()) {
        if (!element->ActiveSelf() || element->IsDestroyed()) continue;
        RectTransform& rect = RectOf(*element);
        const float column = static_cast<float>(index % L::paletteColumns);
        const float line = static_cast<float>(index / L::paletteColumns);
        const float cellLeft = 2 + column * L::paletteCell;
        const float y = -(L::paletteRow / 2 + line * L::paletteRow);
        // Blocks are pivoted on their left edge, simple commands on their centre.
        if (rect.pivot.x < 0.5f) {
            rect.SetAnchoredPosition({cellLeft, y});
        } else {
            rect.SetAnchoredPosition({cellLeft + (L::paletteCell - 2) / 2, y});
        }
        ++index;
    }
}

LevelEditor BuildLevelEditor(Scene& scene, GameObject* canvas) {
    Engine& engine = scene.GetEngine();
    LevelEditor editor;
    if (!engine.FindObjectOfType<PointerInputModule>()) {
        editor.inputModule = &scene.CreateObject("EventSystem")->AddComponent<CustomPointerInputModule>();
    } else {
        editor.inputModule = engine.FindObjectOfType<CustomPointerInputModule>();
    }

    editor.dropZone = BuildDropZone(scene, canvas);
    editor.boxes = CreateProgramBoxes(scene, canvas);
    PlaceBox(*editor.boxes.program, *editor.dropZone, L::left, L::programWidth);
    PlaceBox(*editor.boxes.function, *editor.dropZone, L::functionLeft, L::functionWidth);

    GameObject* palette = editor.boxes.palette;
    Place(*palette, {L::left, L::top}, {L::paletteColumns * L::paletteCell, 2 * L::paletteRow}, {0, 1});
    if (!palette->GetComponent<CanvasGroup>()) palette->AddComponent<CanvasGroup>();
    for (const CommandInfo& row : commandTable) CreatePaletteElement(engine, palette, row);
    LayOutPalette(palette);

    // No turn signs beside the world: faded turn arrows there read as buttons that do nothing,
    // and a screen's left is not the cat's left once the camera has turned.

    // The teacher's button, at the right end of the row of box titles; pupils never see it.
    GameObject* solution = scene.CreateObject("Show Solution Button", canvas);
    Place(*solution, {L::right - L::solutionButtonSize.x / 2, L::solutionButtonY}, L::solutionButtonSize, {0.5f, 0.5f});
    solution->AddComponent<Image>().color = Color::FromBytes(255, 255, 255, 210);
    GameObject* label = scene.CreateObject("Text", solution);
    Place(*label, {0, 0}, L::solutionButtonSize, {0.5f, 0.5f});
    auto& text = label->AddComponent<Text>();
    text.text = Tr("Solution");
    text.fontSize = 22;
    text.color = Color::FromBytes(60, 60, 80);
    text.raycastTarget = false;
    solution->AddComponent<ShowSolution>();
    return editor;
}

}  // namespace zimbly
