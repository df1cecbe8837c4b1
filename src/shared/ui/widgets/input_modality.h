#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// Whether the person is working the UI with the keyboard (a key went down after the last pointer
// press). Focus rings show only then: a click on a control must not leave a ring behind it.
class InputModality : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keyboard READ keyboard WRITE setKeyboard NOTIFY keyboardChanged)

public:
    explicit InputModality(QObject *parent = nullptr);
    ~InputModality() override;

    bool keyboard() const { return m_keyboard; }
    void setKeyboard(bool keyboard);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void keyboardChanged();

private:
    bool m_keyboard = false;
};

} // namespace hourlune
