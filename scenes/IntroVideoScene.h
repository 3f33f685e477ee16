#pragma once

#include <string>
#include <vector>

namespace zimbly {

class Scene;

// "Intro-Video", the tutorial video of a topic: a thumbnail panel to tap, then the video full
// screen with its play/pause button and progress bar that hide themselves, and a loading circle
// while the picture stands still. At its end the course moves on to the topic's first level
// through the Sampler loading scene.
void BuildIntroVideo(Scene& scene);
// The school edition's "Intro-Video": the same scene; at the end of the video the course moves
// on through "LoadingGame", which stores the position, and its menu buttons lead back through
// "LoadingLevelSelect".
void BuildSchoolIntroVideo(Scene& scene);

// The thumbnails the scene offers: one per introduction page of the two courses, named after the
// page's scene ("sampler-intro-walking-tn").
std::vector<std::string> TutorialThumbnailNames();

}  // namespace zimbly
