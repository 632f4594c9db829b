#pragma once

#include <QString>

// The outcome of an operation below app: success, or what went wrong as the
// number of a message of the table and/or the system's or engine's own text.
// Storage, media, settings and the adapters return it; only app and the pages
// decide what to show.
struct Status
{
    // Message number (1-26) the caller shows; 0 when the failure has none.
    int message = 0;
    // The system's or the engine's text: the detail under the message, or the
    // whole report when there is no message number.
    QString error;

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

    bool IsOk() const { return !m_bFailed; }
    explicit operator bool() const { return !m_bFailed; }

private:
    bool m_bFailed = false;
};
