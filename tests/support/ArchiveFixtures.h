#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Real archives for the archive tests: made by the system's tools from real files, or written
// entry by entry (craft_archive.py) when a test needs what no tool would make: names that climb
// out, absolute paths, links and devices, names that are not UTF-8, a zip bomb.

// One entry of a crafted archive; names and link targets are bytes.
struct CraftedEntry {
    enum class Type { file, dir, symlink, hardlink, characterDevice, blockDevice, fifo };
    CraftedEntry(
        QByteArray name, Type type = Type::file, QByteArray data = {}, qint64 zeros = 0, QByteArray target = {})
        : name(std::move(name))
        , type(type)
        , data(std::move(data))
        , zeros(zeros)
        , target(std::move(target))
    {
    }
    QByteArray name;
    Type type = Type::file;
    QByteArray data;
    qint64 zeros = 0; // that many zero bytes after `data`
    QByteArray target;
};

// Writes the archive at `path` (.zip, .tar.gz / .tgz, .tar.bz2, else tar); fails the test when it
// cannot. Zeros cost the compressed formats next to nothing to write, gigabytes of them included.
void craftArchive(const QString &path, const QList<CraftedEntry> &entries);

// Runs `program` with `arguments` in `folder` and returns its exit status (-1 when it could not
// start or was killed); its output is kept in `output` when given.
int runTool(
    const QString &program, const QStringList &arguments, const QString &folder = {}, QByteArray *output = nullptr);

// The names in `archive` as `unzip -Z1` lists them.
QStringList zipEntryNames(const QString &archive);

// A manifest of every entry below `folder` (links not followed): relative path, type, mode, and the
// SHA-256 of a file's bytes or a link's target. Equal manifests mean an unchanged tree.
QStringList treeManifest(const QString &folder);

// Whether any device node, pipe or socket lies below `folder`.
bool holdsSpecialFiles(const QString &folder);

// A tmpfs of `megabytes` mounted on a temporary folder while the object lives (tests run as root):
// a small disk to fill. With `entries`, it holds at most that many files and folders (its root
// included), and is full once they are made, whatever room is left.
class SmallDisk {
public:
    explicit SmallDisk(int megabytes, int entries = 0);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};
