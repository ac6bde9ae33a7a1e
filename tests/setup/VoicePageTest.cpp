#include "setup/VoicePage.h"
#include "speech/Speaker.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace lz;

// The tab over a real speaker whose sound goes to a folder: shown, it names the
// voice found, and «Probar» says the sample at the volume and speed it shows.
TEST(VoicePage, NamesTheVoiceAndProbarSaysTheSampleWithWhatItShows) {
    QTemporaryDir folder;
    speech::Speaker speaker(folder.path().toStdString());
    std::vector<speech::Spoken> said;
    QObject::connect(&speaker, &speech::Speaker::finished,
                     [&](const speech::Spoken& s) { said.push_back(s); });
    VoicePage page([&]() -> speech::Speaker& { return speaker; });
    page.setValues({true, false, QStringLiteral("voz"), 80, 100, false});
    EXPECT_FALSE(page.bProbar->isEnabled());
    page.show();
    const QDeadlineTimer opened(10000);
    while (!page.bProbar->isEnabled() && !opened.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(page.bProbar->isEnabled()) << page.lbVozEstado->text().toStdString();
    EXPECT_TRUE(page.lbVozEstado->text().startsWith(QStringLiteral("Voz: ")))
        << page.lbVozEstado->text().toStdString();
    EXPECT_NE(-1, page.lbVozEstado->text().indexOf(QStringLiteral("es-419")));

    page.vVozVelocidad->setValue(200);
    QTest::mouseClick(page.bProbar, Qt::LeftButton);
    const QDeadlineTimer done(20000);
    while (said.empty() && !done.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(1u, said.size());
    EXPECT_TRUE(said[0].text.startsWith(QStringLiteral("Café molido")));
    EXPECT_FALSE(said[0].outcome.stopped);
    // The engine's own speed says the sample in some five seconds; twice as fast, in half.
    EXPECT_GT(said[0].outcome.seconds, 1.0);
    EXPECT_LT(said[0].outcome.seconds, 4.0);

    // Voice off: its choices are greyed but kept.
    page.vVoz->setChecked(false);
    EXPECT_FALSE(page.vVozVolumen->isEnabled());
    EXPECT_FALSE(page.vCodigoVoz->isEnabled());
    EXPECT_EQ(200, page.values().rate);
    EXPECT_FALSE(page.values().on);
}
