#pragma once

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/TemplateRegistry.h"

namespace zimbly {

// The one place that plays the game's sound effects: one static cue per game event. The first
// sound player created lives for the whole run; later ones remove themselves, so the first one's
// clips are used throughout. Cues never stop or wait for each other: they overlap.
class SoundPlayer : public Component {
public:
    static ObjectRef<SoundPlayer> instance;
    // While false no cue plays. Nothing in the game turns it off.
    static bool isActive;

    // Set by whoever builds the sound player's object (the template fills them with the
    // synthesised clips).
    const AudioClip* collectCoin = nullptr;
    const AudioClip* collectDiamond = nullptr;
    const AudioClip* collectError = nullptr;
    const AudioClip* teleporter = nullptr;
    const AudioClip* levelComplete = nullptr;
    const AudioClip* levelComplete1Star = nullptr;
    const AudioClip* oneStar = nullptr;
    const AudioClip* twoStar = nullptr;
    const AudioClip* threeStar = nullptr;
    const AudioClip* runCommand = nullptr;
    const AudioClip* addCommand = nullptr;
    const AudioClip* removeCommand = nullptr;
    const AudioClip* errorCommand = nullptr;
    const AudioClip* levelReload = nullptr;
    const AudioClip* levelReset = nullptr;
    const AudioClip* robotMove = nullptr;
    ObjectRef<AudioSource> audioSource;

    void PlayAudio(const AudioClip* clip);
    void PlayAudio(const AudioClip* clip, float volume);

    static void PlayClickButton();
    static void PlayRunCommand();
    static void PlayAddCommand();
    static void PlayRemoveCommand();
    static void PlayErrorCommand();
    static void PlayMoveRobot();
    static void PlayCollectCoin();
    static void PlayCollectDiamond();
    static void PlayCollectError();
    static void PlayTeleporter();
    static void PlayLevelComplete();
    static void PlayLevelComplete1Star();
    static void Play1Star();
    static void Play2Star();
    static void Play3Star();
    static void PlayLevelReset();
    static void PlayLevelReload();

    // Registers the template "SoundPlayer": an object with an audio source and a sound player
    // whose clips are synthesised once per process.
    static void RegisterTemplate(TemplateRegistry& templates);
    static constexpr const char* templateName = "SoundPlayer";

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // A cue with no live player (a scene without a Loader, a test) is silent.
    template <const AudioClip* SoundPlayer::*Clip>
    static void Cue(float volume = 1);
};

}  // namespace zimbly
