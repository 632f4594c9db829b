/*
 * Carries family, point size, bold and italic between the settings and QFont, and words a font for
 * display. An unset family or size is left out, so the application's default font fills it.
 */
#include "settings/SettingsFont.h"

#include "settings/Settings.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

SettingsFont::SettingsFont(const QFont &font)
{
    *this = font;
}

SettingsFont &SettingsFont::operator=(const QFont &font)
{
    m_family = font.family();
    m_points = font.pointSizeF();
    m_bold = font.bold();
    m_italic = font.italic();
    return *this;
}

SettingsFont::operator QFont() const
{
    QFont font;
    if (!m_family.isEmpty())
        font.setFamily(m_family);
    // Both the unset -1 and the -1 Qt reports for a font sized in pixels leave the default size.
    if (m_points > 0)
        font.setPointSizeF(m_points);
    font.setBold(m_bold);
    font.setItalic(m_italic);
    return font;
}

QString FontDescription(const QFont &font)
{
    QString text = font.family() + QLatin1Char(' ') + QString::number(font.pointSizeF());
    if (font.bold())
        text += QStringLiteral(" Bold");
    if (font.italic())
        text += QStringLiteral(" Italic");
    return text;
}

QString SystemFontFamily()
{
    // Font lookup needs a QGuiApplication; with a plain QCoreApplication, or none, the cast gives
    // null.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QString();
    // The family the system's font resolves to, not an alias such as "Sans Serif".
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
}
