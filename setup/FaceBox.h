#pragma once

#include "settings/FontStyle.h"

#include <QFontComboBox>

namespace lz {

// A font-name box whose list previews each face. It carries the element's
// font style, which it shows on its own text; nothing on it changes the style.
// A face that is not installed here is kept by name.
class FaceBox : public QFontComboBox {
    Q_OBJECT
public:
    explicit FaceBox(QWidget* parent = nullptr);

    QString face() const { return currentText(); }
    void setFace(const QString& face);
    FontStyles styles() const { return m_styles; }
    void setStyles(const FontStyles& styles);

private:
    FontStyles m_styles;
};

} // namespace lz
