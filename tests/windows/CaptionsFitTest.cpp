// The collector and the filter window show each caption of either pack whole
// inside its place, as the pages do.
#include "TestSupport.h"

#include "browser/FrmFilter.h"
#include "widgets/FitButton.h"
#include "widgets/FitLabel.h"
#include "windows/FrmBin.h"

#include <QLabel>
#include <QPushButton>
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
