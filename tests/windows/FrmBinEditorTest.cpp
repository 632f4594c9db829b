/*
 * Follows texts from the collector window into the film editor: the page's button opens FrmBin,
 * its paste button passes the texts to PasteFromCollector, and the editor's boxes change while the
 * stored record stays as it was. SetUp stores a record with known values first, so a test can tell
 * a replaced field from one left alone.
 */
#include "../editor/EditorFixture.h"

#include "app/AppState.h"
#include "windows/FrmBin.h"
#include "StatusValues.h"

namespace
{

// The collector wired to the real film editor, as the program wires it.
class CollectorEditorTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The page calls this when its button is clicked, so the language file is read from the
        // state at that moment. The collector becomes a child of `main`, which is how Bin() finds
        // it.
        page->SetCollector([this] {
            FrmBin::Open(main.get(), State().g_sLangFile,
                         [this](const CollectorTexts &texts) { page->PasteFromCollector(texts); });
        });
        // The record set must stand on a record and be in edit mode before SetField; Update then
        // stores the values.
        Rs().MoveFirst();
        ASSERT_TRUE(Rs().Edit());
        const std::pair<const char *, const char *> fields[] = {
            {"MovieName", "Старое"}, {"Janr", "Драма"},          {"Country", "СССР"},
            {"Year", "1975"},        {"Regisser", "Тарковский"}, {"Role", "Терехова"},
            {"Annotation", "Было."}};
        for (const auto &[name, value] : fields)
            Rs().SetField(QLatin1String(name), QString::fromUtf8(value));
        QString error;
        ASSERT_TRUE(KeepError(error, Rs().Update())) << error.toStdString();
        Rs().MoveFirst();
        // Comes after the update, so that the editor shows the stored values.
        Go(2);
    }
    // Null until the collector has been opened.
    FrmBin *Bin() { return main->findChild<FrmBin *>(QStringLiteral("FrmBin")); }
};

TEST_F(CollectorEditorTest, OnlyTheFilledTitleReachesTheEditor)
{
    // Makes sure the editor starts from the stored title, or the later comparison would prove
    // nothing.
    ASSERT_EQ(page->Controls().TextMName->text(), QStringLiteral("Старое"));
    ASSERT_EQ(Bin(), nullptr);
    page->Controls().ComShowBin->click();
    FrmBin *bin = Bin();
    ASSERT_TRUE(bin);
    EXPECT_TRUE(bin->isVisible());
    EXPECT_TRUE(main->isMinimized());

    // The other boxes stay empty, and an empty box must leave its field in the editor alone.
    bin->TextMName->setText(QStringLiteral("Зеркало"));
    bin->ComPastFromBin->click();
    EXPECT_EQ(page->Controls().TextMName->text(), QStringLiteral("Зеркало"));
    EXPECT_EQ(page->Controls().TextGenre->text(), QStringLiteral("Драма"));
    EXPECT_EQ(page->Controls().ComboCountry->currentText(), QStringLiteral("СССР"));
    EXPECT_EQ(page->Controls().TextYear->text(), QStringLiteral("1975"));
    EXPECT_EQ(page->Controls().TextAuthor->text(), QStringLiteral("Тарковский"));
    EXPECT_EQ(page->Controls().TextRole->text(), QStringLiteral("Терехова"));
    EXPECT_EQ(page->Controls().TextAnnotation->toPlainText(), QStringLiteral("Было."));
    // The editor took it as a change of its own; nothing was saved.
    EXPECT_EQ(SaveColour(), kSavePending);
    EXPECT_EQ(FieldAt(0, "MovieName"), QStringLiteral("Старое"));
    // Opening the collector minimised the main window; pasting brings it back and leaves the
    // collector open.
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(bin->isVisible());
}

TEST_F(CollectorEditorTest, EveryFilledBoxReplacesItsField)
{
    QTest::mouseClick(page->Controls().ComShowBin, Qt::LeftButton);
    FrmBin *bin = Bin();
    ASSERT_TRUE(bin);
    bin->TextGenre->setText(QStringLiteral("Фантастика"));
    // The line break turns into a comma and a blank, so the editor receives "Россия, США" as one
    // line.
    bin->TextCountry->setText(QStringLiteral("Россия\r\nСША"));
    bin->TextYear->setText(QStringLiteral("1979"));
    bin->TextAuthor->setText(QStringLiteral("Тарковский"));
    bin->TextRole->setText(QStringLiteral("Кайдановский, Солоницын"));
    // The annotation is a text of several lines and keeps its empty line.
    bin->TextAnnotation->setPlainText(QStringLiteral("Зона.\n\nКомната."));
    bin->ComPastFromBin_Click();
    // The title box was not filled, so the old title remains.
    EXPECT_EQ(page->Controls().TextMName->text(), QStringLiteral("Старое"));
    EXPECT_EQ(page->Controls().TextGenre->text(), QStringLiteral("Фантастика"));
    EXPECT_EQ(page->Controls().ComboCountry->currentText(), QStringLiteral("Россия, США"));
    EXPECT_EQ(page->Controls().TextYear->text(), QStringLiteral("1979"));
    EXPECT_EQ(page->Controls().TextRole->text(), QStringLiteral("Кайдановский, Солоницын"));
    EXPECT_EQ(page->Controls().TextAnnotation->toPlainText(), QStringLiteral("Зона.\n\nКомната."));
    // The paste marks the film as changed but does not save it.
    EXPECT_EQ(SaveColour(), kSavePending);
}

} // namespace
