#pragma once

#include "platform/MessageIds.h"

#include <QString>

// The outcome of an operation below app: success, or what went wrong as the
// number of a message of the table and/or the system's or engine's own text.
// Storage, media, settings and the adapters return it; only app and the pages
// decide what to show. It is the one way failures leave these layers: no
// `bool` with a `QString *error` beside it, no last-error accessor.
//
// A call that yields a value and can fail returns the Status and puts the
// value into an out-parameter, the last one before any with a default:
//     Status OpenDatabase(const QString &path, bool readOnly, std::unique_ptr<Database> &database);
// The out-parameter holds a usable value only when the Status is Ok.
//
// Marked [[nodiscard]]: a failure dropped unread is a compiler warning; write
// `(void)` before a call whose failure is meant to be ignored, and say why.
struct [[nodiscard]] Status
{
    // Message number (a MessageId) the caller shows; 0 when the failure has none.
    int message = 0;
    // The system's or the engine's text: the detail under the message, or the
    // whole report when there is no message number.
    QString error;
    // The layer's own error number and the module that raised it, where the
    // layer keeps one (the JPEG coder's 26001); 0 and empty otherwise.
    int code = 0;
    QString source;

    static Status Ok() { return Status(); }
    static Status Message(int number, const QString &detail = QString())
    {
        Status status;
        status.message = number;
        status.error = detail;
        status.m_bFailed = true;
        return status;
    }
    static Status Error(const QString &text)
    {
        Status status;
        status.error = text;
        status.m_bFailed = true;
        return status;
    }
    static Status Coded(int code, const QString &source, const QString &text)
    {
        Status status = Error(text);
        status.code = code;
        status.source = source;
        return status;
    }

    bool IsOk() const { return !m_bFailed; }
    explicit operator bool() const { return !m_bFailed; }

private:
    bool m_bFailed = false;
};
