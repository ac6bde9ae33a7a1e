/*
 * Edits the speech settings and lets the operator hear them before saving. The widgets themselves
 * hold the values between setValues() and values(), and onChanged() greys out what has no use
 * while the voice is off. The speaker is fetched only when the tab is first shown; its engine may
 * open later, so showEngine() runs either at once or on the engineOpened signal, and only then can
 * the sample button become usable.
 */
#include "setup/VoicePage.h"

#include "speech/Speaker.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lz {

namespace {

const QString Sample = QStringLiteral(
    "Café molido cuatrocientos gramos. ochenta y siete pesos con setenta y cinco centavos.");

} // namespace

VoicePage::VoicePage(std::function<speech::Speaker&()> speaker, QWidget* parent)
    : QWidget(parent), m_speakerOf(std::move(speaker)) {
    auto* page = new QVBoxLayout(this);
    vVoz = new QCheckBox(QStringLiteral("Respuestas habladas para quien no puede leer la pantalla"),
                         this);
    page->addWidget(vVoz);
    vVozSiempre = new QCheckBox(QStringLiteral("Hablar siempre"), this);
    vVozSiempre->setToolTip(QStringLiteral("Sin la tarjeta de voz: para un kiosco con auricular o "
                                           "audífonos"));
    page->addWidget(vVozSiempre);
    vVozPrivada = new QCheckBox(QStringLiteral("Audio privado (audífonos o auricular)"), this);
    vVozPrivada->setToolTip(QStringLiteral("Solo entonces se dicen los puntos de un cliente"));
    page->addWidget(vVozPrivada);

    auto* form = new QFormLayout;
    vCodigoVoz = new QLineEdit(this);
    // A code a scanner can type: letters, digits and the signs of Code 39.
    vCodigoVoz->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9.$/%]{1,18}")), vCodigoVoz));
    form->addRow(QStringLiteral("Código de la tarjeta de voz:"), vCodigoVoz);
    vVozVolumen = new QSpinBox(this);
    vVozVolumen->setRange(0, 100);
    vVozVolumen->setSuffix(QStringLiteral(" %"));
    form->addRow(QStringLiteral("Volumen al empezar:"), vVozVolumen);
    vVozVelocidad = new QSpinBox(this);
    vVozVelocidad->setRange(50, 200);
    vVozVelocidad->setSuffix(QStringLiteral(" %"));
    form->addRow(QStringLiteral("Velocidad:"), vVozVelocidad);
    page->addLayout(form);

    auto* row = new QHBoxLayout;
    bProbar = new QPushButton(QStringLiteral("&Probar"), this);
    lbVozEstado = new QLabel(this);
    lbVozEstado->setWordWrap(true);
    row->addWidget(bProbar);
    row->addWidget(lbVozEstado, 1);
    page->addLayout(row);

    auto* how = new QLabel(
        QStringLiteral(
            "El cliente escanea la tarjeta de voz (con su marca en relieve) y el kiosco "
            "dice cada respuesta; la tarjeta otra vez o Enter la repite, el mismo código "
            "con + o - sube o baja el volumen. Tras un minuto sin escanear, la voz se "
            "calla y el volumen vuelve al de aquí."),
        this);
    how->setWordWrap(true);
    page->addWidget(how);
    page->addStretch(1);

    for (QCheckBox* box : {vVoz, vVozSiempre})
        connect(box, &QCheckBox::toggled, this, [this] { onChanged(); });
    connect(bProbar, &QPushButton::clicked, this, [this] { probar(); });
    // Stays disabled until showEngine() finds a voice; a page built without a speaker function
    // never gets that far.
    bProbar->setEnabled(false);
    onChanged();
}

// The spin boxes clamp what they are given: a volume of 130 becomes 100 and a rate of 30 becomes
// 50, and values() then returns the clamped number. The validator checks typing only, so a code
// set here shows as it is.
void VoicePage::setValues(const speech::SpeechSettings& v) {
    vVoz->setChecked(v.on);
    vVozSiempre->setChecked(v.always);
    vCodigoVoz->setText(v.code);
    vVozVolumen->setValue(v.volume);
    vVozVelocidad->setValue(v.rate);
    vVozPrivada->setChecked(v.privateAudio);
    // A checkbox set to the state it already has emits no toggled signal, so the enabling is
    // brought up to date here.
    onChanged();
}

speech::SpeechSettings VoicePage::values() const {
    // The order must follow the fields of SpeechSettings: volume and rate are both integers, so
    // swapping them would still compile.
    return {vVoz->isChecked(),    vVozSiempre->isChecked(), vCodigoVoz->text().trimmed(),
            vVozVolumen->value(), vVozVelocidad->value(),   vVozPrivada->isChecked()};
}

void VoicePage::onChanged() {
    // What is typed stays, so switching the voice off and on loses nothing.
    const bool on = vVoz->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{vVozSiempre, vVozPrivada, vVozVolumen, vVozVelocidad})
        w->setEnabled(on);
    // The card repeats the last answer even where the voice speaks always.
    vCodigoVoz->setEnabled(on);
}

// Runs at every return to the tab, but a speaker once fetched is kept and not connected again. The
// page holds a plain pointer to it, so the speaker must outlive the page.
void VoicePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_speaker || !m_speakerOf)
        return;
    m_speaker = &m_speakerOf();
    lbVozEstado->setText(QStringLiteral("Buscando la voz…"));
    if (m_speaker->opened())
        showEngine();
    else
        connect(m_speaker, &speech::Speaker::engineOpened, this, [this] { showEngine(); });
}

void VoicePage::showEngine() {
    bProbar->setEnabled(m_speaker->available());
    lbVozEstado->setText(m_speaker->available()
                             ? QStringLiteral("Voz: %1").arg(m_speaker->voice())
                             : QStringLiteral("La voz no está disponible: %1 El kiosco muestra "
                                              "los precios sin hablarlos.")
                                   .arg(m_speaker->problem()));
}

// Speaks with the numbers now in the boxes, saved or not, and also while the voice checkbox is
// off, since onChanged() leaves this button alone.
void VoicePage::probar() {
    if (m_speaker && m_speaker->available())
        m_speaker->say(Sample, {vVozVolumen->value(), vVozVelocidad->value()});
}

} // namespace lz
