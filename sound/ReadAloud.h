#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

class Text;

// Reads a few of the screen's texts aloud through the engine's voice (engine/Speech.h): when its
// speaker button is tapped, and by itself when it appears if the player chose "read texts aloud
// by themselves". The texts are read as they stand when it reads, one after the other, in the
// words of Spoken().
class ReadAloud : public Component {
public:
    std::vector<ObjectRef<Text>> texts;
    // Read after the texts: words the screen does not show as a text of its own.
    std::vector<std::string> words;

    // Stops what is being read and reads the texts.
    void Read();
    // What Read() says now; empty when every text is empty.
    std::string SpokenText() const;

    // A shown text in words a young listener hears well: program texts ("Program=W,1-...") and
    // brackets left out, "(3/12)" as "3 of 12", a " - " between two names as a pause, and words in
    // capitals said as words rather than letter by letter.
    static std::string Spoken(std::string_view shown);

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Set when it appears; read in the next frame, once the screen has filled its texts in.
    bool appeared = false;
    bool readSinceShown = false;
};

}  // namespace zimbly
