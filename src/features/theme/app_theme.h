#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "features/theme/bloc/theme_bloc.h"
#include "features/theme/domain/app_theme_data.h"

namespace hourlune {

class SystemAppearance;

// The colour variant in force, readable from every QML element as `AppTheme.<member>`: the
// light or dark variant of ThemeBloc's theme, by the system appearance. Until a ThemeBloc is
// set it shows the default theme.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity NOTIFY changed)
    Q_PROPERTY(double inactiveOpacity READ inactiveOpacity NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(double radius READ radius NOTIFY changed)
    Q_PROPERTY(int duration READ duration NOTIFY changed)
    Q_PROPERTY(QString themeId READ themeId NOTIFY changed)
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    // For the Material style: theme (0 light, 1 dark, as Material.Light / Material.Dark),
    // primary, accent, onPrimary, secondary, background, foreground, outline, divider, fontFamily.
    Q_PROPERTY(QVariantMap material READ material NOTIFY changed)
    // The application root hands its ThemeBloc over here.
    Q_PROPERTY(QObject *bloc READ blocObject WRITE setBlocObject NOTIFY blocChanged)
    // Milliseconds over which the colours move linearly to a new variant; 0 switches at once.
    Q_PROPERTY(int transitionDuration READ transitionDuration WRITE setTransitionDuration NOTIFY
                   transitionDurationChanged)

public:
    explicit AppTheme(QObject *parent = nullptr);
    // The appearance to follow (tests); by default the system's.
    AppTheme(SystemAppearance *appearance, QObject *parent = nullptr);

    const AppThemeData &data() const { return m_data; }

    QColor primary() const { return m_data.primary; }
    QColor foreground() const { return m_data.foreground; }
    QColor background() const { return m_data.background; }
    QColor danger() const { return m_data.danger; }
    QColor secondary() const { return m_data.secondary; }
    double backgroundOpacity() const { return m_data.backgroundOpacity; }
    double inactiveOpacity() const { return m_data.inactiveOpacity; }
    bool dark() const { return m_data.brightness == Brightness::dark; }
    double radius() const { return m_data.radius; }
    int duration() const { return int(m_data.duration.count()); }
    QString themeId() const { return m_themeId; }
    bool systemDark() const;
    QString fontFamily() const { return QString::fromLatin1(kFontFamily); }
    QVariantMap material() const;
    // Every built-in variant with the members above and its `name` ("Nord light"); the widget
    // gallery shows them side by side.
    Q_INVOKABLE QVariantList variants() const;

    ThemeBloc *bloc() const { return m_bloc; }
    void setBloc(ThemeBloc *bloc);
    QObject *blocObject() const { return m_bloc; }
    void setBlocObject(QObject *bloc) { setBloc(qobject_cast<ThemeBloc *>(bloc)); }

    int transitionDuration() const { return m_transitionDuration; }
    void setTransitionDuration(int milliseconds);

Q_SIGNALS:
    void changed();
    void blocChanged();
    void transitionDurationChanged();

private:
    void refresh();
    void step(double progress);

    QPointer<SystemAppearance> m_appearance;
    QPointer<ThemeBloc> m_bloc;
    QMetaObject::Connection m_blocConnection;
    AppThemeData m_data;
    AppThemeData m_from;   // the colours a running transition starts from
    AppThemeData m_target; // the variant it ends on
    QString m_themeId;
    int m_transitionDuration = 0;
    QVariantAnimation *m_transition = nullptr;
};

} // namespace hourlune
