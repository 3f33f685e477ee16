#include "school_server/PupilPasswords.h"

#include <sodium.h>

#include <array>

namespace zimbly::school {

namespace {

// Things a small child names on a picture book's page: no word that reads badly next to
// another, none that sounds like a letter or a number ("bee", "tea", "one"), none a child
// spells in two ways.
constexpr std::array<std::string_view, 128> words = {
    "ant",   "apple", "arm",   "baby",  "bag",   "ball",  "band",  "bath",  "bear",  "bed",   "bell",  "bike",
    "bird",  "boat",  "book",  "boot",  "box",   "bread", "bus",   "cake",  "car",   "cat",   "chair", "clock",
    "cloud", "coat",  "cow",   "crab",  "cup",   "dog",   "doll",  "door",  "drum",  "duck",  "egg",   "farm",
    "fish",  "flag",  "fox",   "frog",  "gate",  "gift",  "goat",  "green", "hand",  "hat",   "hen",   "hill",
    "horse", "house", "jam",   "jet",   "juice", "jump",  "key",   "king",  "kite",  "lamb",  "lamp",  "leaf",
    "lemon", "lion",  "lunch", "map",   "milk",  "mitt",  "moon",  "mouse", "mug",   "nest",  "nose",  "owl",
    "pan",   "park",  "pen",   "pig",   "pink",  "plane", "plum",  "pond",  "pot",   "queen", "rain",  "ring",
    "robot", "rock",  "roof",  "rose",  "sand",  "shell", "ship",  "shoe",  "sing",  "sock",  "soup",  "star",
    "stick", "sun",   "swim",  "table", "tent",  "tiger", "toast", "top",   "torch", "town",  "toy",   "train",
    "tree",  "truck", "tub",   "van",   "wall",  "whale", "wind",  "wing",  "wolf",  "yard",  "zebra", "zoo",
    "blue",  "gold",  "happy", "hop",   "kind",  "snow",  "bunny", "sweet",
};

}  // namespace

std::span<const std::string_view> PupilPasswordWords() { return words; }

std::string NewPupilPassword() {
    const auto word = [] { return std::string(words[randombytes_uniform(static_cast<std::uint32_t>(words.size()))]); };
    std::string first = word(), second = word();
    while (second == first) second = word();
    return first + "-" + second + "-" + std::to_string(10 + randombytes_uniform(90));
}

}  // namespace zimbly::school
