/*
 * Checks message boxes at two levels. The first tests call showMessage while a
 * ScopedMessageService routes it to a RecordingMessageService, so no window opens and the flags,
 * title and text can be read back, or an answer queued beforehand. The later tests raise real
 * QMessageBox windows. One lets QtMessageService::show block and clicks a button from a timer; the
 * other takes a box from makeMessageBox, sends it keys and clicks itself, and reads the result
 * with messageBoxAnswer once the box has closed.
 */
#include "screen/MessageBox.h"
#include "screen/Cursor.h"
#include "screen/RecordingMessageService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace lz {
namespace {

TEST(MessageBoxHelper, AddsSystemModalKeepsTheCallersFlagsAndDefaultsTheTitle) {
    const struct {
        unsigned flags;
        const char* title; // null: the default title
        // The caller's flags with 0x1000 joined by OR: IconError's 0x10 arrives as 0x1010, and a
        // caller that already passed mb::SystemModal still gives 0x1124, not 0x2124.
        unsigned shown;
        const char* shownTitle;
    } cases[] = {
        {mb::IconInformation, nullptr, 0x1040, "Aviso del sistema"},
        {mb::IconError, "Error", 0x1010, "Error"},
        {mb::Question, "Salir", 0x1124, "Salir"},
        {mb::Question | mb::SystemModal, "Salir", 0x1124, "Salir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        RecordingMessageService boxes;
        ScopedMessageService use(boxes);
        if (c.title)
            showMessage(QStringLiteral("texto"), QString::fromUtf8(c.title), c.flags);
        else
            showMessage(QStringLiteral("texto"), DefaultMessageTitle, c.flags);
        ASSERT_EQ(1, boxes.boxes().size());
        EXPECT_EQ(c.shown, boxes.boxes()[0].flags);
        EXPECT_EQ(QString::fromUtf8(c.shownTitle), boxes.boxes()[0].title);
        EXPECT_EQ(QStringLiteral("texto"), boxes.boxes()[0].text);
    }
}

TEST(MessageBoxHelper, PutsTheDefaultCursorBackBeforeTheBoxShows) {
    RecordingMessageService boxes;
    ScopedMessageService use(boxes);
    // Starts as true, so the test also fails if the callback is not run at all.
    bool overridden = true;
    // Runs while showMessage is under way; looking after it returns could not tell whether the
    // cursor changed before the box or after it.
    boxes.onShow([&](const RecordingMessageService::Box&) {
        overridden = QGuiApplication::overrideCursor() != nullptr;
    });
    setScreenCursor(ScreenCursor::Hourglass);
    // Proves the hourglass really set an override cursor; without that the check in the callback
    // would pass for nothing.
    ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
    showMessage(QStringLiteral("texto"));
    EXPECT_FALSE(overridden);
    EXPECT_EQ(ScreenCursor::Default, screenCursor());
}

TEST(MessageBoxHelper, AnswersQueuedThenTheBoxsOwnDefault) {
    RecordingMessageService boxes;
    ScopedMessageService use(boxes);
    // One answer for three boxes: the first takes the queued Yes, the second finds the queue empty
    // and falls back to No, the default button in mb::Question, and the third has just OK to give.
    boxes.queueAnswer(mb::IdYes);
    EXPECT_EQ(mb::IdYes, showMessage(QStringLiteral("¿?"), QStringLiteral("Salir"), mb::Question));
    EXPECT_EQ(mb::IdNo, showMessage(QStringLiteral("¿?"), QStringLiteral("Salir"), mb::Question));
    EXPECT_EQ(mb::IdOk, showMessage(QStringLiteral("ok")));
}

// The real box, answered by clicking it once it is up.
TEST(QtMessageService, ShowsTheFlagsAsIconButtonsAndDefaultAndBreaksLinesAtCR) {
    const struct {
        unsigned flags;
        QMessageBox::Icon icon;
        int buttons;
        // Position in box->buttons(): for 0x1124, 0 is Yes and 1 is No.
        int clickIndex;
        int answer;
    } cases[] = {
        {0x1040, QMessageBox::Information, 1, 0, mb::IdOk},
        {0x1010, QMessageBox::Critical, 1, 0, mb::IdOk},
        {0x1124, QMessageBox::Question, 2, 0, mb::IdYes},
        {0x1124, QMessageBox::Question, 2, 1, mb::IdNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        QString text, title, defaultButton;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        bool onTop = false, modal = false;
        // show() does not return until the box is answered, so the click has to come from a timer
        // that its event loop serves.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            // Copied out before the click, because the click ends show() and nothing here holds
            // the box afterwards.
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons().size();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
            modal = box->windowModality() == Qt::ApplicationModal;
            box->buttons()[c.clickIndex]->click();
        });
        poll.start();
        QtMessageService service;
        const int answer = service.show(QStringLiteral("Error 335544721\rSin red"),
                                        QStringLiteral("Aviso del sistema"), c.flags);
        EXPECT_EQ(c.answer, answer);
        EXPECT_EQ(QStringLiteral("Error 335544721\nSin red"), text);
        EXPECT_EQ(QStringLiteral("Aviso del sistema"), title);
        EXPECT_EQ(c.icon, icon);
        EXPECT_EQ(c.buttons, buttons);
        EXPECT_TRUE(onTop);
        EXPECT_TRUE(modal);
        if (c.buttons == 2) {
            EXPECT_EQ(QStringLiteral("No"), defaultButton);
        }
    }
}

// A scanner types like a keyboard: after someone touched the exit corner, the
// next customer's code must not answer the question, and its closing Enter
// takes the default No.
TEST(QtMessageService, TheScannersKeysNeverAnswerAndEnterTakesTheDefault) {
    // The default comes from the flags: mb::Question includes No as default, while mb::YesNo
    // without a default-button flag leaves the first button, Yes.
    const struct {
        const char* name;
        unsigned flags;
        int onEnter;
    } cases[] = {
        {"No by default", mb::Question | mb::SystemModal, mb::IdNo},
        {"Yes by default", mb::YesNo | mb::IconQuestion, mb::IdYes},
        {"OK", mb::IconInformation, mb::IdOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The box is shown without running its own loop, so the test keeps control and can send
        // keys between checks.
        const auto box = makeMessageBox(QStringLiteral("¿Desea salir del sistema?"),
                                        QStringLiteral("Salir"), c.flags);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        QList<QWidget*> targets{box.get()};
        for (QAbstractButton* b : box->buttons()) {
            targets << b;
            // An ampersand would give the button a mnemonic, and Alt with that letter would click
            // it.
            EXPECT_FALSE(b->text().contains(QLatin1Char('&'))) << b->text().toStdString();
        }
        for (QWidget* target : targets) {
            QTest::keyClicks(target, QStringLiteral("S7501SIsiNnAa 0"));
            for (Qt::Key key : {Qt::Key_S, Qt::Key_N, Qt::Key_Y, Qt::Key_Tab, Qt::Key_Space})
                for (Qt::KeyboardModifiers mods :
                     {Qt::NoModifier, Qt::AltModifier, Qt::ShiftModifier})
                    QTest::keyClick(target, key, mods);
            // Built by hand to carry the letter as text with no known key code, a form that a
            // check of key codes alone would miss.
            QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                               QStringLiteral("í"));
            QApplication::sendEvent(target, &accented);
        }
        // A mnemonic clicks its button after a short animation: give it the time.
        QTest::qWait(150);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(nullptr, box->clickedButton());
        // Sent to the last button, whichever is the default, so that with Yes as default the
        // answer shows Enter follows the default and not the button that got the key.
        QTest::keyClick(box->buttons().last(), Qt::Key_Return);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(c.onEnter, messageBoxAnswer(*box));
    }
    // Escape answers No, the mouse can still pick Yes.
    for (const auto& [pick, answer] : {std::pair{"escape", mb::IdNo}, std::pair{"Sí", mb::IdYes}}) {
        SCOPED_TRACE(pick);
        const auto box = makeMessageBox(QStringLiteral("¿?"), QStringLiteral("Salir"),
                                        mb::Question | mb::SystemModal);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        if (QString::fromUtf8(pick) == QStringLiteral("escape")) {
            QTest::keyClick(box.get(), Qt::Key_Escape);
        } else {
            QAbstractButton* yes = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Sí"))
                    yes = b;
            ASSERT_NE(nullptr, yes);
            QTest::mouseClick(yes, Qt::LeftButton);
        }
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(answer, messageBoxAnswer(*box));
    }
}

} // namespace
} // namespace lz
