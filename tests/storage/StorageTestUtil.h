#pragma once

#include "TestSupport.h"
#include "StatusValues.h"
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
    const QString path = TestPath(name);
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, path));
    auto db = OpenedDatabase(path, false);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    for (const QString &film : names)
    {
        EXPECT_TRUE(rs->AddNew());
        rs->SetField(QStringLiteral("MovieName"), film);
        QString error;
        EXPECT_TRUE(KeepError(error, rs->Update())) << error.toStdString();
    }
    return path;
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
