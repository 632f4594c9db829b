#pragma once

#include "settings/SettingsFont.h"

#include <QString>
#include <QStringList>
#include <array>

// Values read from the settings files and the language pack. While the
// program runs these are the values the Settings page shows and saves; other
// pages read them here (fonts, export fields, CD drive, JPEG quality).
struct SettingsState
{
    // One column of the film list: header text and width in twips.
    struct ListColumn
    {
        QString header;
        int32_t width = 0;
    };
    // The export fields in the order of the [EXPORT] section: the 21 of the
    // default file, then the due date of an open loan (unticked until chosen).
    static constexpr int kExportCount = 22;
    static constexpr int kDesignExportCount = 21;
    enum ExportField
    {
        ChName,
        ChLbl,
        ChGenre,
        ChYear,
        ChCountry,
        ChDirector,
        ChRole,
        ChRes,
        ChAudio,
        ChVideo,
        ChFPS,
        ChTime,
        ChFileLen,
        ChCDN,
        ChFileName,
        ChUser,
        ChAnnot,
        ChFront,
        ChSS1,
        ChSS2,
        ChSS3,
        ChDue,
    };
    static const std::array<const char *, kExportCount> kExportKeys;

    // The catalogue in use; global.ini keeps it as LastBD.
    QString g_sCatalogPath;
    // The list row the next rebuild selects; the catalogue's settings keep it as LastItem.
    int32_t g_lLastItem = 0;
    QString g_sIniName;
    QString g_sIniPath;
    QString g_sLangFile;
    int g_iColNN = 18;
    int g_iSubLabel = 1;
    int g_iSubGenre = 2;
    int g_iSubDirector = 6;
    int g_iSubRole = 7;
    int g_iFilterCols = 14;
    uint32_t g_lVFontColor = 0;
    uint32_t g_lHFontColor = 0;
    uint32_t g_lLVFontColor = 0;
    int32_t g_lJpegQuality = 80;
    // Days from a lend to its due date by default; 0: no due date. The text is
    // the key as read or typed ("" while the file has none, which it keeps).
    int32_t g_lLoanDays = 0;
    QString m_sLoanDays;
    QString m_sViewCaption;
    QString m_sActerCaption;
    QString m_sMarkCaption;

    // Film list columns 1-18 (element 0 unused).
    std::array<ListColumn, 19> m_aListColumns;
    // Export check boxes, indexed by ExportField; all ticked at design.
    std::array<bool, kExportCount> m_abExport = MakeAllTicked();
    // ChSheet: the HTML export links each film to its contact sheet; off
    // unless ticked, since every film's file is then read.
    bool m_bExportSheet = false;
    // The fonts held by LblFontVHid, LblFontHHid, LblFontLVHid.
    SettingsFont m_fontV;
    SettingsFont m_fontH;
    SettingsFont m_fontLV;
    QString m_sCDdrive = QStringLiteral("D:\\");        // ComboCDHid text
    QString m_sCurrentPrinter = QStringLiteral("Null"); // cboPrinterHid text
    QString m_sQJPG = QStringLiteral("80");             // TextQJPGHid text
    bool m_bSaveBigPix = false;                         // CheckSavBigPix
    bool m_bLoadLastBD = false;                         // CheckLoadLastBD
    QStringList m_asLanguages;                          // ComboLangHid items
    QStringList m_asLanguageFiles;                      // their L1File, L2File, ...
    QString m_sLastLang = QStringLiteral("Русский");    // ComboLangHid text

    // The choices made on the Settings page and by the language switch; the
    // settings file is read into the same fields by ReadSettings.
    void ChooseSaveBigPix(bool on) { m_bSaveBigPix = on; }
    void ChooseExport(int field, bool on) { m_abExport[size_t(field)] = on; }
    void ChooseExportSheet(bool on) { m_bExportSheet = on; }
    void ChooseLoadLastBD(bool on) { m_bLoadLastBD = on; }
    // The quality box's text as typed; ChooseJpegQuality also takes its value.
    void ChooseJpegQualityText(const QString &text) { m_sQJPG = text; }
    void ChooseJpegQuality(const QString &text);
    void ChoosePrinter(const QString &name) { m_sCurrentPrinter = name; }
    void ChooseCDdrive(const QString &drive) { m_sCDdrive = drive; }
    void ChooseLanguage(const QString &name) { m_sLastLang = name; }
    void UseLangFile(const QString &file) { g_sLangFile = file; }
    // The record the list selects when it is read anew (kept as LastItem).
    void KeepLastItem(int32_t recNo) { g_lLastItem = recNo; }
    // A settings file without a language list still offers the packs that
    // come with the program, the first chosen when none is.
    void OfferBuiltInLanguages();

private:
    static std::array<bool, kExportCount> MakeAllTicked()
    {
        std::array<bool, kExportCount> all{};
        all.fill(true);
        all[ChDue] = false;
        return all;
    }
};
