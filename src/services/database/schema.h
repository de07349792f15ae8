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

// Indexes that speed up lookups without changing any result; created with the tables and on every open.
QStringList createIndexStatements();

// Inserts the seed rows of every table among local_users, store_profile, categories and products that
// holds no row at all.
void seedDefaults(const QSqlDatabase &db);

} // namespace selvane::schema
