#include "icabout/icabout.h"

#include "decoder/iconfile.h"
#include "icabout/picturebox.h"
#include "pictureimage/pictureimage.h"
#include "toolkit/designfont.h"
#include "toolkit/fixeddialog.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {
const QColor LightGray(192, 192, 192);

const QString AboutText = QStringLiteral(
    "Trovella v1.0\n"
    "\n"
    "Written by the Trovella developers.\n"
    "\n"
    "Trovella looks through a folder of Windows icon files, 56 icons to a page, and prints "
    "its pages.");

// The box's images are built into the program as icon files and read with the program's own
// decoder. They hold one 32 x 32 image each, drawn for 96 dots per inch: Qt enlarges them on
// high-DPI screens together with the rest of the box.
QPixmap builtInImage(const QString &name)
{
    QFile file(QStringLiteral(":/icabout/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    MemorySource source(byteView(data));
    return QPixmap::fromImage(toQImage(IconDecoder::IconFile(source).decodeFirstSound({}).image));
}
} // namespace

icabout::icabout(Toolkit &toolkit, QWidget *parent)
    : QDialog(parent, FixedDialogFlags)
    , m_toolkit(toolkit)
{
    setObjectName(QStringLiteral("icabout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Trovella v1.0"));
    setWindowIcon(builtInImage(QStringLiteral("aboutwindow.ico")));
    setFont(designFont(QStringLiteral("Arial"), 8.25, true));
    // The grey is the design's, so the text on it is fixed too: a dark desktop palette would
    // put its light text on the light grey.
    QPalette grayBackground = palette();
    grayBackground.setColor(QPalette::Window, LightGray);
    grayBackground.setColor(QPalette::WindowText, Qt::black);
    setPalette(grayBackground);
    setAutoFillBackground(true);
    setGeometry(twipsRect(1755, 2430, 5430, 4335));
    setFixedSize(size());

    auto *okButton = new QPushButton(QStringLiteral("Otay!"), this);
    okButton->setObjectName(QStringLiteral("CmdOK"));
    okButton->setGeometry(twipsRect(2160, 3840, 1095, 375));
    // Enter closes the box wherever the focus is; Escape closes it anyway, as a dialog's
    // rejection.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QWidget::close);

    auto *text = new QLabel(AboutText, this);
    text->setObjectName(QStringLiteral("Label2"));
    text->setGeometry(twipsRect(840, 120, 4575, 3615));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    text->setAutoFillBackground(true);

    auto *picture = new PictureBox(this);
    picture->setObjectName(QStringLiteral("PctIcon"));
    picture->setGeometry(twipsRect(120, 720, 510, 510));
    picture->setPixmap(builtInImage(QStringLiteral("aboutpicture.ico")));
    picture->setFocusPolicy(Qt::TabFocus);
    picture->setAccessibleName(QStringLiteral("Trovella picture"));
    picture->setAccessibleDescription(QStringLiteral("Press for a message"));
    connect(picture, &PictureBox::clicked, this, &icabout::onPictureClicked);

    setTabOrder(okButton, picture);
    okButton->setFocus();
}

void icabout::onPictureClicked()
{
    m_toolkit.beep();
    m_toolkit.messageBox(QStringLiteral("Chicken-Chow-Mein-ey!"), MessageStyle::Exclamation,
                         QStringLiteral("Wakko"));
}
