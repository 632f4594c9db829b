#pragma once

#include "AppTestUtil.h"
#include "app/SettingsPage.h"
#include "app/VerticalMenu.h"
#include "platform/ProgramFolder.h"
#include "settings/INI.h"
#include "settings/Settings.h"
#include "storage/Database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The real main window with recording pages for 1-5 and the test packs.
// Drops the list of `combo` down as a click on its arrow does, and closes it.
inline void DropDown(QComboBox *combo)
{
    combo->showPopup();
    combo->hidePopup();
}

class MainWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WritePack(QStringLiteral("rus.lng"), BasePack(QStringLiteral("RU")));
        WritePack(QStringLiteral("eng.lng"), BasePack(QStringLiteral("EN")));
    }
    // Destroys the window together with the pages it owns; the raw page pointers below are invalid
    // from here on.
    void TearDown() override { form.reset(); }

    // The numbers say which menu items a page answers to; the editor page serves both 2 and 3.
    FrmMain &Create()
    {
        form = std::make_unique<FrmMain>();
        films = Register<RecordingPage>(form->FrameView, {1});
        editor = Register<RecordingPage>(form->FrameAdd, {2, 3});
        cover = Register<RecordingPage>(form->FrameCover, {4});
        people = Register<RecordingPage>(form->FrameActer, {5});
        return *form;
    }

    FrmMain &Start()
    {
        // A form made earlier by Create is kept, along with the controls a test has added to it.
        if (!form)
            Create();
        form->Form_Load();
        form->show();
        return *form;
    }

    // The default global.ini with one value changed.
    static void SetGlobal(const char *section, const char *key, const QString &value)
    {
        const QString path = ProgramFile(QStringLiteral("global.ini"));
        if (!QFile::exists(path))
        {
            // What the first start leaves in the folder.
            EXPECT_TRUE(WriteDefaultSettings(QStringLiteral("global.ini")));
            EXPECT_TRUE(WriteTemplate(kCatalogTemplate, ProgramFile(QStringLiteral("tvk.mdb"))));
            EXPECT_TRUE(WriteTemplate(kPeopleTemplate, ProgramFile(QStringLiteral("people.mdb"))));
        }
        // A failed write shows in what is read.
        (void)IniWrite(QLatin1String(section), QLatin1String(key), value, path);
    }

    AppState &State() { return form->State(); }
    SettingsPage &Settings() { return form->Settings(); }
    // A click on the vertical menu's item `item`.
    void Click(int item) { form->VerticalMenu->Item(item)->click(); }
    QStringList Messages() { return TestDialogs().messages(); }

    // The raw pointer is taken before the move, since the form owns the page afterwards. It stays
    // usable as long as the form lives.
    template <typename P> P *Register(QGroupBox *frame, std::initializer_list<int> numbers)
    {
        auto page = std::make_unique<P>(frame);
        P *raw = page.get();
        form->RegisterPage(std::move(page), numbers);
        return raw;
    }

    std::unique_ptr<FrmMain> form;
    RecordingPage *films = nullptr;
    RecordingPage *editor = nullptr;
    RecordingPage *cover = nullptr;
    RecordingPage *people = nullptr;
};
