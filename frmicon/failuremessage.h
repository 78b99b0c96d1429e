#pragma once

#include <QString>

class Toolkit;
struct Picture;

// Tells the user why a file or folder could not be read: the loader's text and the name, as it
// is shown everywhere, in a stop box titled with the failure's code.
void showFailure(Toolkit &toolkit, const Picture &failure, const QString &name);

// The title of a failure's message box: "Error " and the code.
QString errorTitle(int code);
