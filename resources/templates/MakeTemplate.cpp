// Build-time tool: makes an empty database template from a schema file, with
// the one blank row (every column Null, key 1) the program expects.
// Usage: tvk_make_template <schema.sql> <output file> <table>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

bool Run(sqlite3 *db, const std::string &sql)
{
    // SQLite allocates the message itself, so it goes back through sqlite3_free. It may be null
    // even on failure, hence the plain "error".
    char *message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "tvk_make_template: %s\n", message ? message : "error");
    sqlite3_free(message);
    return false;
}

// Table names cannot be bound as parameters, so the name is quoted by doubling inner quotes: a"b
// becomes "a""b".
std::string QuoteName(const std::string &name)
{
    std::string quoted = "\"";
    for (char c : name)
        quoted += (c == '"') ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: tvk_make_template <schema.sql> <output> <table>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream schema;
    schema << in.rdbuf();
    if (!in)
    {
        std::fprintf(stderr, "tvk_make_template: cannot read %s\n", argv[1]);
        return 1;
    }
    // SQLite would open an existing file and keep its tables, so the output must be gone first.
    std::remove(argv[2]);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
    {
        std::fprintf(stderr, "tvk_make_template: cannot create %s\n", argv[2]);
        // A failed open can still hand back a handle that needs closing; closing null does
        // nothing.
        sqlite3_close_v2(db);
        return 1;
    }
    // The page size has to come before the first table is written, and VACUUM after COMMIT because
    // it cannot run inside a transaction. The && chain stops at the first failure.
    const bool ok = Run(db, "PRAGMA page_size = 4096; PRAGMA journal_mode = DELETE;") &&
                    Run(db, "BEGIN; " + schema.str() + "; INSERT INTO " + QuoteName(argv[3]) +
                                " DEFAULT VALUES; COMMIT;") &&
                    Run(db, "VACUUM;");
    sqlite3_close_v2(db);
    if (!ok)
        std::remove(argv[2]);
    return ok ? 0 : 1;
}
