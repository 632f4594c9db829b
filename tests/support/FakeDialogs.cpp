/*
 * Plays the user's part in dialogs: each dialog call first appends what it was asked to `asked`,
 * then takes its answer from the front of a queue. An empty queue gives a fixed answer, so no call
 * waits for input. Open, save and folder dialogs share `files`, so their answers must be queued in
 * the order the dialogs will come up.
 */
#include "FakeDialogs.h"

int FakeDialogs::MsgBox(const QString &prompt, int flags, const QString &title)
{
    asked.append({QStringLiteral("msg"), prompt, flags, title, {}});
    if (!answers.empty())
    {
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Nothing queued: the agreeing button is pressed, Yes where the box has one and OK for the
    // other button sets.
    switch (ButtonsOf(flags))
    {
    case vbYesNo:
    case vbYesNoCancel: return vbYes;
    default: return vbOK;
    }
}

QString FakeDialogs::AnswerFileDialog(const QString &kind, FileRequest &request)
{
    // Recorded before the request is changed below, so the record keeps the filter index the
    // caller passed in.
    asked.append({kind, request.filter, 0, request.title, request});
    if (files.empty())
        return QString();
    QString file = files.front();
    files.pop_front();
    // An index is used up only together with a queued file name; a dialog cancelled by an empty
    // `files` leaves this queue alone. An empty name in the queue still takes one.
    if (!fileFilterIndex.empty())
    {
        request.filterIndex = fileFilterIndex.front();
        fileFilterIndex.pop_front();
    }
    return file;
}

QString FakeDialogs::GetOpenFileName(FileRequest &request)
{
    return AnswerFileDialog(QStringLiteral("open"), request);
}

QString FakeDialogs::GetSaveFileName(FileRequest &request)
{
    return AnswerFileDialog(QStringLiteral("save"), request);
}

QString FakeDialogs::GetFolderName(FileRequest &request)
{
    asked.append({QStringLiteral("folder"), request.initialDir, 0, request.title, request});
    if (files.empty())
        return QString();
    QString folder = files.front();
    files.pop_front();
    return folder;
}

bool FakeDialogs::ChooseFont(FontChoice &choice)
{
    const int scalableOnly = choice.scalableOnly ? 1 : 0;
    // This is the family the caller came with; a queued answer replaces the whole choice
    // afterwards.
    asked.append({QStringLiteral("font"), choice.font.family(), scalableOnly, {}, {}});
    if (fonts.empty())
        return false;
    choice = fonts.front();
    fonts.pop_front();
    return true;
}

bool FakeDialogs::PrinterSetup(QString &printerName)
{
    asked.append({QStringLiteral("printer"), printerName, 0, {}, {}});
    if (printers.empty())
        return false;
    printerName = printers.front();
    printers.pop_front();
    return true;
}

int FakeDialogs::ChooseItem(const QString &title, const QString &label, const QStringList &list)
{
    asked.append({QStringLiteral("item"), label + QLatin1Char('\n') + list.join(QLatin1Char('\n')),
                  0, title, {}});
    if (items.empty())
        return -1;
    const int index = items.front();
    items.pop_front();
    // An index past the end counts as a cancel: 2 for a list of two gives -1. A queued -1 passes
    // through unchanged.
    return index < list.size() ? index : -1;
}

QStringList FakeDialogs::messages() const
{
    QStringList result;
    for (const Asked &a : asked)
        if (a.kind == QLatin1String("msg"))
            result << a.text;
    return result;
}

// Drops unused answers as well as the record, so neither reaches the next part of a test.
void FakeDialogs::clear()
{
    items.clear();
    answers.clear();
    files.clear();
    fileFilterIndex.clear();
    fonts.clear();
    printers.clear();
    asked.clear();
}
