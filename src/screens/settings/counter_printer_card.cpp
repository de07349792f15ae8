/*
 * Builds and runs the settings card of the counter printer: the kind of connection, the fields
 * belonging to it, the options and a test page. The widgets themselves hold the settings. load()
 * fills them from the database, and printer() turns them back into a model for the checks, the
 * save and the test print, so all three work on the same values. refresh() works out what is
 * visible and enabled from the chosen kind, m_width and m_printing, and has to run after a change
 * to one of them.
 */
#include "screens/settings/counter_printer_card.h"
#include "screens/settings/test_print_notice.h"

#include "printing/counter_printer.h"
#ifndef Q_OS_WIN
#include "printing/device_printer_link.h"
#endif
#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "ui/form_dialog.h"
#include "ui/theme_service.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/backoffice_kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace selvane {

namespace {
using Kind = CounterPrinterModel::Kind;
using Drawer = CounterPrinterModel::Drawer;

// What is wrong with the host of a network printer, or nothing: an IPv4 address of four numbers, an IPv6
// address, or a host name of letters, digits and hyphens in dot-separated labels of at most 63 characters
// (253 in all), the last one not all digits (so that "192.168.1.300" and "10.1" are no names).
QString hostProblem(const QString &host)
{
    if (host.isEmpty())
        return CounterPrinterCard::tr("Enter the printer's host name or IP address");
    const QString invalid = CounterPrinterCard::tr("\"%1\" is not a host name or IP address").arg(host);
    // A host name or an IPv4 address holds no colon, so text with one can only be IPv6: "::1"
    // passes, while "printer:9100" is refused, as the port has its own field.
    if (host.contains(QLatin1Char(':')))
        return QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol ? QString() : invalid;
    static const QRegularExpression dotted(QStringLiteral("^[0-9]+(\\.[0-9]+){3}$"));
    if (dotted.match(host).hasMatch())
        return QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol ? QString() : invalid;
    // One character, or a first and a last with up to 61 between them: 1 + 61 + 1 = 63. A hyphen
    // at either end fails, so "-till" is refused.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QStringList labels = host.split(QLatin1Char('.'));
    // "printer.local." splits into "printer", "local" and an empty text, which is dropped. A lone
    // "." leaves one empty label, which the pattern refuses.
    if (labels.size() > 1 && labels.last().isEmpty())
        labels.removeLast(); // a fully qualified name may end in a dot
    bool valid = host.size() <= 253 && !digits.match(labels.last()).hasMatch();
    for (const QString &part : labels)
        valid = valid && label.match(part).hasMatch();
    return valid ? QString() : invalid;
}

// What is wrong with the device of a USB printer, or nothing: on Windows the name of an installed printer
// (which never holds "," or "!"), elsewhere the path of its device file.
QString deviceProblem(const QString &device)
{
#ifdef Q_OS_WIN
    if (device.isEmpty())
        return CounterPrinterCard::tr("Enter the name of the installed printer");
    if (device.contains(QLatin1Char(',')) || device.contains(QLatin1Char('!')))
        return CounterPrinterCard::tr("\"%1\" is not a printer's name: it holds \",\" or \"!\"").arg(device);
#else
    if (device.isEmpty())
        return CounterPrinterCard::tr("Enter the printer's device, such as /dev/usb/lp0");
    if (!device.startsWith(QLatin1Char('/')) || device.endsWith(QLatin1Char('/')))
        return CounterPrinterCard::tr("\"%1\" is not a device path such as /dev/usb/lp0").arg(device);
    return DevicePrinterLink::problem(device);
#endif
    return {};
}
} // namespace

CounterPrinterCard::CounterPrinterCard(TestLines testLines, QWidget *parent)
    : QWidget(parent), m_testLines(std::move(testLines))
{
    setObjectName(QStringLiteral("counterPrinterCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame *card = kit::card(this);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    auto *heading = new QLabel(tr("Counter printer"), card);
    heading->setProperty("role", QStringLiteral("sectionHeading"));
    column->addWidget(heading);

    column->addWidget(form::fieldLabel(tr("Printer"), card));
    m_kind = new QComboBox(card);
    m_kind->setObjectName(QStringLiteral("counterKindCombo"));
    // Each entry carries its enum value as data, and load() and printer() go by that data, so
    // neither the order nor the translated text matters.
    m_kind->addItem(tr("None"), int(Kind::None));
    m_kind->addItem(tr("Network"), int(Kind::Network));
    m_kind->addItem(tr("USB"), int(Kind::Usb));
    m_kind->addItem(tr("Bluetooth printer (chosen above)"), int(Kind::Bluetooth));
    column->addWidget(m_kind);
    column->addWidget(buildNetworkRow(card));
    m_hostError = form::fieldError(QStringLiteral("counterHostError"), card);
    column->addWidget(m_hostError);
    column->addWidget(buildDeviceRow(card));
    m_deviceError = form::fieldError(QStringLiteral("counterDeviceError"), card);
    column->addWidget(m_deviceError);
    column->addWidget(buildOptions(card));
    m_widthLabel = new QLabel(card);
    m_widthLabel->setObjectName(QStringLiteral("counterWidthLabel"));
    column->addWidget(m_widthLabel);

    m_testPrint = new QPushButton(tr("Test Print"), card);
    m_testPrint->setObjectName(QStringLiteral("counterTestPrintButton"));
    m_testPrint->setProperty("kind", QStringLiteral("outlined"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_testPrint);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The check finds nothing unless Network is chosen, so a wrong host left in the hidden row
    // cannot block saving a USB printer.
    m_checks.add(m_host, &QLineEdit::textChanged, m_hostError, tr("Host"), [this] {
        const CounterPrinterModel p = printer();
        return p.kind == Kind::Network ? hostProblem(p.host) : QString();
    });
    m_checks.add(m_device, &QLineEdit::textChanged, m_deviceError, tr("Device"), [this] {
        const CounterPrinterModel p = printer();
        return p.kind == Kind::Usb ? deviceProblem(p.device) : QString();
    });
    // Connected only once the whole card is built: the first addItem() already moves the index
    // from -1 to 0, and refresh() would then reach rows and labels that do not exist yet.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_testPrint, &QPushButton::clicked, this,
            [this] { fireAndForget(testPrint(), QStringLiteral("Counter printer test print")); });
    // The Test Print icon is drawn in the preset's colour, so a change of preset redraws it.
    ThemeService::follow(this, [this](const ThemeData &) { refresh(); });
}

QWidget *CounterPrinterCard::buildNetworkRow(QWidget *card)
{
    m_networkRow = new QWidget(card);
    auto *network = new QHBoxLayout(m_networkRow);
    network->setContentsMargins(0, 0, 0, 0);
    m_host = new QLineEdit(m_networkRow);
    m_host->setObjectName(QStringLiteral("counterHostEdit"));
    m_host->setPlaceholderText(tr("Host, e.g. 192.168.1.50"));
    m_port = new QSpinBox(m_networkRow);
    m_port->setObjectName(QStringLiteral("counterPortSpin"));
    // The range has to come before the value: a new spin box ends at 99 and would cut a higher
    // port down to that.
    m_port->setRange(1, 65535);
    m_port->setValue(CounterPrinterModel::kDefaultPort);
    network->addWidget(new QLabel(tr("Host"), m_networkRow));
    network->addWidget(m_host, 1);
    network->addWidget(new QLabel(tr("Port"), m_networkRow));
    network->addWidget(m_port);
    return m_networkRow;
}

QWidget *CounterPrinterCard::buildDeviceRow(QWidget *card)
{
    m_deviceRow = new QWidget(card);
    auto *device = new QHBoxLayout(m_deviceRow);
    device->setContentsMargins(0, 0, 0, 0);
    m_device = new QLineEdit(m_deviceRow);
    m_device->setObjectName(QStringLiteral("counterDeviceEdit"));
    m_device->setPlaceholderText(tr("/dev/usb/lp0, or the printer's name on Windows"));
    device->addWidget(new QLabel(tr("Device"), m_deviceRow));
    device->addWidget(m_device, 1);
    return m_deviceRow;
}

// Makes the options shared by every kind but None. The pulse stands at 2 until load() sets it, as
// the range lifts the spin box's initial 0.
QWidget *CounterPrinterCard::buildOptions(QWidget *card)
{
    m_options = new QWidget(card);
    auto *options = new QHBoxLayout(m_options);
    options->setContentsMargins(0, 0, 0, 0);
    m_cutter = new QCheckBox(tr("Cutter"), m_options);
    m_cutter->setObjectName(QStringLiteral("counterCutterCheck"));
    m_drawer = new QComboBox(m_options);
    m_drawer->setObjectName(QStringLiteral("counterDrawerCombo"));
    m_drawer->addItem(tr("No cash drawer"), int(Drawer::None));
    m_drawer->addItem(tr("Cash drawer on pin 2"), int(Drawer::Pin2));
    m_drawer->addItem(tr("Cash drawer on pin 5"), int(Drawer::Pin5));
    m_pulse = new QSpinBox(m_options);
    m_pulse->setObjectName(QStringLiteral("counterPulseSpin"));
    m_pulse->setRange(2, 510);
    m_pulse->setSingleStep(10);
    m_pulse->setSuffix(tr(" ms"));
    m_codePage = new QComboBox(m_options);
    m_codePage->setObjectName(QStringLiteral("counterCodePageCombo"));
    m_codePage->addItem(tr("PC850"), QStringLiteral("PC850"));
    m_codePage->addItem(tr("PC858 (with \u20ac)"), QStringLiteral("PC858"));
    options->addWidget(m_cutter);
    options->addWidget(m_drawer);
    options->addWidget(new QLabel(tr("Pulse"), m_options));
    options->addWidget(m_pulse);
    options->addWidget(m_codePage);
    options->addStretch(1);
    return m_options;
}

// 80 gives 42 characters and any other size 32. The width is not part of the model that printer()
// returns; it serves the label and the test page.
void CounterPrinterCard::setPaperSize(qint64 paperSize)
{
    m_width = paperSize == 80 ? 42 : 32;
    refresh();
}

void CounterPrinterCard::refresh()
{
    const auto kind = Kind(m_kind->currentData().toInt());
    m_networkRow->setVisible(kind == Kind::Network);
    m_deviceRow->setVisible(kind == Kind::Usb);
    // An error stays with its field: shown while the field is, until the next check.
    m_hostError->setVisible(kind == Kind::Network && !m_hostError->text().isEmpty());
    m_deviceError->setVisible(kind == Kind::Usb && !m_deviceError->text().isEmpty());
    m_options->setVisible(kind != Kind::None);
    m_widthLabel->setVisible(kind != Kind::None);
    m_widthLabel->setText(tr("Paper width: %1 characters").arg(m_width));
    // Disabled during a print, so that the button cannot start a second job before the first has
    // ended.
    m_testPrint->setEnabled(kind != Kind::None && !m_printing);
    m_testPrint->setIcon(
        kit::glyphIcon(m_printing ? kit::glyph::hourglass : kit::glyph::print, currentTheme().primary, 20));
}

// Takes the hidden fields along as well: with USB chosen, the host and port still go into the
// model.
CounterPrinterModel CounterPrinterCard::printer() const
{
    CounterPrinterModel p;
    p.kind = Kind(m_kind->currentData().toInt());
    p.host = m_host->text().trimmed();
    p.port = m_port->value();
    p.device = m_device->text().trimmed();
    p.cutter = m_cutter->isChecked();
    p.drawer = Drawer(m_drawer->currentData().toInt());
    p.pulseMs = m_pulse->value();
    p.codePage = m_codePage->currentData().toString();
    return p;
}

// The database is read before the first field is touched, so a failed read is logged and leaves
// the card as it was. refresh() runs either way.
void CounterPrinterCard::load()
{
    try {
        const CounterPrinterModel p = DatabaseService().getCounterPrinter();
        m_kind->setCurrentIndex(m_kind->findData(int(p.kind)));
        m_host->setText(p.host);
        m_port->setValue(p.port);
        m_device->setText(p.device);
        m_cutter->setChecked(p.cutter);
        m_drawer->setCurrentIndex(m_drawer->findData(int(p.drawer)));
        m_pulse->setValue(p.pulseMs);
        m_codePage->setCurrentIndex(m_codePage->findData(p.codePage));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Error loading settings: ") + errorText(e));
    }
    refresh();
}

// At most one of the two checks can find a problem, since each looks at its field only while its
// own kind is chosen.
std::optional<form::FieldProblem> CounterPrinterCard::validate() { return m_checks.validate(); }

// Checks nothing and lets an exception through: SettingsContent::saveSettings() validates
// beforehand and shows the failure.
void CounterPrinterCard::save() { DatabaseService().saveCounterPrinter(printer()); }

QCoro::Task<> CounterPrinterCard::testPrint()
{
    // The card may be destroyed while the print is awaited. The pointer then turns null, and it is
    // tested before each use of the card after the wait.
    QPointer<CounterPrinterCard> self(this);
    // A refused print still emits printed(), so whoever waits for the signal is released.
    if (const std::optional<form::FieldProblem> problem = validate()) {
        form::reveal(*problem);
        Q_EMIT printed();
        co_return;
    }
    const CounterPrinterModel p = printer();
    const QList<std::pair<QString, int>> lines = m_testLines(m_width);
    m_printing = true;
    refresh();
    try {
        // The profile comes from the database, so a Bluetooth printer picked in the form but not
        // saved yet is not in it.
        const StoreProfileModel profile = DatabaseService().getStoreProfile();
        std::unique_ptr<PrinterLink> link = CounterPrinter::linkFor(p, profile);
        const CounterJob job = CounterJob::testPage(lines, p);
        const std::function<void(const QString &)> onStatus = [](const QString &) {}; // named: see print()
        co_await CounterPrinter::print(std::move(link), job, onStatus);
        if (self)
            showTestPrintNotice(this);
    } catch (const std::exception &e) {
        if (self)
            showTestPrintNotice(this, errorText(e));
    }
    if (!self)
        co_return;
    // Also reached after an exception. The flag is reset before the signal, so that a listener
    // finds the button ready again.
    m_printing = false;
    refresh();
    Q_EMIT printed();
}

} // namespace selvane
