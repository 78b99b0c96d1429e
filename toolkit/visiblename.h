#pragma once

#include <QString>
#include <QStringView>

// A file or folder name as the user sees it: every character in its place and none hidden, so a
// name cannot pass for another. Control characters show as their pictures (a line feed as
// U+240A, a tab as U+2409, DEL as U+2421); bidirectional controls, line and paragraph separators
// and other invisible format characters show as their code ("<U+202E>"), so "evil<U+202E>gnp.ico"
// no longer reads "eviloci.png". Letters of right-to-left scripts keep their own direction, and
// the joiners that scripts and emoji need stay as they are.
QString visibleName(QStringView name);
