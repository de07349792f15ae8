#pragma once

#include "services/printing/thermal_printer.h"
#include "ui/form_dialog.h"
#include "ui/icons.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QWidget>

#include <optional>
#include <utility>

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace selvane {

class CounterPrinterCard;
class LoadingStack;

// "Pengaturan": the store profile, receipt texts, recovery PIN, colour preset, logo, paper width and the
// Bluetooth receipt printer, with a test print on that printer.
class SettingsContent : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsContent(QWidget *parent = nullptr);

    QCoro::Task<> loadData();
    QCoro::Task<> saveSettings();
    QCoro::Task<> testPrint();

    static const QStringList &logoKeys();

Q_SIGNALS:
    // After each loadData, saveSettings and testPrint has ended (tests wait on them).
    void loaded();
    void saved();
    void printed();

private:
    struct State {
        bool loading = true;
        bool saving = false;
        bool printing = false;
        qint64 paperSize = 58;
        QString selectedPreset = QStringLiteral("coffee");
        // The icon key of the tile that shows as chosen; empty while the stored logo is the point-of-sale
        // icon or a custom path.
        QString selectedLogo;
        // Set when the administrator picks a tile or edits the custom path; until then saving keeps the
        // stored logo as it is.
        bool logoChosen = false;
        bool pinHidden = true;
        QList<PairedDevice> printers;
        std::optional<PairedDevice> selectedPrinter;
    };

    QWidget *buildStoreInfoCard(QWidget *parent);
    QWidget *buildThemeCard(QWidget *parent);
    QWidget *buildLogoCard(QWidget *parent);
    QWidget *buildPrinterCard(QWidget *parent);
    // The counter printer's test page, from the store texts as they stand on the screen.
    QList<std::pair<QString, int>> counterTestLines(int width) const;
    void addActionSections(QVBoxLayout *column, QWidget *parent);
    QWidget *buildLogoOption(const QString &key, IconKind icon, const QString &label);
    void addChecks();
    // Checks the page's fields; the first one found wrong, or nothing.
    std::optional<form::FieldProblem> validate();
    void refresh();

    State m_state;
    LoadingStack *m_stack;
    QLineEdit *m_storeName;
    QPlainTextEdit *m_storeAddress;
    QLineEdit *m_storePhone;
    QLineEdit *m_receiptHeader;
    QLineEdit *m_receiptFooter;
    QLineEdit *m_pin;
    QAction *m_pinToggle;
    QLabel *m_pinCounter;
    QLabel *m_storeNameError;
    QLabel *m_storeAddressError;
    QLabel *m_storePhoneError;
    QLabel *m_pinError;
    QMap<QString, QPushButton *> m_presetTiles;
    QMap<QString, QPushButton *> m_logoTiles;
    QLineEdit *m_customLogo;
    QLabel *m_logoPreview;
    QComboBox *m_paperSize;
    QComboBox *m_printer;
    QPushButton *m_refresh;
    QPushButton *m_testPrint;
    QPushButton *m_save;
    CounterPrinterCard *m_counter;
    form::FieldChecks m_checks;
};

} // namespace selvane
