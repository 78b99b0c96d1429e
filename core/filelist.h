#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Names in one folder, in natural, case-insensitive order ("icon2" before "Icon10"): its icon
// files, or its subfolders. Symbolic links count as what they point to.
//
// Names are kept as the bytes the file system gave, for opening, because not every name is
// valid UTF-8; they are decoded only for showing. A list is taken once, when it is read: it does
// not follow later changes to its folder.
class FileList
{
public:
    FileList() = default;

    // The folder's icon files as they are now: regular files whose names end in ".ico" in any
    // letter case. A folder that cannot be read gives an empty list and says why (error()).
    static FileList read(const QByteArray &folder);
    // The folder's subfolders, hidden ones (names starting with a dot) included: icons live in
    // ~/.icons and ~/.local. The entries "." and ".." are not subfolders.
    static FileList subfolders(const QByteArray &folder);

    // The folder it lists, as it was given; empty for no folder at all.
    const QByteArray &folder() const { return m_folder; }
    qsizetype count() const { return qsizetype(m_spans.size()); }
    // Why the folder could not be listed, as the system's error number; 0 when it was listed in
    // full, and for no folder at all (an empty path).
    int error() const { return m_error; }
    QByteArray nameBytes(qsizetype index) const;
    QString name(qsizetype index) const;
    // Where the entry at `index` is, for opening: the folder joined with its name.
    QByteArray filePath(qsizetype index) const;

    // Whether a name matches the list's pattern, "*.ico" without regard to case.
    static bool matchesPattern(const QByteArray &name);

    // Natural order without regard to letter case: runs of digits compare by their value.
    static bool naturalLess(const QByteArray &a, const QByteArray &b);

private:
    struct Span
    {
        quint32 start, length;
    };

    enum class Kind
    {
        RegularFiles,
        Folders
    };
    static FileList readSorted(const QByteArray &folder, bool (*wanted)(const QByteArray &),
                               Kind kind);

    QByteArray m_folder;
    QByteArray m_names;        // every name, one after the other, in the folder's order
    std::vector<Span> m_spans; // where each name stands, in sorted order
    int m_error = 0;
};
