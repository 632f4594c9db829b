#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The content fingerprint media players and subtitle services use for a film
// file: its size plus the sum, modulo 2^64, of the little-endian 64-bit words
// of its first and last 64 KiB (the blocks overlap in a file shorter than
// 128 KiB; a file shorter than 64 KiB gives its words once, the last one
// padded with zero bytes). Two files with the same fingerprint hold the same
// film, whatever their names.
constexpr int64_t kMovieHashBlock = 65536;

// The sum of `bytes` as little-endian 64-bit words, the last padded with zeros.
uint64_t MovieHashWords(const QByteArray &bytes);
// The fingerprint of a file of `size` bytes whose first and last blocks are given.
uint64_t MovieHashOf(int64_t size, const QByteArray &head, const QByteArray &tail);
// Reads the two blocks of the file at `path`; `size` gets its length.
Status MovieHash(const QString &path, uint64_t &hash, int64_t *size = nullptr);

// The 16 lower-case hex digits the catalogue stores, and back (false when
// `text` is not such a number).
QString MovieHashText(uint64_t hash);
bool ParseMovieHash(const QString &text, uint64_t &hash);
