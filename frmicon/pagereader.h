#pragma once

#include "decoder/picture.h"
#include "frmicon/cellpicture.h"
#include "toolkit/workerthread.h"

#include <QByteArrayList>

#include <atomic>
#include <functional>
#include <memory>

// Reads a page's icon files, in order, on a thread of its own that lives as long as the window,
// and hands each picture to the window's thread as soon as it is read. Reading another page, or
// dropping the one in hand, drops what is left of it: its files are neither read nor delivered.
class PageReader
{
public:
    using Delivery = std::function<void(int cell, Picture picture)>;

    PageReader(IconFileOpener openFile, Delivery deliver);

    // Reads the files into cells 0, 1 …, each picture for `devicePixelRatio`.
    void read(const QByteArrayList &paths, qreal devicePixelRatio);
    void drop();

private:
    IconFileOpener m_openFile;
    Delivery m_deliver;
    int m_page = 0; // counts the pages asked for
    // The page whose files are still wanted, as the reading thread sees it.
    std::shared_ptr<std::atomic<int>> m_wanted = std::make_shared<std::atomic<int>>(0);
    WorkerThread m_thread{WorkerThread::Ending::LeaveWorkInHand};
};
