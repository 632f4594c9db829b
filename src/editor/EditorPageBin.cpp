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
    put(m_c.TextMName, texts.title);
    put(m_c.TextGenre, texts.genre);
    if (!texts.country.isEmpty())
        SetCountryText(texts.country);
    put(m_c.TextYear, texts.year);
    put(m_c.TextAuthor, texts.author);
    put(m_c.TextRole, texts.role);
    if (!texts.annotation.isEmpty())
        m_c.TextAnnotation->setPlainText(texts.annotation);
}
