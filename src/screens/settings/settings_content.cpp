#include "screens/settings/settings_content.h"

#include "screens/settings/backup_section.h"
#include "screens/settings/counter_printer_card.h"
#include "screens/settings/shift_section.h"

#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "services/receipt_service.h"
#include "ui/flow_layout.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace selvane {

namespace {
const QString kDashes = QString(32, QLatin1Char('-'));

QLabel *cardHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("sectionHeading"));
    return label;
}

QString deviceLabel(const PairedDevice &d)
{
    if (d.name && !d.name->isEmpty())
        return *d.name;
    if (d.address && !d.address->isEmpty())
        return *d.address;
    return QStringLiteral("Unknown Device");
}
} // namespace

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
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    auto *progressPage = new QWidget(this);
    auto *progressLayout = new QVBoxLayout(progressPage);
    auto *progress = new QProgressBar(progressPage);
    progress->setObjectName(QStringLiteral("settingsProgress"));
    progress->setRange(0, 0);
    progress->setMaximumWidth(200);
    progressLayout->addWidget(progress, 0, Qt::AlignCenter);
    m_stack->addWidget(progressPage);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsForm"));
    scroll->setWidgetResizable(true);
    auto *form = new QWidget(scroll);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(
        kit::headline(QStringLiteral("Profil Toko & Struk"), QStringLiteral("settingsTitle"), form));

    // 1. Store information and the recovery PIN.
    QFrame *info = kit::card(form);
    info->setObjectName(QStringLiteral("storeInfoCard"));
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(cardHeading(QStringLiteral("Informasi Toko"), info));
    auto addLine = [&](const QString &label, const QString &name) {
        infoLayout->addWidget(kit::fieldLabel(label, info));
        auto *edit = new QLineEdit(info);
        edit->setObjectName(name);
        infoLayout->addWidget(edit);
        return edit;
    };
    m_storeName = addLine(QStringLiteral("Nama Toko"), QStringLiteral("storeNameEdit"));
    m_storeNameError = kit::fieldError(QStringLiteral("storeNameError"), info);
    infoLayout->addWidget(m_storeNameError);
    infoLayout->addWidget(kit::fieldLabel(QStringLiteral("Alamat Toko"), info));
    m_storeAddress = new QPlainTextEdit(info);
    m_storeAddress->setObjectName(QStringLiteral("storeAddressEdit"));
    m_storeAddress->setFixedHeight(m_storeAddress->fontMetrics().lineSpacing() * 2 + 24);
    m_storeAddress->setTabChangesFocus(true);
    infoLayout->addWidget(m_storeAddress);
    m_storeAddressError = kit::fieldError(QStringLiteral("storeAddressError"), info);
    infoLayout->addWidget(m_storeAddressError);
    m_storePhone = addLine(QStringLiteral("Nomor Telepon"), QStringLiteral("storePhoneEdit"));
    m_storePhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_storePhoneError = kit::fieldError(QStringLiteral("storePhoneError"), info);
    infoLayout->addWidget(m_storePhoneError);
    m_receiptHeader = addLine(QStringLiteral("Header Struk (Atas)"), QStringLiteral("receiptHeaderEdit"));
    m_receiptFooter =
        addLine(QStringLiteral("Footer Struk (Bawah / Pesan Penutup)"), QStringLiteral("receiptFooterEdit"));
    m_pin = addLine(QStringLiteral("PIN Pemulihan Toko (Master Recovery PIN)"),
                    QStringLiteral("recoveryPinEdit"));
    m_pin->setMaxLength(6);
    m_pin->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pinToggle = secret_field::addToggle(m_pin, QStringLiteral("recoveryPinVisibilityToggle"));
    auto *pinRow = new QHBoxLayout;
    auto *guidance = new QLabel(QStringLiteral("Digunakan untuk pemulihan password offline."), info);
    guidance->setProperty("role", QStringLiteral("muted"));
    pinRow->addWidget(guidance, 1);
    m_pinCounter = new QLabel(QStringLiteral("0/6"), info);
    m_pinCounter->setObjectName(QStringLiteral("recoveryPinCounter"));
    m_pinCounter->setProperty("role", QStringLiteral("muted"));
    pinRow->addWidget(m_pinCounter);
    infoLayout->addLayout(pinRow);
    m_pinError = kit::fieldError(QStringLiteral("recoveryPinError"), info);
    infoLayout->addWidget(m_pinError);
    column->addWidget(info);

    // 2. Colour presets, three to a row.
    QFrame *theme = kit::card(form);
    theme->setObjectName(QStringLiteral("themeCard"));
    auto *themeLayout = new QVBoxLayout(theme);
    themeLayout->addWidget(cardHeading(QStringLiteral("Tema & Tampilan Toko"), theme));
    auto *grid = new QGridLayout;
    int i = 0;
    for (const ThemePreset &preset : ThemeService::presets()) {
        auto *tile = new QPushButton(theme);
        tile->setObjectName(QStringLiteral("presetTile_") + preset.key);
        tile->setCheckable(true);
        tile->setMinimumHeight(56);
        const QString key = preset.key;
        connect(tile, &QPushButton::clicked, this, [this, key] {
            m_state.selectedPreset = key;
            refresh();
        });
        grid->addWidget(tile, i / 3, i % 3);
        m_presetTiles.insert(preset.key, tile);
        ++i;
    }
    themeLayout->addLayout(grid);
    column->addWidget(theme);

    // 3. Logo.
    QFrame *logoCard = kit::card(form);
    logoCard->setObjectName(QStringLiteral("logoCard"));
    auto *logoLayout = new QVBoxLayout(logoCard);
    logoLayout->addWidget(cardHeading(QStringLiteral("Logo & Ikon Toko"), logoCard));
    logoLayout->addWidget(kit::fieldLabel(QStringLiteral("Pilih Preset Ikon Toko:"), logoCard));
    // The tiles wrap onto a second row in a narrow window instead of widening the form.
    auto *logoArea = new QWidget(logoCard);
    QSizePolicy logoPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    logoPolicy.setHeightForWidth(true);
    logoArea->setSizePolicy(logoPolicy);
    auto *logoRow = new FlowLayout(logoArea);
    logoRow->setContentsMargins(0, 0, 0, 0);
    logoRow->addWidget(buildLogoOption(QStringLiteral("coffee"), IconKind::Coffee, QStringLiteral("Coffee")));
    logoRow->addWidget(buildLogoOption(QStringLiteral("store"), IconKind::Store, QStringLiteral("Store")));
    logoRow->addWidget(
        buildLogoOption(QStringLiteral("utensils"), IconKind::Restaurant, QStringLiteral("Utensils")));
    logoRow->addWidget(
        buildLogoOption(QStringLiteral("barbershop"), IconKind::Scissors, QStringLiteral("Barbershop")));
    logoRow->addWidget(
        buildLogoOption(QStringLiteral("shopping_bag"), IconKind::ShoppingBag, QStringLiteral("Shop")));
    logoLayout->addWidget(logoArea);
    logoLayout->addWidget(
        kit::fieldLabel(QStringLiteral("Atau Path / URL Logo Kustom (Opsional)"), logoCard));
    auto *customRow = new QHBoxLayout;
    m_customLogo = new QLineEdit(logoCard);
    m_customLogo->setObjectName(QStringLiteral("customLogoEdit"));
    m_customLogo->setPlaceholderText(QStringLiteral("Cth: inventory/custom_logo.png"));
    customRow->addWidget(m_customLogo, 1);
    m_logoPreview = new QLabel(logoCard);
    m_logoPreview->setObjectName(QStringLiteral("logoPreview"));
    customRow->addWidget(m_logoPreview);
    logoLayout->addLayout(customRow);
    connect(m_customLogo, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_customLogo, &QLineEdit::textEdited, this, [this] { m_state.logoChosen = true; });
    column->addWidget(logoCard);

    // 4. Printer.
    QFrame *printer = kit::card(form);
    printer->setObjectName(QStringLiteral("printerCard"));
    auto *printerLayout = new QVBoxLayout(printer);
    printerLayout->addWidget(cardHeading(QStringLiteral("Konfigurasi Printer Bluetooth"), printer));
    printerLayout->addWidget(kit::fieldLabel(QStringLiteral("Ukuran Kertas Printer"), printer));
    m_paperSize = new QComboBox(printer);
    m_paperSize->setObjectName(QStringLiteral("paperSizeCombo"));
    m_paperSize->addItem(QStringLiteral("58 mm"), qint64(58));
    m_paperSize->addItem(QStringLiteral("80 mm"), qint64(80));
    printerLayout->addWidget(m_paperSize);
    printerLayout->addWidget(kit::fieldLabel(QStringLiteral("Pilih Perangkat Bluetooth"), printer));
    m_printer = new QComboBox(printer);
    m_printer->setObjectName(QStringLiteral("printerCombo"));
    m_printer->setPlaceholderText(QStringLiteral("Pilih Printer Bluetooth Terpasang"));
    printerLayout->addWidget(m_printer);
    auto *printerButtons = new QHBoxLayout;
    m_refresh = new QPushButton(QStringLiteral("Refresh Perangkat"), printer);
    m_refresh->setObjectName(QStringLiteral("refreshDevicesButton"));
    m_refresh->setProperty("kind", QStringLiteral("outlined"));
    ThemeService::follow(m_refresh, [refresh = m_refresh](const ThemeData &t) {
        refresh->setIcon(kit::glyphIcon(kit::glyph::refresh, t.primary, 20));
    });
    m_testPrint = new QPushButton(QStringLiteral("Test Print"), printer);
    m_testPrint->setObjectName(QStringLiteral("testPrintButton"));
    m_testPrint->setProperty("kind", QStringLiteral("outlined"));
    printerButtons->addWidget(m_refresh);
    printerButtons->addWidget(m_testPrint);
    printerButtons->addStretch(1);
    printerLayout->addLayout(printerButtons);
    column->addWidget(printer);
    // The counter printer beside it, with its own test page laid out for the paper width.
    m_counter = new CounterPrinterCard(
        [this](int width) {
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
        },
        form);
    column->addWidget(m_counter);

    m_save = new QPushButton(QStringLiteral("Simpan Pengaturan"), form);
    m_save->setObjectName(QStringLiteral("saveSettingsButton"));
    m_save->setProperty("kind", QStringLiteral("primary"));
    column->addWidget(m_save);

    // Backups act at once, apart from the profile form and its save button above.
    auto *shifts = new ShiftSection(nullptr, form);
    column->addWidget(shifts);
    auto *backups = new BackupSection(form);
    column->addWidget(backups);
    connect(backups, &BackupSection::restored, this, [this, shifts] {
        shifts->load();
        fireAndForget(loadData(), QStringLiteral("Settings load"));
    });
    column->addStretch(1);
    scroll->setWidget(form);
    m_stack->addWidget(scroll);

    connect(m_pin, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_pinToggle, &QAction::triggered, this, [this] {
        m_state.pinHidden = !m_state.pinHidden;
        refresh();
    });
    connect(m_paperSize, &QComboBox::activated, this, [this](int index) {
        m_state.paperSize = m_paperSize->itemData(index).toLongLong();
        m_counter->setPaperSize(m_state.paperSize);
    });
    connect(m_printer, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_state.printers.size())
            m_state.selectedPrinter = m_state.printers.at(index);
        refresh();
    });
    connect(m_refresh, &QPushButton::clicked, this,
            [this] { fireAndForget(loadData(), QStringLiteral("Settings load")); });
    connect(m_testPrint, &QPushButton::clicked, this,
            [this] { fireAndForget(testPrint(), QStringLiteral("Test print")); });
    connect(m_save, &QPushButton::clicked, this,
            [this] { fireAndForget(saveSettings(), QStringLiteral("Settings save")); });

    refresh();
    // Saving applies the chosen preset while this form is on screen: its pictures take the new colours.
    connect(&ThemeService::instance(), &ThemeService::changed, this, [this] { refresh(); });
    fireAndForget(loadData(), QStringLiteral("Settings load"));
}

QWidget *SettingsContent::buildLogoOption(const QString &key, IconKind icon, const QString &label)
{
    auto *tile = new QPushButton(label, this);
    tile->setObjectName(QStringLiteral("logoTile_") + key);
    tile->setCheckable(true);
    ThemeService::follow(
        tile, [tile, icon](const ThemeData &t) { tile->setIcon(QIcon(icons::pixmap(icon, t.primary, 28))); });
    tile->setIconSize(QSize(28, 28));
    connect(tile, &QPushButton::clicked, this, [this, key] {
        m_state.selectedLogo = key;
        m_state.logoChosen = true;
        m_customLogo->clear();
        refresh();
    });
    m_logoTiles.insert(key, tile);
    return tile;
}

void SettingsContent::refresh()
{
    m_stack->setCurrentIndex(m_state.loading ? 0 : 1);
    m_save->setEnabled(!m_state.saving);
    // While busy, a small hourglass stands in for the save button's text and for the test print's icon.
    m_save->setText(m_state.saving ? QString() : QStringLiteral("Simpan Pengaturan"));
    m_save->setIcon(m_state.saving ? kit::glyphIcon(kit::glyph::hourglass, currentTheme().muted, 20)
                                   : QIcon());
    m_testPrint->setEnabled(!m_state.printing);
    m_testPrint->setIcon(kit::glyphIcon(m_state.printing ? kit::glyph::hourglass : kit::glyph::print,
                                        m_state.printing ? currentTheme().muted : currentTheme().primary,
                                        20));
    m_pinCounter->setText(QStringLiteral("%1/6").arg(m_pin->text().size()));
    secret_field::show(m_pin, m_pinToggle, m_state.pinHidden, QStringLiteral("Show PIN"),
                       QStringLiteral("Hide PIN"));

    for (const ThemePreset &preset : ThemeService::presets()) {
        QPushButton *tile = m_presetTiles.value(preset.key);
        const bool selected = preset.key == m_state.selectedPreset;
        tile->setChecked(selected);
        tile->setText(preset.name + (selected ? QStringLiteral(" \u2713") : QString()));
        QPixmap dot(12, 12);
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(preset.primary);
        painter.drawEllipse(dot.rect());
        painter.end();
        tile->setIcon(QIcon(dot));
        tile->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; color: %2; font-weight: %3; "
                           "border: %4px solid %5; border-radius: 12px; }")
                .arg(preset.background.name(), preset.secondary.name(),
                     selected ? QStringLiteral("bold") : QStringLiteral("normal"),
                     selected ? QStringLiteral("2") : QStringLiteral("1"),
                     selected ? preset.primary.name() : currentTheme().outlineVariant.name()));
    }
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
    QStringList shown;
    for (int r = 0; r < m_printer->count(); ++r)
        shown << m_printer->itemText(r);
    if (shown != labels) {
        m_printer->clear();
        m_printer->addItems(labels);
    }
    int selectedIndex = -1;
    if (m_state.selectedPrinter)
        for (int r = 0; r < m_state.printers.size(); ++r)
            if (m_state.printers.at(r).address == m_state.selectedPrinter->address) {
                selectedIndex = r;
                break;
            }
    m_printer->setCurrentIndex(selectedIndex);
}

QCoro::Task<> SettingsContent::loadData()
{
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
        m_state.logoChosen = false;
        m_customLogo->setText(iconKey ? QString() : storedLogo);
        refresh();
        const QList<PairedDevice> devices = co_await ReceiptService().getBluetoothDevices();
        if (!self)
            co_return;
        m_state.printers = devices;
        if (profile.selectedPrinterMac) {
            for (const PairedDevice &d : devices)
                if (d.address == profile.selectedPrinterMac) {
                    m_state.selectedPrinter = d;
                    break;
                }
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Error loading settings: ") + errorText(e));
        failed = true;
    }
    if (!self)
        co_return;
    // A list that could not be read offers no printer, not the one read last time.
    if (failed)
        m_state.printers.clear();
    m_state.loading = false;
    refresh();
    Q_EMIT loaded();
}

bool SettingsContent::validate()
{
    // Required means not empty, without trimming; the PIN's length is that of the text that is stored.
    kit::setFieldError(m_storeNameError,
                       m_storeName->text().isEmpty() ? QStringLiteral("Nama toko harus diisi") : QString());
    kit::setFieldError(m_storeAddressError, m_storeAddress->toPlainText().isEmpty()
                                                ? QStringLiteral("Alamat toko harus diisi")
                                                : QString());
    kit::setFieldError(m_storePhoneError, m_storePhone->text().isEmpty()
                                              ? QStringLiteral("Nomor telepon harus diisi")
                                              : QString());
    const QString pin = m_pin->text();
    kit::setFieldError(m_pinError, !pin.isEmpty() && pin.trimmed().size() < 4
                                       ? QStringLiteral("PIN pemulihan minimal 4 digit")
                                       : QString());
    const bool counterValid = m_counter->validate();
    return m_storeNameError->text().isEmpty() && m_storeAddressError->text().isEmpty() &&
           m_storePhoneError->text().isEmpty() && m_pinError->text().isEmpty() && counterValid;
}

QCoro::Task<> SettingsContent::saveSettings()
{
    QPointer<SettingsContent> self(this);
    if (!validate()) {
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
        if (!m_state.logoChosen)
            profile.logoPath = stored.logoPath;
        else if (!customLogo.isEmpty())
            profile.logoPath = customLogo;
        else if (!m_state.selectedLogo.isEmpty())
            profile.logoPath = m_state.selectedLogo;
        profile.recoveryPin = pin.isEmpty() ? stored.recoveryPin : PasswordHash::hash(pin);
        db.updateStoreProfile(profile);
        m_counter->save();
        fireAndForget(ThemeService::instance().setTheme(m_state.selectedPreset),
                      QStringLiteral("Applying the theme"));
        if (self)
            Notice::show(this, QStringLiteral("Pengaturan berhasil disimpan"), Notice::Kind::Success);
    } catch (const std::exception &e) {
        if (self)
            Notice::show(this, QStringLiteral("Gagal menyimpan pengaturan: ") + errorText(e),
                         Notice::Kind::Error);
    }
    if (!self)
        co_return;
    m_state.saving = false;
    refresh();
    Q_EMIT saved();
}

QCoro::Task<> SettingsContent::testPrint()
{
    QPointer<SettingsContent> self(this);
    if (!m_state.selectedPrinter) {
        Notice::show(this, QStringLiteral("Pilih printer Bluetooth terlebih dahulu"), Notice::Kind::Warning);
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
    const PairedDevice device = *m_state.selectedPrinter;
    try {
        const ReceiptService receipts;
        if (!co_await receipts.connectToDevice(device))
            throw Error(QStringLiteral("Gagal terhubung ke printer"));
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
        if (self)
            Notice::show(this, QStringLiteral("Test print berhasil dikirim ke printer"),
                         Notice::Kind::Success);
    } catch (const std::exception &e) {
        if (self)
            Notice::show(this, QStringLiteral("Test print gagal: ") + errorText(e), Notice::Kind::Error);
    }
    if (!self)
        co_return;
    m_state.printing = false;
    refresh();
    Q_EMIT printed();
}

} // namespace selvane
