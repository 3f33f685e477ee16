#include "menus/SamplerSlideArrows.h"

namespace zimbly {

void SamplerSlideArrows::Update() {
    const bool drawn = menu && menu->hasInitialised;
    if (previousArrow) previousArrow->SetActive(drawn && menu->slideNumber > 0);
    if (nextArrow) nextArrow->SetActive(drawn && menu->slideNumber < menu->maxSlideNumber - 1);
}

}  // namespace zimbly
