#pragma once

#include <QString>
#include <QStringList>

// The catalogue a verb works on: the value of "--catalog PATH" when given
// (taken out of `args`), else the one the window program opens (LastBD of
// global.ini in the program folder). `error` gets the complaint when
// "--catalog" lacks its value.
QString TakeCatalogArgument(QStringList &args, QString *error);
