#pragma once

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The AVI files the frame source tests open (media and app).
inline QString Avi(const char *name)
{
    return QDir(QString::fromUtf8(TVK_AVI_DIR)).filePath(QString::fromUtf8(name));
}

// A copy of mjpeg.avi whose codec tag names no codec at all.
inline QString UnknownCodecFile()
{
    QFile in(Avi("mjpeg.avi"));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    QByteArray head = bytes.left(4096).replace("MJPG", "ZZZ9");
    const QString path = TestPath("unknown.avi");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(head + bytes.mid(4096));
    return path;
}
