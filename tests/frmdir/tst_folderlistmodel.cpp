#include "core/filelist.h"
#include "frmdir/folderlistmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The rows of the directory list and the folders they stand for.
class TestFolderListModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsStandForTheWayDownAndTheSubfolders();
    void rowsTheListDoesNotHaveStandForNoFolder();
};

namespace {
// A folder with the subfolders "b" and "a", shown as it lies on the root's drive.
struct ShownFolder
{
    ShownFolder()
    {
        QDir(dir.path()).mkdir(QStringLiteral("b"));
        QDir(dir.path()).mkdir(QStringLiteral("a"));
        model.showFolder("/", folder, FileList::subfolders(folder));
    }

    QTemporaryDir dir;
    QByteArray folder = QFile::encodeName(dir.path());
    FolderListModel model{QIcon(), QIcon()};
};
} // namespace

void TestFolderListModel::rowsStandForTheWayDownAndTheSubfolders()
{
    ShownFolder shown;
    const FolderListModel &model = shown.model;
    const int open = model.openRow();
    QCOMPARE(model.rowCount(), open + 3);
    QCOMPARE(model.folderAt(0), QByteArray("/"));
    QCOMPARE(model.folderAt(open), shown.folder);
    QCOMPARE(model.folderAt(open - 1), QFile::encodeName(QFileInfo(shown.dir.path()).path()));
    QCOMPARE(model.folderAt(open + 1), shown.folder + "/a");
    QCOMPARE(model.folderAt(open + 2), shown.folder + "/b");
}

// Asked for a row it does not have, before and after it has been emptied, the list names no
// folder rather than reading past its rows.
void TestFolderListModel::rowsTheListDoesNotHaveStandForNoFolder()
{
    ShownFolder shown;
    FolderListModel &model = shown.model;
    for (const bool cleared : {false, true}) {
        if (cleared)
            model.clear();
        const int rows = model.rowCount();
        for (const int row : {-1, rows, rows + 1, rows + 100})
            QVERIFY2(model.folderAt(row).isEmpty(),
                     qPrintable(QStringLiteral("row %1 of %2").arg(row).arg(rows)));
    }
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.openRow(), -1);
}

QTEST_MAIN(TestFolderListModel)
#include "tst_folderlistmodel.moc"
