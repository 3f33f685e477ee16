/*
 * Writes the font size for the current orientation in every LateUpdate, so a size set elsewhere
 * lasts only until the next one.
 */
#include "ui_layout/PlaceFontSize.h"

#include "engine/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "ui_layout/PlaceCanvas.h"

namespace zimbly {

void PlaceFontSize::LateUpdate() {
    const int size = PlaceCanvas::IsLandscape() ? landscapeFontSize : portraitFontSize;
    if (Text* text = GetComponent<Text>()) text->fontSize = size;
    if (InputField* field = GetComponent<InputField>()) field->fontSize = size;
}

}  // namespace zimbly
