#include "menus/SamplerDefaultCourse.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game_state/GameManager.h"
#include "game_state/SamplerChooseCourse.h"
#include "menus/SceneNames.h"

namespace zimbly {

void SamplerDefaultCourse::Start() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager) {
        Log::Error("SamplerDefaultCourse: there is no game state; the scene needs a Loader");
        return;
    }
    if (manager->hasProgressLoaded) return;
    SamplerChooseCourse* chooser = GetComponent<SamplerChooseCourse>();
    if (!chooser) {
        Log::Error("SamplerDefaultCourse on \"" + gameObject().name + "\": the object has no SamplerChooseCourse");
        return;
    }
    // Start runs before the first Update, so the menu draws the course on its first frame.
    manager->isSamplerVersion = true;
    Status started = chooser->StartCourse();
    if (!started) {
        Log::Warning("SamplerDefaultCourse: the easy course cannot be opened (" + started.error() +
                     "); back to the course choice");
        engine().LoadScene(SceneNames::SamplerSplash);
        return;
    }
    Log::Info("SamplerDefaultCourse: no course was chosen; the easy course is shown");
}

}  // namespace zimbly
