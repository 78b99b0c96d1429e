#pragma once

#include "tools/icowriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// A small writer of Windows programs (PE32, PE32+ and 16-bit NE) that hold icon and cursor
// groups beside other resources, for tests and benchmarks of the readers of icons inside
// programs. As the icon encoder, it writes what it is told, damage included.
namespace ProgramWriter {

enum class Format
{
    Pe32,
    Pe32Plus,
    Ne,
};

// The resource types a program's icons take.
namespace ResourceType {
constexpr quint16 Cursor = 1;
constexpr quint16 Bitmap = 2;
constexpr quint16 Icon = 3;
constexpr quint16 GroupCursor = 12;
constexpr quint16 GroupIcon = 14;
constexpr quint16 Version = 16;
constexpr quint16 Manifest = 24;
} // namespace ResourceType

// How a resource or its type is known: an integer ID, or a name.
class ResourceId
{
public:
    ResourceId(quint16 number)
        : m_number(number)
    {
    }
    ResourceId(QString name)
        : m_name(std::move(name))
    {
    }

    bool isNamed() const { return !m_name.isEmpty(); }
    quint16 number() const { return m_number; }
    const QString &name() const { return m_name; }

    // The order of a resource directory: names first, by their UTF-16 code units, then IDs
    // from the lowest.
    friend bool operator<(const ResourceId &a, const ResourceId &b)
    {
        if (a.isNamed() != b.isNamed())
            return a.isNamed();
        return a.isNamed() ? a.m_name < b.m_name : a.m_number < b.m_number;
    }
    friend bool operator==(const ResourceId &a, const ResourceId &b)
    {
        return a.m_name == b.m_name && a.m_number == b.m_number;
    }

private:
    quint16 m_number = 0; // 0 when named
    QString m_name;
};

// A group of icons (RT_GROUP_ICON and an RT_ICON per image) or of cursors (RT_GROUP_CURSOR and
// an RT_CURSOR per image, each starting with its hot spot). Images are numbered from 1 in the
// order of the program's groups. Two groups of the same type and ID in other languages are one
// resource in two languages.
struct Group
{
    IcoWriter::Type type = IcoWriter::Type::Icon;
    ResourceId id = 1;
    quint16 language = 0x0409; // US English; NE programs have no languages
    QList<IcoWriter::Entry> entries;
};

// Any other resource, as its bytes.
struct Resource
{
    ResourceId type = ResourceType::Version;
    ResourceId id = 1;
    quint16 language = 0x0409;
    QByteArray data;
};

// What no sound linker writes. Some forms have no counterpart in an NE program and leave it
// whole: DirectoryLoop, EntryOutsideSection, HugeSectionSize.
enum class Damage
{
    None,
    // The first group's entry under its type leads back to the root directory.
    DirectoryLoop,
    // The first group's entry under its type points past the end of the resource section.
    EntryOutsideSection,
    // The first group's first image lies past the end of its section (NE: of the file).
    DataOutsideSection,
    // The first group names an image that the program does not hold.
    MissingImage,
    // The file ends inside the section table (NE: inside the resource table).
    SectionTablePastEnd,
    // The first group's first image declares nearly 4 GiB (NE: 65,535 alignment units).
    HugeImageSize,
    // The resource section declares nearly 4 GiB of raw data, far past the end of the file.
    HugeSectionSize,
    // The new header after the MZ stub is an "LE" one, neither PE nor NE.
    NotPeOrNe,
};

struct Program
{
    Format format = Format::Pe32;
    QList<Group> groups;
    QList<Resource> resources; // beside the groups
    Damage damage = Damage::None;
    // When larger than the program needs, zeros in its code make it at least this large (to
    // the format's alignment), its resources at the end: a large program for benchmarks.
    quint64 fileSize = 0;
};

// A file as runs of bytes at their offsets, with zeros between them: a large program without
// its padding in memory.
class SparseFile
{
public:
    quint64 size() const { return m_size; }
    // Bytes at `offset`, after those already placed; the file grows to hold them.
    void place(quint64 offset, const QByteArray &bytes);
    // The file ends at `size`, cutting what lies past it, or with zeros up to it.
    void resize(quint64 size);

    // Up to `count` bytes from `offset`, fewer where the file ends.
    QByteArray read(quint64 offset, quint64 count) const;
    QByteArray bytes() const { return read(0, m_size); }
    // Writes the file with holes where the zeros are.
    bool save(const QString &path) const;

private:
    QList<std::pair<quint64, QByteArray>> m_runs; // by offset, apart
    quint64 m_size = 0;
};

SparseFile layOut(const Program &program);
QByteArray write(const Program &program);

} // namespace ProgramWriter
