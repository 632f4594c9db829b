#pragma once

#include "CatalogBuilder.h"
#include "StatusValues.h"
#include "TestSupport.h"
#include "storage/CatalogState.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

// The catalogue and people register a test opens.
struct TestCatalogState : CatalogState
{
};

// A catalogue made from the template with films named by `names` after the blank record.
inline QString MakeCatalog(const QString &name, const QStringList &names)
{
    return BuildCatalog(TestPath(name), names);
}

inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
