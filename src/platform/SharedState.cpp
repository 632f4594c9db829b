/*
 * Looks a message up by number and shows it; numbers outside 1 to 27 show an empty text.
 */
#include "platform/SharedState.h"

#include "platform/Dialogs.h"

int ShowMessage(const SharedState &state, int number, int flags)
{
    const QString text = (number > 0 && number < int(state.g_asMsg.size()))
                             ? state.g_asMsg[size_t(number)]
                             : QString();
    return TheDialogs().MsgBox(text, flags);
}
