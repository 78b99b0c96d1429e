/*
 * Words what is known of a file's images: a line of counts, and a message for a file that failed.
 * The counts are collected in a list suited to the kind of file and joined with commas; whatever
 * was left out follows after semicolons, with its reason.
 */
#include "viewer/filesummary.h"

#include "toolkit/visiblename.h"
#include "viewer/countedtext.h"

#include <algorithm>

namespace {
qsizetype countOf(const IconImages &images, IconSection::Kind kind)
{
    const QList<IconSection> &sections = images.sections();
    return std::count_if(sections.cbegin(), sections.cend(),
                         [kind](const IconSection &section) { return section.kind == kind; });
}
} // namespace

// Needs at least one section whatever the kind, because the first is taken before the kind is
// checked.
QString imageCountText(const IconImages &images)
{
    const bool program = images.kind() == IconImages::Kind::Program;
    const bool animation = images.kind() == IconImages::Kind::AnimatedCursor;
    QStringList counts;
    // Groups are counted by kind, and a count of zero is left out: 2 icon groups, no cursor groups
    // and 9 images read "2 icon groups, 9 images".
    if (program) {
        if (const qsizetype groups = countOf(images, IconSection::Kind::IconGroup))
            counts << counted(groups, QStringLiteral("icon group"), QStringLiteral("icon groups"));
        if (const qsizetype groups = countOf(images, IconSection::Kind::CursorGroup))
            counts << counted(groups, QStringLiteral("cursor group"),
                              QStringLiteral("cursor groups"));
    }
    // Frames and steps are counted apart because the play order may repeat or skip frames: "4
    // frames, 4 images, 6 steps".
    if (animation)
        counts << counted(images.sections().size(), QStringLiteral("frame"),
                          QStringLiteral("frames"));
    counts << counted(images.imageCount(), QStringLiteral("image"), QStringLiteral("images"));
    if (animation)
        counts << counted(images.steps().size(), QStringLiteral("step"), QStringLiteral("steps"));
    QString text = counts.join(QStringLiteral(", "));
    // A section says itself what it does not show; an icon file's one section has no heading.
    const IconSection &first = images.sections().constFirst();
    // With 12 images and 3 unread, the line becomes "12 images; 3 more not read: " and the reason.
    if (images.kind() == IconImages::Kind::IconFile && first.unreadCount > 0)
        text += QStringLiteral("; ") + QString::number(first.unreadCount) +
                QStringLiteral(" more not read: ") + first.unreadReason;
    // Only a program has more icons than the window lists.
    if (images.unlistedSections() > 0)
        text += QStringLiteral("; ") +
                counted(images.unlistedSections(), QStringLiteral("more group"),
                        QStringLiteral("more groups")) +
                QStringLiteral(" not listed: ") + images.unlistedReason();
    return text;
}

QString failureMessage(const IconImages &images, const QString &name)
{
    // The name has the first line to itself; the reason and the error number share the second.
    return visibleName(name) + QLatin1Char('\n') + images.failureText() +
           QStringLiteral(" (error ") + QString::number(images.failureCode()) + QLatin1Char(')');
}
