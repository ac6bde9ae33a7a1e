#include "screen/MessageBox.h"

#include "screen/Application.h"
#include "screen/Cursor.h"
#include "screen/IdleTimeout.h"
#include "screen/ShadowLabel.h"
#include "screen/StateReport.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace lz {

namespace {

QtMessageService& realService() {
    static QtMessageService service;
    return service;
}

MessageService* g_service = nullptr;

QMessageBox::Icon iconFor(unsigned flags) {
    switch (flags & 0xF0) {
    case mb::IconError:
        return QMessageBox::Critical;
    case mb::IconQuestion:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case mb::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Swallows the keys a scanner might send to an open box: only Enter (the
// default button) and Escape (the escape button) answer it.
class KeyGuard : public QObject {
public:
    KeyGuard(QMessageBox& box, QAbstractButton& byDefault, QAbstractButton& onEscape)
        : QObject(&box), m_default(byDefault), m_escape(onEscape) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            // Claimed, so no shortcut of the box (mnemonic or copy) fires.
            event->accept();
            return true;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                m_default.click();
            else if (key == Qt::Key_Escape)
                m_escape.click();
        }
        return true;
    }

private:
    QAbstractButton& m_default;
    QAbstractButton& m_escape;
};

const char* const AnswerProperty = "lzAnswer";

// A window asked over the active one belongs to it: a Wayland compositor (the
// kiosk session's) places only such a window over it, centred; one without
// takes the screen's corner as a window of its own.
void belongToActiveWindow(QWidget& widget) {
    if (QWidget* over = QApplication::activeWindow()) {
        widget.winId();
        widget.windowHandle()->setTransientParent(over->windowHandle());
    }
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const QString& text, const QString& title,
                                            unsigned flags) {
    auto box = std::make_unique<QMessageBox>();
    box->setTextFormat(Qt::PlainText);
    box->setText(ShadowLabel::displayText(text));
    box->setWindowTitle(title);
    box->setIcon(iconFor(flags));
    // Modality first: setting it gives the box its window flags afresh.
    box->setWindowModality(Qt::ApplicationModal);
    if (flags & mb::SystemModal)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // No "&" in the captions: a letter must never answer the box.
    QPushButton* byDefault = nullptr;
    QPushButton* onEscape = nullptr;
    if ((flags & 0xF) == mb::YesNo) {
        QPushButton* yes = box->addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
        QPushButton* no = box->addButton(QStringLiteral("No"), QMessageBox::NoRole);
        yes->setProperty(AnswerProperty, mb::IdYes);
        no->setProperty(AnswerProperty, mb::IdNo);
        byDefault = (flags & mb::DefaultButton2) ? no : yes;
        onEscape = no;
    } else {
        byDefault = box->addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
        byDefault->setProperty(AnswerProperty, mb::IdOk);
        onEscape = byDefault;
    }
    box->setDefaultButton(byDefault);
    box->setEscapeButton(onEscape);
    auto* guard = new KeyGuard(*box, *byDefault, *onEscape);
    box->installEventFilter(guard);
    for (QAbstractButton* button : box->buttons()) {
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(guard);
    }
    belongToActiveWindow(*box);
    return box;
}

int messageBoxAnswer(const QMessageBox& box) {
    const QAbstractButton* clicked = box.clickedButton();
    const QAbstractButton* fallback = box.escapeButton();
    const QAbstractButton* answered = clicked ? clicked : fallback;
    return answered ? answered->property(AnswerProperty).toInt() : mb::IdCancel;
}

int QtMessageService::show(const QString& text, const QString& title, unsigned flags) {
    const std::unique_ptr<QMessageBox> box = makeMessageBox(text, title, flags);
    QTimer::singleShot(0, box.get(), [] { state::report("message box shown"); });
    box->exec();
    return messageBoxAnswer(*box);
}

std::optional<QString> QtMessageService::askSecret(const QString& text, const QString& title,
                                                   int idleMs) {
    QDialog dialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                                Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(&dialog);
    label->setTextFormat(Qt::PlainText);
    label->setText(ShadowLabel::displayText(text));
    label->setWordWrap(true);
    auto* edit = new QLineEdit(&dialog);
    edit->setEchoMode(QLineEdit::Password);
    // Nothing typed here may be copied out, or land in a menu's clipboard.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* accept =
        buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    for (QPushButton* b : {accept, cancel}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Enter answers with what was typed, Esc cancels.
    QObject::connect(edit, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(320);
    belongToActiveWindow(dialog);
    IdleTimeout idle(idleMs, [&dialog] { dialog.reject(); });
    idle.start();
    edit->setFocus();
    QTimer::singleShot(0, &dialog, [] { state::report("secret asked"); });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

MessageService& messageService() {
    return g_service ? *g_service : realService();
}

ScopedMessageService::ScopedMessageService(MessageService& service) : m_previous(g_service) {
    g_service = &service;
}

ScopedMessageService::~ScopedMessageService() {
    g_service = m_previous;
}

int showMessage(const QString& text, const QString& title, unsigned flags) {
    setScreenCursor(ScreenCursor::Default);
    // Once the program has been asked to end, what is left of the current
    // event's work runs without boxes, as Windows ends a box that finds the
    // quit request in its loop.
    if (app::terminating())
        return mb::IdCancel;
    return messageService().show(text, title, flags | mb::SystemModal);
}

std::optional<QString> askSecret(const QString& text, const QString& title, int idleMs) {
    setScreenCursor(ScreenCursor::Default);
    if (app::terminating())
        return std::nullopt;
    return messageService().askSecret(text, title, idleMs);
}

} // namespace lz
