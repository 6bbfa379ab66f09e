// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/Accessibility.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QWidget>

namespace {

// A picture: a graphic, or a push button when it takes a click.
class AccessiblePicture : public QAccessibleWidget {
public:
    explicit AccessiblePicture(QWidget* picture)
        : QAccessibleWidget(picture,
                            clickable(picture) ? QAccessible::Button : QAccessible::Graphic)
    {
        if (role() == QAccessible::Button)
            addControllingSignal(QStringLiteral("clicked()"));
    }

    static bool clickable(const QWidget* picture)
    {
        return picture->testAttribute(Qt::WA_SetCursor) &&
               picture->cursor().shape() == Qt::PointingHandCursor;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (role() == QAccessible::Button)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override
    {
        if (role() == QAccessible::Button && actionName == pressAction() && widget()->isEnabled())
            QMetaObject::invokeMethod(widget(), "clicked", Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(actionName);
    }
};

// The message box: an alert whose name is what it says (its spokenText property).
class AccessibleMessage : public QAccessibleWidget {
public:
    explicit AccessibleMessage(QWidget* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        return object()->property("spokenText").toString();
    }
};

// A group of radio buttons: a screen reader says its name once, with the button the focus lands
// on (by the label relation a group box with a title gives its buttons), and not again as a
// panel the focus enters.
class AccessibleRadioGroup : public QAccessibleWidget {
public:
    explicit AccessibleRadioGroup(QGroupBox* group) : QAccessibleWidget(group, QAccessible::Client)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        // The title without its mnemonic's ampersand and the blanks that pad it on the frame.
        QString title = static_cast<const QGroupBox*>(object())->title();
        for (qsizetype at = title.indexOf(QLatin1Char('&')); at >= 0;
             at = title.indexOf(QLatin1Char('&'), at + 1))
            title.remove(at, 1);  // "&&" leaves one
        return title.trimmed();
    }
};

QAccessibleInterface* gameWidgetInterface(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("TZLBImage"))
        return new AccessiblePicture(widget);
    if (className == QLatin1String("TPaintBox"))
        return new QAccessibleWidget(widget, QAccessible::Canvas);
    if (className == QLatin1String("TMainForm") && widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("TMessageForm"))
        return new AccessibleMessage(widget);
    if (className == QLatin1String("QStackedWidget") &&
        widget->objectName() == QLatin1String("Notebook1"))
        return new QAccessibleWidget(widget, QAccessible::Client);  // silent: it only holds pages
    if (className == QLatin1String("TLabel3D") &&
        (widget->objectName() == QLatin1String("Label3D1") ||
         widget->objectName() == QLatin1String("Label3D3") ||
         widget->objectName() == QLatin1String("Label3D4")))
        return new QAccessibleWidget(widget, QAccessible::Client);  // the counters say it
    if (className == QLatin1String("TRadioGroup") ||
        className == QLatin1String("TUncaptionedGroup"))
        return new AccessibleRadioGroup(static_cast<QGroupBox*>(widget));
    if (className == QLatin1String("Announcer"))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    return nullptr;
}

}  // namespace

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(gameWidgetInterface);
}
