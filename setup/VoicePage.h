#pragma once

#include "speech/SpeechSettings.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lz {

namespace speech {
class Speaker;
}

// The setup dialog's «Voz» tab: whether the kiosk speaks its answers, always
// or from the voice card on, the card's code, the volume each customer starts
// at, the speed, whether the sound is private (a customer's points are then
// said), and «Probar», which says a sample with what the tab shows.
class VoicePage : public QWidget {
    Q_OBJECT
public:
    // `speaker` gives the kiosk's speaker, opened at the tab's first showing;
    // without it the tab offers no sample.
    explicit VoicePage(std::function<speech::Speaker&()> speaker = {}, QWidget* parent = nullptr);

    void setValues(const speech::SpeechSettings& values);
    speech::SpeechSettings values() const;

    QCheckBox* vVoz = nullptr;
    QCheckBox* vVozSiempre = nullptr;
    QLineEdit* vCodigoVoz = nullptr;
    QSpinBox* vVozVolumen = nullptr;
    QSpinBox* vVozVelocidad = nullptr;
    QCheckBox* vVozPrivada = nullptr;
    QPushButton* bProbar = nullptr;
    // The voice the kiosk uses, or why there is none.
    QLabel* lbVozEstado = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onChanged();
    void showEngine();
    void probar();

    std::function<speech::Speaker&()> m_speakerOf;
    speech::Speaker* m_speaker = nullptr;
};

} // namespace lz
