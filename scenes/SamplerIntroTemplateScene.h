#pragma once

namespace zimbly {

class Scene;

// "SamplerIntroTemplate", the introduction page of every topic: the topic's heading and sub
// heading, its description, its little world, and the button on to the tutorial video.
void BuildSamplerIntroTemplate(Scene& scene);

// "Intro-Template", the school edition's topic page: the same page, on to the tutorial video
// when the teacher has opened the topic's first level, otherwise back to the level select
// through "LoadingLevelSelect".
void BuildIntroTemplate(Scene& scene);

}  // namespace zimbly
