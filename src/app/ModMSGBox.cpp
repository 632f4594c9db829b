#include "app/ModMSGBox.h"

#include "widgets/Dialogs.h"

int CenteredMsgBox(const QString &prompt, int flags, const QString &title)
{
    // The real dialogs are owned by the main window (SetDialogOwner), which
    // centres a modal box over it.
    return TheDialogs().MsgBox(prompt, flags, title);
}
