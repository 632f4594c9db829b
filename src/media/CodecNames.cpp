/*
 * Turns codes read from a media file into English names by linear search, where the first matching
 * row wins. Video codes go through CodecToName, which searches the shared table behind CodecTable
 * and then asks AddedCodecToName. That table is filled once through BuildCodecTable and stays
 * constant afterwards, so no call has to prepare it. Audio tags and INFO ids are looked up in two
 * constant arrays compiled into the program. Each lookup has its own answer for a miss, so callers
 * get text rather than an error.
 */
#include "media/CodecNames.h"

#include "media/FourCC.h"

#include <algorithm>
#include <iterator>

namespace
{
// The name is read back with fromLatin1, so a character outside Latin-1 would come out wrong.
struct AudioTagRow
{
    quint16 tag;
    const char *name;
};

// The rows ascend by tag for the reader's sake only; AudioTagName does not depend on the order.
// Gaps are normal: 0x0055 gives "MPEG Layer-3", while 0x0056 has no row and gets the text for
// unlisted tags. Tag 0x0000 does have a row, so a zero tag reads "Unknown Microsoft format" and
// not "Unknown audio format".
const AudioTagRow kAudioTags[] = {
    {0x0000, "Unknown Microsoft format"},
    {0x0001, "Microsoft PCM"},
    {0x0002, "Microsoft ADPCM"},
    {0x0003, "Microsoft IEEE float"},
    {0x0004, "Compaq Computer Corp."},
    {0x0005, "IBM Corporation"},
    {0x0006, "CCITT A-Law"},
    {0x0007, "CCITT u-Law"},
    {0x0008, "Microsoft DTS"},
    {0x0009, "Microsoft DRM"},
    {0x0010, "OKI ADPCM"},
    {0x0011, "Intel ADPCM"},
    {0x0012, "Videologic ADPCM"},
    {0x0013, "Sierra ADPCM"},
    {0x0014, "Antex ADPCM"},
    {0x0015, "DSP Solutions DigiSTD."},
    {0x0016, "DSP Solutions DigiFIX."},
    {0x0017, "Dialogic OKI ADPCM"},
    {0x0018, "Media Vision ADPCM"},
    {0x0019, "Hewlett-Packard CU codec"},
    {0x0020, "Yamaha ADPCM"},
    {0x0021, "Speech Compression SONARC"},
    {0x0022, "DSP Group TrueSpeech"},
    {0x0023, "Echo Speech"},
    {0x0024, "Virtual Music AF36"},
    {0x0025, "Audio Processing APTX"},
    {0x0026, "Virtual Music AF10"},
    {0x0027, "Aculab ProSody 1612"},
    {0x0028, "Merging Technologies LRC"},
    {0x0030, "Dolby AC2"},
    {0x0031, "Microsoft GSM 6.10"},
    {0x0032, "Microsoft MSN audio"},
    {0x0033, "Antex Electronics ADPCME"},
    {0x0034, "Control Resources VQLPC"},
    {0x0035, "DSP Solutions DigiReal"},
    {0x0036, "DSP Solutions DigiADPCM"},
    {0x0037, "Control Resources CR10"},
    {0x0038, "Natural MicroSystems VBX ADPCM"},
    {0x0039, "Crystal Semiconductor IMA ADPCM"},
    {0x003A, "Echo Speech SC3"},
    {0x003B, "Rockwell International ADPCM"},
    {0x003C, "Rockwell International DigiTalk"},
    {0x003D, "Xebec Multimedia Solutions XEBEC"},
    {0x0040, "Antex Electronics G721 ADPCM"},
    {0x0041, "Antex Electronics G728 CELP"},
    {0x0042, "Microsoft G.723.1"},
    {0x0050, "Microsoft MPEG"},
    {0x0052, "InSoft RT24."},
    {0x0053, "InSoft PAC"},
    {0x0055, "MPEG Layer-3"},
    {0x0059, "Lucent Technologies G723"},
    {0x0060, "Cirrus Logic"},
    {0x0061, "ESS Technology ESPCM"},
    {0x0062, "Voxware v1.1.6/1.1.8 File-Mode"},
    {0x0063, "Canopus ATRAC"},
    {0x0064, "APICOM G726 ADPCM"},
    {0x0065, "APICOM G722 ADPCM"},
    {0x0067, "Microsoft DSat display"},
    {0x0069, "Voxware Byte-aligned"},
    {0x0070, "Lernout & Hauspie CELP 4.8kbit/s"},
    {0x0071, "Lernout & Hauspie SBC 8kbit/s"},
    {0x0072, "Lernout & Hauspie SBC 12kbit/s"},
    {0x0073, "Lernout & Hauspie SBC 16kbit/s"},
    {0x0074, "Voxware MetaVoice"},
    {0x0075, "Voxware MetaSound"},
    {0x0076, "Voxware RT29HW"},
    {0x0077, "Voxware VR12"},
    {0x0078, "Voxware VR18"},
    {0x0079, "Voxware TQ40"},
    {0x0080, "Softsound"},
    {0x0081, "Voxware TQ60"},
    {0x0082, "Microsoft MSRT24"},
    {0x0083, "AT&T Labs G729A"},
    {0x0084, "Motion Pixels MVI2"},
    {0x0085, "DataFusion Systems G726"},
    {0x0086, "DataFusion Systems GSM610"},
    {0x0088, "Iterated Systems ISIAudio"},
    {0x0089, "OnLive! OnLive"},
    {0x0091, "Siemens Business Communications 24"},
    {0x0092, "Sonic Foundry Dolby AC3 SPDIF"},
    {0x0093, "MediaSonic G723"},
    {0x0094, "Aculab ProSody 8 Kbps"},
    {0x0097, "ZyXEL Communications ZYXEL ADPCM"},
    {0x0098, "Philips Speech Processing LPCBB"},
    {0x0099, "Studer Professional Audio AG"},
    {0x00A0, "Malden Electronics PhonyTalk"},
    {0x0100, "Rhetorex ADPCM"},
    {0x0101, "BeCubed IRAT"},
    {0x0111, "Vivo G723"},
    {0x0112, "Vivo Siren"},
    {0x0123, "Digital G723"},
    {0x0125, "Sanyo LD ADPCM"},
    {0x0130, "ACELP.net"},
    {0x0131, "Sipro Lab Telecom Siprolab ACELP4800"},
    {0x0132, "Sipro Lab Telecom Siprolab ACELP8V3"},
    {0x0133, "Sipro Lab Telecom Siprolab G729"},
    {0x0134, "Sipro Lab Telecom Siprolab G729A"},
    {0x0135, "Sipro Lab Telecom Siprolab KELVIN"},
    {0x0140, "Dictaphone G726 ADPCM"},
    {0x0150, "Qualcomm PureVoice"},
    {0x0151, "Qualcomm HalfRate"},
    {0x0155, "Ring Zero TUBGSM"},
    {0x0160, "Windows Media Audio V1"},
    {0x0161, "Windows Media Audio V2"},
    {0x0170, "Unisys NAP ADPCM"},
    {0x0171, "Unisys NAP ULaw"},
    {0x0172, "Unisys NAP ALaw"},
    {0x0173, "Unisys NAP 16K"},
    {0x0200, "Creative Labs ADPCM"},
    {0x0202, "Creative Labs FastSpeech 8"},
    {0x0203, "Creative Labs FastSpeech 10"},
    {0x0210, "UHER informatic GmbH ADPCM"},
    {0x0220, "Quarterdeck"},
    {0x0230, "I-link Worldwide"},
    {0x0240, "Aureal Semiconductor"},
    {0x0241, "ESS Technology ESST AC3"},
    {0x0250, "Interactive Products HSX"},
    {0x0251, "Interactive Products RPELP"},
    {0x0260, "Consistent Software 2"},
    {0x0270, "Sony SCX"},
    {0x0300, "Fujitsu FM Towns Snd"},
    {0x0400, "Brooktree BTV Digital"},
    {0x0401, "IMC"},
    {0x0402, "IAC2"},
    {0x0450, "QDesign Music"},
    {0x0680, "AT&T Labs VME VMPCM"},
    {0x0681, "AT&T Labs TPC"},
    {0x1000, "Ing C. Olivetti & C. S.p.A. GSM"},
    {0x1001, "Ing C. Olivetti & C. S.p.A. ADPCM"},
    {0x1002, "Ing C. Olivetti & C. S.p.A. CELP"},
    {0x1003, "Ing C. Olivetti & C. S.p.A. SBC"},
    {0x1004, "Ing C. Olivetti & C. S.p.A. OPR"},
    {0x1100, "Lernout & Hauspie"},
    {0x1400, "Norris Communications"},
    {0x1500, "AT&T Labs SoundSpace MusicCompress"},
    {0x2000, "Fast Multimedia AG DVM (AC3)"},
    {0xFFFE, "Microsoft extensible"},
    {0xFFFF, "Development stage codec"},
};

// The id is compared as text with what LongToFourCC returns, and case counts, so it must be
// spelled exactly as the four characters stand in the file.
struct InfoRow
{
    const char *id;
    const char *name;
};

// "INFO" names the list itself, so an id holding the list type also gets a readable name. "DISP"
// is the one id here that does not start with "I".
const InfoRow kInfoNames[] = {
    {"INFO", "Info list"},     {"IARL", "Archival location"},
    {"IART", "Artist"},        {"ICMS", "Commissioned"},
    {"ICMT", "Comments"},      {"ICOP", "Copyright"},
    {"ICRD", "Creation date"}, {"ICRP", "Cropped"},
    {"IDIM", "Dimensions"},    {"IDPI", "Dots per inch"},
    {"IENG", "Engineer"},      {"IGNR", "Genre"},
    {"IID3", "ID3 tag"},       {"IKEY", "Keywords"},
    {"ILGT", "Lightness"},     {"ILYC", "Lyrics"},
    {"IMED", "Medium"},        {"IMP3", "MP3"},
    {"INAM", "Name/Title"},    {"IPLT", "Palette setting"},
    {"IPRD", "Product"},       {"ISBJ", "Subject"},
    {"ISFT", "Software"},      {"ISHP", "Sharpness"},
    {"ISRC", "Source"},        {"ISRF", "Source form"},
    {"ITCH", "Technician"},    {"DISP", "Sound Scheme title"},
};
} // namespace

// A run of codes can share one name by giving it only on the first row. The copied name is stored
// in the new row, so it carries on: "X", "", "" yields "X" three times. This makes the order of
// calls matter, since a row inserted in the middle of such a run changes the names after it. An
// empty name on an empty table has nothing to copy and stays empty.
void AddCodec(std::vector<CodecRow> &table, const QString &code, const QString &name)
{
    if (name.isEmpty() && !table.empty())
        table.push_back({code, table.back().name});
    else
        table.push_back({code, name});
}

const std::vector<CodecRow> &CodecTable()
{
    // Initialisation of a local static runs once even when several threads arrive together, and
    // the others wait for it. The returned reference stays valid until the program's statics are
    // destroyed.
    static const std::vector<CodecRow> table = [] {
        std::vector<CodecRow> rows;
        BuildCodecTable(rows);
        return rows;
    }();
    return table;
}

QString CodecToName(const QString &code)
{
    // The empty result means "not a code at all" and is kept apart from "?", which means a
    // well-formed code that no table knows.
    if (code.size() != 4)
        return QString();
    // Upper-casing lets "xvid" and "XVID" find the same row. Only the argument is converted, not
    // the table's codes.
    const QString upper = code.toUpper();
    for (const CodecRow &row : CodecTable())
    {
        // When a code occurs twice in the table, the earlier row answers and the later one is
        // never reached from here.
        if (row.code == upper)
            return row.name;
    }
    // This is asked only after the table has failed, so a table row takes precedence over an added
    // tag with the same code.
    const QString added = AddedCodecToName(upper);
    return added.isEmpty() ? QStringLiteral("?") : added;
}

int NumCodecs()
{
    // Counts rows, not distinct names or codes, so rows that took over the previous name count
    // too. The first call may build the table.
    return static_cast<int>(CodecTable().size());
}

QString AudioTagName(quint16 tag)
{
    const auto end = std::end(kAudioTags);
    const auto it = std::find_if(std::begin(kAudioTags), end,
                                 [tag](const AudioTagRow &row) { return row.tag == tag; });
    // The end iterator must be tested before the row is read, as it points past the last element.
    if (it == end)
        return QStringLiteral("Unknown audio format");
    return QString::fromLatin1(it->name);
}

QString GetInfoName(qint32 id)
{
    // The number is turned into its four characters once, before the loop, so that the table can
    // hold readable ids instead of integers.
    const QString fourcc = LongToFourCC(id);
    for (const InfoRow &row : kInfoNames)
    {
        if (fourcc == QLatin1String(row.id))
            return QString::fromLatin1(row.name);
    }
    // The id is signed, so one whose top bit is set appears as a negative number.
    return QString::number(id);
}
