#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// One folder's icon files: the regular files (and symbolic links to them) whose names end in
// ".ico" in any letter case, in natural, case-insensitive order ("icon2" before "Icon10").
//
// Names are kept as the bytes the file system gave, for opening, because not every name is
// valid UTF-8; they are decoded only for showing.
class FileList
{
public:
    FileList() = default;

    // Lists the folder as it is now. A folder that cannot be read gives an empty list.
    static FileList read(const QByteArray &folder);

    qsizetype count() const { return qsizetype(m_names.size()); }
    const QByteArray &nameBytes(qsizetype index) const { return m_names[size_t(index)]; }
    QString name(qsizetype index) const;

    // Whether a name matches the list's pattern, "*.ico" without regard to case.
    static bool matchesPattern(const QByteArray &name);

    // Natural order without regard to letter case: runs of digits compare by their value.
    static bool naturalLess(const QByteArray &a, const QByteArray &b);

private:
    std::vector<QByteArray> m_names;
};
