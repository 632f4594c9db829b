#include "MainWindowFixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QStyle>

#include "widgets/Twips.h"

namespace
{

// The width a control's text needs, padding of its kind included.
int NeededWidth(QWidget *w)
{
    const QFontMetrics metrics = w->fontMetrics();
    if (auto *check = qobject_cast<QCheckBox *>(w))
        return check->sizeHint().width();
    if (auto *button = qobject_cast<QPushButton *>(w))
        return metrics.horizontalAdvance(button->text()) + 8;
    if (auto *label = qobject_cast<QLabel *>(w); label && label->wordWrap())
        return metrics
            .boundingRect(QRect(0, 0, label->width(), 1 << 20), Qt::TextWordWrap, label->text())
            .width();
    if (auto *label = qobject_cast<QLabel *>(w))
        return metrics.horizontalAdvance(label->text());
    if (auto *frame = qobject_cast<QGroupBox *>(w))
        return metrics.horizontalAdvance(frame->title()) + 8;
    return 0;
}

// The height a word-wrapped label's text needs at the label's width; 0 for
// other controls.
int NeededHeight(QWidget *w)
{
    auto *label = qobject_cast<QLabel *>(w);
    if (!label || !label->wordWrap())
        return 0;
    return w->fontMetrics()
        .boundingRect(QRect(0, 0, label->width(), 1 << 20), Qt::TextWordWrap, label->text())
        .height();
}

// Where a control draws: its text extent for labels and check boxes, which
// are laid out wider than their texts, else the whole control.
QRect DrawnRect(QWidget *w)
{
    QRect r = w->geometry();
    if (qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w))
        r.setWidth(std::min(r.width(), NeededWidth(w)));
    return r;
}

} // namespace

class SettingsLayoutTest : public MainWindowTest
{
protected:
    void UseShippedPacks()
    {
        for (const char *name : {"rus.lng", "eng.lng"})
        {
            const QString target = ProgramFile(QLatin1String(name));
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(
                QStringLiteral(TVK_SOURCE_DIR "/resources/") + QLatin1String(name), target));
        }
    }

    // Every caption on the page fits its control, and no two controls in one
    // frame draw over each other.
    void ExpectReadable(const char *pack, QWidget *root)
    {
        const QList<QWidget *> all = root->findChildren<QWidget *>();
        for (QWidget *w : all)
        {
            if (!w->isVisibleTo(root) || w->objectName().isEmpty())
                continue;
            const int needed = NeededWidth(w);
            EXPECT_LE(needed, w->width())
                << pack << ": the caption of " << w->objectName().toStdString() << " does not fit";
            EXPECT_LE(NeededHeight(w), w->height())
                << pack << ": the lines of " << w->objectName().toStdString() << " do not fit";
        }
        for (QWidget *a : all)
        {
            for (QWidget *b : all)
            {
                if (a >= b || a->parentWidget() != b->parentWidget() || !a->isVisibleTo(root) ||
                    !b->isVisibleTo(root) || a->objectName().isEmpty() || b->objectName().isEmpty())
                    continue;
                EXPECT_FALSE(DrawnRect(a).intersects(DrawnRect(b)))
                    << pack << ": " << a->objectName().toStdString() << " overlaps "
                    << b->objectName().toStdString();
            }
        }
    }
};

TEST_F(SettingsLayoutTest, EveryCaptionFitsAndNothingOverlapsInBothLanguages)
{
    UseShippedPacks();
    Start();
    Click(6);
    for (const char *pack : {"rus.lng", "eng.lng"})
    {
        State().g_sLangFile = ProgramFile(pack);
        form->ComLangOk();
        ASSERT_FALSE(Settings().Controls().ComOptSave->text().isEmpty());
        ExpectReadable(pack, form->FrameOption);
        // Unfolded, the export frame lies over the frames below it; its own
        // boxes fit and stay inside it.
        Settings().Controls().ComUpDownHid->click();
        ASSERT_EQ(Settings().Controls().FrExport->height(), Twips::ToPixelsY(2475));
        ExpectReadable(pack, Settings().Controls().FrExport);
        for (QWidget *w : Settings().Controls().FrExport->findChildren<QWidget *>())
            EXPECT_LE(w->geometry().bottom(), Settings().Controls().FrExport->height())
                << w->objectName().toStdString();
        Settings().Controls().ComUpDownHid->click();
    }
    EXPECT_EQ(Settings().Controls().ComOptSave->text(), QStringLiteral("Save to tvk.ini"));
}
