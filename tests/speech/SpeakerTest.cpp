/*
 * Has a real Speaker say short Spanish texts and measures the sound it writes to a folder. A test
 * asks for a text, handles events until enough finished signals have put their records in a list,
 * then reads the WAV files back for length and loudness. Files are numbered from 1 and the list
 * from 0, so capture(1) goes with done[0].
 */
#include "speech/Speaker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace lz::speech {
namespace {

// Handles events until the condition holds, 20 s at most.
template <typename Condition> bool waitFor(Condition condition) {
    const QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, since the last events handled may have made it true just as the time ran
    // out.
    return condition();
}

struct Wav {
    int rate = 0;
    std::vector<std::int16_t> samples;
    double seconds() const { return rate ? double(samples.size()) / rate : 0; }
    // Root mean square over 32768, so samples all at 16384 give 0.5. No samples give 0 instead of
    // a division by zero.
    double rms() const {
        double sum = 0;
        for (std::int16_t s : samples)
            sum += double(s) * s;
        return samples.empty() ? 0 : std::sqrt(sum / double(samples.size())) / 32768.0;
    }
};

// Takes 44 bytes as header and the rest as 16-bit samples, counted from the file's size. A shorter
// file gives an empty Wav, with rate, length and loudness 0.
Wav readWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    Wav w;
    if (bytes.size() < 44)
        return w;
    // Low byte first: 34, 86 and 0 give 34 + 86 * 256 = 22050. The unsigned casts keep bytes over
    // 127 from turning negative.
    w.rate =
        int(std::uint8_t(bytes[24]) | std::uint8_t(bytes[25]) << 8 | std::uint8_t(bytes[26]) << 16);
    w.samples.resize((bytes.size() - 44) / 2);
    std::memcpy(w.samples.data(), bytes.data() + 44, w.samples.size() * 2);
    return w;
}

const QString Coffee = QStringLiteral(
    "Café molido cuatrocientos gramos. ochenta y siete pesos con setenta y cinco centavos.");

// The real engine, its sound written where the tests can measure it.
class SpeakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        speaker = std::make_unique<Speaker>(folder.path().toStdString());
        QObject::connect(speaker.get(), &Speaker::finished,
                         [this](const Spoken& s) { done.push_back(s); });
        ASSERT_TRUE(speaker->waitOpened(10000));
        ASSERT_TRUE(speaker->available()) << speaker->problem().toStdString();
    }
    std::filesystem::path capture(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "voz-%03d.wav", n);
        return folder.path().toStdString() + "/" + name;
    }

    // Declared before the speaker, so the folder is removed only after the speaker is destroyed.
    QTemporaryDir folder;
    std::unique_ptr<Speaker> speaker;
    std::vector<Spoken> done;
};

TEST_F(SpeakerTest, ASpanishVoiceSaysTheTextAtThePaceItPlays) {
    EXPECT_NE(speaker->voice().indexOf(QStringLiteral("es-419")), -1)
        << speaker->voice().toStdString();
    const auto asked = std::chrono::steady_clock::now();
    speaker->say(Coffee, {80, 100});
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_FALSE(done[0].outcome.stopped);
    EXPECT_GT(done[0].firstSound, 0);
    EXPECT_LT(done[0].firstSound, 1.0);
    const Wav wav = readWav(capture(1));
    // Some twelve words a second at the voice's own speed: four to eight seconds.
    EXPECT_GT(wav.seconds(), 3.0);
    EXPECT_LT(wav.seconds(), 9.0);
    EXPECT_NEAR(wav.seconds(), done[0].outcome.seconds, 0.05);
    EXPECT_GT(wav.rms(), 0.02) << "the sound is all but silent";
    // Played, not only written: the call took the sound's own time.
    EXPECT_GT(took, wav.seconds() - 0.2);
}

TEST_F(SpeakerTest, ANewTextStopsTheOneBeingSaidAtOnce) {
    speaker->say(Coffee, {80, 100});
    ASSERT_TRUE(waitFor([&] {
        // Half a second of it written (a missing file's size is no size).
        std::error_code e;
        // With the error code a missing file does not throw. Past the 44-byte header, 22050 bytes
        // are 11025 samples, half a second at 22050 a second.
        const auto size = std::filesystem::file_size(capture(1), e);
        return !e && size > 44 + 22050;
    }));
    speaker->say(QStringLiteral("No encontrado."), {80, 100});
    // The text cut short reports too, and first, so two records are due.
    ASSERT_TRUE(waitFor([&] { return done.size() == 2; }));
    EXPECT_TRUE(done[0].outcome.stopped);
    EXPECT_GE(done[0].stopDelay, 0);
    EXPECT_LT(done[0].stopDelay, 0.15);
    // The whole text must last over 3 seconds in the test above, so less means it was cut.
    EXPECT_LT(readWav(capture(1)).seconds(), 3.0);
    EXPECT_FALSE(done[1].outcome.stopped);
    EXPECT_EQ(QStringLiteral("No encontrado."), done[1].text);
    // A text queued after another waits for it; a stop drops what is queued.
    speaker->say(QStringLiteral("uno"), {80, 100});
    speaker->sayAfter(QStringLiteral("dos"), {80, 100});
    ASSERT_TRUE(waitFor([&] { return done.size() == 4; }));
    EXPECT_EQ(QStringLiteral("dos"), done[3].text);
    EXPECT_FALSE(done[2].outcome.stopped);
}

TEST_F(SpeakerTest, TheVolumeAndTheSpeedReachTheSound) {
    const QString text = QStringLiteral("ciento tres pesos con veinticuatro centavos");
    speaker->say(text, {100, 100});
    // Waiting here keeps the second text from stopping the first, whose full length is compared
    // below.
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }));
    speaker->say(text, {30, 200});
    ASSERT_TRUE(waitFor([&] { return done.size() == 2; }));
    const Wav loud = readWav(capture(1)), quiet = readWav(capture(2));
    EXPECT_LT(quiet.rms(), loud.rms() * 0.5);
    EXPECT_LT(quiet.seconds(), loud.seconds() * 0.7);
}

} // namespace
} // namespace lz::speech
