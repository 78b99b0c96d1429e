/*
 * Queues one job per file and numbers each request, so that work for an abandoned page can be told
 * from work still wanted. The window's thread raises the number, and the reading thread sees it
 * through an atomic.
 */
#include "frmicon/pagereader.h"

#include "decoder/bytesource.h"

#include <cerrno>
#include <new>

namespace {
// A read that ended in an exception is that file's failure, never the program's end.
Picture readFailure(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc &) {
        return Picture::outOfMemory();
    } catch (...) {
        return fileSystemFailure(EIO);
    }
}
} // namespace

PageReader::PageReader(IconFileOpener openFile, Delivery deliver)
    : m_openFile(std::move(openFile))
    , m_deliver(std::move(deliver))
{
}

void PageReader::read(const QByteArrayList &paths, qreal devicePixelRatio)
{
    const int page = ++m_page;
    m_wanted->store(page);
    for (int cell = 0; cell < paths.size(); ++cell) {
        // The read captures copies and a share of the atomic, not `this`, so it can outlast the
        // reader.
        m_thread.run(
            [openFile = m_openFile, path = paths[cell], devicePixelRatio, wanted = m_wanted, page] {
                if (wanted->load() != page)
                    return Picture();
                return loadPicture(*openFile(path), devicePixelRatio);
            },
            readFailure,
            [this, page, cell](Picture picture) {
                // A picture already read when its page was dropped is discarded here.
                if (page == m_page)
                    m_deliver(cell, std::move(picture));
            });
    }
}

void PageReader::drop()
{
    m_wanted->store(++m_page);
}
