/*
 * Checks how SpeechMode decides which codes it takes for itself, when it is active and when it
 * falls back to its settings. Codes go in through takeCode, whose false leaves the code to the
 * lookup, and answers through answer. The end timer is fired by hand, so no test waits for it to
 * run out.
 */
#include "speech/SpeechMode.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace lz::speech {
namespace {

// The mode over a real speaker whose sound goes to a folder nobody reads:
// what it decides is checked, not what is heard.
class SpeechModeTest : public ::testing::Test {
protected:
    // The tests' expected values rest on these: the code "voz" and a starting volume of 60.
    SpeechSettings settings(bool always = false) {
        SpeechSettings s;
        s.on = true;
        s.always = always;
        s.code = QStringLiteral("voz");
        s.volume = 60;
        return s;
    }
    QTemporaryDir folder;
    // Must stay below the folder, whose path it needs when it is built.
    Speaker speaker{folder.path().toStdString()};
};

TEST_F(SpeechModeTest, TheCardStartsItRepeatsAndAMinuteWithoutAScanEndsIt) {
    SpeechMode mode(speaker, settings());
    // Before the card nothing is said, and the codes are the lookup's.
    EXPECT_FALSE(mode.active());
    mode.answer(QStringLiteral("Pan. diez pesos."));
    EXPECT_TRUE(mode.lastAnswer().isEmpty());
    EXPECT_FALSE(mode.takeCode(QString()));
    // A code that merely begins with the card's is not taken.
    EXPECT_FALSE(mode.takeCode(QStringLiteral("vozz")));

    // Upper case matches the lower-case code in the settings.
    EXPECT_TRUE(mode.takeCode(QStringLiteral("VOZ")));
    EXPECT_TRUE(mode.active());
    EXPECT_EQ(SpeechMode::EndMs, mode.endTimer().interval());
    EXPECT_TRUE(mode.endTimer().isEnabled());
    mode.answer(QStringLiteral("Pan. diez pesos."));
    EXPECT_EQ(QStringLiteral("Pan. diez pesos."), mode.lastAnswer());
    // The card again, or Enter on nothing: the last answer once more, no lookup.
    EXPECT_TRUE(mode.takeCode(QStringLiteral("voz")));
    EXPECT_TRUE(mode.takeCode(QString()));
    EXPECT_FALSE(mode.takeCode(QStringLiteral("7501000000005")));
    EXPECT_EQ(QStringLiteral("Pan. diez pesos."), mode.lastAnswer());

    // Steps of 20: 60 goes to 80, then 100. A third one is still taken but leaves the volume at
    // 100.
    EXPECT_TRUE(mode.takeCode(QStringLiteral("voz+")));
    EXPECT_TRUE(mode.takeCode(QStringLiteral("voz+")));
    EXPECT_EQ(100, mode.volume());
    EXPECT_TRUE(mode.takeCode(QStringLiteral("voz+")));
    EXPECT_EQ(100, mode.volume());

    mode.endTimer().fire();
    EXPECT_FALSE(mode.active());
    EXPECT_FALSE(mode.endTimer().isEnabled());
    // The end drops the raised volume and the last answer, so an empty code is refused again.
    EXPECT_EQ(60, mode.volume());
    EXPECT_TRUE(mode.lastAnswer().isEmpty());
    EXPECT_FALSE(mode.takeCode(QString()));
}

TEST_F(SpeechModeTest, EachScanCountsTheMinuteAgain) {
    SpeechMode mode(speaker, settings());
    mode.takeCode(QStringLiteral("voz"));
    // Shortened so that the full interval found afterwards can only have been set by answer.
    mode.endTimer().setInterval(1);
    mode.answer(QStringLiteral("No encontrado."));
    EXPECT_EQ(SpeechMode::EndMs, mode.endTimer().interval());
    EXPECT_GT(mode.endTimer().remainingTime(), SpeechMode::EndMs - 1000);
}

TEST_F(SpeechModeTest, AlwaysOnNeedsNoCardButStillGivesTheVolumeBack) {
    SpeechMode mode(speaker, settings(true));
    EXPECT_TRUE(mode.active());
    mode.takeCode(QStringLiteral("voz-"));
    // One step down from 60.
    EXPECT_EQ(40, mode.volume());
    mode.answer(QStringLiteral("No encontrado."));
    mode.endTimer().fire();
    EXPECT_TRUE(mode.active());
    EXPECT_EQ(60, mode.volume());
}

TEST_F(SpeechModeTest, SpeechOffTakesNoCodeAndSaysNothing) {
    SpeechSettings off = settings();
    off.on = false;
    // Set along with the switch off, to show that off wins over always.
    off.always = true;
    SpeechMode mode(speaker, off);
    EXPECT_FALSE(mode.takeCode(QStringLiteral("voz")));
    EXPECT_FALSE(mode.takeCode(QString()));
    mode.answer(QStringLiteral("No encontrado."));
    EXPECT_FALSE(mode.active());
    EXPECT_TRUE(mode.lastAnswer().isEmpty());
}

} // namespace
} // namespace lz::speech
