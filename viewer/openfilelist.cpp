#include "viewer/openfilelist.h"

#include "toolkit/visiblename.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>

OpenFileList::OpenFileList(QObject *parent)
    : QAbstractListModel(parent)
{
}

int OpenFileList::add(const QByteArrayList &paths)
{
    int first = -1;
    for (const QByteArray &path : paths) {
        const auto open = std::find_if(m_files.cbegin(), m_files.cend(),
                                       [&path](const File &file) { return file.path == path; });
        int row = int(open - m_files.cbegin());
        if (open == m_files.cend()) {
            row = int(m_files.size());
            beginInsertRows({}, row, row);
            m_files.append({m_nextKey++, path, QFileInfo(QFile::decodeName(path)).fileName(),
                            std::nullopt, Reading::None});
            endInsertRows();
        }
        if (first < 0)
            first = row;
    }
    return first;
}

void OpenFileList::remove(int row)
{
    m_budget.release(m_files[row].key);
    beginRemoveRows({}, row, row);
    m_files.removeAt(row);
    endRemoveRows();
}

int OpenFileList::rowOf(quint64 key) const
{
    for (int row = 0; row < m_files.size(); ++row) {
        if (m_files[row].key == key)
            return row;
    }
    return -1;
}

QList<int> OpenFileList::rowsOf(const QString &path) const
{
    QList<int> rows;
    for (int row = 0; row < m_files.size(); ++row) {
        if (QFile::decodeName(m_files[row].path) == path)
            rows << row;
    }
    return rows;
}

void OpenFileList::setReading(int row, Reading reading)
{
    m_files[row].reading = reading;
}

void OpenFileList::setImages(int row, IconImages images)
{
    File &file = m_files[row];
    const QList<quint64> dropped = m_budget.hold(file.key, images.pixelBytes());
    file.images = std::move(images);
    for (const quint64 key : dropped)
        m_files[rowOf(key)].images.reset();
}

void OpenFileList::dropImages(int row)
{
    m_budget.release(m_files[row].key);
    m_files[row].images.reset();
}

void OpenFileList::touch(int row)
{
    m_budget.touch(m_files[row].key);
}

int OpenFileList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant OpenFileList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const File &file = m_files[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return visibleName(file.name);
    case Qt::ToolTipRole:
        // Tool tips take text that looks like markup for rich text.
        return Qt::convertFromPlainText(visibleName(QFile::decodeName(file.path)),
                                        Qt::WhiteSpaceNoWrap);
    default:
        return {};
    }
}
