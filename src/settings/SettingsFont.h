#pragma once

#include <QString>

class QFont;

// A font as the settings files keep it: family, size in points, bold and
// italic. Reading and writing the settings needs no Qt Gui with it (the
// command-line verbs map none); the window turns it into a QFont and back
// (SettingsFont.cpp).
class SettingsFont
{
public:
    SettingsFont() = default;
    SettingsFont(const QFont &font);
    SettingsFont &operator=(const QFont &font);
    operator QFont() const;

    QString family() const { return m_family; }
    void setFamily(const QString &family) { m_family = family; }
    // -1 while no size is set: the application's font size then.
    double pointSizeF() const { return m_points; }
    void setPointSizeF(double points) { m_points = points; }
    bool bold() const { return m_bold; }
    void setBold(bool bold) { m_bold = bold; }
    bool italic() const { return m_italic; }
    void setItalic(bool italic) { m_italic = italic; }

private:
    QString m_family;
    double m_points = -1;
    bool m_bold = false;
    bool m_italic = false;
};
