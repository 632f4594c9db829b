#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

class Database;
class RecordCursor;

// The open catalogue and people register with their cursors and flags.
struct CatalogState
{
    CatalogState();
    ~CatalogState();
    CatalogState(const CatalogState &) = delete;
    CatalogState &operator=(const CatalogState &) = delete;

    std::unique_ptr<Database> m_dbCatalog;
    std::unique_ptr<RecordCursor> m_rsCatalog;
    std::unique_ptr<Database> m_dbPeople;
    std::unique_ptr<RecordCursor> m_rsPeople;

    // Preview geometry of screenshots, set by the film intake and by showing a screenshot.
    int16_t g_iPreviewW = 224;
    float g_sngAspect = 1.333f;
    int16_t g_iPreviewH = 168;
    // The shown person's photo field was empty when last loaded.
    bool m_bNoFoto = false;

    // people.mdb in the program folder once the register has been opened.
    QString g_sPeoplePath;
    bool g_bCatalogReadOnly = false;
    bool g_bCatalogLocked = false;
    bool g_bPeopleReadOnly = false;
    bool g_bPeopleLocked = false;

    // Closes and releases the cursor, then the database (shutdown, new catalogue).
    void CloseCatalog();
    void ClosePeople();
};
