#pragma once

#include "TestSupport.h"
#include "storage/CatalogHost.h"
#include "storage/CatalogState.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

// Records what the procedures asked of the main window.
struct RecordingHost : CatalogHost
{
    QString caption, labelCurrBD, lbdSize, labdSize;
    int optSaveEnabled = 0, focusTaken = 0;
    QStringList settingsRead;
    QList<bool> hourglass;

    void SetMainCaption(const QString &text) override { caption = text; }
    void SetLabelCurrBD(const QString &path) override { labelCurrBD = path; }
    void EnableComOptSave() override { ++optSaveEnabled; }
    void SetLBDSize(const QString &kb) override { lbdSize = kb; }
    void SetLABDSize(const QString &kb) override { labdSize = kb; }
    void SetHourglass(bool busy) override { hourglass.append(busy); }
    void ReadSettings(const QString &name) override { settingsRead.append(name); }
    void ActivateMainWindow() override { ++focusTaken; }
};

// A state whose message table names every message, so tests see which was shown.
struct TestCatalogState : CatalogState
{
    TestCatalogState()
    {
        for (size_t i = 1; i < g_asMsg.size(); ++i)
            g_asMsg[i] = QStringLiteral("msg %1").arg(i);
    }
};

inline QString Msg(int n)
{
    return QStringLiteral("msg %1").arg(n);
}

// A catalogue made from the template with films named by `names` after the blank record.
inline QString MakeCatalog(const QString &name, const QStringList &names)
{
    const QString path = TestPath(name);
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, path));
    auto db = Database::OpenDatabase(path, false);
    auto rs = db->OpenRecordset(QStringLiteral("Storage"));
    for (const QString &film : names)
    {
        EXPECT_TRUE(rs->AddNew());
        rs->SetField(QStringLiteral("MovieName"), film);
        QString error;
        EXPECT_TRUE(rs->Update(&error)) << error.toStdString();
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
