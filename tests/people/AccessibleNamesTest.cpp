// A screen reader tells the input fields of every page apart: each visible
// input is announced by its own label, in the pack's words.
#include "PeopleFixture.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace
{

bool IsInput(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w))
        return !qobject_cast<QComboBox *>(w->parentWidget()) &&
               !qobject_cast<QAbstractSpinBox *>(w->parentWidget());
    return qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
           qobject_cast<QTextEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w);
}

// The name an assistive tool is given. Qt names a combo box by its value on
// this platform and leaves its label to the box's own accessible name, which
// the other platforms announce: that one is the combo box's name here.
QString AccessibleName(QWidget *w)
{
    if (qobject_cast<QComboBox *>(w))
        return w->accessibleName();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

// In both packs, and back: names follow the pack applied.
TEST_F(PeopleTest, EveryVisibleInputHasItsOwnNameInThePacksWords)
{
    wholeWindow = true;
    Start(KnownPeople());
    std::map<std::string, QString> russian;
    for (const char *packName : {"rus.lng", "eng.lng", "rus.lng"})
    {
        SCOPED_TRACE(packName);
        State().g_sLangFile = ProgramFile(QLatin1String(packName));
        form->ComLangOk();
        const QString frameName = form->FrameAdd->title();
        int inputs = 0;
        for (int number : {1, 2, 3, 4, 5, 6})
        {
            SCOPED_TRACE("page " + std::to_string(number));
            TestDialogs().answers.push_back(Dialogs::vbNo);
            Go(number);
            ASSERT_EQ(State().g_iCurPage, number);
            std::map<QString, QString> names; // name -> the input it names
            for (QWidget *w : form->findChildren<QWidget *>())
            {
                if (!IsInput(w) || !w->isVisibleTo(form.get()) || w->window() != form.get())
                    continue;
                ++inputs;
                const QString name = AccessibleName(w);
                SCOPED_TRACE(w->objectName().toStdString() + " [" + name.toStdString() + "]");
                EXPECT_FALSE(name.isEmpty());
                EXPECT_NE(name, frameName);
                EXPECT_NE(name, form->FrameView->title());
                const auto [at, fresh] = names.emplace(name, w->objectName());
                EXPECT_TRUE(fresh) << "also " << at->second.toStdString();
                const std::string key = std::to_string(number) + w->objectName().toStdString();
                if (russian.count(key) == 0)
                    russian[key] = name;
                else if (QLatin1String(packName) == QLatin1String("eng.lng"))
                    EXPECT_NE(name, russian[key]) << "not in the English pack's words";
                else
                    EXPECT_EQ(name, russian[key]);
            }
        }
        EXPECT_GE(inputs, 35);
    }
    // The Editor page's title box is announced by its label, in the pack's words.
    Go(2);
    auto *title = form->findChild<QLineEdit *>(QStringLiteral("TextMName"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(AccessibleName(title), QString::fromUtf8("Название"));
}
