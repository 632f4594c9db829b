// The editor's side of the drag-and-drop collector.
#include "editor/EditorPage.h"

#include "app/CollectorTexts.h"
#include "app/FrmMain.h"

#include <QLineEdit>
#include <QPlainTextEdit>

void EditorPage::ComShowBin_Click()
{
    if (!m_showCollector)
        return;
    m_showCollector();
    m_form.showMinimized();
}

void EditorPage::PasteFromCollector(const CollectorTexts &texts)
{
    // Setting a text runs the field's change handler, as typing would.
    const auto put = [](QLineEdit *field, const QString &text) {
        if (!text.isEmpty())
            field->setText(text);
    };
    put(TextMName, texts.title);
    put(TextGenre, texts.genre);
    if (!texts.country.isEmpty())
        SetCountryText(texts.country);
    put(TextYear, texts.year);
    put(TextAuthor, texts.author);
    put(TextRole, texts.role);
    if (!texts.annotation.isEmpty())
        TextAnnotation->setPlainText(texts.annotation);
}
