/*
 * Shows message boxes by text or by number in the message table, and tells commands whether the
 * catalogue may be changed.
 */
#include "app/ModMSGBox.h"

#include "app/AppState.h"
#include "platform/MessageIds.h"
#include "widgets/Dialogs.h"

int CenteredMsgBox(const QString &prompt, int flags, const QString &title)
{
    // The real dialogs are owned by the main window (SetDialogOwner), which
    // centres a modal box over it.
    return TheDialogs().MsgBox(prompt, flags, title);
}

QString MessageText(const AppState &state, int number)
{
    // Entry 0 is never given out: a table of 30 entries answers to 1 up to 29.
    return (number > 0 && number < int(state.g_asMsg.size())) ? state.g_asMsg[size_t(number)]
                                                              : QString();
}

int ShowMessage(const AppState &state, int number, int flags)
{
    return TheDialogs().MsgBox(MessageText(state, number), flags);
}

bool CatalogWritable(const AppState &state)
{
    // Read-only is tested first, so a catalogue that is also locked brings up one box, not two.
    if (state.g_bCatalogReadOnly)
    {
        ShowMessage(state, kMsgCatalogueReadOnly, Dialogs::vbOKOnly | Dialogs::vbInformation);
        return false;
    }
    if (state.g_bCatalogLocked)
    {
        ShowMessage(state, kMsgCatalogueLocked, Dialogs::vbOKOnly | Dialogs::vbInformation);
        return false;
    }
    return true;
}
