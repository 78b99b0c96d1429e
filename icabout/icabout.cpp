#include "icabout/icabout.h"

icabout::icabout(Toolkit &toolkit, QWidget *parent)
    : QDialog(parent)
    , m_toolkit(toolkit)
{
    setObjectName(QStringLiteral("icabout"));
    setAttribute(Qt::WA_DeleteOnClose);
}
