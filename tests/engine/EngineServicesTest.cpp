#include "engine/EngineServices.h"

#include "engine/Application.h"
#include "engine/DataFolder.h"
#include "engine/Engine.h"
#include "engine/http/Http.h"
#include "engine/render/PictureFiles.h"
#include "engine/video/VideoBackend.h"
#include "platform/headless/HeadlessPlatform.h"

#include <optional>

#include <gtest/gtest.h>

namespace zimbly {
namespace {

// A piece of state of a layer above the engine, kept in its services.
struct Tally {
    int count = 0;
    // Counts the tallies destroyed, and whose engine was current when each went.
    static inline int destroyed = 0;
    static inline const Engine* currentWhenDestroyed = nullptr;
    ~Tally() {
        ++destroyed;
        currentWhenDestroyed = Engine::CurrentOrNull();
    }
};

// What one engine's run changes must not be there for the next engine: its own state, its data,
// content and video folders, the pictures it registered, and a request it left pending.
TEST(EngineServicesTest, ANewEngineStartsWithNoneOfWhatTheEngineBeforeItLeft) {
    const std::filesystem::path contentWithoutEngine = Application::ContentFolder();
    std::optional<HttpRequest> leftPending;
    Tally::destroyed = 0;
    {
        HeadlessPlatform first;
        first.UseTemporaryDataFolder();
        Application::SetContentFolder("/elsewhere/content");
        VideoFolder::SetPath("/elsewhere/videos");
        PictureFiles::Register("thumbnail", "/elsewhere/thumbnail.png");
        EngineServices::Current().Get<Tally>().count = 3;
        // No backend: it fails at once, and waits for the next look to be handed over.
        leftPending = Http::Post("http://localhost/never", HttpForm());
        EXPECT_EQ(&EngineServices::Current(), &first.engine().Services());
        EXPECT_EQ(Http::InFlight(), 1);
        EXPECT_EQ(EngineServices::Current().Get<Tally>().count, 3);
        EXPECT_TRUE(DataFolder::CurrentOverride());
        EXPECT_EQ(Application::ContentFolder(), "/elsewhere/content");
    }
    // Gone with its engine, while that engine was still the current one.
    EXPECT_EQ(Tally::destroyed, 1);
    EXPECT_NE(Tally::currentWhenDestroyed, nullptr);

    HeadlessPlatform second;
    EXPECT_EQ(EngineServices::Current().Find<Tally>(), nullptr);
    EXPECT_EQ(EngineServices::Current().Get<Tally>().count, 0);
    EXPECT_EQ(Http::InFlight(), 0);
    EXPECT_FALSE(DataFolder::CurrentOverride());
    EXPECT_EQ(Application::ContentFolder(), contentWithoutEngine);
    EXPECT_EQ(VideoFolder::Path(), "content/video");
    EXPECT_TRUE(PictureFiles::Names().empty());
}

TEST(EngineServicesTest, EachEngineHasItsOwnStateWhileBothLive) {
    HeadlessPlatform older;
    Engine& first = older.engine();
    first.Services().Get<Tally>().count = 1;
    HeadlessPlatform newer;
    // Outside a frame the newest engine is the current one; its state is its own.
    EXPECT_EQ(EngineServices::Current().Get<Tally>().count, 0);
    EXPECT_EQ(first.Services().Get<Tally>().count, 1);
}

}  // namespace
}  // namespace zimbly
