#pragma once

#include "CatalogBuilder.h"
#include "platform/ProgramFolder.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

// What a page fixture starts the window on: the default settings and `films`
// as tvk.mdb in the program folder, written as BuildCatalog writes them.
// Gives the catalogue's path.
inline QString PlaceProgramCatalog(const std::vector<Film> &films,
                                   BlankRecord blank = BlankRecord::Kept,
                                   FilmColumnSet columns = {})
{
    EXPECT_TRUE(WriteDefaultSettings(QStringLiteral("global.ini")));
    return BuildCatalog(ProgramFile(QStringLiteral("tvk.mdb")), films, blank, columns);
}
