#pragma once

#include <QString>
#include <QStringView>

// A file or folder name as the user sees it: every character in its place and none hidden, so a
// name cannot pass for another. Control characters, bidirectional controls, line and paragraph
// separators and other invisible format characters show as their code: a line feed as
// "<U+000A>", and "evil<U+202E>gnp.ico" no longer reads "eviloci.png". (Unicode's control
// pictures would be shorter, but the faces the window uses, Liberation's and DejaVu's, have no
// glyphs for them, and they would show as blanks.) Letters of right-to-left scripts keep their
// own direction, and the joiners that scripts and emoji need stay as they are.
QString visibleName(QStringView name);
