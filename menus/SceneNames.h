#pragma once

// The names the scene flow loads scenes by. A level's own scene is named by its record's
// LevelFilename.
namespace zimbly::SceneNames {

// The Sampler edition.
inline constexpr const char* SamplerSplash = "SamplerSplash";
inline constexpr const char* SamplerLevelSelect = "SamplerLevelSelect";
// The Sampler edition's loading scene before a level (its loader is a SamplerNextSceneLoader).
inline constexpr const char* SamplerLoadingGame = "SamplerLoadingGame";
inline constexpr const char* SamplerIntroTemplate = "SamplerIntroTemplate";
inline constexpr const char* IntroVideo = "Intro-Video";

// The school edition.
inline constexpr const char* PlayerSelect = "PlayerSelect";
inline constexpr const char* Initialise = "Initialise";
// Where the school edition starts and where a logout leads: the choice of one or two players.
inline constexpr const char* SchoolStart = PlayerSelect;
inline constexpr const char* IntroTemplate = "Intro-Template";
inline constexpr const char* LoadingGame = "LoadingGame";
inline constexpr const char* LoadingLevelSelect = "LoadingLevelSelect";
inline constexpr const char* LevelSelect = "LevelSelect";
// Teachers' and administrators' screen for registering pupils, reached from the level select.
inline constexpr const char* ClassAdministration = "ClassAdministration";

}  // namespace zimbly::SceneNames
