#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// icoutils' wrestool, run on a program: what our program writer and reader are checked against.
namespace Wrestool {

// Where it is installed; empty when it is not (Debian package icoutils).
QString path();

// One resource, as `wrestool --list` names it.
struct Resource
{
    QString type;     // a number, or a name in quotes
    QString name;     // the same
    QString language; // empty in a 16-bit program, which has none

    // "type name language", as listed.
    QString text() const;
    // The options that pick this resource alone.
    QStringList selection() const;
};

// The program's resources, in the order of its resource directory.
QList<Resource> list(const QString &program);

enum class Form
{
    File, // an icon or cursor group rebuilt as the .ico or .cur file it makes
    Raw,  // the resource's own bytes
};

// One resource's bytes, empty when wrestool extracts none.
QByteArray extract(const QString &program, const Resource &resource, Form form);

} // namespace Wrestool
