#pragma once

#include <QString>

#include <memory>
#include <optional>

class QMessageBox;

namespace lz {

// Windows message-box flags and answers, the vocabulary every caller speaks.
namespace mb {
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned YesNo = 0x4;
inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconInformation = 0x40;
inline constexpr unsigned DefaultButton2 = 0x100;
inline constexpr unsigned SystemModal = 0x1000;
// Yes and No, question icon, No as the default button.
inline constexpr unsigned Question = YesNo | IconQuestion | DefaultButton2;

inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
} // namespace mb

inline const QString DefaultMessageTitle = QStringLiteral("Aviso del sistema");

// Shows the operator a box and waits for the answer. The real program shows a
// system-modal box; tests put in a double that answers and records.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int show(const QString& text, const QString& title, unsigned flags) = 0;
    // Asks for a secret typed unseen; nothing when the person cancels, or
    // leaves it idleMs without a key.
    virtual std::optional<QString> askSecret(const QString& text, const QString& title,
                                             int idleMs) = 0;
};

// The box the real program shows.
class QtMessageService : public MessageService {
public:
    int show(const QString& text, const QString& title, unsigned flags) override;
    std::optional<QString> askSecret(const QString& text, const QString& title,
                                     int idleMs) override;
};

// The real box, built but not shown. A scanner types like a keyboard, so the
// box answers no letter, Tab or Space: Enter and Escape take the default
// button's answer, and only the mouse or a touch picks another button.
std::unique_ptr<QMessageBox> makeMessageBox(const QString& text, const QString& title,
                                            unsigned flags);
// The answer of a box from makeMessageBox, once it has closed.
int messageBoxAnswer(const QMessageBox& box);

// The service every box goes through; a QtMessageService unless replaced.
MessageService& messageService();
// Replaces the service for as long as the guard lives.
class ScopedMessageService {
public:
    explicit ScopedMessageService(MessageService& service);
    ~ScopedMessageService();
    ScopedMessageService(const ScopedMessageService&) = delete;
    ScopedMessageService& operator=(const ScopedMessageService&) = delete;

private:
    MessageService* m_previous;
};

// Sets the pointer back to the default cursor, then asks through the service
// with the system-modal flag added; returns the button pressed.
int showMessage(const QString& text, const QString& title = DefaultMessageTitle,
                unsigned flags = mb::Ok);

// Sets the pointer back to the default cursor, then asks for a secret through
// the service; nothing once the program is ending.
std::optional<QString> askSecret(const QString& text, const QString& title, int idleMs);

} // namespace lz
