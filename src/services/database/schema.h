#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace selvane::schema {

constexpr int kVersion = 1;

// The ten CREATE TABLE statements in creation order.
QStringList createTableStatements();

// The till's own tables beside the ten (the line notes); created with the tables and, when missing, on
// every open, so that a file made before they existed gets them.
QStringList createLocalTableStatements();

// Every table the till keeps in a file, as created (the ten and its own), with no default that needs the
// configuration: what a file to restore is compared against.
QStringList shapeStatements();

// The counter printer's table, made when a counter printer is first read or saved (older files and files
// of tills without one have none).
QString createCounterPrinterTableStatement();
// The tendered amounts' table, made by the first sale that needs it, so that a backup from before it still
// restores.
QString createTenderTableStatement();

// Indexes that speed up lookups without changing any result; created with the tables and on every open.
QStringList createIndexStatements();

// Inserts the seed rows of every table among local_users, store_profile, categories and products that
// holds no row at all.
void seedDefaults(const QSqlDatabase &db);

} // namespace selvane::schema
