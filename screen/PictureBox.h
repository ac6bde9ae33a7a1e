#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QImageReader;

namespace lz {

// Shows one picture (JPEG, BMP, PNG and whatever else Qt reads) inside its
// rectangle: stretched or at its own size, with or without its proportions,
// centred or at the top left.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Throws lz::Error, naming the file, when it cannot be opened or decoded; the
    // picture shown before stays.
    void loadFromFile(const QString& path);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    void setStretch(bool on);
    void setProportional(bool on);
    void setCenter(bool on);
    bool stretch() const { return m_stretch; }
    bool proportional() const { return m_proportional; }
    bool center() const { return m_center; }
    // A disabled picture lets mouse events reach what lies under it.
    void setMouseTransparent(bool on);

    // Where the picture lands inside the box.
    QRect pictureRect() const;
    // The size a picture of the given size takes when stretched into the box
    // with its proportions kept.
    static QSize proportionalFit(const QSize& picture, const QSize& box);
    // Why the reader gave no picture, in Spanish (Qt words it in English).
    static QString readFailure(const QImageReader& reader);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    bool m_stretch = false;
    bool m_proportional = false;
    bool m_center = false;
};

} // namespace lz
