/*
 * Builds the settings page as a scrolling form of cards and moves its values between the database,
 * the widgets and m_state. m_state holds the chosen preset, logo, printer and paper size and the
 * busy flags, and refresh() redraws the form from it. loadData() fills the form from the stored
 * profile and then waits for the paired Bluetooth devices; saveSettings() checks the form, merges
 * it with the stored profile and writes both that and the counter printer. The cards must exist
 * before the checks, the first refresh() and the first load, which reach into them. The shift and
 * backup sections act on their own, and a restored database makes the page load again.
 */
#include "screens/settings/settings_content.h"

#include "screens/settings/backup_section.h"
#include "screens/settings/counter_printer_card.h"
#include "screens/settings/test_print_notice.h"
#include "screens/settings/shift_section.h"

#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "services/receipt_service.h"
#include "ui/flow_layout.h"
#include "ui/form_dialog.h"
#include "ui/loading_stack.h"
#include "ui/notice.h"
#include "ui/secret_field.h"
#include "ui/show_dialog.h"
#include "ui/theme_service.h"
#include "utils/clock.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/log.h"
#include "utils/password_hash.h"
#include "widgets/backoffice_kit.h"
#include "widgets/logo.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace selvane {

namespace {
// The rule on the Bluetooth test page, 32 characters whatever the paper size. The counter
// printer's page makes its own from the width it is given.
const QString kDashes = QString(32, QLatin1Char('-'));

QLabel *cardHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("sectionHeading"));
    return label;
}

// Name and address are both optional, and an empty one counts as missing: a device with an empty
// name is listed by its address. Labels may therefore repeat, and refresh() finds the selected
// device by address instead.
QString deviceLabel(const PairedDevice &d)
{
    if (d.name && !d.name->isEmpty())
        return *d.name;
    if (d.address && !d.address->isEmpty())
        return *d.address;
    return SettingsContent::tr("Unknown Device");
}
} // namespace

// The stored logo is one text that is either a tile's key or a custom path, and this list tells
// them apart. It must hold the same keys as the tiles made in buildLogoCard(): a tile missing here
// would be saved by its key and come back from loadData() as text in the custom logo field.
const QStringList &SettingsContent::logoKeys()
{
    static const QStringList keys{QStringLiteral("coffee"), QStringLiteral("store"),
                                  QStringLiteral("utensils"), QStringLiteral("barbershop"),
                                  QStringLiteral("shopping_bag")};
    return keys;
}

SettingsContent::SettingsContent(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsContent"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new LoadingStack(QStringLiteral("settingsProgress"), this);
    outer->addWidget(m_stack);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsForm"));
    scroll->setWidgetResizable(true);
    auto *form = new QWidget(scroll);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(kit::headline(tr("Profil Toko & Struk"), QStringLiteral("settingsTitle"), form));
    column->addWidget(buildStoreInfoCard(form));
    column->addWidget(buildThemeCard(form));
    column->addWidget(buildLogoCard(form));
    column->addWidget(buildPrinterCard(form));
    // The counter printer beside it, with its own test page laid out for the paper width.
    m_counter = new CounterPrinterCard([this](int width) { return counterTestLines(width); }, form);
    column->addWidget(m_counter);
    m_save = new QPushButton(tr("Simpan Pengaturan"), form);
    m_save->setObjectName(QStringLiteral("saveSettingsButton"));
    m_save->setProperty("kind", QStringLiteral("primary"));
    column->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this,
            [this] { fireAndForget(saveSettings(), QStringLiteral("Settings save")); });
    addActionSections(column, form);
    column->addStretch(1);
    scroll->setWidget(form);
    m_stack->setContent(scroll);

    addChecks();
    // The preset tiles get their text, dot and style only in refresh(), so it has to run once
    // before the form is seen.
    refresh();
    // Saving applies the chosen preset while this form is on screen: its pictures take the new colours.
    connect(&ThemeService::instance(), &ThemeService::changed, this, [this] { refresh(); });
    // A QCoro task starts at once and runs up to its first wait, so the stored profile is read
    // before the constructor returns; the list of devices follows later.
    fireAndForget(loadData(), QStringLiteral("Settings load"));
}

QWidget *SettingsContent::buildStoreInfoCard(QWidget *parent)
{
    QFrame *info = kit::card(parent);
    info->setObjectName(QStringLiteral("storeInfoCard"));
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(cardHeading(tr("Informasi Toko"), info));
    // Adds the label and its field and returns the field. An error label is added right after the
    // field it belongs to, so that the message stands beneath it.
    auto addLine = [&](const QString &label, const QString &name) {
        infoLayout->addWidget(form::fieldLabel(label, info));
        auto *edit = new QLineEdit(info);
        edit->setObjectName(name);
        infoLayout->addWidget(edit);
        return edit;
    };
    auto addError = [&](const QString &name) {
        QLabel *error = form::fieldError(name, info);
        infoLayout->addWidget(error);
        return error;
    };
    m_storeName = addLine(tr("Nama Toko"), QStringLiteral("storeNameEdit"));
    m_storeNameError = addError(QStringLiteral("storeNameError"));
    infoLayout->addWidget(form::fieldLabel(tr("Alamat Toko"), info));
    m_storeAddress = new QPlainTextEdit(info);
    m_storeAddress->setObjectName(QStringLiteral("storeAddressEdit"));
    // Tall enough for two lines: with a line spacing of 16 pixels, 16 * 2 + 24 = 56. A longer
    // address scrolls inside the field.
    m_storeAddress->setFixedHeight(m_storeAddress->fontMetrics().lineSpacing() * 2 + 24);
    // Tab moves on to the next field instead of putting a tab character into the address.
    m_storeAddress->setTabChangesFocus(true);
    infoLayout->addWidget(m_storeAddress);
    m_storeAddressError = addError(QStringLiteral("storeAddressError"));
    m_storePhone = addLine(tr("Nomor Telepon"), QStringLiteral("storePhoneEdit"));
    m_storePhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_storePhoneError = addError(QStringLiteral("storePhoneError"));
    m_receiptHeader = addLine(tr("Header Struk (Atas)"), QStringLiteral("receiptHeaderEdit"));
    m_receiptFooter =
        addLine(tr("Footer Struk (Bawah / Pesan Penutup)"), QStringLiteral("receiptFooterEdit"));
    m_pin = addLine(tr("PIN Pemulihan Toko (Master Recovery PIN)"), QStringLiteral("recoveryPinEdit"));
    // The limit of six is written out again in the counter's text, here and in refresh(), and the
    // three have to change together.
    m_pin->setMaxLength(6);
    // A hint for on-screen keyboards and no validator: a hardware keyboard can still type other
    // characters.
    m_pin->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pinToggle = secret_field::addToggle(m_pin, QStringLiteral("recoveryPinVisibilityToggle"));
    auto *pinRow = new QHBoxLayout;
    auto *guidance = new QLabel(tr("Digunakan untuk pemulihan password offline."), info);
    guidance->setProperty("role", QStringLiteral("muted"));
    pinRow->addWidget(guidance, 1);
    m_pinCounter = new QLabel(QStringLiteral("0/6"), info);
    m_pinCounter->setObjectName(QStringLiteral("recoveryPinCounter"));
    m_pinCounter->setProperty("role", QStringLiteral("muted"));
    pinRow->addWidget(m_pinCounter);
    infoLayout->addLayout(pinRow);
    m_pinError = addError(QStringLiteral("recoveryPinError"));
    connect(m_pin, &QLineEdit::textChanged, this, [this] { refresh(); });
    // Flips the state alone; refresh() passes it on to the field and the toggle through
    // secret_field::show().
    connect(m_pinToggle, &QAction::triggered, this, [this] {
        m_state.pinHidden = !m_state.pinHidden;
        refresh();
    });
    return info;
}

QWidget *SettingsContent::buildThemeCard(QWidget *parent)
{
    // The colour presets, three to a row.
    QFrame *theme = kit::card(parent);
    theme->setObjectName(QStringLiteral("themeCard"));
    auto *themeLayout = new QVBoxLayout(theme);
    themeLayout->addWidget(cardHeading(tr("Tema & Tampilan Toko"), theme));
    auto *grid = new QGridLayout;
    int i = 0;
    for (const ThemePreset &preset : ThemeService::presets()) {
        auto *tile = new QPushButton(theme);
        tile->setObjectName(QStringLiteral("presetTile_") + preset.key);
        tile->setCheckable(true);
        tile->setMinimumHeight(56);
        // A copy for the click handler, which runs long after the loop variable is gone.
        const QString key = preset.key;
        // Picks the preset without applying it; that happens in saveSettings(). The click has
        // already toggled the checkable tile, so refresh() is needed to set the marks right, also
        // when the selected tile is clicked again.
        connect(tile, &QPushButton::clicked, this, [this, key] {
            m_state.selectedPreset = key;
            refresh();
        });
        // Counts row by row: the fifth preset has i = 4 and lands in row 1, column 1, both counted
        // from 0.
        grid->addWidget(tile, i / 3, i % 3);
        m_presetTiles.insert(preset.key, tile);
        ++i;
    }
    themeLayout->addLayout(grid);
    return theme;
}

QWidget *SettingsContent::buildLogoCard(QWidget *parent)
{
    QFrame *logoCard = kit::card(parent);
    logoCard->setObjectName(QStringLiteral("logoCard"));
    auto *logoLayout = new QVBoxLayout(logoCard);
    logoLayout->addWidget(cardHeading(tr("Logo & Ikon Toko"), logoCard));
    logoLayout->addWidget(form::fieldLabel(tr("Pilih Preset Ikon Toko:"), logoCard));
    // The tiles wrap onto a second row in a narrow window instead of widening the form.
    auto *logoArea = new QWidget(logoCard);
    // A wrapping row gets taller as it gets narrower. The policy has to say so, or the outer
    // layout would not ask for the height at a given width and could cut off the second row.
    QSizePolicy logoPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    logoPolicy.setHeightForWidth(true);
    logoArea->setSizePolicy(logoPolicy);
    auto *logoRow = new FlowLayout(logoArea);
    logoRow->setContentsMargins(0, 0, 0, 0);
    logoRow->addWidget(buildLogoOption(QStringLiteral("coffee"), IconKind::Coffee, tr("Coffee")));
    logoRow->addWidget(buildLogoOption(QStringLiteral("store"), IconKind::Store, tr("Store")));
    logoRow->addWidget(buildLogoOption(QStringLiteral("utensils"), IconKind::Restaurant, tr("Utensils")));
    logoRow->addWidget(buildLogoOption(QStringLiteral("barbershop"), IconKind::Scissors, tr("Barbershop")));
    logoRow->addWidget(buildLogoOption(QStringLiteral("shopping_bag"), IconKind::ShoppingBag, tr("Shop")));
    logoLayout->addWidget(logoArea);
    logoLayout->addWidget(form::fieldLabel(tr("Atau Path / URL Logo Kustom (Opsional)"), logoCard));
    auto *customRow = new QHBoxLayout;
    m_customLogo = new QLineEdit(logoCard);
    m_customLogo->setObjectName(QStringLiteral("customLogoEdit"));
    m_customLogo->setPlaceholderText(tr("Cth: inventory/custom_logo.png"));
    customRow->addWidget(m_customLogo, 1);
    m_logoPreview = new QLabel(logoCard);
    m_logoPreview->setObjectName(QStringLiteral("logoPreview"));
    customRow->addWidget(m_logoPreview);
    logoLayout->addLayout(customRow);
    // textChanged also comes from setText() and clear(), so the preview and the tiles follow
    // changes made by the code as well.
    connect(m_customLogo, &QLineEdit::textChanged, this, [this] { refresh(); });
    // textEdited comes from the person's editing alone. The setText() in loadData() therefore does
    // not count as choosing a logo, while emptying the field by hand does.
    connect(m_customLogo, &QLineEdit::textEdited, this, [this] { m_state.logoChosen = true; });
    return logoCard;
}

QWidget *SettingsContent::buildPrinterCard(QWidget *parent)
{
    QFrame *printer = kit::card(parent);
    printer->setObjectName(QStringLiteral("printerCard"));
    auto *printerLayout = new QVBoxLayout(printer);
    printerLayout->addWidget(cardHeading(tr("Konfigurasi Printer Bluetooth"), printer));
    printerLayout->addWidget(form::fieldLabel(tr("Ukuran Kertas Printer"), printer));
    m_paperSize = new QComboBox(printer);
    m_paperSize->setObjectName(QStringLiteral("paperSizeCombo"));
    // The order matters: refresh() selects row 1 for 80 and row 0 for any other size.
    m_paperSize->addItem(tr("58 mm"), qint64(58));
    m_paperSize->addItem(tr("80 mm"), qint64(80));
    printerLayout->addWidget(m_paperSize);
    printerLayout->addWidget(form::fieldLabel(tr("Pilih Perangkat Bluetooth"), printer));
    m_printer = new QComboBox(printer);
    m_printer->setObjectName(QStringLiteral("printerCombo"));
    m_printer->setPlaceholderText(tr("Pilih Printer Bluetooth Terpasang"));
    printerLayout->addWidget(m_printer);
    auto *printerButtons = new QHBoxLayout;
    m_refresh = new QPushButton(tr("Refresh Perangkat"), printer);
    m_refresh->setObjectName(QStringLiteral("refreshDevicesButton"));
    m_refresh->setProperty("kind", QStringLiteral("outlined"));
    ThemeService::follow(m_refresh, [refresh = m_refresh](const ThemeData &t) {
        refresh->setIcon(kit::glyphIcon(kit::glyph::refresh, t.primary, 20));
    });
    m_testPrint = new QPushButton(tr("Test Print"), printer);
    m_testPrint->setObjectName(QStringLiteral("testPrintButton"));
    m_testPrint->setProperty("kind", QStringLiteral("outlined"));
    printerButtons->addWidget(m_refresh);
    printerButtons->addWidget(m_testPrint);
    printerButtons->addStretch(1);
    printerLayout->addLayout(printerButtons);
    // activated comes from the person's choice and not from the setCurrentIndex() in refresh(), so
    // the two cannot set each other off. m_counter is made after this card, but before anyone can
    // choose.
    connect(m_paperSize, &QComboBox::activated, this, [this](int index) {
        m_state.paperSize = m_paperSize->itemData(index).toLongLong();
        m_counter->setPaperSize(m_state.paperSize);
    });
    // The row serves as an index into m_state.printers because refresh() fills the box from that
    // list in the same order.
    connect(m_printer, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_state.printers.size())
            m_state.selectedPrinter = m_state.printers.at(index);
        refresh();
    });
    // The same load as at the start: the profile's fields are read again along with the list of
    // devices.
    connect(m_refresh, &QPushButton::clicked, this,
            [this] { fireAndForget(loadData(), QStringLiteral("Settings load")); });
    connect(m_testPrint, &QPushButton::clicked, this,
            [this] { fireAndForget(testPrint(), QStringLiteral("Test print")); });
    return printer;
}

// Gives the page that testPrint() sends over Bluetooth as data, each text with the size that
// printLine() gets there. It reads the fields as they stand, saved or not. The dashes follow the
// width: 42 for 80 mm paper and 32 otherwise, as CounterPrinterCard passes it.
QList<std::pair<QString, int>> SettingsContent::counterTestLines(int width) const
{
    const QString dashes(width, QLatin1Char('-'));
    const QString storeName = m_storeName->text();
    const QString footer = m_receiptFooter->text();
    const QString time =
        dates::toLocalDateTime(Clock::instance().now()).toString(QStringLiteral("dd-MM-yyyy HH:mm"));
    QList<std::pair<QString, int>> lines{
        {QString(), 0}, {storeName.isEmpty() ? QStringLiteral("Selvane Store") : storeName, 2}};
    for (const QString &line : ReceiptService::addressLines(m_storeAddress->toPlainText()))
        lines.append({line, 1});
    lines.append({QStringLiteral("Telp: ") + m_storePhone->text(), 1});
    lines.append({dashes, 1});
    lines.append({QStringLiteral("TEST PRINT SUCCESS"), 1});
    lines.append({QStringLiteral("Waktu: ") + time, 1});
    lines.append({dashes, 1});
    lines.append({footer.isEmpty() ? QStringLiteral("Terima Kasih") : footer, 1});
    return lines;
}

void SettingsContent::addActionSections(QVBoxLayout *column, QWidget *parent)
{
    // Shifts and backups act at once, apart from the profile form and its save button above.
    auto *shifts = new ShiftSection(nullptr, parent);
    column->addWidget(shifts);
    auto *backups = new BackupSection(parent);
    column->addWidget(backups);
    // The backup written after a Z is listed at once.
    connect(shifts, &ShiftSection::zClosed, backups, &BackupSection::loadBackups);
    // The form still holds the texts of the replaced database, and saving them would write them
    // into the restored one, so the shifts and the form are both read again.
    connect(backups, &BackupSection::restored, this, [this, shifts] {
        shifts->load();
        fireAndForget(loadData(), QStringLiteral("Settings load"));
    });
}

QWidget *SettingsContent::buildLogoOption(const QString &key, IconKind icon, const QString &label)
{
    auto *tile = new QPushButton(label, this);
    tile->setObjectName(QStringLiteral("logoTile_") + key);
    tile->setCheckable(true);
    ThemeService::follow(
        tile, [tile, icon](const ThemeData &t) { tile->setIcon(QIcon(icons::pixmap(icon, t.primary, 28))); });
    tile->setIconSize(QSize(28, 28));
    // The custom field has to be emptied, since its text outranks a tile in refresh() and in
    // saveSettings(). clear() emits nothing when the field was empty already, hence the refresh()
    // of its own.
    connect(tile, &QPushButton::clicked, this, [this, key] {
        m_state.selectedLogo = key;
        m_state.logoChosen = true;
        m_customLogo->clear();
        refresh();
    });
    m_logoTiles.insert(key, tile);
    return tile;
}

// Carries m_state and the fields' texts over to the widgets and may run at any time once the form
// is built. It must not change the text of the PIN or the custom logo field: their textChanged
// calls it and would start it again.
void SettingsContent::refresh()
{
    m_stack->setLoading(m_state.loading);
    m_save->setEnabled(!m_state.saving);
    // While busy, a small hourglass stands in for the save button's text and for the test print's icon.
    m_save->setText(m_state.saving ? QString() : tr("Simpan Pengaturan"));
    m_save->setIcon(m_state.saving ? kit::glyphIcon(kit::glyph::hourglass, currentTheme().muted, 20)
                                   : QIcon());
    m_testPrint->setEnabled(!m_state.printing);
    m_testPrint->setIcon(kit::glyphIcon(m_state.printing ? kit::glyph::hourglass : kit::glyph::print,
                                        m_state.printing ? currentTheme().muted : currentTheme().primary,
                                        20));
    // Counts the text as typed, spaces included, while the check and the save trim it.
    m_pinCounter->setText(QStringLiteral("%1/6").arg(m_pin->text().size()));
    secret_field::show(m_pin, m_pinToggle, m_state.pinHidden, tr("Show PIN"), tr("Hide PIN"));

    // buildThemeCard() went through the same presets, so each one has its tile. value() would give
    // null for a key that was never inserted.
    for (const ThemePreset &preset : ThemeService::presets()) {
        QPushButton *tile = m_presetTiles.value(preset.key);
        const bool selected = preset.key == m_state.selectedPreset;
        tile->setChecked(selected);
        tile->setText(preset.name + (selected ? QStringLiteral(" \u2713") : QString()));
        QPixmap dot(12, 12);
        // A new pixmap has undefined contents, so the corners around the dot must be cleared
        // first.
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(preset.primary);
        painter.drawEllipse(dot.rect());
        // Painting has to end before the pixmap is copied into the icon.
        painter.end();
        tile->setIcon(QIcon(dot));
        // Text and background come from the preset itself and not from the current theme, so each
        // tile previews its own colours. All five values go into a single arg() call; the selected
        // tile gets bold text and a border of 2 pixels instead of 1.
        tile->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; color: %2; font-weight: %3; "
                           "border: %4px solid %5; border-radius: 12px; }")
                .arg(preset.background.name(), preset.secondary.name(),
                     selected ? QStringLiteral("bold") : QStringLiteral("normal"),
                     selected ? QStringLiteral("2") : QStringLiteral("1"),
                     selected ? preset.primary.name() : currentTheme().outlineVariant.name()));
    }
    // Text in the custom field outranks the tiles: while there is some, no tile is checked and the
    // preview shows that path.
    const bool custom = !m_customLogo->text().isEmpty();
    for (auto it = m_logoTiles.begin(); it != m_logoTiles.end(); ++it)
        it.value()->setChecked(!custom && it.key() == m_state.selectedLogo);
    // The preview goes through the shell's logo builder, which only ever reads the application's own images.
    const QString logoKey = custom ? m_customLogo->text().trimmed() : m_state.selectedLogo;
    m_logoPreview->setPixmap(logo::picture(logoKey, currentTheme().primary, 32));
    m_logoPreview->setProperty("pictureKind", logo::pictureKind(logoKey));

    m_paperSize->setCurrentIndex(m_state.paperSize == 80 ? 1 : 0);
    QStringList labels;
    for (const PairedDevice &d : m_state.printers)
        labels << deviceLabel(d);
    // The box is refilled only when its labels differ from the list, because refresh() also runs
    // on each keystroke in the PIN field. The selection is set below in either case.
    QStringList shown;
    for (int r = 0; r < m_printer->count(); ++r)
        shown << m_printer->itemText(r);
    if (shown != labels) {
        m_printer->clear();
        m_printer->addItems(labels);
    }
    // Stays -1 when the selected printer is not in the list: the box then shows its placeholder,
    // while m_state keeps the choice.
    int selectedIndex = -1;
    if (m_state.selectedPrinter)
        for (int r = 0; r < m_state.printers.size(); ++r)
            if (m_state.printers.at(r).address == m_state.selectedPrinter->address) {
                selectedIndex = r;
                break;
            }
    m_printer->setCurrentIndex(selectedIndex);
}

// Works in two steps: the profile is read and shown at once, then the devices are awaited. If the
// second step fails, the form keeps the profile's values and just the list of printers ends up
// empty.
QCoro::Task<> SettingsContent::loadData()
{
    // The form may be closed while the devices are awaited; after that wait this pointer is tested
    // before a member is touched.
    QPointer<SettingsContent> self(this);
    m_state.loading = true;
    refresh();
    bool failed = false;
    try {
        const StoreProfileModel profile = DatabaseService().getStoreProfile();
        m_storeName->setText(profile.storeName);
        m_storeAddress->setPlainText(profile.storeAddress);
        m_storePhone->setText(profile.storePhone);
        m_receiptHeader->setText(profile.receiptHeader);
        m_receiptFooter->setText(profile.receiptFooter);
        m_pin->clear(); // the stored PIN is never shown
        m_state.paperSize = profile.paperSize;
        m_state.selectedPreset = profile.themePreset;
        m_counter->setPaperSize(profile.paperSize);
        m_counter->load();
        // The form shows the stored logo as it is: a tile for an icon key, the path for anything else, and
        // neither for the point-of-sale icon.
        const QString storedLogo = profile.logoPath.value_or(QString());
        const bool iconKey = logoKeys().contains(storedLogo);
        m_state.selectedLogo = iconKey ? storedLogo : QString();
        // The form now matches the stored profile, so saveSettings() keeps the stored logo until
        // someone picks another.
        m_state.logoChosen = false;
        m_customLogo->setText(iconKey ? QString() : storedLogo);
        // Shows the stored values before the wait, which still has the old list of printers in
        // m_state.
        refresh();
        const QList<PairedDevice> devices = co_await ReceiptService().getBluetoothDevices();
        if (!self)
            co_return;
        m_state.printers = devices;
        // Looks for the stored address among the devices just read, so the selection gets the name
        // the device reports now. Without a match the selection stays what it was.
        if (profile.selectedPrinterMac) {
            for (const PairedDevice &d : devices)
                if (d.address == profile.selectedPrinterMac) {
                    m_state.selectedPrinter = d;
                    break;
                }
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Error loading settings: ") + errorText(e));
        // Noted in a flag for now: the form may be gone, and m_state with it, so the list is
        // cleared after the check below.
        failed = true;
    }
    if (!self)
        co_return;
    // A list that could not be read offers no printer, not the one read last time.
    if (failed)
        m_state.printers.clear();
    // Reached after a failure too, so the progress display ends and loaded() is emitted whether or
    // not the reading worked.
    m_state.loading = false;
    refresh();
    Q_EMIT loaded();
}

void SettingsContent::addChecks()
{
    // Required means not empty, without trimming; the PIN's length is that of the text that is stored.
    m_checks.add(m_storeName, &QLineEdit::textChanged, m_storeNameError, tr("Nama Toko"),
                 [this] { return m_storeName->text().isEmpty() ? tr("Nama toko harus diisi") : QString(); });
    m_checks.add(
        m_storeAddress, &QPlainTextEdit::textChanged, m_storeAddressError, tr("Alamat Toko"), [this] {
            return m_storeAddress->toPlainText().isEmpty() ? tr("Alamat toko harus diisi") : QString();
        });
    m_checks.add(m_storePhone, &QLineEdit::textChanged, m_storePhoneError, tr("Nomor Telepon"), [this] {
        return m_storePhone->text().isEmpty() ? tr("Nomor telepon harus diisi") : QString();
    });
    // An empty PIN passes, as it means that the stored one stays. Otherwise at least four
    // characters must remain after trimming: " 123 " counts as 3 and is refused. The upper limit
    // comes from the field's maximum length.
    m_checks.add(m_pin, &QLineEdit::textChanged, m_pinError, tr("PIN Pemulihan Toko"), [this] {
        const QString pin = m_pin->text();
        return !pin.isEmpty() && pin.trimmed().size() < 4 ? tr("PIN pemulihan minimal 4 digit") : QString();
    });
}

// Both checks run before either result is looked at, so the counter printer's field shows its
// error even when the page has one too. The page's problem is returned first.
std::optional<form::FieldProblem> SettingsContent::validate()
{
    const std::optional<form::FieldProblem> page = m_checks.validate();
    const std::optional<form::FieldProblem> counter = m_counter->validate();
    return page ? page : counter;
}

// Emits saved() after a refused, a failed and a successful save alike, so the signal means that
// the attempt is over, not that it worked.
QCoro::Task<> SettingsContent::saveSettings()
{
    QPointer<SettingsContent> self(this);
    // Nothing is saved while a field is wrong, and the person is shown which one.
    if (const std::optional<form::FieldProblem> problem = validate()) {
        form::reveal(*problem);
        Q_EMIT saved();
        co_return;
    }
    m_state.saving = true;
    refresh();
    try {
        DatabaseService db;
        StoreProfileModel profile;
        profile.id = StoreProfileModel::kRowId;
        profile.storeName = m_storeName->text().trimmed();
        profile.storeAddress = m_storeAddress->toPlainText().trimmed();
        profile.storePhone = m_storePhone->text().trimmed();
        profile.receiptHeader = m_receiptHeader->text().trimmed();
        profile.receiptFooter = m_receiptFooter->text().trimmed();
        // Without a selected printer the address and name stay unset in the new profile.
        if (m_state.selectedPrinter) {
            profile.selectedPrinterMac = m_state.selectedPrinter->address;
            profile.selectedPrinterName = m_state.selectedPrinter->name;
        }
        profile.paperSize = m_state.paperSize;
        profile.themePreset = m_state.selectedPreset;
        const QString customLogo = m_customLogo->text().trimmed();
        const QString pin = m_pin->text().trimmed();
        // Read again here for what the form keeps: the PIN is never in the form, and a logo nobody picked
        // stays the stored one (a load that failed would otherwise reset either).
        const StoreProfileModel stored = db.getStoreProfile();
        // A logo nobody chose stays as stored. Otherwise the custom path comes before the tile;
        // with "inventory/custom_logo.png" typed, that path is saved. If the field was emptied and
        // no tile is selected, logoPath keeps the value a new profile has.
        if (!m_state.logoChosen)
            profile.logoPath = stored.logoPath;
        else if (!customLogo.isEmpty())
            profile.logoPath = customLogo;
        else if (!m_state.selectedLogo.isEmpty())
            profile.logoPath = m_state.selectedLogo;
        // An empty field means no change, and the stored value goes back as it is; hashing it
        // again would make the old PIN fail. A new PIN is stored only as its hash.
        profile.recoveryPin = pin.isEmpty() ? stored.recoveryPin : PasswordHash::hash(pin);
        db.updateStoreProfile(profile);
        // Comes after the profile is written: an exception here skips the theme and the success
        // notice, but the profile has been updated by then.
        m_counter->save();
        // Applied after both writes, so a failed save leaves the colours as they are. The result
        // is not awaited.
        fireAndForget(ThemeService::instance().setTheme(m_state.selectedPreset),
                      QStringLiteral("Applying the theme"));
        if (self)
            Notice::show(this, tr("Pengaturan berhasil disimpan"), Notice::Kind::Success);
    } catch (const std::exception &e) {
        if (self)
            Notice::show(this, tr("Gagal menyimpan pengaturan: ") + errorText(e), Notice::Kind::Error);
    }
    if (!self)
        co_return;
    // Reset before the signal, so that a listener finds the save button enabled again.
    m_state.saving = false;
    refresh();
    Q_EMIT saved();
}

// Prints on the printer selected in the form, saved or not: it connects, hands over the lines and
// shows a notice. With no printer selected it warns and still emits printed().
QCoro::Task<> SettingsContent::testPrint()
{
    QPointer<SettingsContent> self(this);
    if (!m_state.selectedPrinter) {
        Notice::show(this, tr("Pilih printer Bluetooth terlebih dahulu"), Notice::Kind::Warning);
        Q_EMIT printed();
        co_return;
    }
    m_state.printing = true;
    refresh();
    // The texts as they stand on the screen, taken before the first wait.
    const QString storeName = m_storeName->text();
    const QString address = m_storeAddress->toPlainText();
    const QString phone = m_storePhone->text();
    const QString footer = m_receiptFooter->text();
    // Copied, because the selection in m_state may change while the connection is awaited.
    const PairedDevice device = *m_state.selectedPrinter;
    try {
        const ReceiptService receipts;
        // The only wait in this method; the lines below are then handed over in one go, from local
        // copies. A false result becomes an exception, so it ends in the same notice as other
        // failures.
        if (!co_await receipts.connectToDevice(device))
            throw Error(tr("Gagal terhubung ke printer"));
        const QString time =
            dates::toLocalDateTime(Clock::instance().now()).toString(QStringLiteral("dd-MM-yyyy HH:mm"));
        ThermalPrinter &printer = receipts.printer();
        const int center = ThermalPrinter::kAlignCenter;
        const QString what = QStringLiteral("Test print line");
        // Sent in order without waiting for each; their failures are logged, not shown.
        printer.startJob();
        fireAndForget(printer.lineFeed(), what);
        fireAndForget(
            printer.printLine(storeName.isEmpty() ? QStringLiteral("Selvane Store") : storeName, 2, center),
            what);
        // The printer takes no line breaks: an address over several lines goes out line by line, each
        // centred on its own.
        const QStringList addressLines = ReceiptService::addressLines(address);
        // When addressLines() gives nothing, the address text itself goes out as a single line, so
        // its place on the page is kept.
        for (const QString &line : addressLines.isEmpty() ? QStringList{address} : addressLines)
            fireAndForget(printer.printLine(line, 1, center), what);
        fireAndForget(printer.printLine(QStringLiteral("Telp: ") + phone, 1, center), what);
        fireAndForget(printer.printLine(kDashes, 1, center), what);
        fireAndForget(printer.printLine(QStringLiteral("TEST PRINT SUCCESS"), 1, center), what);
        fireAndForget(printer.printLine(QStringLiteral("Waktu: ") + time, 1, center), what);
        fireAndForget(printer.printLine(kDashes, 1, center), what);
        fireAndForget(
            printer.printLine(footer.isEmpty() ? QStringLiteral("Terima Kasih") : footer, 1, center), what);
        fireAndForget(printer.lineFeed(), what);
        fireAndForget(printer.lineFeed(), what);
        // Shown once the lines are handed over, which is not yet proof that they are on paper.
        if (self)
            showTestPrintNotice(this);
    } catch (const std::exception &e) {
        if (self)
            showTestPrintNotice(this, errorText(e));
    }
    // Once the form is gone there is no flag to reset and no signal to emit.
    if (!self)
        co_return;
    m_state.printing = false;
    refresh();
    Q_EMIT printed();
}

} // namespace selvane
