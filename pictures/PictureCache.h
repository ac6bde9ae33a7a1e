#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <filesystem>
#include <list>
#include <optional>

namespace lz {

// What the cache keeps of one article's picture for one box size.
struct CachedPicture {
    // Already scaled to the box; null when the article is known to have none.
    QImage image;
    // Where the picture came from, as its fetcher words it (e.g. "db:<blob id>"
    // or "file:<path>|<mtime>|<size>"); the cache only keeps it.
    QString source;
    // When the source was last seen unchanged.
    QDateTime checked;
};

// The article pictures, kept on disk already scaled to their box, so that a
// repeated scan needs neither the network nor a full decode, even after a
// restart.
//
// One file per entry, named by the company's scope (hashed), the article and
// the box size. The file carries its own metadata ahead of the picture: a
// single rename then makes the entry whole, where a separate metadata file
// could be left disagreeing with its picture by a power cut. Every write is a
// new file beside the old, flushed, then renamed over it; a write that fails
// (a full disk, no permission) is logged now and then and otherwise ignored.
//
// The folder is writable by the kiosk's users, so what is read back is
// treated as anyone's data: no link there is followed (it is removed), a file
// larger than the bound, one that is not an entry of ours or holds a picture
// larger than its box is removed, and a decode never makes more pixels than
// the box has. A temporary file an interrupted write left behind is removed
// when the folder is first looked at.
//
// The bytes kept stay within the bound: the entries least recently found or
// stored go first. The order lives in memory, built from the files'
// modification times when the folder is first looked at; a find touches its
// file, so the order survives a restart.
//
// Threads: every call but the constructor and the destructor is made from one
// worker thread (a decode has no place on the UI thread); the object may be
// built on another thread, since the constructor touches neither the disk nor
// anything thread-bound. Nothing is locked.
class PictureCache {
public:
    static constexpr qint64 DefaultBound = qint64(200) << 20;

    explicit PictureCache(const QString& folder, qint64 bound = DefaultBound);
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The entry read back and its picture decoded; nothing when there is none
    // or it could not be read (such a file is removed). Counts as a use.
    std::optional<CachedPicture> find(const QString& scope, int articleId, QSize box);
    // Whether there is an entry, without reading it. Not a use.
    bool contains(const QString& scope, int articleId, QSize box);
    // Keeps the entry, replacing any before it. A picture larger than the box
    // is scaled down into it; one that would not fit within the bound even
    // alone is not kept.
    void store(const QString& scope, int articleId, QSize box, const CachedPicture& picture);
    // The entry's source was found unchanged at `when`.
    void markChecked(const QString& scope, int articleId, QSize box, const QDateTime& when);

    const QString& folder() const { return m_folder; }
    // The bytes the entries take, as the cache counts them.
    qint64 bytesKept();

private:
    struct Entry {
        qint64 bytes;
        std::list<QString>::iterator use;
    };

    void scanOnce();
    QString fileName(const QString& scope, int articleId, QSize box) const;
    std::filesystem::path pathOf(const QString& name) const;
    std::optional<std::string> readEntry(const QString& name);
    bool write(const QString& name, const std::string& bytes);
    void forget(const QString& name);
    void removeFile(const QString& name);
    void touch(const QString& name);
    void writeFailed(const QString& why);

    QString m_folder;
    qint64 m_bound;
    bool m_scanned = false;
    // Least recently used first.
    std::list<QString> m_useOrder;
    QHash<QString, Entry> m_entries;
    qint64 m_bytes = 0;
    // A failing disk is logged once in a while, not at every picture.
    QElapsedTimer m_lastFailureLogged;
};

} // namespace lz
