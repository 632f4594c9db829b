#pragma once

#include "platform/Status.h"

#include <QString>
#include <functional>

class Database;

// Calls `name` with the name of every card of the people register in key
// order (the record order of a cursor on Acter), reading no biography or
// photo. A failure carries the engine's text.
Status WalkActerNames(Database &database, const std::function<void(QString &&)> &name);
