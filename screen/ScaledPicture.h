#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>

class QIODevice;

namespace lz {

// A picture file decoded straight to the size it takes when stretched into a
// box with its proportions kept, so painting it is a plain copy. Safe to call
// on any thread.
struct ScaledPicture {
    QImage image;
    // Why the file could not be read; empty when image holds the picture.
    QString error;

    // The file is read as what its name says (JPEG, PNG or BMP), never as what
    // its content looks like, and only when it is a regular file: opening a FIFO
    // would wait for a writer that may never come. Setting stop makes a decode
    // under way give up at its next read, so ending the program waits for none.
    static ScaledPicture read(const QString& path, const QSize& box,
                              const std::atomic_bool* stop = nullptr);
    // A picture held in memory (a database's picture of an article), read as
    // what its first bytes say: JPEG or PNG only, with the same caps as a file.
    static ScaledPicture decode(const QByteArray& bytes, const QSize& box,
                                const std::atomic_bool* stop = nullptr);
    // "jpeg" or "png" when the bytes start as one does, else empty.
    static QByteArray formatOfBytes(const QByteArray& bytes);
    // The image format a file's name says it holds: "jpeg" (.jpg, .jpeg), "png",
    // "bmp" or empty.
    static QByteArray formatOf(const QString& path);
    // The image in the format the screen draws fastest.
    static QImage drawable(QImage image);

    // No screen needs more: a header claiming more is skipped before decoding,
    // so a forged size can neither exhaust the memory nor hold the worker.
    static constexpr int MaxSide = 16384;
    static constexpr qint64 MaxPixels = qint64(128) << 20;
    // Nor is a file or picture of more bytes read at all.
    static constexpr qint64 MaxBytes = qint64(32) << 20;
    // Why a picture of that many bytes is not read, in the log's words.
    static QString tooLarge(qint64 bytes);

private:
    static ScaledPicture readFrom(QIODevice& device, const QByteArray& format, const QSize& box,
                                  const std::function<bool()>& stopped);
};

} // namespace lz
