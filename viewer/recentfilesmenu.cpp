#include "viewer/recentfilesmenu.h"

#include "toolkit/visiblename.h"
#include "viewer/recentfiles.h"

#include <QFileInfo>
#include <QTextDocument>

RecentFilesMenu::RecentFilesMenu(const QString &title, RecentFiles &recent, QWidget *parent)
    : QMenu(title, parent)
    , m_recent(recent)
{
    connect(&m_recent, &RecentFiles::changed, this, &RecentFilesMenu::update);
    update();
}

void RecentFilesMenu::update()
{
    clear();
    const QStringList paths = m_recent.paths();
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const QString &path = paths[index];
        // The first nine are chosen by their number.
        const QString number =
            index < 9 ? QLatin1Char('&') + QString::number(index + 1) : QString::number(index + 1);
        // An ampersand in a name is a letter, not the mark of a shortcut.
        const QString name =
            visibleName(QFileInfo(path).fileName()).replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = addAction(number + QLatin1Char(' ') + name, this,
                                    [this, path] { emit fileChosen(path); });
        action->setToolTip(Qt::convertFromPlainText(visibleName(path), Qt::WhiteSpaceNoWrap));
        action->setStatusTip(visibleName(path));
    }
    if (!paths.isEmpty()) {
        addSeparator();
        addAction(QStringLiteral("&Clear List"), &m_recent, &RecentFiles::clear);
    }
    setEnabled(!paths.isEmpty());
}
