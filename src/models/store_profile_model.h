#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace selvane {

struct StoreProfileModel {
    // The store has one profile, always in this row.
    static constexpr qint64 kRowId = 1;

    qint64 id = kRowId;
    QString storeName;
    QString storeAddress;
    QString storePhone;
    QString receiptHeader;
    QString receiptFooter;
    std::optional<QString> selectedPrinterMac;
    std::optional<QString> selectedPrinterName;
    qint64 paperSize = 58;
    QString themePreset;
    std::optional<QString> logoPath;
    // In the password hash form (or an older plain value); travels only to be written back unchanged.
    QString recoveryPin;

    // The profile of a new store; recoveryPin is the hash form of the configured initial PIN.
    static StoreProfileModel defaults();

    // Missing or NULL keys take the defaults; present text fields must be text; id and paper_size are
    // parsed from their text form when not integers.
    static StoreProfileModel fromMap(const QVariantMap &map);

    // The twelve `store_profile` columns in table order, and the values in the same order.
    static const QStringList &columns();
    QVariantList values() const;
    QVariantMap toMap() const;

    StoreProfileModel copyWith(const QString &themePresetKey) const;
};

} // namespace selvane
