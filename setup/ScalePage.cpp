/*
 * Turns the mask text of a scale layout into form fields and back, and tries a label on the
 * result. m_layouts holds the layouts and the fields show one entry of it, m_current. A change to
 * a layout field runs fieldsChanged(), which rebuilds that entry as text; showLayout() then
 * refills the fields from it and updateReading() reads the test label again. m_filling stays set
 * during a refill, so the signals it raises do not write back to the entry.
 */
#include "setup/ScalePage.h"

#include "pricing/ScaleLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lz {

namespace {

// Row numbers of vClave: the constructor must add its three texts in this same order.
enum KeyRuleItem { AsIs, NoZeros, WithText };

// The digits with their decimals: 1234 with 3 is 1.234.
QString decimalText(std::int64_t digits, int decimals) {
    // The padding leaves a digit before the point: 5 with 3 decimals becomes 0005, then 0.005.
    const QString all = QString::number(digits).rightJustified(decimals + 1, u'0');
    return all.left(all.size() - decimals) + u'.' + all.right(decimals);
}

} // namespace

ScalePage::ScalePage(QWidget* parent) : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Etiquetas que imprimen las básculas de la tienda (códigos que empiezan con "
                       "2). Describa cómo acomoda los dígitos cada báscula."),
        this);
    intro->setWordWrap(true);
    page->addWidget(intro);

    auto* form = new QFormLayout;
    vBascula = new QComboBox(this);
    form->addRow(QStringLiteral("Báscula:"), vBascula);
    vUsar = new QCheckBox(QStringLiteral("Leer las etiquetas de esta báscula"), this);
    form->addRow(vUsar);
    vPrefijo = new QLineEdit(this);
    vPrefijo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,2}")), vPrefijo));
    vPrefijo->setToolTip(QStringLiteral("Los primeros 1 o 2 dígitos de la etiqueta, como 2 o 20"));
    form->addRow(QStringLiteral("Prefijo:"), vPrefijo);
    vValor = new QComboBox(this);
    vValor->addItems({QStringLiteral("Peso (kg)"), QStringLiteral("Importe a pagar")});
    form->addRow(QStringLiteral("La etiqueta lleva:"), vValor);
    vDigitos = new QSpinBox(this);
    vDigitos->setRange(4, 6);
    form->addRow(QStringLiteral("Dígitos del peso o importe:"), vDigitos);
    vDecimales = new QSpinBox(this);
    vDecimales->setRange(2, 3);
    form->addRow(QStringLiteral("Decimales:"), vDecimales);
    vVerificador = new QCheckBox(QStringLiteral("Un dígito verificador va antes del valor"), this);
    form->addRow(vVerificador);
    vClave = new QComboBox(this);
    vClave->addItems({QStringLiteral("Los dígitos tal cual"),
                      QStringLiteral("Los dígitos sin ceros a la izquierda"),
                      QStringLiteral("Un texto y los dígitos:")});
    form->addRow(QStringLiteral("Clave del artículo:"), vClave);
    vTextoClave = new QLineEdit(this);
    form->addRow(QStringLiteral("Texto antes de los dígitos:"), vTextoClave);
    lMascara = new QLabel(this);
    lMascara->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Máscara:"), lMascara);
    page->addLayout(form);

    auto* test = new QFormLayout;
    vPrueba = new QLineEdit(this);
    vPrueba->setPlaceholderText(QStringLiteral("Escanee o escriba una etiqueta"));
    vPrueba->setMaxLength(21);
    test->addRow(QStringLiteral("Probar:"), vPrueba);
    page->addLayout(test);
    lLectura = new QLabel(this);
    lLectura->setWordWrap(true);
    page->addWidget(lLectura);
    page->addStretch(1);

    // The rows come before the connections, so the box taking its first row calls no handler.
    // updateTitles() gives them their texts.
    for (int n = 1; n <= MaxScaleLayouts; ++n)
        vBascula->addItem(QString());
    connect(vBascula, &QComboBox::currentIndexChanged, this, &ScalePage::showLayout);
    connect(vUsar, &QCheckBox::toggled, this, &ScalePage::fieldsChanged);
    // textEdited, unlike textChanged, stays silent when showLayout() sets the text.
    connect(vPrefijo, &QLineEdit::textEdited, this, &ScalePage::fieldsChanged);
    connect(vValor, &QComboBox::currentIndexChanged, this, &ScalePage::fieldsChanged);
    connect(vDigitos, &QSpinBox::valueChanged, this, &ScalePage::fieldsChanged);
    connect(vDecimales, &QSpinBox::valueChanged, this, &ScalePage::fieldsChanged);
    connect(vVerificador, &QCheckBox::toggled, this, &ScalePage::fieldsChanged);
    connect(vClave, &QComboBox::currentIndexChanged, this, &ScalePage::fieldsChanged);
    connect(vTextoClave, &QLineEdit::textEdited, this, &ScalePage::fieldsChanged);
    connect(vPrueba, &QLineEdit::textChanged, this, &ScalePage::updateReading);
    setLayouts({});
}

void ScalePage::setLayouts(const std::array<ScaleLayoutText, 9>& layouts) {
    m_layouts = layouts;
    updateTitles();
    // Called directly: the chosen row does not change here, so the box sends no signal.
    showLayout(vBascula->currentIndex() < 0 ? 0 : vBascula->currentIndex());
}

std::array<ScaleLayoutText, 9> ScalePage::layouts() const {
    return m_layouts;
}

void ScalePage::updateTitles() {
    for (int i = 0; i < MaxScaleLayouts; ++i) {
        const QString mask = m_layouts[i].etiqueta.trimmed();
        vBascula->setItemText(i, QStringLiteral("Báscula %1: %2")
                                     .arg(i + 1)
                                     .arg(mask.isEmpty() ? QStringLiteral("sin usar") : mask));
    }
}

// The parts of the chosen layout in the fields.
void ScalePage::showLayout(int index) {
    if (index < 0)
        return;
    m_current = index;
    m_filling = true;
    const ScaleLayoutText& t = m_layouts[index];
    const QString mask = t.etiqueta.trimmed().toUpper();
    const bool used = !mask.isEmpty();
    vUsar->setChecked(used);
    ScaleLayout layout;
    layout.mask = mask;
    const bool amount = mask.contains(u'I');
    vPrefijo->setText(used ? layout.prefix() : QStringLiteral("2"));
    vValor->setCurrentIndex(amount ? 1 : 0);
    const qsizetype digits = mask.count(amount ? u'I' : u'P');
    vDigitos->setValue(used && digits ? int(digits) : 5);
    bool ok = false;
    const int decimals = t.decimales.trimmed().toInt(&ok);
    // Without a readable number, an amount shows 2 decimals and a weight 3.
    vDecimales->setValue(ok ? decimals : amount ? 2 : 3);
    vVerificador->setChecked(mask.contains(u'V'));
    const QString rule = t.clave.trimmed();
    // A rule of +AB selects the text choice and leaves AB for its field. "sin ceros" counts in any
    // letter case, and whatever else, "tal cual" included, shows as the plain digits.
    vClave->setCurrentIndex(rule.startsWith(u'+')                    ? WithText
                            : rule.compare(QStringLiteral("sin ceros"),
                                           Qt::CaseInsensitive) == 0 ? NoZeros
                                                                     : AsIs);
    vTextoClave->setText(rule.startsWith(u'+') ? rule.mid(1) : QString());
    for (QWidget* w : std::initializer_list<QWidget*>{vPrefijo, vValor, vDigitos, vDecimales,
                                                       vVerificador, vClave, vTextoClave})
        w->setEnabled(used);
    // Must follow the loop, which has just enabled this field whatever the key rule.
    vTextoClave->setEnabled(used && vClave->currentIndex() == WithText);
    lMascara->setText(used ? mask : QString());
    m_filling = false;
    updateReading();
}

// The layout as its parts say, article first, then the verifier and the value.
void ScalePage::fieldsChanged() {
    if (m_filling)
        return;
    ScaleLayoutText& t = m_layouts[m_current];
    if (!vUsar->isChecked()) {
        // An unticked layout is dropped whole; ticking it again starts from the values
        // showLayout() puts in the fields for an unused one.
        t = {};
    } else {
        const bool amount = vValor->currentIndex() == 1;
        // An amount has 2 decimals. Moving the box from 3 raises valueChanged, which runs this
        // method once more inside itself; the outer run then writes the same layout again.
        if (amount)
            vDecimales->setValue(2);
        // The validator still lets the field be emptied while typing, hence the stand-by prefix.
        const QString prefix = vPrefijo->text().isEmpty() ? QStringLiteral("2") : vPrefijo->text();
        const int value = vDigitos->value();
        const int verifier = vVerificador->isChecked() ? 1 : 0;
        // The article takes what is left of 12 places, and the closing C makes 13: prefix 20, a
        // verifier and 5 digits leave 4, giving 20AAAAVPPPPPC.
        const int article = 12 - int(prefix.size()) - verifier - value;
        t.etiqueta = prefix + QString(std::max(article, 0), u'A') +
                     (verifier ? QStringLiteral("V") : QString()) +
                     QString(value, amount ? u'I' : u'P') + u'C';
        t.decimales = QString::number(vDecimales->value());
        switch (vClave->currentIndex()) {
        case NoZeros:
            t.clave = QStringLiteral("sin ceros");
            break;
        case WithText:
            // With no text yet the rule is a lone +, which keeps this choice selected when
            // showLayout() reads it back.
            t.clave = u'+' + vTextoClave->text();
            break;
        default:
            t.clave = QStringLiteral("tal cual");
        }
    }
    updateTitles();
    // Refilling from the text just built also brings the mask, the enabled fields and the reading
    // up to date.
    showLayout(m_current);
}

QString ScalePage::reading(const QString& code) const {
    // The reader asks for settings by key and gets the entries being edited: Etiqueta3 is answered
    // from m_layouts[2]. An empty Decimales or Clave is reported as absent, while an empty
    // Etiqueta is returned as it is.
    const ScaleLayouts read = readScaleLayouts([this](const QString& key) -> std::optional<QString> {
        for (int n = 1; n <= MaxScaleLayouts; ++n) {
            const ScaleLayoutText& t = m_layouts[n - 1];
            const QString number = QString::number(n);
            if (key == QStringLiteral("Etiqueta") + number)
                return t.etiqueta;
            if (key == QStringLiteral("Decimales") + number && !t.decimales.isEmpty())
                return t.decimales;
            if (key == QStringLiteral("Clave") + number && !t.clave.isEmpty())
                return t.clave;
        }
        return std::nullopt;
    });
    // Layout problems are told even with no label typed, and no label is read until they are gone.
    if (!read.problems.isEmpty())
        return read.problems.join(u'\n');
    if (code.trimmed().isEmpty())
        return {};
    const ScaleLabel label = readScaleLabel(code.trimmed(), read.layouts);
    switch (label.kind) {
    case ScaleLabel::Kind::NotALabel:
        return QStringLiteral("No es etiqueta de ninguna báscula: el kiosco la busca como "
                              "cualquier código.");
    case ScaleLabel::Kind::Misread:
        return QStringLiteral("Báscula %1: el dígito de control o el verificador no cuadra; el "
                              "kiosco pide escanearla de nuevo.")
            .arg(label.layout);
    case ScaleLabel::Kind::Weight:
        // The key and the number go in with one arg() call: a %3 inside the key, which may hold
        // the operator's text, is then not taken for a place to fill.
        return QStringLiteral("Báscula %1: artículo de clave «%2», peso %3 kg.")
            .arg(label.layout)
            .arg(label.articleKey, decimalText(label.digits, label.decimals));
    case ScaleLabel::Kind::Amount:
        return QStringLiteral("Báscula %1: artículo de clave «%2», importe %3.")
            .arg(label.layout)
            .arg(label.articleKey, decimalText(label.digits, label.decimals));
    }
    return {};
}

void ScalePage::updateReading() {
    lLectura->setText(reading(vPrueba->text()));
}

} // namespace lz
