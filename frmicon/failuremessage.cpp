/*
 * Reports a failed read in a stop box, taking both its words and its title from the same error
 * number.
 */
#include "frmicon/failuremessage.h"

#include "decoder/picture.h"
#include "pictureimage/pictureimage.h"
#include "toolkit/failurewords.h"
#include "toolkit/toolkit.h"

void showFailure(Toolkit &toolkit, const Picture &failure, const QString &name)
{
    toolkit.messageBox(failureWords(failure.errorNumber(), errorText(failure), name),
                       MessageStyle::Stop, errorTitle(failure.errorNumber()));
}
