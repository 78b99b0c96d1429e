#pragma once

#include <QString>

// What the print commands tell the user, with the exclamation style and this title.
namespace PrintMessages {

inline const QString Title = QStringLiteral("Print");
inline const QString NoPrinter =
    QStringLiteral("No printer is set up. Set up a printer and try again.");
inline const QString FailedSheet =
    QStringLiteral("The page could not be printed. Check the printer and try again.");

} // namespace PrintMessages
