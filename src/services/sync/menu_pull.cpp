/*
 * Fetches the menu from the server and turns its nested JSON into the category and product lists
 * that replace the stored ones. run works in two stages: the request gives an answer, or none on
 * failure, and the database stage then picks the fallback, converts and stores. The fallback menu
 * is built in the same JSON form, so both sources pass through menuFrom and price. Conversion ends
 * before replaceMenu is called, so an answer that fails to convert leaves the stored menu alone.
 */
#include "services/sync/menu_pull.h"

#include "models/category_model.h"
#include "models/product_model.h"
#include "services/database/catalogue_store.h"
#include "services/sync/server_values.h"
#include "services/sync/store_client.h"
#include "utils/error.h"
#include "utils/log.h"

#include <map>

namespace selvane {

namespace {

// A name that must be a JSON string when present; the fallback when absent or null.
QString nameMember(const Json &object, const char *key, const QString &fallback, const QString &owner)
{
    const Json *value = sync::member(object, key);
    if (!value)
        return fallback;
    // A number or an object here throws, and menuFrom catches nothing, so one badly typed name
    // abandons the whole menu instead of storing part of it.
    if (!value->is_string())
        throw ResponseFormatError(QLatin1String(key) + QStringLiteral(" of ") + owner +
                                  QStringLiteral(" is not a JSON string"));
    return json::toQString(*value);
}

struct MenuData {
    QList<CategoryModel> categories;
    QList<ProductModel> products;
};

// An object member of the answer is a menu item, and an object inside that item is a price entry,
// which becomes a variant. The built-in item "1" holds two texts and the entries "0", "1" and "2",
// which gives one product with three variants.
MenuData menuFrom(const Json &answer)
{
    // Categories keep the place where their id was first met; a later name replaces the earlier one.
    QList<CategoryModel> categories;
    std::map<QString, qsizetype> categoryIndex;
    QList<ProductModel> products;

    for (auto item = answer.begin(); item != answer.end(); ++item) {
        if (!item->is_object())
            continue;
        const QString memberName = QString::fromStdString(item.key());
        ProductModel product;
        product.id = sync::memberText(*item, "menu_ID", memberName);
        product.name = nameMember(*item, "menu_NAME", QStringLiteral("Unknown"),
                                  QStringLiteral("menu item ") + memberName);
        product.categoryId = QString(QLatin1String(""));
        for (auto entry = item->begin(); entry != item->end(); ++entry) {
            if (!entry->is_object())
                continue;
            if (const Json *categoryId = sync::member(*entry, "category_ID")) {
                const QString id = json::scalarText(*categoryId);
                const QString label = nameMember(*entry, "category_NAME", QString(QLatin1String("")),
                                                 QStringLiteral("menu item ") + memberName);
                // An entry without a category leaves the one set by an earlier entry, so one entry
                // is enough to place the product; when several carry one, the last one met wins.
                product.categoryId = id;
                const auto found = categoryIndex.find(id);
                if (found == categoryIndex.end()) {
                    categoryIndex.emplace(id, categories.size());
                    categories.append({id, label});
                } else {
                    categories[found->second].label = label;
                }
            }
            ProductVariant variant;
            variant.id = sync::memberText(*entry, "menu_pricelist_ID");
            variant.name = sync::memberText(*entry, "variant_NAME", QStringLiteral("Default"));
            variant.code = sync::memberText(*entry, "variant_CODE");
            const Json *price = sync::member(*entry, "menu_pricelist_PRICE");
            variant.price = MenuPull::price(price ? *price : Json("0"));
            product.variants.append(variant);
        }
        // An item without a price entry is dropped. It leaves no stray category behind, since an
        // entry that names a category also adds a variant.
        if (!product.variants.isEmpty())
            products.append(std::move(product));
    }
    return {categories, products};
}

} // namespace

double MenuPull::price(const Json &value)
{
    // A JSON number is already the price: removing "." from its text would read 15000.0 as 150000.
    if (value.is_number())
        return value.get<double>();
    QString text = value.is_null() ? QStringLiteral("0") : json::scalarText(value);
    // Dots go wherever they stand, as thousands separators, so the text "12.50" becomes 1250.
    text.remove(u'.');
    return sync::parseDecimal(text).value_or(0.0);
}

Json MenuPull::builtInMenu()
{
    struct Entry {
        int item;
        const char *itemName;
        int category; // 0: the entry carries no category
        int priceListId;
        const char *price;
        const char *variant;
    };
    // Rows of one item must stand together with the name on the first: a null name continues the
    // item above.
    static const Entry entries[] = {
        {1, "Cappuccino", 1, 1, "15.000", "Cold/Large"},
        {1, nullptr, 0, 2, "12.000", "Cold/Reguler"},
        {1, nullptr, 0, 3, "12.000", "Hot"},
        {2, "Espresso", 1, 4, "14.000", "Cold/Large"},
        {2, nullptr, 0, 5, "11.000", "Cold/Reguler"},
        {2, nullptr, 0, 6, "11.000", "Hot"},
        {3, "Cafe Latte", 1, 7, "18.000", "Cold/Large"},
        {4, "Mocha", 2, 10, "14.000", "Cold/Large"},
        {4, nullptr, 0, 11, "11.000", "Cold/Reguler"},
        {4, nullptr, 0, 12, "11.000", "Hot"},
        {5, "Americano", 1, 15, "12.000", "Hot"},
        {5, nullptr, 0, 14, "12.000", "Cold/Reguler"},
        {5, nullptr, 0, 13, "15.000", "Cold/Large"},
        {6, "Matcha Latte", 1, 16, "14.000", "Cold/Large"},
        {6, nullptr, 0, 17, "11.000", "Cold/Reguler"},
        {6, nullptr, 0, 18, "11.000", "Hot"},
        {7, "Lemon Tea", 2, 21, "12.000", "Hot"},
        {7, nullptr, 0, 20, "12.000", "Cold/Reguler"},
        {7, nullptr, 0, 19, "14.000", "Cold/Large"},
        {8, "Chocolate Milk", 2, 22, "14.000", "Cold/Large"},
        {8, nullptr, 0, 23, "11.000", "Cold/Reguler"},
        {8, nullptr, 0, 24, "11.000", "Hot"},
        {9, "Croissant", 2, 25, "16.000", "Snack"},
        {10, "Blueberry Muffin", 2, 26, "16.000", "Snack"},
    };
    const auto variantCode = [](const std::string &name) -> std::pair<std::string, std::string> {
        if (name == "Cold/Large")
            return {"1", "C/L"};
        if (name == "Cold/Reguler")
            return {"2", "C/R"};
        if (name == "Hot")
            return {"3", "H"};
        return {"4", "SNC"};
    };

    Json menu = Json::object();
    int entryNo = 0;
    for (const Entry &e : entries) {
        const std::string itemKey = std::to_string(e.item);
        // A named row starts a new object under the item's key and numbers its entries from 0
        // again; naming a later row of the same item would discard the entries already added.
        if (e.itemName) {
            menu[itemKey] = Json{{"menu_ID", itemKey}, {"menu_NAME", e.itemName}};
            entryNo = 0;
        }
        Json entry = Json::object();
        if (e.category) {
            entry["category_ID"] = std::to_string(e.category);
            entry["category_NAME"] = e.category == 1 ? "Coffee" : "Non-Coffee";
        }
        const auto [variantId, code] = variantCode(e.variant);
        entry["menu_pricelist_ID"] = std::to_string(e.priceListId);
        entry["menu_pricelist_PRICE"] = e.price;
        entry["variant_ID"] = variantId;
        entry["variant_NAME"] = e.variant;
        entry["variant_CODE"] = code;
        menu[itemKey][std::to_string(entryNo++)] = std::move(entry);
    }
    return menu;
}

// The client is taken by value because the coroutine must own it while the request is suspended.
QCoro::Task<> MenuPull::run(StoreClient client)
{
    std::optional<Json> answer;
    // Set once a 200 answer has parsed as an object or null, so a null body counts as reached and
    // does not bring in the built-in menu.
    bool reached = false;
    try {
        const QString path = QStringLiteral("/api_get/getMenu");
        const StoreResponse response = co_await client.get(path);
        if (response.status != 200)
            throw Error(QStringLiteral("Failed to load menu from server"));
        Json body = StoreClient::parseJson(response.text());
        if (!body.is_object() && !body.is_null())
            throw ResponseFormatError(QStringLiteral("The menu answer is neither a JSON object nor null"));
        answer = std::move(body);
        reached = true;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Menu sync API failed, checking local data: ") + failureText(e));
    }
    // Separate from the first try, so that a failed request still gets to the fallback.
    try {
        CatalogueStore db;
        // With the server out of reach but categories stored, answer stays empty and the stored
        // menu is kept.
        if (!reached && db.getCategories().isEmpty())
            answer = builtInMenu();
        // A null body stops here and changes nothing; an empty object goes on and hands
        // replaceMenu two empty lists.
        if (answer && answer->is_object()) {
            const MenuData menu = menuFrom(*answer);
            db.replaceMenu(menu.categories, menu.products);
        }
        logLine(QStringLiteral("Menu sync completed successfully"));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Menu sync failed: ") + failureText(e));
    }
}

} // namespace selvane
