// Another program that holds the till's database file: takes an exclusive lock, says "held" and keeps
// the lock until a line arrives on standard input (or the input closes), then lets go.
// Usage: selvane_lock_holder <database file>

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: selvane_lock_holder <database file>\n");
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    char *error = nullptr;
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "cannot lock: %s\n", error ? error : "?");
        return 2;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char line[64];
    (void)std::fgets(line, sizeof line, stdin);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
