// The collector and the filter window show each caption of either pack whole
// inside its place, as the pages do, and name their boxes by their labels.
#include "TestSupport.h"

#include "browser/FrmFilter.h"
#include "widgets/FitButton.h"
#include "widgets/FitLabel.h"
#include "windows/FrmBin.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

namespace
{

// Every label and button of `window`: a fitting one whose caption is drawn
// whole (on one line or several, but not cut).
void ExpectEveryCaptionWhole(QWidget &window, const char *pack)
{
    int captions = 0;
    for (QLabel *label : window.findChildren<QLabel *>())
    {
        if (label->text().isEmpty())
            continue;
        ++captions;
        SCOPED_TRACE(std::string(pack) + " " + label->objectName().toStdString());
        auto *fit = qobject_cast<FitLabel *>(label);
        ASSERT_NE(fit, nullptr) << label->text().toStdString();
        const FittedText drawn = fit->DrawnText();
        EXPECT_TRUE(drawn.fitted) << label->text().toStdString();
        EXPECT_EQ(drawn.lines.join(u' ').simplified(), label->text().simplified());
    }
    for (QPushButton *button : window.findChildren<QPushButton *>())
    {
        if (button->text().isEmpty())
            continue;
        ++captions;
        SCOPED_TRACE(std::string(pack) + " " + button->objectName().toStdString());
        auto *fit = qobject_cast<FitButton *>(button);
        ASSERT_NE(fit, nullptr) << button->text().toStdString();
        const FittedText drawn = fit->DrawnCaption();
        EXPECT_TRUE(drawn.fitted) << button->text().toStdString();
        EXPECT_EQ(drawn.lines.join(u' ').simplified(),
                  WithoutMnemonic(button->text()).simplified());
    }
    EXPECT_GE(captions, 6);
}

} // namespace

TEST(CaptionsFit, TheCollectorAndTheFilterWindowShowWholeCaptions)
{
    for (const char *pack : {":/res/rus.lng", ":/res/eng.lng"})
    {
        QWidget main;
        main.resize(400, 300);
        main.show();
        FrmBin *bin = FrmBin::Open(&main, QString::fromLatin1(pack), [](const CollectorTexts &) {});
        ASSERT_NE(bin, nullptr);
        ASSERT_FALSE(bin->findChild<QLabel *>(QStringLiteral("LMName"))->text().isEmpty());
        ExpectEveryCaptionWhole(*bin, pack);

        FrmFilter filter(&main, QString::fromLatin1(pack), {});
        ASSERT_FALSE(filter.findChild<QLabel *>(QStringLiteral("LGenre"))->text().isEmpty());
        ExpectEveryCaptionWhole(filter, pack);
    }
}

// Each box of the two windows is named by its label, in the pack's words.
TEST(CaptionsFit, TheBoxesOfTheSmallWindowsAreNamedByTheirLabels)
{
    for (const char *pack : {":/res/rus.lng", ":/res/eng.lng"})
    {
        SCOPED_TRACE(pack);
        QWidget main;
        FrmBin *bin = FrmBin::Open(&main, QString::fromLatin1(pack), [](const CollectorTexts &) {});
        ASSERT_NE(bin, nullptr);
        FrmFilter filter(&main, QString::fromLatin1(pack), {});
        for (QWidget *window : {static_cast<QWidget *>(bin), static_cast<QWidget *>(&filter)})
        {
            QSet<QString> names;
            int boxes = 0;
            for (QWidget *w : window->findChildren<QWidget *>())
            {
                if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w) &&
                    !qobject_cast<QComboBox *>(w))
                    continue;
                if (qobject_cast<QComboBox *>(w->parentWidget()))
                    continue; // a combo box's own line
                ++boxes;
                SCOPED_TRACE(w->objectName().toStdString());
                const QString name = w->accessibleName();
                EXPECT_FALSE(name.isEmpty());
                EXPECT_FALSE(names.contains(name)) << name.toStdString();
                names.insert(name);
                // The label naming it, with its text as the pack gave it.
                QLabel *label = nullptr;
                for (QLabel *l : window->findChildren<QLabel *>())
                    if (l->buddy() == w)
                        label = l;
                ASSERT_NE(label, nullptr);
                EXPECT_TRUE(label->text().startsWith(name)) << label->text().toStdString();
            }
            EXPECT_GE(boxes, 7);
        }
        bin->close();
    }
}
