/*
 * Watches the events of the whole application to tell keyboard use from pointer use. The
 * constructor installs the filter and the destructor removes it; in between, eventFilter() feeds
 * setKeyboard(), which signals only real changes.
 */
#include "widgets/input_modality.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace hourlune {

InputModality::InputModality(QObject *parent)
    : QObject(parent) {
    if (auto *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

InputModality::~InputModality() {
    // The instance is null if the application object was destroyed first.
    if (auto *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void InputModality::setKeyboard(bool keyboard) {
    if (keyboard == m_keyboard)
        return;
    m_keyboard = keyboard;
    Q_EMIT keyboardChanged();
}

bool InputModality::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Modifiers alone (Ctrl of a shortcut about to come, Shift of a capital) say nothing.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt &&
            key != Qt::Key_Meta && key != Qt::Key_AltGr)
            setKeyboard(true);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setKeyboard(false);
        break;
    default:
        break;
    }
    // The base class returns false, so the event goes on to its receiver. One press may pass here
    // several times for different receivers, which setKeyboard() absorbs.
    return QObject::eventFilter(watched, event);
}

} // namespace hourlune
