#pragma once

#include "platform/Status.h"

class SqliteConnection;

// Brings a catalogue written by an earlier build up to the current column
// widths. Run on every catalogue opened for writing; a file that needs
// nothing is left untouched. On failure nothing has changed.
//
// Step: Storage.Time took at most 10 characters, which a header of ten days
// or more already exceeds; it now takes 30, as TimeMS. Widening a CHECK only
// lets more rows in, so every stored row stays valid.
Status WidenCatalogColumns(SqliteConnection &connection);
