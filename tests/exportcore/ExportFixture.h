#pragma once

#include "../storage/StorageTestUtil.h"
#include "TestSupport.h"
#include "StatusValues.h"
#include "exportcore/ExportFields.h"
#include "storage/CatalogSchema.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QVariant>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// One film of a test catalogue: field ordinal -> value (text or picture bytes).
using FilmCells = std::map<int, QVariant>;

// A catalogue file holding `films` (the template's blank record removed), open
// for reading with its cursor.
struct TestCatalog
{
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordCursor> rs;
    QString path;

    explicit TestCatalog(const std::vector<FilmCells> &films,
                         const QString &name = QStringLiteral("films.mdb"))
    {
        std::vector<Film> stored(films.size());
        for (size_t i = 0; i < films.size(); ++i)
            for (const auto &[field, value] : films[i])
                stored[i].SetValue(field, value);
        path = BuildCatalog(TestPath(name), stored, BlankRecord::Removed);
        db = OpenedDatabase(path, false);
        rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        rs->MoveFirst();
    }

    ExportSelection All() { return ExportSelection::AllFilms(*rs); }
    // Closes the file (the command-line tests open it themselves).
    void Close()
    {
        rs.reset();
        db.reset();
    }
};

inline ExportBoxes AllBoxes(bool ticked)
{
    ExportBoxes boxes{};
    boxes.fill(ticked);
    return boxes;
}

// Runs the Python reader ("html" with pages or "csv" with a file) and gives its JSON.
inline QVariant ReadBack(const QString &mode, const QStringList &files)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 QStringList{QStringLiteral(TVK_EXPORT_READER), mode} + files);
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).toVariant();
}

inline std::string S(const QString &text)
{
    return text.toStdString();
}
