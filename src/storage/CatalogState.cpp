#include "storage/CatalogState.h"

#include "storage/Database.h"
#include "storage/RecordCursor.h"

CatalogState::CatalogState() = default;
CatalogState::~CatalogState() = default;
