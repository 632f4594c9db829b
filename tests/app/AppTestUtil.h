#pragma once

#include "TestSupport.h"
#include "app/FrmMain.h"
#include "app/Page.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QStringList>
#include <QTreeView>
#include <map>
#include <memory>

// A page that records what the page switch asks of it.
class RecordingPage : public Page
{
public:
    explicit RecordingPage(QGroupBox *frame) : m_frame(frame) {}

    void Build(int number) override
    {
        calls << QStringLiteral("Build %1").arg(number);
        busyAtBuild = QApplication::overrideCursor() != nullptr;
        m_frame->show();
    }
    void TearDown() override { calls << QStringLiteral("TearDown"); }
    bool HasPendingEdit() const override { return pending; }
    void PreparePendingQuestion() override { calls << QStringLiteral("Prepare"); }
    void SavePendingEdit() override
    {
        calls << QStringLiteral("Save");
        pending = false;
    }
    void CancelPendingEdit() override
    {
        calls << QStringLiteral("Cancel");
        pending = false;
    }
    void KeepPendingEdit() override { calls << QStringLiteral("Keep"); }
    void LayoutPage() override { ++layouts; }
    void WindowMinimised() override { calls << QStringLiteral("Minimised"); }
    void Shutdown() override { calls << QStringLiteral("Shutdown"); }

    // Page 1 answers for the film list it was given (AddFilmList), page 5 for
    // the mark count label it was given, as the Films and People pages do.
    bool IsListShown() const override { return list && list->isVisible(); }
    void FocusList(int32_t listIndex) override;
    std::optional<int32_t> CurrentListRecord() const override;
    std::vector<int> ListColumnWidths() const override;
    std::optional<QString> MarkCountCaption() const override
    {
        return markCount ? std::optional<QString>(markCount->text()) : std::nullopt;
    }

    QStringList calls;
    bool pending = false;
    bool busyAtBuild = false;
    int layouts = 0;
    QTreeView *list = nullptr;
    QLabel *markCount = nullptr;

private:
    QGroupBox *m_frame;
};

// The film list as the Films page leaves it: a ListView of 18 columns whose
// last one holds the record number, handed to the page registered for page 1
// (a RecordingPage).
struct FakeFilmList
{
    QTreeView *view = nullptr;
    QStandardItemModel *model = nullptr;
};
FakeFilmList AddFilmList(FrmMain &form, int rows);

// Writes a language pack (windows-1251) into the program folder.
void WritePack(const QString &name, const std::map<QString, QString> &keys);
// Test packs rus.lng and eng.lng: every message "<tag> message n", the
// frames and menu captions, prefixed with `tag` ("RU", "EN").
std::map<QString, QString> BasePack(const QString &tag);
