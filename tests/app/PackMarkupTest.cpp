// Language packs are files users download: markup in a caption, a tool tip or
// a message shows as the characters typed, and nothing it names is loaded.
#include "MainWindowFixture.h"

#include "app/ModMSGBox.h"

#include <QImage>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>

namespace
{

// A picture far larger than any caption: were the markup rendered, the
// control would grow to hold it.
QString WriteLargePicture()
{
    const QString path = TestPath(QStringLiteral("large.png"));
    QImage image(1600, 1600, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(path));
    return path;
}

// What a tool tip shows: Qt renders it as rich text when it looks like markup.
QString ShownToolTip(const QString &tip, bool *hasImage)
{
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    *hasImage = document.toHtml().contains(QLatin1String("<img"), Qt::CaseInsensitive);
    return document.toPlainText();
}

} // namespace

TEST_F(MainWindowTest, MarkupInAPackShowsLiterallyAndLoadsNothing)
{
    const QString markup = QStringLiteral("<img src=\"%1\">").arg(WriteLargePicture());
    const QString tagged = QStringLiteral("<b>Сохранить</b> <img src=\"/dev/zero\">");
    std::map<QString, QString> pack = BasePack(QStringLiteral("RU"));
    pack[QStringLiteral("LCurrBD.Caption")] = markup;
    pack[QStringLiteral("ComOptSave.ToolTip")] = markup;
    pack[QStringLiteral("ComLangOk.ToolTip")] = tagged;
    pack[QStringLiteral("msg21")] = markup;
    WritePack(QStringLiteral("rus.lng"), pack);
    Start();

    QLabel *label = Settings().Controls().LCurrBD;
    EXPECT_EQ(label->text(), markup);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_LT(label->sizeHint().height(), 100);
    // No label of the window reads markup, whoever sets its text later.
    for (QLabel *any : form->findChildren<QLabel *>())
        EXPECT_EQ(any->textFormat(), Qt::PlainText) << any->objectName().toStdString();

    for (const auto &[button, text] : {std::pair{Settings().Controls().ComOptSave, markup},
                                       std::pair{Settings().Controls().ComLangOk, tagged}})
    {
        bool hasImage = true;
        EXPECT_EQ(ShownToolTip(button->toolTip(), &hasImage), text);
        EXPECT_FALSE(hasImage);
    }

    // The real message box, as the user sees it.
    InstallDialogs(nullptr);
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    int height = 0;
    QTimer::singleShot(50, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        format = box->textFormat();
        height = box->sizeHint().height();
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessage(State(), 21, Dialogs::vbOKOnly);
    InstallDialogs(&TestDialogs());
    EXPECT_EQ(shown, markup);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_LT(height, 600);
}
