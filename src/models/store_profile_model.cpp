/*
 * Builds the store's profile from a database row and turns it back into column values. fromMap()
 * fills missing or NULL columns with the same texts that defaults() gives a new store. For
 * writing, values() and columns() are parallel lists, which toMap() joins by index. Optional
 * members stand for columns that may be NULL: unset after reading a NULL, and a null value again
 * when written.
 */
#include "models/store_profile_model.h"

#include "models/value_checks.h"
#include "utils/app_config.h"

namespace selvane {

namespace {
// Shared by defaults() and fromMap(): changing one of these alters new profiles and also what a
// NULL column of an existing row reads as. Stored texts are not affected.
const QString kStoreName = QStringLiteral("Selvane Store");
const QString kStoreAddress = QStringLiteral("Jl. Raya No. 123");
const QString kStorePhone = QStringLiteral("08123456789");
const QString kReceiptHeader = QStringLiteral("Terima Kasih");
const QString kReceiptFooter = QStringLiteral("Barang yang dibeli tidak dapat ditukar");
const QString kTheme = QStringLiteral("coffee");

qint64 integerOr(const QVariant &v, qint64 fallback)
{
    if (v.isNull())
        return fallback;
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    // Anything else is read from its text form: "80" gives 80, a real 80.0 (text "80.0") the default.
    const QString text = v.typeId() == QMetaType::Double ? json::formatRealText(v.toDouble()) : v.toString();
    bool ok = false;
    // The whole text must be a decimal integer: "58mm" clears `ok` and gives the fallback, not 58.
    const qint64 parsed = text.toLongLong(&ok, 10);
    return ok ? parsed : fallback;
}

// The fallback covers a missing key and NULL only; an empty text counts as present and is returned
// as it is.
QString textOr(const QVariantMap &map, const char *key, const QString &fallback)
{
    const QVariant v = map.value(QLatin1String(key));
    if (v.isNull())
        return fallback;
    if (!checks::isText(v))
        throw Error(QStringLiteral("StoreProfileModel: %1 must be text").arg(QLatin1String(key)));
    return v.toString();
}

// Unlike textOr(), this accepts a value of another kind and converts it with toString(), so a
// number gives its digits and does not throw.
std::optional<QString> textOrNone(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QLatin1String(key));
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// The null value keeps the text type. Bound to a query it becomes SQL NULL, which textOrNone()
// reads back as unset.
QVariant noneOr(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::QString));
}
} // namespace

StoreProfileModel StoreProfileModel::defaults()
{
    // id and paperSize keep the struct's initial values, 1 and 58; the printer and the logo stay
    // unset.
    StoreProfileModel p;
    p.storeName = kStoreName;
    p.storeAddress = kStoreAddress;
    p.storePhone = kStorePhone;
    p.receiptHeader = kReceiptHeader;
    p.receiptFooter = kReceiptFooter;
    p.themePreset = kTheme;
    p.recoveryPin = AppConfig::initialRecoveryPinHash();
    return p;
}

StoreProfileModel StoreProfileModel::fromMap(const QVariantMap &map)
{
    StoreProfileModel p;
    p.id = integerOr(map.value(QStringLiteral("id")), kRowId);
    p.storeName = textOr(map, "store_name", kStoreName);
    p.storeAddress = textOr(map, "store_address", kStoreAddress);
    p.storePhone = textOr(map, "store_phone", kStorePhone);
    p.receiptHeader = textOr(map, "receipt_header", kReceiptHeader);
    p.receiptFooter = textOr(map, "receipt_footer", kReceiptFooter);
    p.selectedPrinterMac = textOrNone(map, "selected_printer_mac");
    p.selectedPrinterName = textOrNone(map, "selected_printer_name");
    // This 58 repeats the initial value of paperSize in the struct; the two have to change
    // together, or new profiles and rows without a size would differ.
    p.paperSize = integerOr(map.value(QStringLiteral("paper_size")), 58);
    p.themePreset = textOr(map, "theme_preset", kTheme);
    p.logoPath = textOrNone(map, "logo_path");
    // Not read through textOr(), whose fallback would have to be computed up front: here the
    // initial PIN's hash is fetched only when the row has none.
    const QVariant pin = map.value(QStringLiteral("recovery_pin"));
    if (pin.isNull())
        p.recoveryPin = AppConfig::initialRecoveryPinHash();
    else if (!checks::isText(pin))
        throw Error(QStringLiteral("StoreProfileModel: recovery_pin must be text"));
    else
        p.recoveryPin = pin.toString();
    return p;
}

const QStringList &StoreProfileModel::columns()
{
    static const QStringList cols = {QStringLiteral("id"),
                                     QStringLiteral("store_name"),
                                     QStringLiteral("store_address"),
                                     QStringLiteral("store_phone"),
                                     QStringLiteral("receipt_header"),
                                     QStringLiteral("receipt_footer"),
                                     QStringLiteral("selected_printer_mac"),
                                     QStringLiteral("selected_printer_name"),
                                     QStringLiteral("paper_size"),
                                     QStringLiteral("theme_preset"),
                                     QStringLiteral("logo_path"),
                                     QStringLiteral("recovery_pin")};
    return cols;
}

QVariantList StoreProfileModel::values() const
{
    using checks::storedText;
    // Must follow the order of columns(). toMap() pairs the two by index, so an entry added to
    // only one list puts later values under the wrong column names.
    return {id,
            storedText(storeName),
            storedText(storeAddress),
            storedText(storePhone),
            storedText(receiptHeader),
            storedText(receiptFooter),
            noneOr(selectedPrinterMac),
            noneOr(selectedPrinterName),
            paperSize,
            storedText(themePreset),
            noneOr(logoPath),
            storedText(recoveryPin)};
}

QVariantMap StoreProfileModel::toMap() const
{
    QVariantMap map;
    const QVariantList vals = values();
    for (qsizetype i = 0; i < columns().size(); ++i)
        map.insert(columns().at(i), vals.at(i));
    return map;
}

StoreProfileModel StoreProfileModel::copyWith(const QString &themePresetKey) const
{
    // Every other field is carried over, id and recoveryPin included, so the copy can be written
    // back as the same row.
    StoreProfileModel copy = *this;
    copy.themePreset = themePresetKey;
    return copy;
}

} // namespace selvane
