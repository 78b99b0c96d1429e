#include "frmicon/iconcell.h"
#include "tests/frmicon/browserfixture.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <cstdio>
#include <filesystem>

#include <sys/stat.h>

namespace {
// Writes the icons "icon000.ico" ... into a folder named by bytes, which QFile cannot open when
// they are not valid UTF-8.
bool writeIcons(const QByteArray &folder, int count)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray path = folder + '/' + QFile::encodeName(IconFolder::iconName(i));
        const QByteArray content = IconFolder::soundIcon(IconFolder::iconColour(i));
        std::FILE *file = std::fopen(path.constData(), "wb");
        if (!file)
            return false;
        const bool written = std::fwrite(content.constData(), 1, size_t(content.size()), file) ==
                             size_t(content.size());
        if (std::fclose(file) != 0 || !written)
            return false;
    }
    return true;
}
} // namespace

// The main window shows the icons of every folder the chooser opens: hidden folders, and
// folders whose names are not valid UTF-8, which are opened by their bytes.
class TestChooserFolders : public QObject
{
    Q_OBJECT

private slots:
    void iconsOfAFolderOpenedInTheChooser_data();
    void iconsOfAFolderOpenedInTheChooser();
};

void TestChooserFolders::iconsOfAFolderOpenedInTheChooser_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("hidden folder") << QByteArray(".icons") << QStringLiteral(".icons");
    QTest::newRow("Latin-1 name") << QByteArray("caf\xe9") << QStringLiteral("caf\uFFFD");
}

void TestChooserFolders::iconsOfAFolderOpenedInTheChooser()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    IconFolder parent;
    const QByteArray folder = QFile::encodeName(parent.path()) + '/' + name;
    // The parent is removed through QDir, which does not see names that are not UTF-8.
    const auto removeFolder =
        qScopeGuard([&] { std::filesystem::remove_all(folder.toStdString()); });
    QCOMPARE(mkdir(folder.constData(), 0755), 0);
    QVERIFY(writeIcons(folder, 3));

    Browser browser;
    // As a keyboard user: the highlight on the folder, Enter opens it, then "OK".
    browser.toolkit.expectModal([&](QDialog &dialog) {
        auto *list = dialog.findChild<QAbstractItemView *>(QStringLiteral("FLEDir"));
        list->setProperty("path", parent.path());
        QVERIFY(waitForListing(dialog));
        const QModelIndexList rows = list->model()->match(
            list->model()->index(0, 0), Qt::DisplayRole, shown, 1, Qt::MatchExactly);
        if (!rows.isEmpty()) {
            list->setCurrentIndex(rows.constFirst());
            QTest::keyClick(list, Qt::Key_Return);
        }
        clickOk(dialog);
    });
    browser.loadIcons();

    // No message: every file was found and shown.
    QCOMPARE(browser.folderLine().text(),
             QStringLiteral("Icons found in ") + parent.path() + QLatin1Char('/') + shown);
    QCOMPARE(browser.visibleCells(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(shownColour(browser.cell(i)), IconFolder::iconColour(i));
}

QTEST_MAIN(TestChooserFolders)
#include "tst_chooserfolders.moc"
