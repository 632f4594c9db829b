#include "app/AccessibleNames.h"

#include "app/AppState.h"
#include "app/PackText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

namespace
{

struct InputName
{
    const char *input;
    const char *label;    // a label's or a frame's name; nullptr: the pack text below
    const char *key;      // pack key when there is no label
    const char *fallback; // its built-in Russian text
};

// By the names of the controls, which the pages share with the pack.
constexpr InputName kInputs[] = {
    // Films
    {"TextItemHid", nullptr, "Access.TextItemHid", "Выбранный фильм"},
    {"TextVAnnot", "LblOverView", nullptr, nullptr},
    {"CombFind", "FrameSearch", nullptr, nullptr},
    {"TextFind", nullptr, "Access.TextFind", "Текст для поиска"},
    // Editor and New
    {"TextMName", "LMName", nullptr, nullptr},
    {"TextLabel", "LLabel", nullptr, nullptr},
    {"TextGenre", "LGenre", nullptr, nullptr},
    {"ComboGenre", nullptr, "Access.ComboGenre", "Выбор жанра"},
    {"ComboCountry", "LCountry", nullptr, nullptr},
    {"TextYear", "LYear", nullptr, nullptr},
    {"TextCDN", "LNcd", nullptr, nullptr},
    {"TextAuthor", "LRes", nullptr, nullptr},
    {"TextRole", "LAct", nullptr, nullptr},
    {"TextUser", "LUser", nullptr, nullptr},
    {"TextFileName", "LFile", nullptr, nullptr},
    {"TextAnnotation", "LAnnot", nullptr, nullptr},
    {"ComboSites", nullptr, "Access.ComboSites", "Сайт для поиска фильма"},
    // People
    {"TextSearchLVActTypeHid", nullptr, "Access.TextSearchActer", "Поиск в списке людей"},
    {"TextActName", "LActName", nullptr, nullptr},
    {"TextActBio", "LActBio", nullptr, nullptr},
    // Settings
    {"ComboCDHid", "LCD", nullptr, nullptr},
    {"TextQJPGHid", "LQJPG", nullptr, nullptr},
    {"ComboLangHid", "FrLang", nullptr, nullptr},
    {"cboPrinterHid", "LPrinter", nullptr, nullptr},
    {"TextFontV", "LVFont", nullptr, nullptr},
    {"TextFontH", "LHFont", nullptr, nullptr},
    {"TextFontLV", "LLVFont", nullptr, nullptr},
};

// The label of a combo box that has none on the page. Qt names a combo box
// by its value on the accessibility bus and tells its label as the object it
// is labelled by, which only a label whose buddy it is (or its frame) can be.
QLabel *HiddenLabelOf(QWidget &input)
{
    const QString name = QStringLiteral("LblAccess") + input.objectName() + QStringLiteral("Hid");
    QWidget *parent = input.parentWidget();
    if (!parent)
        return nullptr;
    auto *label = parent->findChild<QLabel *>(name, Qt::FindDirectChildrenOnly);
    if (!label)
    {
        label = new QLabel(parent);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText); // a pack's text, never markup
        label->hide();
    }
    return label;
}

// A caption as it is spoken: no mnemonic mark, no trailing dots or colon.
QString Spoken(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    static const QRegularExpression trailing(QStringLiteral("[\\s.:…]+$"));
    return text.remove(trailing).simplified();
}

} // namespace

void NameInputsByLabels(QWidget &window, const AppState &state)
{
    for (const InputName &row : kInputs)
    {
        const QList<QWidget *> inputs = window.findChildren<QWidget *>(QLatin1String(row.input));
        if (inputs.isEmpty())
            continue;
        QString name;
        QLabel *label = nullptr;
        if (row.label)
        {
            const QString labelName = QLatin1String(row.label);
            label = window.findChild<QLabel *>(labelName);
            if (label)
                name = label->text();
            else if (auto *frame = window.findChild<QGroupBox *>(labelName))
                name = frame->title();
        }
        else
        {
            name = PackText(state, row.key, QString::fromUtf8(row.fallback));
        }
        for (QWidget *input : inputs)
        {
            input->setAccessibleName(Spoken(name));
            // The label also tells assistive tools which box it labels.
            if (label && !label->buddy())
                label->setBuddy(input);
            else if (!label && qobject_cast<QComboBox *>(input))
            {
                if (QLabel *hidden = HiddenLabelOf(*input))
                {
                    hidden->setText(Spoken(name));
                    hidden->setBuddy(input);
                }
            }
        }
    }
}

void NameInputsByBuddies(QWidget &window)
{
    for (QLabel *label : window.findChildren<QLabel *>())
    {
        if (QWidget *input = label->buddy())
            input->setAccessibleName(Spoken(label->text()));
    }
}
