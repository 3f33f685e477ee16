#include "server/Keystile_Widgets.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Scrollbar.h"
#include "server/Keystile.h"
#include "server/Keystile_Security.h"

namespace zimbly::KeystileAsset {

namespace {

void ScaleByLogin(GameObject& object) {
    const float scale = Keystile::Session().LoggedIn ? 1.0f : 0.0f;
    object.transform.SetLocalScale({scale, scale, scale});
}

}  // namespace

void Keystile_ShowButton::LateUpdate() { ScaleByLogin(gameObject()); }

void Keystile_HideWhenNotConnected::FixedUpdate() { ScaleByLogin(gameObject()); }

void Keystile_LoadScene::LoadScene() { Keystile_Security::Load(SceneToLoad); }

void Keystile_ScrollBarInit::Start() {
    if (Scrollbar* bar = gameObject().GetComponent<Scrollbar>()) {
        bar->value = static_cast<float>(InitValue);
    } else {
        Log::Warning("Keystile_ScrollBarInit on \"" + gameObject().name + "\": no scroll bar on the object");
    }
}

}  // namespace zimbly::KeystileAsset
