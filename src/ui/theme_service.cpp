/*
 * Turns a preset of three seed colours into a full theme: derived tones, a palette and a style
 * sheet. The singleton holds the key in force and builds the theme on first request, then hands
 * out the cached one. setTheme() replaces the key, drops the cache and emits changed(), upon which
 * callbacks registered through follow() fetch the rebuilt theme. Storing the choice comes last, so
 * the switch on screen does not depend on it.
 */
#include "ui/theme_service.h"

#include "services/store_profile_service.h"
#include "utils/error.h"
#include "utils/log.h"

namespace selvane {

namespace {
// Linear blend of each channel: t = 0 gives a, t = 1 gives b, and t must stay between them. The
// alpha of both inputs is ignored and the result is opaque.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                            float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

// Gives the #rrggbb form that style sheets accept; an alpha channel would be lost here.
QString css(const QColor &c) { return c.name(QColor::HexRgb); }

// One style sheet for the whole application, generated from the preset. Widgets opt in to the themed
// looks through their objectName or a "kind" / "role" property, so that the sheet stays short.
QString styleSheetFor(const ThemeData &t)
{
    // The @ names are placeholders filled in below; a new one needs its own replace() line. A
    // focused field's border grows from 1 to 2 px while its padding shrinks by 1 (1 + 8 = 2 + 7),
    // so its text does not jump.
    QString s = QStringLiteral(R"(
QWidget[page="true"], QDialog { background-color: @background; }
QLabel { color: @onSurface; }
QWidget#titleBar { background-color: @primary; }
QWidget#titleBar QLabel { color: @onPrimary; font-size: 20px; }
QWidget#titleBar QToolButton { border: none; background: transparent; padding: 6px; border-radius: 20px; }
QWidget#titleBar QToolButton:hover { background-color: @secondary; }
QLabel[role="headline"] { font-size: 24px; font-weight: bold; }
QLabel[role="dialogTitle"] { font-size: 20px; font-weight: bold; }
QLabel[role="muted"] { color: @muted; }
QLabel[role="error"] { color: @error; font-size: 12px; }
QLabel[role="warning"] { color: @warning; }
QLabel[role="sectionHeading"] { color: @primary; font-size: 16px; font-weight: bold; }
QLabel[role="fieldLabel"] { color: @onSurface; font-size: 13px; }
QFrame[card="true"] { background-color: @surface; border: 1px solid @outlineVariant; border-radius: 16px; }
QLineEdit { background-color: @surface; color: @onSurface; border: 1px solid @outline; border-radius: 8px;
            padding: 8px 10px; selection-background-color: @primary; selection-color: @onPrimary; }
QLineEdit:focus { border: 2px solid @primary; padding: 7px 9px; }
QPushButton { border-radius: 20px; padding: 10px 24px; font-weight: bold; }
QPushButton[kind="primary"] { background-color: @primary; color: @onPrimary; border: none; }
QPushButton[kind="primary"]:hover { background-color: @secondary; }
QPushButton[kind="primary"]:disabled { background-color: @outlineVariant; color: @muted; }
QPushButton[kind="text"] { background: transparent; color: @primary; border: none; padding: 8px 12px; }
QPushButton[kind="text"]:hover { background-color: @primaryContainer; }
QPushButton[kind="outlined"] { background: transparent; color: @primary; border: 1px solid @outline; }
QPushButton[kind="outlined"]:hover { background-color: @primaryContainer; }
QPushButton[kind="outlined"]:disabled { color: @muted; border-color: @outlineVariant; }
QPushButton[kind="danger"] { background-color: @error; color: @onPrimary; border: none; }
QPushButton[kind="danger"]:disabled { background-color: @outlineVariant; color: @muted; }
QPushButton[kind="dangerText"], QToolButton[kind="dangerText"] { color: @error; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QWidget#sidebar { background-color: @surface; border-top-right-radius: 16px; border-bottom-right-radius: 16px; }
QWidget#sidebarHeader { background-color: @primary; border-top-right-radius: 16px; }
QWidget#sidebarHeader QLabel { color: @onPrimary; }
QLabel#sidebarLogo { background-color: @secondary; border-radius: 28px; }
QPushButton[kind="sidebarItem"] { text-align: left; border: none; border-radius: 24px; padding: 12px 16px;
                                  background: transparent; color: @onSurface; font-weight: normal; }
QPushButton[kind="sidebarItem"]:hover { background-color: @primaryContainer; }
QPushButton[kind="sidebarItem"][highlighted="true"] { background-color: @primary; color: @onPrimary;
                                                       font-weight: bold; }
QPushButton[kind="sidebarItem"][compact="true"] { padding: 6px 12px; border-radius: 16px; font-size: 12px; }
QWidget#sidebarFooter { border-top: 1px solid @outlineVariant; }
QToolButton#logoutButton { border: none; border-radius: 20px; padding: 6px; background-color: @primaryContainer; }
QToolButton#logoutButton:hover { background-color: @outlineVariant; }
QWidget#sidebarScrim { background-color: rgba(0, 0, 0, 90); }
QLabel#loginLogo { background-color: @primaryContainer; border-radius: 28px; }
)");
    // Longer names must go before the names they begin with. Were @primary replaced first,
    // @primaryContainer would become a colour followed by the word Container, which is no valid
    // value; @outlineVariant and @outline have the same tie.
    s.replace(QStringLiteral("@background"), css(t.background));
    s.replace(QStringLiteral("@primaryContainer"), css(t.primaryContainer));
    s.replace(QStringLiteral("@primary"), css(t.primary));
    s.replace(QStringLiteral("@secondary"), css(t.secondary));
    s.replace(QStringLiteral("@surface"), css(t.surface));
    s.replace(QStringLiteral("@onSurface"), css(t.onSurface));
    s.replace(QStringLiteral("@outlineVariant"), css(t.outlineVariant));
    s.replace(QStringLiteral("@outline"), css(t.outline));
    s.replace(QStringLiteral("@muted"), css(t.muted));
    s.replace(QStringLiteral("@onPrimary"), css(t.onPrimary));
    s.replace(QStringLiteral("@error"), css(t.error));
    s.replace(QStringLiteral("@warning"), css(t.warning));
    return s;
}
} // namespace

ThemeService::ThemeService() = default;

ThemeService &ThemeService::instance()
{
    static ThemeService *service = new ThemeService; // lives for the whole process
    return *service;
}

const QList<ThemePreset> &ThemeService::presets()
{
    // The first entry is the fallback of current(), and the keys are what setTheme() accepts and
    // stores, so renaming a key makes the old one unknown.
    static const QList<ThemePreset> table = {
        {QStringLiteral("coffee"), QStringLiteral("Coffee"), QColor(0x8B5E3C), QColor(0x4B382F),
         QColor(0xF6F1EB)},
        {QStringLiteral("emerald"), QStringLiteral("Emerald"), QColor(0x059669), QColor(0x065F46),
         QColor(0xF0FDF4)},
        {QStringLiteral("ocean"), QStringLiteral("Ocean"), QColor(0x2563EB), QColor(0x1E40AF),
         QColor(0xF8FAFC)},
        {QStringLiteral("crimson"), QStringLiteral("Crimson"), QColor(0xDC2626), QColor(0x991B1B),
         QColor(0xFEF2F2)},
        {QStringLiteral("charcoal"), QStringLiteral("Charcoal"), QColor(0x374151), QColor(0x1F2937),
         QColor(0xF9FAFB)},
    };
    return table;
}

void ThemeService::follow(QObject *context, std::function<void(const ThemeData &)> apply)
{
    // The immediate call spares the caller a separate first painting. The reference passed in
    // points into the cache, so `apply` should copy whatever it wants to keep.
    apply(instance().theme());
    // The connection ends with `context`, so a callback that captures a widget should pass that
    // widget, or something that dies before it, as the context. Each call adds a connection:
    // following twice runs both callbacks.
    QObject::connect(&instance(), &ThemeService::changed, context,
                     [apply = std::move(apply)] { apply(instance().theme()); });
}

const ThemeData &ThemeService::theme() const
{
    // Built on demand and kept until setTheme() resets it. The returned reference is valid only
    // until then.
    if (!m_theme)
        m_theme = buildThemeData(current());
    return *m_theme;
}

const ThemePreset &ThemeService::current() const
{
    for (const ThemePreset &p : presets())
        if (p.key == m_current)
            return p;
    // The member starts as a listed key and setTheme() accepts listed keys only, so the loop finds
    // a match; this line gives the function a valid reference to return in any case.
    return presets().first();
}

QColor ThemeService::currentPrimary() const { return current().primary; }
QColor ThemeService::currentSecondary() const { return current().secondary; }
QColor ThemeService::currentBackground() const { return current().background; }
// Returns a copy, which outlasts a change of preset, unlike the reference from theme().
ThemeData ThemeService::currentThemeData() const { return theme(); }

// Depends on the preset alone, not on the one in force. The order of the steps matters:
// outlineVariant reads outline, muted reads onSurface, and the palette and the sheet read the
// finished colours.
ThemeData ThemeService::buildThemeData(const ThemePreset &preset)
{
    ThemeData t;
    t.primary = preset.primary;
    t.secondary = preset.secondary;
    t.background = preset.background;
    // Tonal steps taken from the seed colour, in the manner of a Material 3 scheme.
    t.primaryContainer = mix(preset.primary, QColor(Qt::white), 0.85);
    // 55 % of the way to black: coffee's red channel 139 becomes about 63, against about 238 in
    // the container it is read on.
    t.onPrimaryContainer = mix(preset.primary, QColor(Qt::black), 0.55);
    t.surface = QColor(Qt::white);
    // Ordinary text keeps 30 % of the secondary colour as a tint: coffee's red channel 75 blends
    // with 28 to about 42.
    t.onSurface = mix(preset.secondary, QColor(0x1C1B1F), 0.7);
    t.outline = mix(preset.primary, QColor(0x79747E), 0.75);
    // Starts from the outline just computed and goes 60 % of the way to the surface, so dividers
    // are fainter than field borders.
    t.outlineVariant = mix(t.outline, t.surface, 0.6);
    t.muted = mix(t.onSurface, t.surface, 0.4);
    t.onPrimary = QColor(Qt::white);
    t.success = QColor(0x2E7D32);
    t.successContainer = mix(t.success, QColor(Qt::white), 0.88);
    t.warning = QColor(0xEF6C00);
    t.error = QColor(0xC62828);
    t.neutral = QColor(0x757575);

    QPalette p;
    // All three groups first get the same colours, so a window looks no different when it loses
    // activation.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, t.background);
        p.setColor(g, QPalette::WindowText, t.onSurface);
        p.setColor(g, QPalette::Base, t.surface);
        p.setColor(g, QPalette::AlternateBase, t.primaryContainer);
        p.setColor(g, QPalette::Text, t.onSurface);
        p.setColor(g, QPalette::Button, t.surface);
        p.setColor(g, QPalette::ButtonText, t.primary);
        p.setColor(g, QPalette::Highlight, t.primary);
        p.setColor(g, QPalette::HighlightedText, QColor(Qt::white));
        p.setColor(g, QPalette::Link, t.primary);
        // Tooltips invert the scheme: the dark text colour lies behind white text.
        p.setColor(g, QPalette::ToolTipBase, t.onSurface);
        p.setColor(g, QPalette::ToolTipText, QColor(Qt::white));
        p.setColor(g, QPalette::PlaceholderText, mix(t.onSurface, t.surface, 0.5));
    }
    // Must follow the loop, which would otherwise overwrite these fainter text colours of the
    // disabled state.
    p.setColor(QPalette::Disabled, QPalette::Text, mix(t.onSurface, t.surface, 0.6));
    p.setColor(QPalette::Disabled, QPalette::WindowText, mix(t.onSurface, t.surface, 0.6));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, mix(t.onSurface, t.surface, 0.6));
    t.palette = p;
    // Comes after the colours because the sheet holds their literal values; a colour changed later
    // would not reach it.
    t.styleSheet = styleSheetFor(t);
    return t;
}

// The key is taken by value, so the coroutine frame holds its own copy whatever becomes of the
// caller's string.
QCoro::Task<> ThemeService::setTheme(QString key)
{
    const bool known =
        std::any_of(presets().cbegin(), presets().cend(), [&](const ThemePreset &p) { return p.key == key; });
    // Leaving early for the key in force also spares listeners a needless repaint and the store a
    // write.
    if (!known || key == m_current)
        co_return;
    m_current = key;
    // The reset must come between the new key and the signal: listeners call theme() while
    // changed() is being emitted, and would get the old colours from a cache still filled.
    m_theme.reset();
    Q_EMIT changed();
    // The colours are already switched; a store that cannot be written keeps them for this process and
    // only the diagnostic output hears of it.
    try {
        // Both handlers below end the failure here, so an exception from this call does not reach
        // whoever awaits the task.
        StoreProfileService().storeThemePreset(key);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Theme preset could not be stored: ") + errorText(e));
    } catch (...) {
        logLine(QStringLiteral("Theme preset could not be stored: unknown error"));
    }
}

} // namespace selvane
