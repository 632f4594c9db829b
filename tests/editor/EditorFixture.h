#pragma once

#include "PageCatalog.h"
#include "StatusValues.h"
#include "TestSupport.h"
#include "app/FrmMain.h"
#include "editor/BackColour.h"
#include "editor/EditorPage.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

inline QString AviFile(const char *name)
{
    return QString::fromUtf8(TVK_AVI_DIR) + QLatin1Char('/') + QString::fromUtf8(name);
}

// mjpeg.avi with its codec renamed to one no decoder knows: the header reads,
// no frame decodes.
inline QString MakeUndecodableFilm()
{
    QFile source(AviFile("mjpeg.avi"));
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = source.readAll();
    const QByteArray header = bytes.left(4096).replace("MJPG", "ZZZZ");
    bytes.replace(0, header.size(), header);
    const QString file = TestPath("unknown_codec.avi");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QString();
    return file;
}

// The real main window with the editor registered for pages 2 and 3, on a
// fresh catalogue made from the template (one blank film), every message
// named "msg N" so tests see which one was shown.
class EditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<FrmMain>();
        page = static_cast<EditorPage *>(
            main->RegisterPage(std::make_unique<EditorPage>(*main), {2, 3}));
        AppState &s = main->State();
        for (size_t i = 1; i < s.g_asMsg.size(); ++i)
            s.g_asMsg[i] = QStringLiteral("msg %1").arg(i);
        catalogPath = PlaceProgramCatalog({});
        OpenCatalogFile();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    void TearDown() override { main.reset(); }

    void OpenCatalogFile()
    {
        AppState &s = main->State();
        s.m_rsCatalog.reset();
        s.m_dbCatalog.reset();
        QString error;
        s.m_dbCatalog = OpenedDatabase(catalogPath, false, error);
        ASSERT_TRUE(s.m_dbCatalog) << error.toStdString();
        s.m_rsCatalog = OpenedRecordset(*s.m_dbCatalog, QStringLiteral("Storage"));
        ASSERT_TRUE(s.m_rsCatalog);
        s.m_rsCatalog->MoveFirst();
        s.g_sCatalogPath = catalogPath;
    }

    AppState &State() { return main->State(); }
    RecordCursor &Rs() { return *main->State().m_rsCatalog; }

    void Go(int pageNumber) { main->ShowPage(static_cast<PageId>(pageNumber)); }

    // Opens `file` with ComOpen, the file dialog answering with it.
    void OpenFilm(const QString &file)
    {
        TestDialogs().files.push_back(file);
        QTest::mouseClick(page->Controls().ComOpen, Qt::LeftButton);
    }

    // Adds films with the given titles through the cursor, keys ascending.
    void AddFilms(const QStringList &titles) { AddTitledFilms(Rs(), titles); }

    // Positions the cursor on record number n (0-based).
    void Select(int n)
    {
        Rs().MoveFirst();
        Rs().Move(n);
    }

    QString FieldAt(int n, const char *column)
    {
        Select(n);
        return Rs().Field(QLatin1String(column)).toString();
    }

    uint32_t SaveColour() const { return BackColourOf(page->Controls().ComSaveRec); }

    QStringList Messages() const { return TestDialogs().messages(); }

    std::unique_ptr<FrmMain> main;
    EditorPage *page = nullptr;
    QString catalogPath;
};
