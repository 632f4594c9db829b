/*
 * Reads zip archives through libzip and writes them by hand with zlib. ZipReader::Open checks
 * every entry's name, encryption and sizes and records them; Read then relies on those records to
 * find an entry and to verify its length. ZipWriter works in the order Open, Add for each entry,
 * Commit: Add streams a header and the data at once and remembers a Written, from which Commit
 * builds the directory at the end of the file. All numbers go through Put16 and Put32, which fix
 * the byte order.
 */
#include "exchange/ZipArchive.h"

#include "exchange/StreamedFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>

#include <zip.h>
#include <zlib.h>

namespace
{

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A name that stays inside the folder the archive would be unpacked into.
bool SafeEntryName(const QString &name)
{
    // Both slash kinds count as separators, whatever the platform. "images/../../x" is refused,
    // while "images/a..b.jpg" passes, because ".." must be a whole part of the path.
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || name.contains(u'\0'))
        return false;
    if (name.size() > 1 && name[1] == u':')
        return false; // a drive letter
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    for (const QString &part : parts)
        if (part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

// `sizes` runs parallel to m_names, and the position in both is also the entry's number in the
// archive. The destructor uses zip_discard, which closes without writing anything.
struct ZipReader::Impl
{
    zip_t *archive = nullptr;
    QString path;
    QList<qint64> sizes;
    ~Impl()
    {
        if (archive)
            zip_discard(archive);
    }
};

ZipReader::ZipReader() : m(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
ZipReader::~ZipReader() = default;

bool LooksLikeZip(const QByteArray &head)
{
    // The second signature is that of the end record, with which an archive without entries
    // begins. Fewer than four bytes never match.
    return head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06");
}

Status ZipReader::Open(const QString &path, const ZipLimits &limits)
{
    // A fresh Impl closes any archive opened before, so a reader can be used again.
    m = std::make_unique<Impl>();
    m_names.clear();
    m_index.clear();
    m->path = path;
    int code = 0;
    m->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m->archive)
    {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return Status::Error(
            QStringLiteral("%1: not a readable zip file (%2)").arg(Native(path), text));
    }
    const zip_int64_t count = zip_get_num_entries(m->archive, 0);
    if (count < 0 || count > limits.entries)
        return Status::Error(
            QStringLiteral("%1: the zip file holds too many entries").arg(Native(path)));
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m->archive, zip_uint64_t(i), 0, &st) != 0)
            return Status::Error(
                QStringLiteral("%1: entry %2 cannot be read").arg(Native(path)).arg(i));
        const QString name = QString::fromUtf8(st.name ? st.name : "");
        if (!SafeEntryName(name))
            return Status::Error(
                QStringLiteral(
                    "%1: the entry name \"%2\" points outside the archive; nothing was read")
                    .arg(Native(path), name));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return Status::Error(
                QStringLiteral("%1: the entry \"%2\" is encrypted; nothing was read")
                    .arg(Native(path), name));
        // libzip marks which values it really knows; -1 stands for an unknown size and is refused,
        // since the limits could not be checked without it.
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
        const qint64 stored = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : -1;
        if (size < 0 || stored < 0)
            return Status::Error(
                QStringLiteral("%1: the entry \"%2\" gives no size").arg(Native(path), name));
        total += size;
        // With the default limits, 10,240 stored bytes may inflate to 200 * 10,240 = 2,048,000, so
        // an entry of 3,000,000 is refused. Up to 1,048,576 bytes the ratio is not looked at.
        const bool tooDense = size > limits.ratioFrom && size > stored * limits.ratio;
        if (size > limits.entrySize || total > limits.totalSize || tooDense)
            return Status::Error(
                QStringLiteral(
                    "%1: the entry \"%2\" would inflate to %3 bytes from %4: refused as a "
                    "zip bomb (limits: %5 bytes an entry, %6 in all, %7 times its stored size)")
                    .arg(Native(path), name)
                    .arg(size)
                    .arg(stored)
                    .arg(limits.entrySize)
                    .arg(limits.totalSize)
                    .arg(limits.ratio));
        // Inserted before the name is appended, so the list's size is this entry's number. If a
        // name occurs twice, the later entry is the one found.
        m_index.insert(name, m_names.size());
        m_names.append(name);
        m->sizes.append(size);
    }
    return Status::Ok();
}

// Inflates one entry in memory. On any error `bytes` is left empty, so a caller never sees part of
// an entry.
Status ZipReader::Read(const QString &name, QByteArray &bytes)
{
    bytes.clear();
    const qsizetype index = m_index.value(name, -1);
    if (!m->archive || index < 0)
        return Status::Error(QStringLiteral("%1: no entry \"%2\"").arg(Native(m->path), name));
    const qint64 size = m->sizes[index];
    zip_file_t *file = zip_fopen_index(m->archive, zip_uint64_t(index), 0);
    if (!file)
        return Status::Error(
            QStringLiteral("%1: the entry \"%2\" cannot be opened (%3)")
                .arg(Native(m->path), name, QString::fromUtf8(zip_strerror(m->archive))));
    // One byte more than announced tells a header that lies about the size.
    bytes.resize(qsizetype(size) + 1);
    // With 100 bytes announced the buffer takes 101: a 101st byte is refused, and an end after 60
    // is reported below as cut short.
    qint64 done = 0;
    Status status;
    for (;;)
    {
        const zip_int64_t n =
            zip_fread(file, bytes.data() + done, zip_uint64_t(bytes.size() - done));
        if (n < 0)
        {
            // The message is fetched while the entry is still open, as it belongs to `file`.
            status = Status::Error(
                QStringLiteral("%1: the entry \"%2\" is damaged (%3)")
                    .arg(Native(m->path), name, QString::fromUtf8(zip_file_strerror(file))));
            break;
        }
        if (n == 0)
            break;
        done += n;
        if (done > size)
        {
            status = Status::Error(QStringLiteral("%1: the entry \"%2\" holds more than its header "
                                                  "says: refused as a zip bomb")
                                       .arg(Native(m->path), name));
            break;
        }
    }
    zip_fclose(file);
    if (status && done != size)
        status = Status::Error(
            QStringLiteral("%1: the entry \"%2\" is cut short").arg(Native(m->path), name));
    if (!status)
    {
        bytes.clear();
        return status;
    }
    // Drops the spare byte.
    bytes.resize(qsizetype(size));
    return Status::Ok();
}

namespace
{

// Low byte first, as zip requires. Put32 of 0x04034b50 thus yields 50 4B 03 04, the "PK" signature
// that LooksLikeZip tests for.
void Put16(QByteArray &to, quint32 v)
{
    to.append(char(v & 0xFF));
    to.append(char((v >> 8) & 0xFF));
}

void Put32(QByteArray &to, quint32 v)
{
    Put16(to, v & 0xFFFF);
    Put16(to, v >> 16);
}

// What Add has to remember for the directory. `offset` is where the entry's header starts; method
// 0 means stored, 8 deflated.
struct Written
{
    QByteArray name;
    quint32 crc = 0, stored = 0, size = 0, offset = 0;
    quint16 method = 0;
};

} // namespace

// Add and Commit refuse to work unless `open` is set. A failed write clears it, because the file
// may then end in half an entry.
struct ZipWriter::Impl
{
    StreamedFile file;
    QList<Written> entries;
    quint16 time = 0, date = 0;
    bool open = false;
};

ZipWriter::ZipWriter() : m(std::make_unique<Impl>()) {}
ZipWriter::~ZipWriter() = default;

Status ZipWriter::Open(const QString &path)
{
    m = std::make_unique<Impl>();
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // The packed DOS form, shared by all entries: years count from 1980, so an earlier clock is
    // raised to that, and seconds are halved to fit five bits. 13:45:31 becomes 13, 45 and 15,
    // which reads back as 13:45:30.
    m->date = quint16(((std::max(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day());
    m->time = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    Status status = m->file.Open(path);
    m->open = bool(status);
    return status;
}

Status ZipWriter::Add(const QString &name, const QByteArray &bytes, bool compress)
{
    if (!m->open)
        return Status::Error(QStringLiteral("the zip file is not open"));
    constexpr qint64 kLimit = 0xFFFFFFFFll;
    // Sizes and offsets have 32 bits in the format and the entry count 16. Checking first keeps
    // the casts below from cutting anything off.
    if (m->entries.size() >= 0xFFFF || bytes.size() >= kLimit || m->file.Written() >= kLimit)
        return Status::Error(QStringLiteral("the archive grows past the 4 GB and 65,535 entries "
                                            "a plain zip file can hold"));
    Written entry;
    entry.name = name.toUtf8();
    entry.size = quint32(bytes.size());
    // Taken over the bytes before compression, which is what a reader compares after inflating.
    entry.crc =
        quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.constData()),
                      uInt(bytes.size())));
    // Has to be read before the header is written, as the directory points to the header.
    entry.offset = quint32(m->file.Written());
    QByteArray data;
    if (compress && !bytes.isEmpty())
    {
        z_stream z = {};
        // The negative window bits ask for raw deflate data without the zlib wrapper, the form a
        // zip entry needs.
        if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return Status::Error(QStringLiteral("the compressor cannot start"));
        // Room for the worst case, so a single deflate call with Z_FINISH can complete.
        data.resize(qsizetype(deflateBound(&z, uLong(bytes.size()))));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        z.avail_in = uInt(bytes.size());
        z.next_out = reinterpret_cast<Bytef *>(data.data());
        z.avail_out = uInt(data.size());
        const int result = deflate(&z, Z_FINISH);
        data.resize(qsizetype(z.total_out));
        deflateEnd(&z);
        if (result != Z_STREAM_END)
            return Status::Error(QStringLiteral("the compressor failed on \"%1\"").arg(name));
        entry.method = 8;
    }
    if (entry.method == 0)
        data = bytes;
    // The data is compressed before the header is built, so the header can give the final sizes
    // straight away.
    entry.stored = quint32(data.size());
    QByteArray head;
    Put32(head, 0x04034b50);
    Put16(head, 20);
    Put16(head, 0x0800); // names in UTF-8
    Put16(head, entry.method);
    Put16(head, m->time);
    Put16(head, m->date);
    Put32(head, entry.crc);
    Put32(head, entry.stored);
    Put32(head, entry.size);
    Put16(head, quint32(entry.name.size()));
    Put16(head, 0);
    head += entry.name;
    Status status = m->file.Write(head);
    if (status)
        status = m->file.Write(data);
    if (!status)
    {
        m->open = false;
        return status;
    }
    // Only an entry written in full reaches the directory.
    m->entries.append(entry);
    return Status::Ok();
}

Status ZipWriter::Commit()
{
    if (!m->open)
        return Status::Error(QStringLiteral("the zip file is not open"));
    const qint64 start = m->file.Written();
    QByteArray directory;
    for (const Written &e : m->entries)
    {
        Put32(directory, 0x02014b50);
        Put16(directory, 0x0314); // made by Unix, version 2.0
        Put16(directory, 20);
        Put16(directory, 0x0800);
        Put16(directory, e.method);
        Put16(directory, m->time);
        Put16(directory, m->date);
        Put32(directory, e.crc);
        Put32(directory, e.stored);
        Put32(directory, e.size);
        Put16(directory, quint32(e.name.size()));
        // Four empty fields: extra data, comment, disk number and internal attributes.
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        // The upper half holds the Unix mode: a regular file with permissions 644.
        Put32(directory, 0100644u << 16);
        Put32(directory, e.offset);
        directory += e.name;
    }
    if (start + directory.size() >= 0xFFFFFFFFll)
        return Status::Error(
            QStringLiteral("the archive grows past the 4 GB a plain zip file can hold"));
    Put32(directory, 0x06054b50);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, quint32(m->entries.size()));
    Put16(directory, quint32(m->entries.size()));
    Put32(directory, quint32(directory.size() - 0)); // patched below
    Put32(directory, quint32(start));
    Put16(directory, 0);
    // The directory's size leaves out the end record itself (22 bytes).
    const quint32 size = quint32(directory.size() - 22);
    // The size field starts 12 bytes into the end record, so 10 from the end. One entry with an
    // 11-byte name makes 46 + 11 = 57 directory bytes, 79 with the end record; 79 - 22 gives 57
    // again, stored at 69.
    for (int i = 0; i < 4; ++i)
        directory[directory.size() - 10 + i] = char((size >> (8 * i)) & 0xFF);
    Status status = m->file.Write(directory);
    if (status)
        status = m->file.Commit();
    // Cleared whether or not the write succeeded; another archive needs a new Open.
    m->open = false;
    return status;
}
