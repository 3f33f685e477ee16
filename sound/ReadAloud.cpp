#include "sound/ReadAloud.h"

#include "engine/Languages.h"
#include "engine/Preferences.h"
#include "engine/Speech.h"
#include "engine/ui/Text.h"

#include <cctype>

namespace zimbly {

namespace {

bool IsUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A word of two or more capitals said as a word: "COINS" becomes "coins".
std::string CapitalsAsWords(std::string_view text) {
    std::string out(text);
    std::size_t i = 0;
    while (i < out.size()) {
        if (!IsLetter(out[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool allUpper = true;
        for (; end < out.size() && IsLetter(out[end]); ++end) allUpper = allUpper && IsUpper(out[end]);
        if (allUpper && end - i >= 2) {
            for (std::size_t k = i; k < end; ++k) out[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[k])));
        }
        i = end;
    }
    return out;
}

}  // namespace

std::string ReadAloud::Spoken(std::string_view shown) {
    std::string out;
    std::size_t i = 0;
    while (i < shown.size()) {
        // A program text runs to the next space.
        if (shown.substr(i, 8) == "Program=" || shown.substr(i, 9) == "Function=") {
            while (i < shown.size() && shown[i] != ' ' && shown[i] != '\n') ++i;
            continue;
        }
        const char c = shown[i];
        // Quotation marks of the other languages are not read either (« », „ “ and ”), and a
        // no-break space is a space (UTF-8, two or three bytes).
        const std::string_view rest = shown.substr(i);
        if (rest.starts_with("«") || rest.starts_with("»") || rest.starts_with("\u00a0")) {
            out += ' ';
            i += 2;
            continue;
        }
        if (rest.starts_with("„") || rest.starts_with("“") || rest.starts_with("”")) {
            out += ' ';
            i += 3;
            continue;
        }
        if (c == '/' && !out.empty() && IsDigit(out.back()) && i + 1 < shown.size() && IsDigit(shown[i + 1])) {
            out += " " + Tr("of") + " ";
        } else if (c == ' ' && shown.substr(i, 3) == " - ") {
            out += ". ";
            i += 3;
            continue;
        } else if (c == '(' || c == ')' || c == '"' || c == '\n' || c == '\r' || c == '\t') {
            out += ' ';
        } else {
            out += c;
        }
        ++i;
    }
    // One space between words, none at the ends.
    std::string tidy;
    for (char c : out) {
        if (c == ' ' && (tidy.empty() || tidy.back() == ' ')) continue;
        tidy += c;
    }
    while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
    return CapitalsAsWords(tidy);
}

std::string ReadAloud::SpokenText() const {
    std::vector<std::string_view> shown;
    for (const ObjectRef<Text>& ref : texts) {
        if (const Text* text = ref.Get()) shown.push_back(text->text);
    }
    for (const std::string& more : words) shown.push_back(more);
    std::string all;
    for (std::string_view piece : shown) {
        std::string part = Spoken(piece);
        if (part.empty()) continue;
        if (!all.empty()) {
            // A sentence's end between texts gives the voice a breath.
            const char last = all.back();
            all += (last == '.' || last == '!' || last == '?') ? " " : ". ";
        }
        all += part;
    }
    return all;
}

void ReadAloud::Read() {
    const std::string words = SpokenText();
    Speech::Stop();
    if (!words.empty()) Speech::Speak(words);
}

void ReadAloud::OnEnable() {
    appeared = true;
    readSinceShown = false;
}

void ReadAloud::Update() {
    if (!appeared || readSinceShown) return;
    appeared = false;
    readSinceShown = true;
    if (Preferences::Current().readAloud) Read();
}

void ReadAloud::OnDestroy() {
    // A screen that goes takes its reading with it, so that the next one is not talked over.
    if (Speech::IsSpeaking()) Speech::Stop();
}

}  // namespace zimbly
