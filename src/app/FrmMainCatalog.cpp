// The catalogue and people databases as the start sequence opens them.
#include "app/FrmMain.h"

bool FrmMain::CreateEmptyCatalog(const QString &)
{
    return false;
}

bool FrmMain::OpenCatalogAtStart()
{
    return false;
}

void FrmMain::OpenPeopleAtStart() {}
