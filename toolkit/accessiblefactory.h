#pragma once

#include <QAccessible>
#include <QString>

// Makes screen readers see every `Widget` through `Interface`, constructed from the widget. Call
// it from the widget's constructor: the factory is installed once, by the first widget made.
template <typename Widget, typename Interface> void installAccessibleInterface()
{
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString &className, QObject *object) -> QAccessibleInterface * {
                if (className == QLatin1String(Widget::staticMetaObject.className()))
                    return new Interface(static_cast<Widget *>(object));
                return nullptr;
            });
        return true;
    }();
    Q_UNUSED(installed);
}
