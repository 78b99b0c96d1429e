#pragma once

#include <KIO/ThumbnailCreator>

// KIO's thumbnails of icon and cursor files, Windows programs and animated cursors, drawn by
// Trovella's decoder with the image choice and scaling of trovella-thumbnailer, so that Dolphin
// shows the same pixels as GNOME's and Xfce's file managers. Its metadata claims the thumbnailer's
// types by their own names on each release (application/x-ms-dos-executable is Debian 12's name
// for programs, an alias from Debian 13 on), never image/x-icon, an alias everywhere.
class IconThumbnailCreator : public KIO::ThumbnailCreator
{
    Q_OBJECT

public:
    IconThumbnailCreator(QObject *parent, const QVariantList &args);

    KIO::ThumbnailResult create(const KIO::ThumbnailRequest &request) override;
};
