/*
 * Tears down the open catalogue and people register; each pointer is null after its close, so
 * closing again or destroying the state afterwards does nothing more.
 */
#include "storage/CatalogState.h"

#include "storage/Database.h"
#include "storage/RecordCursor.h"

CatalogState::CatalogState() = default;

// Defined here because unique_ptr needs the complete Database and RecordCursor types to destroy
// them.
CatalogState::~CatalogState()
{
    CloseCatalog();
    ClosePeople();
}

void CatalogState::CloseCatalog()
{
    if (m_rsCatalog)
        m_rsCatalog->Close();
    m_rsCatalog.reset();
    if (m_dbCatalog)
        m_dbCatalog->Close();
    m_dbCatalog.reset();
}

void CatalogState::ClosePeople()
{
    if (m_rsPeople)
        m_rsPeople->Close();
    m_rsPeople.reset();
    if (m_dbPeople)
        m_dbPeople->Close();
    m_dbPeople.reset();
}
