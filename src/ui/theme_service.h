#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>

namespace selvane {

// One colour preset of the application.
struct ThemePreset {
    QString key;
    QString name;
    QColor primary;
    QColor secondary;
    QColor background;
};

// The application theme built from a preset: a palette for the style and one style sheet for every widget.
struct ThemeData {
    QColor primary;
    QColor secondary;
    QColor background;
    QColor primaryContainer;   // a light tonal step of the primary colour
    QColor onPrimaryContainer; // text on primaryContainer
    QColor surface;            // cards, fields, the sidebar
    QColor onSurface;          // ordinary text
    QColor outline;            // field borders
    QColor outlineVariant;     // card borders, dividers
    QColor muted;              // secondary text, idle icons
    QColor onPrimary;          // text and icons on the primary colour
    // Colours of meaning, the same in every preset: success (green), warning (orange), error (red), and
    // the grey of a state without a colour of its own.
    QColor success;
    QColor successContainer;
    QColor warning;
    QColor error;
    QColor neutral;
    QPalette palette;
    QString styleSheet;
};

// The colour preset in force. Every process starts with "coffee"; only setTheme changes it.
class ThemeService : public QObject
{
    Q_OBJECT

public:
    ThemeService();

    // The process-wide instance, made on first use.
    static ThemeService &instance();

    // The five presets in the order the settings screen lists them.
    static const QList<ThemePreset> &presets();

    // Calls `apply` now and after every change of preset, for as long as `context` lives: for colours
    // that a widget draws itself (icons, painted pictures) rather than through the style sheet.
    static void follow(QObject *context, std::function<void(const ThemeData &)> apply);

    QString currentPreset() const { return m_current; }
    QColor currentPrimary() const;
    QColor currentSecondary() const;
    QColor currentBackground() const;
    ThemeData currentThemeData() const;
    // The same, made once per preset.
    const ThemeData &theme() const;

    // Switches to the preset of that key and stores the choice in the store profile. An unknown key or the
    // key in force changes nothing. Listeners hear of the change before the choice is stored; a failure
    // to store it is written to the diagnostic output only, and the colours stay switched.
    QCoro::Task<> setTheme(QString key);

    static ThemeData buildThemeData(const ThemePreset &preset);

Q_SIGNALS:
    void changed();

private:
    const ThemePreset &current() const;

    QString m_current = QStringLiteral("coffee");
    mutable std::optional<ThemeData> m_theme;
};

// The theme of the preset in force.
inline const ThemeData &currentTheme() { return ThemeService::instance().theme(); }

} // namespace selvane
