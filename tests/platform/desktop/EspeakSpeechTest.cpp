#include "platform/desktop/EspeakSpeech.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace zimbly {
namespace {

std::uint32_t ReadLe(const std::vector<char>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// One real reading by espeak-ng, written as a sound file and read back: a WAV of speech that a
// listener hears (loud enough, long enough), not silence.
TEST(EspeakSpeechTest, ASentenceBecomesAnAudibleSoundFile) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zimbly-espeak-test.wav";
    if (!EspeakSpeech::WriteWave("Use the Walk command to guide the cat to the finish tile.", file)) {
        GTEST_SKIP() << "no espeak-ng voice installed on this machine (Debian: espeak-ng-data)";
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 4), "WAVE");
    const std::uint32_t rate = ReadLe(bytes, 24, 4);
    const std::uint32_t dataBytes = ReadLe(bytes, 40, 4);
    ASSERT_EQ(dataBytes, bytes.size() - 44);
    ASSERT_GT(rate, 8000u);

    const std::size_t samples = dataBytes / 2;
    double squares = 0;
    std::size_t loud = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        const auto s = static_cast<std::int16_t>(ReadLe(bytes, 44 + 2 * i, 2));
        squares += static_cast<double>(s) * s;
        loud += std::abs(s) > 1000;
    }
    const double seconds = static_cast<double>(samples) / rate;
    const double rms = std::sqrt(squares / static_cast<double>(samples));
    // Twelve words at about 150 a minute: a few seconds; speech at a level far above a file's hiss.
    EXPECT_GT(seconds, 2.0);
    EXPECT_LT(seconds, 12.0);
    EXPECT_GT(rms, 500.0);
    EXPECT_GT(static_cast<double>(loud) / static_cast<double>(samples), 0.1);
}

// The voice reads on a thread of its own: Speak returns at once, the voice is speaking until the
// text is done or stopped, and a new text or Stop cuts the reading short (here on a machine
// without a sound device: the voice reads to nobody, as in a screenshot window).
TEST(EspeakSpeechTest, SpeakReturnsAtOnceAndStopEndsTheReading) {
    std::unique_ptr<EspeakSpeech> voice = EspeakSpeech::Create(nullptr);
    if (!voice) GTEST_SKIP() << "no espeak-ng voice installed on this machine (Debian: espeak-ng-data)";
    EXPECT_TRUE(voice->HasVoice());
    EXPECT_FALSE(voice->IsSpeaking());
    const auto waitUntilQuiet = [&] {
        for (int i = 0; i < 500 && voice->IsSpeaking(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !voice->IsSpeaking();
    };
    voice->Speak("Use the Walk command to guide the cat to the finish tile.");
    voice->Speak("Level 1.");
    EXPECT_TRUE(waitUntilQuiet()) << "the reading never ended";
    voice->Speak("Try collecting all the coins to earn 2 stars and increase your score.");
    voice->Stop();
    EXPECT_TRUE(waitUntilQuiet());
    // Gone while reading: the thread stops with it.
    voice->Speak("You found an optimal solution, using 4 commands!");
    voice.reset();
}

}  // namespace
}  // namespace zimbly
