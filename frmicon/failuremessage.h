#pragma once

#include <QString>

class Toolkit;
struct Picture;

// Tells the user why a file or folder could not be read, in the words every window uses for it
// (see failureWords), in a stop box titled with the failure's code.
void showFailure(Toolkit &toolkit, const Picture &failure, const QString &name);
