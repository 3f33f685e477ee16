#pragma once

#include "engine/Component.h"

namespace zimbly {

// On the Sampler level select: a screen opened with no course chosen (straight from the command
// line, or by its name) loads the course of the SamplerChooseCourse on the same object (the easy
// one) with its save file, as that course's button on the course choice does, so the screen shows the course's topics instead of empty, locked buttons.
// When that save file cannot be read it goes back to the course choice, where the easy button
// tells the child and the bin offers a fresh start: nothing replaces the file here.
class SamplerDefaultCourse : public Component {
protected:
    void Start() override;
};

}  // namespace zimbly
