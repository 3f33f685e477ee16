#include "game_state/SamplerDeleteSaveData.h"

#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "engine/ObjectRef.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupOpener.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/SamplerDeleteSaveDataDialog.h"
#include "sound/SoundPlayer.h"

#include <string>

namespace zimbly {

void SamplerDeleteSaveData::DisplayAreYouSureDialog() {
    SoundPlayer::PlayClickButton();
    PopupOpener* opener = GetComponent<PopupOpener>();
    if (!opener) {
        Log::Error("SamplerDeleteSaveData on \"" + gameObject().name + "\": there is no PopupOpener for the dialog");
        return;
    }
    GameObject* dialog = opener->CreatePopup();
    if (!dialog) return;
    auto* controls = dialog->GetComponent<SamplerDeleteSaveDataDialog>();
    auto* popup = dialog->GetComponent<Popup>();
    if (!controls || !popup) {
        Log::Error("SamplerDeleteSaveData: the template \"" + opener->popupTemplate + "\" is not the confirmation dialog");
        Destroy(dialog);
        return;
    }
    controls->owner = this;
    popup->Open();
    // A click beside the dialog is a "No".
    if (GameObject* backdrop = popup->Backdrop()) {
        backdrop->AddComponent<SamplerDialogChoice>().onClick = [dialog = ObjectRef<SamplerDeleteSaveDataDialog>(controls)] {
            if (dialog) dialog->Cancel();
        };
    }
}

void SamplerDeleteSaveData::DeleteSaveData() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager) {
        Log::Error("SamplerDeleteSaveData: there is no game state; the scene needs a Loader");
        return;
    }
    manager->DeleteSaveGame("easy");
    manager->DeleteSaveGame("hard");
    if (onDeleted) onDeleted();
}

void SamplerDeleteSaveData::RegisterTemplate(TemplateRegistry& templates) {
    templates.Register(std::string(dialogTemplateName), [](Scene& scene, GameObject* parent) {
        GameObject* root = scene.CreateObject("Delete Save Data Popup", parent);
        root->AddComponent<RectTransform>().SetSizeDelta({640, 360});
        root->AddComponent<Image>().color = Color::FromBytes(255, 250, 240);
        root->AddComponent<Popup>();
        auto& controls = root->AddComponent<SamplerDeleteSaveDataDialog>();

        auto text = [&](GameObject* under, const char* name, const char* words, float y, int fontSize, float width = 600) {
            GameObject* object = scene.CreateObject(name, under);
            object->AddComponent<RectTransform>().SetSizeDelta({width, fontSize * 1.4f});
            object->transform.SetLocalPosition({0, y, 0});
            Text& added = object->AddComponent<Text>();
            added.text = Tr(words);
            added.fontSize = fontSize;
            added.color = Color::FromBytes(60, 60, 80);
            // The words never take the pointer: a press on a button's label is a press on the button.
            added.raycastTarget = false;
        };
        text(root, "Question", Translatable("Delete all your stars?"), 100, 44);
        text(root, "Explanation", Translatable("Both courses start again from the first level."), 20, 26);
        auto button = [&](const char* name, const char* words, float x, Color colour,
                          void (SamplerDeleteSaveDataDialog::*answer)()) {
            GameObject* object = scene.CreateObject(name, root);
            object->AddComponent<RectTransform>().SetSizeDelta({220, 96});
            object->transform.SetLocalPosition({x, -100, 0});
            object->AddComponent<Image>().color = colour;
            text(object, "Text", words, 0, 40, 220);
            object->AddComponent<SamplerDialogChoice>().onClick = [dialog = ObjectRef<SamplerDeleteSaveDataDialog>(controls),
                                                                   answer] {
                if (dialog) (dialog.Get()->*answer)();
            };
        };
        button("Yes", Translatable("Yes"), -140, Color::FromBytes(240, 110, 90), &SamplerDeleteSaveDataDialog::Confirm);
        button("No", Translatable("No"), 140, Color::FromBytes(120, 200, 110), &SamplerDeleteSaveDataDialog::Cancel);
        return root;
    });
}

SamplerDeleteSaveData& SamplerDeleteSaveData::CreateButton(Scene& scene, GameObject* canvas, Vector2 position) {
    Engine& engine = scene.GetEngine();
    if (!engine.Templates().Contains(dialogTemplateName)) RegisterTemplate(engine.Templates());
    GameObject* button = scene.CreateObject(buttonName, canvas);
    auto& rect = button->AddComponent<RectTransform>();
    rect.SetSizeDelta({96, 96});
    rect.SetAnchoredPosition(position);
    auto& image = button->AddComponent<Image>();
    image.sprite = "bin";
    image.color = Color::FromBytes(240, 110, 90);
    auto& opener = button->AddComponent<PopupOpener>();
    opener.popupTemplate = std::string(dialogTemplateName);
    opener.canvas = canvas;
    return button->AddComponent<SamplerDeleteSaveData>();
}

}  // namespace zimbly
