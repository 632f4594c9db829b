#pragma once

#include "platform/SharedState.h"

#include <memory>

class Database;
class RecordCursor;

// The open catalogue and people register with their cursors and flags.
struct CatalogState : virtual SharedState
{
    CatalogState();
    ~CatalogState() override;

    std::unique_ptr<Database> m_dbCatalog;
    std::unique_ptr<RecordCursor> m_rsCatalog;
    std::unique_ptr<Database> m_dbPeople;
    std::unique_ptr<RecordCursor> m_rsPeople;

    bool g_bCatalogReadOnly = false;
    bool g_bCatalogLocked = false;
    bool g_bPeopleReadOnly = false;
    bool g_bPeopleLocked = false;

    // Closes and releases the cursor, then the database (shutdown, new catalogue).
    void CloseCatalog();
    void ClosePeople();
};
