/*
 * Checks how volumes are told apart, from the bytes of an ISO descriptor up to volumes really
 * mounted. Images built by genisoimage go through the descriptor reader and are compared with what
 * blkid reads from the same image, while hand-made sectors cover the refusals. Matching is tried
 * on literal identities, then against the live mount list, where a path leads to its volume and an
 * identity leads to the place it is mounted. The tests that mount skip themselves, with the
 * reason, where mounting fails.
 */
#include "LoopVolume.h"
#include "TestSupport.h"

#include "platform/Volumes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <iostream>

namespace
{

// The label and creation time blkid reads from an image, as the oracle.
VolumeIdentity BlkidOf(const QString &image)
{
    // The -p option makes blkid probe the image itself rather than answer from its cache, and the
    // export format gives one KEY=value per line. A failed run leaves fields empty, so callers
    // also check against something other than this result.
    QProcess blkid;
    blkid.start(QStringLiteral("blkid"),
                {QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("export"), image});
    EXPECT_TRUE(blkid.waitForFinished(30000));
    VolumeIdentity identity;
    for (const QString &line : QString::fromUtf8(blkid.readAllStandardOutput()).split(u'\n'))
    {
        QString value = line.section(u'=', 1).replace(QStringLiteral("\\ "), QStringLiteral(" "));
        if (line.startsWith(QLatin1String("LABEL=")))
            identity.label = value;
        else if (line.startsWith(QLatin1String("UUID=")))
        {
            // "2027-01-04-06-44-14-00": the creation time with its hundredths.
            const QStringList p = value.split(u'-');
            // An ISO time splits into seven parts and the hundredths are dropped, giving
            // "2027-01-04 06:44:14". An ordinary UUID has five groups and is passed over.
            if (p.size() >= 6)
                identity.created =
                    QStringLiteral("%1-%2-%3 %4:%5:%6").arg(p[0], p[1], p[2], p[3], p[4], p[5]);
        }
    }
    return identity;
}

QString MakeIso(const QString &label, const QString &name)
{
    const QString source = TestPath(name + QStringLiteral("-files"));
    QDir().mkpath(source + QStringLiteral("/films"));
    QFile file(source + QStringLiteral("/films/a.avi"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    // Closing flushes the bytes to disk before genisoimage reads the tree.
    file.close();
    const QString image = TestPath(name);
    QString why;
    EXPECT_TRUE(RunTool(QStringLiteral("genisoimage"),
                        {QStringLiteral("-quiet"), QStringLiteral("-V"), label,
                         QStringLiteral("-o"), image, source},
                        &why))
        << why.toStdString();
    return image;
}

TEST(IsoVolume, TheDescriptorOfAnImageGivesItsLabelAndCreationTime)
{
    // The labels cover spaces, an underscore and a single character, which leaves the rest of the
    // descriptor's label field as padding to be trimmed.
    for (const char *label : {"TVK DISC 1", "FILMS_2027", "A"})
    {
        SCOPED_TRACE(label);
        const QString image = MakeIso(QLatin1String(label), QStringLiteral("disc.iso"));
        VolumeIdentity identity;
        const Status status = ReadIsoVolume(image, identity);
        ASSERT_TRUE(status.IsOk()) << status.error.toStdString();
        const VolumeIdentity oracle = BlkidOf(image);
        EXPECT_EQ(identity.label, QLatin1String(label));
        EXPECT_EQ(identity.label, oracle.label);
        // Without this, two empty times would pass the comparison that follows.
        EXPECT_FALSE(identity.created.isEmpty());
        EXPECT_EQ(identity.created, oracle.created);
        EXPECT_TRUE(identity.uuid.isEmpty());
    }
}

TEST(IsoVolume, OtherBytesAreRefusedOrGiveNoTime)
{
    // A minimal primary descriptor: type 1 at byte 0, the "CD001" mark at 1, the label at 40 and
    // the creation time at 813. Each replacement is as long as what it replaces, so later offsets
    // stay put.
    QByteArray good(2048, ' ');
    good[0] = 1;
    good.replace(1, 5, "CD001");
    good.replace(40, 6, "MYDISC");
    // Sixteen digits, the last two being hundredths, then one binary byte for the offset from GMT.
    good.replace(813, 17, QByteArray("1999123123595900") + char(0));
    struct Case
    {
        const char *name;
        QByteArray sector;
        bool ok;
        const char *label;
        const char *created;
    };
    QByteArray noDate = good;
    // Only the digits change here. An unusable time must not cost the volume its label, so this
    // case and the next still succeed.
    noDate.replace(813, 16, QByteArray(16, '0'));
    QByteArray badDate = good;
    badDate.replace(813, 4, "19x9");
    QByteArray boot = good;
    boot[0] = 0;
    QByteArray other = good;
    other.replace(1, 5, "BEA01");
    // The short sector still holds every field set above, the last ending at byte 829, so it has
    // to be refused for its length alone.
    const Case cases[] = {
        {"a primary descriptor", good, true, "MYDISC", "1999-12-31 23:59:59"},
        {"no creation time (all zeros)", noDate, true, "MYDISC", ""},
        {"a date that is no number", badDate, true, "MYDISC", ""},
        {"a boot record, not the primary descriptor", boot, false, "", ""},
        {"a UDF marker", other, false, "", ""},
        {"too short", good.left(1000), false, "", ""},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        VolumeIdentity identity;
        const Status status = ParseIsoDescriptor(c.sector, identity);
        EXPECT_EQ(status.IsOk(), c.ok);
        EXPECT_EQ(identity.label, QLatin1String(c.label));
        EXPECT_EQ(identity.created, QLatin1String(c.created));
    }
    VolumeIdentity identity;
    EXPECT_FALSE(ReadIsoVolume(TestPath(QStringLiteral("none.iso")), identity).IsOk());
}

TEST(VolumeIdentity, MatchesByUuidElseByLabelAndTime)
{
    // The fields are UUID, label and creation time, in that order.
    const VolumeIdentity a{QStringLiteral("u1"), QStringLiteral("L"), QString()};
    const VolumeIdentity aRelabelled{QStringLiteral("u1"), QStringLiteral("M"), QString()};
    const VolumeIdentity other{QStringLiteral("u2"), QStringLiteral("L"), QString()};
    const VolumeIdentity disc{QString(), QStringLiteral("FILMS"), QStringLiteral("2001-01-01")};
    const VolumeIdentity discLater{QString(), QStringLiteral("FILMS"),
                                   QStringLiteral("2002-01-01")};
    const VolumeIdentity none;
    EXPECT_TRUE(a.Matches(aRelabelled));
    EXPECT_FALSE(a.Matches(other)) << "a label is no identity when UUIDs differ";
    EXPECT_TRUE(disc.Matches(disc));
    EXPECT_FALSE(disc.Matches(discLater)) << "the same label burnt another day";
    // Empty identities must not match, or any two unidentified volumes would count as the same
    // one.
    EXPECT_FALSE(none.Matches(none));
    EXPECT_FALSE(disc.Matches(none));
}

TEST(MountedVolumes, LoopMountedExt4VolumesAreKnownByUuidAndLabel)
{
    LoopVolume a, b;
    QString why;
    // The chain stops at the first failure, so the reason belongs to that step. The space in "b b"
    // checks that a mount point's root comes back as the real path.
    if (!a.Make(TestPath(QStringLiteral("a.img")),
                QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a"), QStringLiteral("TVKA"),
                &why) ||
        !b.Make(TestPath(QStringLiteral("b.img")),
                QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000b"), QStringLiteral("TVKB"),
                &why) ||
        !a.Mount(TestPath(QStringLiteral("mnt/a")), &why) ||
        !b.Mount(TestPath(QStringLiteral("mnt/b b")), &why))
    {
        std::cout << "[ NOTE     ] ext4 loop mounts not available here: " << why.toStdString()
                  << std::endl;
        GTEST_SKIP() << why.toStdString();
    }
    const QList<MountedVolume> volumes = MountedVolumes();
    const MountedVolume *onA = VolumeOf(volumes, a.Folder() + QStringLiteral("/films/x.avi"));
    ASSERT_TRUE(onA);
    EXPECT_EQ(onA->root, a.Folder());
    EXPECT_EQ(onA->type, QStringLiteral("ext4"));
    EXPECT_EQ(onA->identity.uuid, QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a"));
    EXPECT_EQ(onA->identity.label, QStringLiteral("TVKA"));
    EXPECT_EQ(PathInVolume(*onA, a.Folder() + QStringLiteral("/films/x.avi")),
              QStringLiteral("/films/x.avi"));

    // Only the UUID is given, so neither label nor time can help the search.
    const MountedVolume *onB = FindVolume(
        volumes, {QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000b"), QString(), QString()});
    ASSERT_TRUE(onB);
    EXPECT_EQ(onB->root, b.Folder());
    EXPECT_EQ(onB->identity.label, QStringLiteral("TVKB"));
    EXPECT_EQ(PathOnVolume(*onB, QStringLiteral("/films/x.avi")), b.Folder() + "/films/x.avi");
    // A folder beside the mount point whose name starts the same is not on it.
    const MountedVolume *beside = VolumeOf(volumes, a.Folder() + QStringLiteral("x/y.avi"));
    // The path still belongs to whichever mount holds the surrounding folder, so a volume is
    // expected, just not this one.
    ASSERT_TRUE(beside);
    EXPECT_NE(beside->root, a.Folder());

    // Mounted elsewhere, the same volume is found by its UUID.
    ASSERT_TRUE(a.Unmount(&why)) << why.toStdString();
    // The earlier list is a snapshot: its entry still carries the identity after the unmount, and
    // a fresh list is searched for it.
    EXPECT_FALSE(FindVolume(MountedVolumes(), onA->identity));
    ASSERT_TRUE(a.Mount(TestPath(QStringLiteral("elsewhere")), &why)) << why.toStdString();
    const QList<MountedVolume> later = MountedVolumes();
    const MountedVolume *again = FindVolume(
        later, {QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a"), QString(), QString()});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->root, TestPath(QStringLiteral("elsewhere")));

    // Another disc put in where one was taken out (the kernel may give it the
    // same mount number and loop device) is known as itself.
    const QString place = a.Folder();
    // The volumes take turns at one mount point, so the labels expected there are TVKB, TVKA,
    // TVKB.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        LoopVolume &out = round % 2 == 0 ? a : b;
        LoopVolume &in = round % 2 == 0 ? b : a;
        ASSERT_TRUE(out.Unmount(&why)) << why.toStdString();
        // In the first round this frees the volume from its own folder. Later it was already taken
        // out the round before, so unmounting an unmounted volume has to succeed.
        ASSERT_TRUE(in.Unmount(&why)) << why.toStdString();
        ASSERT_TRUE(in.Mount(place, &why)) << why.toStdString();
        const QList<MountedVolume> now = MountedVolumes();
        const MountedVolume *there = VolumeOf(now, place + QStringLiteral("/x.avi"));
        ASSERT_TRUE(there);
        EXPECT_EQ(there->identity.label,
                  &in == &a ? QStringLiteral("TVKA") : QStringLiteral("TVKB"));
    }
}

TEST(MountedVolumes, AMountedIsoImageIsKnownByItsDescriptor)
{
    const QString image = MakeIso(QStringLiteral("TVK ISO"), QStringLiteral("mounted.iso"));
    const QString folder = TestPath(QStringLiteral("iso"));
    QString why;
    if (!MountImage(image, QStringLiteral("iso9660"), folder, &why))
    {
        std::cout << "[ NOTE     ] iso9660 mounts not available on this kernel: "
                  << why.toStdString() << std::endl;
        GTEST_SKIP() << "iso9660 cannot be mounted here: " << why.toStdString();
    }
    const QList<MountedVolume> volumes = MountedVolumes();
    const MountedVolume *volume = VolumeOf(volumes, folder + QStringLiteral("/films/a.avi"));
    // Unmounted before the first assertion, which could otherwise leave the test with the image
    // still mounted. The list was read while it was mounted, so the checks below still have their
    // entry.
    UnmountFolder(folder);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->identity.label, QStringLiteral("TVK ISO"));
    EXPECT_EQ(volume->identity.created, BlkidOf(image).created);
}

} // namespace
