/*
 * Turns a Status into the text of one message box, deciding by message number first, then by
 * source and error. It relies on RefusalDetail from the catalogue commands, which in turn report
 * their failures through here.
 */
#include "app/FailureReport.h"

#include "app/AppState.h"
#include "app/CatalogCommands.h"
#include "app/EngineErrorText.h"
#include "app/ModMSGBox.h"
#include "platform/MessageIds.h"
#include "platform/Status.h"
#include "storage/SchemaCheck.h"

QString FailureText(const AppState &state, const Status &status)
{
    if (status.message == 0)
        return EngineErrorText(state, status.error);
    const QString message = MessageText(state, status.message);
    if (status.message == kMsgCatalogueDamaged)
    {
        if (status.source == QLatin1String(kForeignObjectsSource))
            return message + QStringLiteral("\r\n") + RefusalDetail(state, status);
        // A lock or a full disk is not a damaged file: the engine's cause is.
        const char *cause = EngineErrorKey(status.error);
        // A null cause, an error text that is not recognised, is treated like "Engine.Corrupt":
        // the plain damaged message is returned, without the engine's text.
        if (cause && qstrcmp(cause, "Engine.Corrupt") != 0)
            return EngineErrorText(state, status.error);
        return message;
    }
    if (status.error.isEmpty())
        return message;
    if (status.message == kMsgNoCodec)
        return message + QStringLiteral(" (") + status.error + QLatin1Char(')');
    return message + QStringLiteral("\r\n") + status.error;
}

int ReportFailure(const AppState &state, const Status &status, int flags)
{
    return TheDialogs().MsgBox(FailureText(state, status), flags);
}
