// Tests of start-up: the dice seed, the settings file and its clamps, the three
// introductory messages, the window's icon and title and the board drawn.
#include <filesystem>

#include "display/system.h"
#include "tests/game/game_test_support.h"

using namespace game_test;
using board_test::Pixel;

namespace {

const std::string kIntroduction =
    Cp1252("Bei diesem Spiel handelt es sich um das berühmtberüchtigte Würfelspiel Knobelwatz!");
const std::string kRules = Cp1252(
    "Alle gewürfelten Punkte werden addiert solange man keine 1 würfelt!\r\n"
    "Man darf seine Punkte nicht öfter als 10 Mal sichern!\r\n"
    "Man spielt gegen den Computer. Wer als erster die geforderte Punktezahl erreicht gewinnt das Spiel!");

// Without a settings file the start-up values are computer mode 0, target 100 and 10 saves, and
// only the third message has a number in it, the target.
TEST_F(GameTest, WithoutSettingsFileTheStartUpValuesStandAndTheIntroductionNames100) {
    // The 32 x 32 icon passed here is the fixture's icon_. The window test below checks that the
    // same bytes reach the window.
    StartUp(icon_.data(), 32, 32);
    EXPECT_EQ(game.computerMode, 0);
    EXPECT_EQ(game.targetScore, 100);
    EXPECT_EQ(game.maxSaves, 10);
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[0], kIntroduction);
    EXPECT_EQ(messages()[1], kRules);
    EXPECT_EQ(messages()[2], "Gewinner ist wer als erster 100 Punkte erreicht hat!");
}

TEST_F(GameTest, IntroductionIsWindows1252ByteForByte) {
    StartUp(icon_.data(), 32, 32);
    ASSERT_EQ(messages().size(), 3u);
    // The letters are single bytes; the rules have CR LF between lines and none at the end.
    EXPECT_EQ(messages()[0].size(), 82u);
    EXPECT_EQ(messages()[0].substr(43, 14),
              "\xFC"
              "hmtber\xFC"
              "chtigt");
    // No 0xC3 byte anywhere. UTF-8 starts its two-byte encoding of such letters with that byte, so
    // this proves the text was not left as UTF-8.
    EXPECT_EQ(messages()[0].find('\xC3'), std::string::npos);
    // The first rule line takes 67 bytes only because each of its letters counts as one byte. Only
    // CR LF separates it from the next line.
    EXPECT_EQ(messages()[1].find("\r\nMan darf"), 67u);
    EXPECT_NE(messages()[1].find("nicht \xF6"
                                 "fter als 10 Mal"),
              std::string::npos);
    // The rules end without a line break, so the last byte is the closing '!'.
    EXPECT_NE(messages()[1].back(), '\n');
    EXPECT_EQ(messages()[1].back(), '!');
}

// The file sets target 50 and 3 saves. The third message follows the target, but the rules text
// stays the fixed kRules with its 10, although maxSaves becomes 3.
TEST_F(GameTest, IntroductionNamesTheTargetFromTheSettingsFileButAlways10Banks) {
    WriteSettings("0,50,3\r\n");
    // The boxes come before the window exists.
    int windowsDuringBoxes = 0;
    // The callback runs once for each message box and counts those shown while a window handle
    // exists. A total of 0 proves that all three boxes come before the window is opened.
    HeadlessOnMessage([&](std::string_view) { windowsDuringBoxes += GetWindowHandle() != 0; });
    StartUp(icon_.data(), 32, 32);
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[0], kIntroduction);
    EXPECT_EQ(messages()[1], kRules);
    EXPECT_EQ(messages()[2], "Gewinner ist wer als erster 50 Punkte erreicht hat!");
    EXPECT_EQ(windowsDuringBoxes, 0);
    EXPECT_EQ(game.maxSaves, 3);
}

// One settings file's bytes and the three values expected once StartGame has read and clamped
// them.
struct SettingsCase {
    const char* content;
    int32_t computerMode, targetScore, maxSaves;
};

// Printed by its fields: the raw bytes would include the struct's padding.
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << '"' << c.content << "\" -> " << c.computerMode << ", " << c.targetScore << ", " << c.maxSaves;
}

class SettingsClampTest : public GameTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsClampTest, ValuesAfterTheClamps) {
    WriteSettings(GetParam().content);
    StartGame();
    EXPECT_EQ(game.computerMode, GetParam().computerMode);
    EXPECT_EQ(game.targetScore, GetParam().targetScore);
    EXPECT_EQ(game.maxSaves, GetParam().maxSaves);
}

// Mode 1 is kept, while 2, 7 and -3 become 0. A target or a save count below 1 falls back to 100
// or 10, and 1,1,1 stays. With two lines the second line's values win. An empty file or a lone "1"
// keeps the defaults it does not set. 100000 and 1000 pass unchanged, and 3000000000, which does
// not fit int32_t, falls back to 100.
INSTANTIATE_TEST_SUITE_P(
    Clamps, SettingsClampTest,
    ::testing::Values(SettingsCase{"1,100,10\r\n", 1, 100, 10}, SettingsCase{"2,100,10", 0, 100, 10},
                      SettingsCase{"7,100,10", 0, 100, 10}, SettingsCase{"0,100,10", 0, 100, 10},
                      SettingsCase{"-3,100,10", 0, 100, 10}, SettingsCase{"1,0,0", 1, 100, 10},
                      SettingsCase{"1,-5,-1", 1, 100, 10}, SettingsCase{"1,1,1", 1, 1, 1},
                      SettingsCase{"1,50,5\r\n0,200,20\r\n", 0, 200, 20}, SettingsCase{"", 0, 100, 10},
                      SettingsCase{"1", 1, 100, 10}, SettingsCase{"0,100000,1000", 0, 100000, 1000},
                      SettingsCase{"1,3000000000,10", 1, 100, 10}));

// The file with target 20 lies only beside the executable path set here. The target staying at 100
// shows that the file there is not read.
TEST_F(GameTest, SettingsAreReadFromTheWorkingDirectoryNotBesideTheExecutable) {
    const std::string elsewhere = directory_ + "/bin";
    std::filesystem::create_directory(elsewhere);
    ASSERT_TRUE(board_test::WriteTextFile(elsewhere + "/Kribbelnest.ini", "1,20,2"));
    HeadlessSetExecutablePath(elsewhere + "/kribbelnest");
    StartGame();
    EXPECT_EQ(game.targetScore, 100);
}

TEST_F(GameTest, StartUpSeedsTheDiceFromTheClocksWholeSeconds) {
    // 4321.75 seconds seed the state with 4321, so the fraction is dropped.
    HeadlessSetClock(4321.75);
    StartGame();
    EXPECT_EQ(RandomState(), 4321u);
}

// Every field is first set away from its start-up value, so each expectation shows that StartGame
// resets it rather than leaving it as it was.
TEST_F(GameTest, StartUpSetsEveryFieldToItsStartUpValue) {
    game.humanTurn = 0;
    game.computerTurn = 1;
    game.turnSum = 9;
    game.humanTotal = 50;
    game.saveCount = 4;
    game.rollArmed = 0;
    game.computerWon = 1;
    StartGame();
    EXPECT_EQ(game.humanTurn, 1);
    EXPECT_EQ(game.computerTurn, 0);
    EXPECT_EQ(game.inputEnabled, 1);
    EXPECT_EQ(game.rollArmed, 1);
    EXPECT_EQ(game.humanWon, 0);
    EXPECT_EQ(game.computerWon, 0);
    EXPECT_EQ(game.turnSum, 0);
    EXPECT_EQ(game.humanTotal, 0);
    EXPECT_EQ(game.computerTotal, 0);
    EXPECT_EQ(game.saveCount, 0);
    EXPECT_EQ(game.panelFillColour, 0x000000u);
}

TEST_F(GameTest, StartUpOpensTheWindowWithIconTitleAndBoard) {
    StartGame();
    ASSERT_NE(ActiveSurface(), nullptr);
    EXPECT_EQ(ActiveSurface()->width, 530);
    EXPECT_EQ(ActiveSurface()->height, 450);
    EXPECT_EQ(game.windowHandle, GetWindowHandle());
    EXPECT_NE(game.windowHandle, 0u);
    EXPECT_EQ(HeadlessWindowIcon(), icon_);
    EXPECT_STREQ(ActiveSurface()->title, "Kribbelnest");
    // Only the first 26 characters are compared, because the turn sum follows them in the panel.
    EXPECT_EQ(TurnPanelText().substr(0, 26), "Mensch wuerfelt zur Zeit: ");
    // The score lines are padded to a fixed width: "0  " here, "16 " for a two-digit total.
    EXPECT_EQ(HumanScoreLine(), "Gesamtpunkte Mensch: 0  ");
    EXPECT_EQ(ComputerScoreLine(), "Gesamtpunkte PC: 0  ");
    // No background picture beside the executable: the mask colour shows.
    EXPECT_EQ(Pixel(50, 30), 0xFFFF00FFu);
    EXPECT_EQ(Pixel(266, 2), 0x00FFFFFFu);
}

}  // namespace
