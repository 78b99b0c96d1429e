#pragma once

// A viewer window of a test, showing one file of a test folder as the program does.

#include "tests/support/scriptedtoolkit.h"
#include "tests/viewer/viewerfixtures.h"
#include "viewer/imagelistmodel.h"
#include "viewer/viewerwindow.h"

#include <QAccessible>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace ViewerFixtures {

struct Viewer
{
    // The window as it starts without a file.
    Viewer() { window.show(); }

    explicit Viewer(const QByteArray &content, const QString &name = QStringLiteral("test.ico"))
        : path(folder.write(name, content))
    {
        openAndWait({path});
        window.show();
    }

    // Opens the files and waits until the first of them is shown.
    void openAndWait(const QByteArrayList &paths)
    {
        QSignalSpy shown(&window, &ViewerWindow::fileShown);
        window.open(paths);
        QVERIFY(shown.count() > 0 || shown.wait());
    }

    QListView &list() { return *window.findChild<QListView *>(QStringLiteral("images")); }
    QListView &files() { return *window.findChild<QListView *>(QStringLiteral("files")); }
    QLabel &message() { return *window.findChild<QLabel *>(QStringLiteral("message")); }
    QAction &action(const QString &name) { return *window.findChild<QAction *>(name); }
    int selected() { return list().currentIndex().row(); }
    QModelIndex item(int row) { return list().model()->index(row, 0); }
    QImage image(int row) { return item(row).data(ImageListModel::ImageRole).value<QImage>(); }
    QString facts(int row) { return item(row).data(Qt::DisplayRole).toString(); }
    bool isHeading(int row) { return item(row).data(ImageListModel::HeadingRole).toBool(); }

    // Expects the file dialog: checks it, then chooses `path` in it, or cancels when empty.
    void expectFileDialog(const std::function<void(QFileDialog &)> &check, const QString &path)
    {
        toolkit.expectModal([check, path](QDialog &dialog) {
            auto *files = qobject_cast<QFileDialog *>(&dialog);
            QVERIFY(files);
            check(*files);
            if (path.isEmpty()) {
                dialog.reject();
                return;
            }
            files->selectFile(path);
            dialog.accept(); // as OK does: QFileDialog's own checks run
        });
    }

    IconFolder folder;
    ScriptedToolkit toolkit;
    QByteArray path;
    ViewerWindow window{toolkit};
};

inline QString accessibleName(QAccessibleInterface *interface)
{
    return interface ? interface->text(QAccessible::Name) : QString();
}

// A desktop's dark palette: light text on dark grounds.
inline QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

} // namespace ViewerFixtures
