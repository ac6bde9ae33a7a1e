/*
 * Builds the same picture of coloured blocks in many file kinds and checks that each shows alike.
 * The png and bmp builders write the bytes themselves, jpeg goes through QImageWriter, and
 * cmykJpeg runs an outside program. The main test saves each file, decodes it whole with
 * QImageReader as the reference, and compares that, scaled by Qt, with ScaledPicture::read and
 * with a PictureBox painted on a white window. Palette files store the index from blockAt and the
 * colours from blockColour, so both must stay in step with blocks. The last test covers a decode
 * that is told to stop.
 */
#include "screen/ScaledPicture.h"

#include "screen/PictureBox.h"
#include "tests/screen/Backdrop.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace lz {
namespace {

// A picture of coloured blocks, one colour each, with an odd size so rows need
// padding: n colours from a fixed spread of hues and values.
constexpr int W = 243;
constexpr int H = 161;

// Multiplying i by 7 before the remainder scatters the brightness, from 100 to 255, so neighbours
// in hue differ in value too. For n = 2 the colours are hue 0 at 100 and hue 179 at 255; the max
// keeps n = 1 from dividing by zero.
QRgb blockColour(int i, int n) {
    return QColor::fromHsv(i * 359 / n, 200, 100 + (i * 7 % n) * 155 / std::max(1, n - 1)).rgb();
}
// A near-square grid read row by row: 36 colours give 6 x 6 and 2 give two halves side by side.
// When the grid has more cells than colours, the min repeats the last one: 8 colours in 3 x 3
// cells use colour 7 twice.
int blockAt(int x, int y, int n) {
    const int cols = n <= 2 ? 2 : int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + cols - 1) / cols;
    return std::min(n - 1, (y * rows / H) * cols + x * cols / W);
}
// Alpha that varies across the picture, for the formats that carry it.
int alphaAt(int x, int) {
    // Runs from 60 at the left edge to 255 at the right, so no pixel is fully transparent and its
    // colour can still be compared.
    return 60 + x * 195 / (W - 1);
}

QImage blocks(int n, bool alpha = false) {
    QImage image(W, H, QImage::Format_ARGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QRgb c = blockColour(blockAt(x, y, n), n);
            image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), alpha ? alphaAt(x, y) : 255));
        }
    return image;
}

void put32be(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= quint8(ch);
        // One bit at a time: 0u - (crc & 1u) is all ones when the low bit is set and zero
        // otherwise, so the polynomial is applied just in the first case.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void chunk(QByteArray& png, const char* type, const QByteArray& data) {
    // The length counts the data alone, while the checksum covers type and data: a 13-byte IHDR
    // has length 13 and a checksum over 17 bytes.
    put32be(png, quint32(data.size()));
    const QByteArray body = QByteArray(type) + data;
    png += body;
    put32be(png, crc32(body));
}

// A PNG of the given colour type and bit depth, written sample by sample, so
// every kind a designer's program may save is covered whatever Qt writes.
QByteArray png(int colourType, int depth) {
    const bool palette = colourType == 3;
    const int n = palette ? (1 << std::min(depth, 8)) : 256;
    const bool grey = colourType == 0 || colourType == 4;
    const bool alpha = colourType == 4 || colourType == 6;
    const QImage source = blocks(palette ? n : 36, alpha);
    QByteArray rows;
    for (int y = 0; y < H; ++y) {
        rows.append('\0'); // no filter
        quint32 bits = 0;
        int held = 0;
        auto sample = [&](int value) { // value in 0..(1 << depth) - 1
            if (depth == 16) {
                rows.append(char(value >> 8));
                rows.append(char(value & 0xff));
                return;
            }
            bits = (bits << depth) | quint32(value);
            held += depth;
            // Depths below 16 divide 8 evenly, so the count lands exactly on 8. Earlier samples
            // sit in the higher bits: at depth 4, samples 3 and 10 make the byte 0x3a.
            if (held == 8) {
                rows.append(char(bits));
                bits = 0;
                held = 0;
            }
        };
        const int max = (1 << depth) - 1;
        // Rounds to the nearest level: at depth 1 the grey 127 gives 254 / 255 = 0 and 128 gives
        // 1; at depth 16, 255 reaches 65535.
        auto scaled = [&](int v8) { return (v8 * max + 127) / 255; };
        for (int x = 0; x < W; ++x) {
            const QRgb c = source.pixel(x, y);
            if (palette) {
                sample(blockAt(x, y, n));
                continue;
            }
            if (grey) {
                sample(scaled(qGray(c)));
            } else {
                sample(scaled(qRed(c)));
                sample(scaled(qGreen(c)));
                sample(scaled(qBlue(c)));
            }
            if (alpha)
                sample(scaled(qAlpha(c)));
        }
        // At depth 1 the 243 pixels leave 3 bits over, moved up by 5 so they begin the last byte;
        // without this the row would be a byte short.
        if (held > 0)
            rows.append(char(bits << (8 - held)));
    }
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    put32be(header, W);
    put32be(header, H);
    header.append(char(depth));
    header.append(char(colourType));
    header.append(3, '\0');
    chunk(out, "IHDR", header);
    if (palette) {
        QByteArray plte;
        for (int i = 0; i < n; ++i) {
            const QRgb c = blockColour(i, n);
            plte.append(char(qRed(c)));
            plte.append(char(qGreen(c)));
            plte.append(char(qBlue(c)));
        }
        chunk(out, "PLTE", plte);
    }
    chunk(out, "IDAT", qCompress(rows).mid(4)); // a zlib stream after Qt's length
    chunk(out, "IEND", {});
    return out;
}

void put16le(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void put32le(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// An uncompressed BMP of 1, 4, 8, 24 or 32 bits, bottom row first.
QByteArray bmp(int bits) {
    const int n = bits <= 8 ? 1 << bits : 0;
    const QImage source = blocks(n ? n : 36);
    // Rows are rounded up to whole groups of 4 bytes: 243 pixels take 32 bytes at 1 bit and 732 at
    // 24 bits, 3 more than the colours need.
    const int stride = (W * bits + 31) / 32 * 4;
    const quint32 paletteBytes = quint32(n) * 4;
    const quint32 offset = 14 + 40 + paletteBytes;
    QByteArray out("BM");
    put32le(out, offset + quint32(stride) * H);
    put32le(out, 0);
    put32le(out, offset);
    put32le(out, 40);
    put32le(out, W);
    put32le(out, H);
    put16le(out, 1);
    put16le(out, quint16(bits));
    for (quint32 v : {0u, quint32(stride) * H, 2835u, 2835u, quint32(n), 0u})
        put32le(out, v);
    for (int i = 0; i < n; ++i) {
        const QRgb c = blockColour(i, n);
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }
    for (int y = H - 1; y >= 0; --y) {
        // Starts as zeros, which fills the padding and lets the palette indices be joined in by
        // OR.
        QByteArray row(stride, '\0');
        for (int x = 0; x < W; ++x) {
            const QRgb c = source.pixel(x, y);
            if (n) {
                // The leftmost pixel takes the high bits: at 4 bits, x = 4 starts at bit 16 and is
                // shifted by 4 in byte 2, and x = 5 fills the low half with no shift.
                const int bit = x * bits;
                row[bit / 8] =
                    char(quint8(row[bit / 8]) | (blockAt(x, y, n) << (8 - bits - bit % 8)));
            } else {
                const int at = x * bits / 8;
                row[at] = char(qBlue(c));
                row[at + 1] = char(qGreen(c));
                row[at + 2] = char(qRed(c));
                if (bits == 32)
                    row[at + 3] = char(0xff);
            }
        }
        out += row;
    }
    return out;
}

QByteArray jpeg(const std::function<void(QImageWriter&)>& options) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    options(writer);
    // EXPECT and not ASSERT, which returns without a value and so cannot be used in a function
    // that gives one.
    EXPECT_TRUE(writer.write(blocks(36).convertToFormat(QImage::Format_RGB32)))
        << writer.errorString().toStdString();
    return out;
}

// The same blocks as a CMYK JPEG, which only a prepress program writes.
QByteArray cmykJpeg(const QString& folder) {
    const QString rgb = folder + QStringLiteral("/rgb.png");
    const QString cmyk = folder + QStringLiteral("/cmyk.jpg");
    blocks(36).save(rgb);
    QProcess convert;
    convert.start(QStringLiteral("convert"),
                  {rgb, QStringLiteral("-colorspace"), QStringLiteral("CMYK"),
                   QStringLiteral("-quality"), QStringLiteral("95"), cmyk});
    // Empty bytes stand for failure, whether the program is absent, takes over 60 seconds or ends
    // with an error; the test's ASSERT on empty bytes then reports it.
    if (!convert.waitForFinished(60000) || convert.exitCode() != 0)
        return {};
    QFile f(cmyk);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Mean difference per channel, alpha included, of two pictures of one size.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    // Four channels share the mean, so an error of 16 in one channel over the whole picture gives
    // 4.0, the limit the test uses.
    return sum / (4.0 * x.width() * x.height());
}

// Every kind of picture a shop's designer may save shows in its own colours
// and orientation, scaled to its box and as the window's background alike:
// against the same file decoded whole and scaled by Qt, the colours differ
// only by what scaling and JPEG rounding give.
TEST(ScaledPicture, EveryKindOfPictureKeepsItsColoursAndOrientation) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const auto withTransform = [](QImageIOHandler::Transformation t) {
        // Captures t by value, since the parameter is gone by the time jpeg calls the lambda.
        return [t](QImageWriter& w) { w.setTransformation(t); };
    };
    const struct {
        const char* name;
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"PNG palette 1 bit", "p1.png", png(3, 1)},
        {"PNG palette 2 bits", "p2.png", png(3, 2)},
        {"PNG palette 4 bits", "p4.png", png(3, 4)},
        {"PNG palette 8 bits", "p8.png", png(3, 8)},
        {"PNG grey 8 bits", "g8.png", png(0, 8)},
        {"PNG grey 1 bit", "g1.png", png(0, 1)},
        {"PNG grey with alpha", "ga.png", png(4, 8)},
        {"PNG RGB", "rgb.png", png(2, 8)},
        {"PNG RGBA", "rgba.png", png(6, 8)},
        {"PNG RGB 16 bits", "rgb16.png", png(2, 16)},
        {"PNG RGBA 16 bits", "rgba16.png", png(6, 16)},
        {"PNG grey 16 bits", "g16.png", png(0, 16)},
        {"JPEG baseline", "base.jpg", jpeg([](QImageWriter&) {})},
        {"JPEG progressive", "prog.jpg",
         jpeg([](QImageWriter& w) { w.setProgressiveScanWrite(true); })},
        {"JPEG CMYK", "cmyk.jpg", cmykJpeg(tmp.path())},
        {"JPEG turned a quarter", "turned.jpg",
         jpeg(withTransform(QImageIOHandler::TransformationRotate90))},
        {"JPEG mirrored", "mirror.jpg", jpeg(withTransform(QImageIOHandler::TransformationMirror))},
        {"BMP 1 bit", "b1.bmp", bmp(1)},
        {"BMP 4 bits", "b4.bmp", bmp(4)},
        {"BMP 8 bits", "b8.bmp", bmp(8)},
        {"BMP 24 bits", "b24.bmp", bmp(24)},
        {"BMP 32 bits", "b32.bmp", bmp(32)},
    };
    const QSize box(100, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = tmp.filePath(QString::fromLatin1(c.file));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();

        QImageReader full(path);
        // QImageReader ignores the stored orientation unless asked, and the reference would then
        // lie unturned.
        full.setAutoTransform(true);
        const QImage whole = full.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(whole.isNull()) << full.errorString().toStdString();
        // The 243 x 161 picture fits at about 100 x 66, the quarter-turned one at about 66 x 100,
        // so ignoring the orientation already fails the size check.
        const QSize fit = PictureBox::proportionalFit(whole.size(), box);

        const ScaledPicture scaled = ScaledPicture::read(path, box);
        ASSERT_TRUE(scaled.error.isEmpty()) << scaled.error.toStdString();
        EXPECT_EQ(fit, scaled.image.size());
        // meanDifference walks both pictures by the size of the first, so it is run just on equal
        // sizes.
        if (scaled.image.size() == fit) {
            EXPECT_LT(
                meanDifference(whole.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                               scaled.image),
                4.0);
        }

        // The window's background: the picture loaded whole, stretched into its box.
        QWidget parent;
        parent.resize(box);
        test::setBackdrop(parent, Qt::white);
        auto* background = new PictureBox(&parent);
        background->setGeometry(QRect(QPoint(0, 0), box));
        background->setStretch(true);
        background->setProportional(true);
        background->loadFromFile(path);
        QImage expected(box, QImage::Format_ARGB32);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.drawImage(QPoint(0, 0),
                        whole.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        EXPECT_LT(meanDifference(expected, parent.grab().toImage()), 4.0);
    }
}

// A decode asked to stop gives up and shows nothing, so the program's end need
// not wait for a large picture.
TEST(ScaledPicture, AStoppedDecodeGivesNoPicture) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("grande.png"));
    ASSERT_TRUE(blocks(36).save(path));
    // Set before the read begins, so the result does not depend on timing.
    const std::atomic_bool stop = true;
    const ScaledPicture stopped = ScaledPicture::read(path, {100, 100}, &stop);
    EXPECT_TRUE(stopped.image.isNull());
    EXPECT_FALSE(stopped.error.isEmpty());
}

} // namespace
} // namespace lz
