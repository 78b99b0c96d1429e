#include "tests/frmicon/browserfixture.h"

#include "frmicon/iconcell.h"
#include "tools/icowriter.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

void IconFolder::addIcons(int count)
{
    for (int i = 0; i < count; ++i)
        addFile(iconName(i), soundIcon(iconColour(i)));
}

void IconFolder::addFile(const QString &name, const QByteArray &content)
{
    QFile file(m_dir.filePath(name));
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(content), content.size());
}

void IconFolder::remove(const QString &name)
{
    QVERIFY(QFile::remove(m_dir.filePath(name)));
}

QString IconFolder::iconName(int index)
{
    return QStringLiteral("icon%1.ico").arg(index, 3, 10, QLatin1Char('0'));
}

QColor IconFolder::iconColour(int index)
{
    return QColor(QColor::fromHsv((index * 37) % 360, 255, 128 + index % 128).rgb());
}

QByteArray IconFolder::soundIcon(const QColor &colour)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    IcoWriter::Entry entry;
    entry.image = image;
    return IcoWriter::write({entry});
}

QByteArray IconFolder::notAnIcon()
{
    return QByteArrayLiteral("This is a text file, not an icon.\n");
}

QByteArray IconFolder::damagedIcon()
{
    const QByteArray sound = soundIcon(Qt::red);
    return sound.first(sound.size() / 2);
}

Browser::Browser()
    : window(toolkit)
{
    programFolder.addFile(QStringLiteral("noticon.ico"), IconFolder::soundIcon(Qt::black));
    programFolder.addFile(QStringLiteral("badicon.ico"), IconFolder::soundIcon(Qt::white));
    toolkit.setProgramFolder(programFolder.path());
}

QAction &Browser::action(const char *name) const
{
    auto *found = window.findChild<QAction *>(QLatin1String(name));
    if (!found)
        qFatal("no action %s", name);
    return *found;
}

namespace {
template <typename Widget> Widget &indexed(const FrmIcon &window, const char *name, int index)
{
    const QList<Widget *> all = window.findChildren<Widget *>(QLatin1String(name));
    for (Widget *widget : all) {
        if (widget->property("index").toInt() == index)
            return *widget;
    }
    qFatal("no %s(%d)", name, index);
}
} // namespace

IconCell &Browser::cell(int index) const
{
    return indexed<IconCell>(window, "Picture1", index);
}

QLabel &Browser::nameLabel(int index) const
{
    return indexed<QLabel>(window, "Label1", index);
}

QLabel &Browser::folderLine() const
{
    return *window.findChild<QLabel *>(QStringLiteral("Label2"));
}

QLabel &Browser::pageLine() const
{
    return *window.findChild<QLabel *>(QStringLiteral("Label3"));
}

int Browser::visibleCells() const
{
    int visible = 0;
    for (int i = 0; i < IconsPerPage; ++i) {
        const bool cellShown = !cell(i).isHidden();
        if (cellShown != !nameLabel(i).isHidden())
            qFatal("cell %d and its label differ in visibility", i);
        visible += cellShown;
    }
    return visible;
}

void Browser::load(const QString &folder)
{
    expectChooser(folder);
    loadIcons();
}

void Browser::loadCancelled()
{
    expectChooserCancelled();
    loadIcons();
}

void Browser::loadIcons()
{
    action("MNUView").trigger();
}

namespace {
QPushButton *button(QDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}
} // namespace

void Browser::expectChooser(const QString &folder, std::function<void()> afterOk)
{
    toolkit.expectModal([folder, afterOk](QDialog &dialog) {
        QObject *list = dialog.findChild<QObject *>(QStringLiteral("FLEDir"));
        QPushButton *ok = button(dialog, "CMDOK");
        if (!list || !ok) {
            dialog.hide();
            QFAIL("the folder chooser has no FLEDir or CMDOK");
        }
        list->setProperty("path", folder);
        ok->click();
        if (afterOk)
            afterOk();
    });
}

void Browser::expectChooserCancelled(std::function<void(QDialog &chooser)> beforeCancel)
{
    toolkit.expectModal([beforeCancel](QDialog &dialog) {
        if (beforeCancel)
            beforeCancel(dialog);
        QPushButton *cancel = button(dialog, "CMDCancel");
        if (!cancel) {
            dialog.hide();
            QFAIL("the folder chooser has no CMDCancel");
        }
        cancel->click();
    });
}

QColor shownColour(const IconCell &cell)
{
    const QImage &picture = cell.picture();
    if (picture.isNull())
        return {};
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

QString pageLineText(int page, int pageCount)
{
    return QStringLiteral("Page number %1 of %2").arg(page).arg(pageCount);
}
