#include "scoring/DisplayPreviousRating.h"

#include "ScoringTestScene.h"
#include "engine/ui/Image.h"
#include "game_state/Helpers.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"

#include <set>
#include <tuple>

namespace zimbly {
namespace {

class DisplayPreviousRatingTest : public testing::ScoringTestScene {
protected:
    void SetUp() override {
        ScoringTestScene::SetUp();
        addToScene = [this](Scene& scene) {
            GameObject* object = scene.CreateObject("Previous Rating", canvas);
            rating = &object->AddComponent<DisplayPreviousRating>();
            for (auto& star : rating->stars) star = &scene.CreateObject("Star", object)->AddComponent<Image>();
            if (withPlate) rating->plate = object->AddComponent<Image>();
        };
    }
    // Which stars are gold, left to right.
    std::vector<bool> Gold() {
        std::vector<bool> gold;
        for (auto& star : rating->stars) gold.push_back(star->color == rating->colour_star);
        return gold;
    }
    DisplayPreviousRating* rating = nullptr;
    bool withPlate = false;
};

TEST_F(DisplayPreviousRatingTest, ShowsTheStarsOfTheRecordsScore) {
    Load(1);
    manager().isLoggedIn = true;
    EXPECT_EQ(rating->colour_no_star, Color::FromBytes(0, 0, 0, 70));
    EXPECT_EQ(rating->colour_star, Color::FromBytes(254, 207, 88, 255));
    struct Case {
        int score;
        std::vector<bool> gold;
    };
    const Case cases[] = {{0, {false, false, false}}, {100, {true, false, false}}, {250, {true, true, false}},
                          {300, {true, true, true}},  {99, {false, false, false}}, {200, {true, true, false}}};
    for (const Case& c : cases) {
        manager().GetActiveLevelProgress()->Score = c.score;
        rating->ShowStars();
        EXPECT_EQ(Gold(), c.gold) << c.score;
    }
    // Not logged in: shadows only, whatever the record holds.
    manager().isLoggedIn = false;
    rating->ShowStars();
    EXPECT_EQ(Gold(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(rating->stars[0]->color, rating->colour_no_star);
}

TEST_F(DisplayPreviousRatingTest, ShowsThemWhenTheSceneStarts) {
    // The manager survives the scene change, so a second load starts with its record in place.
    Load(0);
    manager().isLoggedIn = true;
    manager().GetActiveLevelProgress()->Score = 250;
    engine().LoadScene("Level");
    platform.StepFrames(2);
    EXPECT_EQ(Gold(), (std::vector<bool>{true, true, false}));
}

// Every topic of both courses: each star, earned or not, stands out by 3:1 from what is right
// behind it, the plate where it shows, else each of the topic's sky and ground colours.
TEST_F(DisplayPreviousRatingTest, TheStarsReadOnEveryTopicsColours) {
    withPlate = true;
    Load(0);
    manager().isLoggedIn = true;
    std::set<std::tuple<std::string, std::string, std::string>> topics;
    for (const auto* course : {&SamplerLevelData::courseEasy, &SamplerLevelData::courseHard}) {
        LevelList levels;
        ASSERT_TRUE(ProcessLevelData(*course, levels).status.ok());
        for (const auto& level : levels) topics.insert({level->TopicColor, level->TopicColor2, level->TopicColorGround});
    }
    ASSERT_GE(topics.size(), 6u);
    auto record = manager().GetActiveLevelProgress();
    for (const auto& [sky, sky2, ground] : topics) {
        record->TopicColor = sky;
        record->TopicColor2 = sky2;
        record->TopicColorGround = ground;
        for (int score : {0, 300}) {
            record->Score = score;
            rating->ChooseBacking();
            std::vector<Color> behind;
            if (rating->PlateShown()) {
                EXPECT_TRUE(rating->plate->Enabled());
                behind.push_back(rating->plate->color);
            } else {
                EXPECT_FALSE(rating->plate->Enabled());
                for (const std::string& hex : {sky, sky2, ground}) behind.push_back(*Helpers::HexToColor(hex));
            }
            for (const Color& background : behind) {
                const float contrast = ContrastRatio(Over(rating->stars[1]->color, background), background);
                EXPECT_GE(contrast, 3) << sky << " " << sky2 << " " << ground << " score " << score;
            }
        }
    }
    // The shadow on a pale sky is the case the plate is for; a plain dark topic needs none for gold
    // alone, but the shadow never reads by itself.
    const Color pale = *Helpers::HexToColor("D1E7C1");
    EXPECT_LT(ContrastRatio(Over(rating->colour_no_star, pale), pale), 3);
    EXPECT_LT(ContrastRatio(Over(rating->colour_star, pale), pale), 3);
}

TEST_F(DisplayPreviousRatingTest, ContrastAsTheEyeWeighsIt) {
    EXPECT_NEAR(ContrastRatio(Color::Black(), Color::White()), 21, 0.01f);
    EXPECT_NEAR(ContrastRatio(Color::White(), Color::White()), 1, 0.001f);
    // A middle grey against white, the textbook 4.5:1 pair.
    EXPECT_NEAR(ContrastRatio(Color::FromBytes(118, 118, 118), Color::White()), 4.54f, 0.02f);
    EXPECT_EQ(Over(Color{0, 0, 0, 0.5f}, Color::White()), (Color{0.5f, 0.5f, 0.5f, 1}));
}

// Where the stars read on the topic's colours as they are, the row needs no plate.
TEST_F(DisplayPreviousRatingTest, NoPlateWhereTheStarsReadWithout) {
    withPlate = true;
    Load(0);
    manager().isLoggedIn = true;
    rating->colour_no_star = Color::White();
    auto record = manager().GetActiveLevelProgress();
    record->TopicColor = record->TopicColor2 = record->TopicColorGround = "202020";
    rating->ChooseBacking();
    EXPECT_FALSE(rating->PlateShown());
    EXPECT_EQ(rating->stars[0]->color, Color::White());
    // A colour that is not one: the plate, to be safe.
    record->TopicColorGround = "green";
    rating->ChooseBacking();
    EXPECT_TRUE(rating->PlateShown());
}

}  // namespace
}  // namespace zimbly
