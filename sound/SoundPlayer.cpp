#include "sound/SoundPlayer.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "sound/SoundClips.h"

#include <map>

namespace zimbly {

ObjectRef<SoundPlayer> SoundPlayer::instance;
bool SoundPlayer::isActive = true;

void SoundPlayer::Awake() {
    if (!instance) {
        instance = this;
        engine().DontDestroyOnLoad(&gameObject());
    } else if (instance.Get() != this) {
        Destroy(&gameObject());
    }
    audioSource = GetComponent<AudioSource>();
}

void SoundPlayer::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void SoundPlayer::PlayAudio(const AudioClip* clip) { PlayAudio(clip, 1.0f); }

void SoundPlayer::PlayAudio(const AudioClip* clip, float volume) {
    if (!isActive || !audioSource) return;
    audioSource->PlayOneShot(clip, volume);
}

template <const AudioClip* SoundPlayer::*Clip>
void SoundPlayer::Cue(float volume) {
    if (SoundPlayer* player = instance.Get()) player->PlayAudio(player->*Clip, volume);
}

void SoundPlayer::PlayClickButton() { Cue<&SoundPlayer::runCommand>(); }
void SoundPlayer::PlayRunCommand() { Cue<&SoundPlayer::runCommand>(); }
void SoundPlayer::PlayAddCommand() { Cue<&SoundPlayer::addCommand>(); }
void SoundPlayer::PlayRemoveCommand() { Cue<&SoundPlayer::removeCommand>(); }
void SoundPlayer::PlayErrorCommand() { Cue<&SoundPlayer::errorCommand>(); }
void SoundPlayer::PlayMoveRobot() { Cue<&SoundPlayer::robotMove>(); }
void SoundPlayer::PlayCollectCoin() { Cue<&SoundPlayer::collectCoin>(); }
void SoundPlayer::PlayCollectDiamond() { Cue<&SoundPlayer::collectDiamond>(); }
void SoundPlayer::PlayCollectError() { Cue<&SoundPlayer::collectError>(); }
void SoundPlayer::PlayTeleporter() { Cue<&SoundPlayer::teleporter>(0.3f); }
void SoundPlayer::PlayLevelComplete() { Cue<&SoundPlayer::levelComplete>(); }
void SoundPlayer::PlayLevelComplete1Star() { Cue<&SoundPlayer::levelComplete1Star>(); }
void SoundPlayer::Play1Star() { Cue<&SoundPlayer::oneStar>(); }
void SoundPlayer::Play2Star() { Cue<&SoundPlayer::twoStar>(); }
void SoundPlayer::Play3Star() { Cue<&SoundPlayer::threeStar>(); }
void SoundPlayer::PlayLevelReset() { Cue<&SoundPlayer::levelReset>(); }
void SoundPlayer::PlayLevelReload() { Cue<&SoundPlayer::levelReload>(); }

namespace {

// Synthesised once per process and shared by every sound player; clips outlive any engine.
const AudioClip* SynthesisedClip(const std::string& name) {
    static std::map<std::string, AudioClip> clips;
    auto found = clips.find(name);
    if (found == clips.end()) found = clips.emplace(name, SynthesiseClip(name)).first;
    return &found->second;
}

}  // namespace

void SoundPlayer::RegisterTemplate(TemplateRegistry& templates) {
    templates.Register(templateName, [](Scene& scene, GameObject* parent) {
        GameObject* object = scene.CreateObject("SoundPlayer", parent);
        object->AddComponent<AudioSource>();
        SoundPlayer& player = object->AddComponent<SoundPlayer>();
        player.collectCoin = SynthesisedClip(ClipNames::collectCoin);
        player.collectDiamond = SynthesisedClip(ClipNames::collectDiamond);
        player.collectError = SynthesisedClip(ClipNames::collectError);
        player.teleporter = SynthesisedClip(ClipNames::teleporter);
        player.levelComplete = SynthesisedClip(ClipNames::levelComplete);
        player.levelComplete1Star = SynthesisedClip(ClipNames::levelComplete1Star);
        player.oneStar = SynthesisedClip(ClipNames::oneStar);
        player.twoStar = SynthesisedClip(ClipNames::twoStar);
        player.threeStar = SynthesisedClip(ClipNames::threeStar);
        player.runCommand = SynthesisedClip(ClipNames::runCommand);
        player.addCommand = SynthesisedClip(ClipNames::addCommand);
        player.removeCommand = SynthesisedClip(ClipNames::removeCommand);
        player.errorCommand = SynthesisedClip(ClipNames::errorCommand);
        player.levelReload = SynthesisedClip(ClipNames::levelReload);
        player.levelReset = SynthesisedClip(ClipNames::levelReset);
        player.robotMove = SynthesisedClip(ClipNames::robotMove);
        return object;
    });
}

}  // namespace zimbly
