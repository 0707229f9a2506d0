#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

// Sample data for the test print: a CSV file as spreadsheets write it, whose
// header row names layout keys and whose other rows are the texts to print.
// UTF-8 (with or without a byte-order mark) or Windows-1252, comma or
// semicolon separated, fields quoted with double quotes may hold separators,
// doubled quotes and line breaks. A bad file raises Exception with a message
// for the user; nothing is half-read.

struct SampleTable {
    QStringList Header;
    QList<QStringList> Rows; // each exactly as long as Header
    QChar Separator = u',';
    bool Utf8 = true; // else read as Windows-1252
};

// Files above this are refused before being read: sample data is a few
// rows, and a file of hundreds of megabytes is not sample data.
inline constexpr qint64 SampleCsvLimitBytes = 16 * 1024 * 1024;

// Fields a file may hold in all: a field costs a few bytes in the file but
// tens in memory, and a file of nothing but separators must not take
// hundreds of megabytes.
inline constexpr qsizetype SampleCsvMaxFields = 1000000;

// Raises Exception; cancel, when given and set, stops the reading with one.
SampleTable ReadSampleCsv(const QByteArray& bytes, const std::atomic_bool* cancel = nullptr);
SampleTable ReadSampleCsvFile(const QString& path, const std::atomic_bool* cancel = nullptr);

// Windows-1252 bytes as text (the code page's five unused bytes as U+FFFD).
QString DecodeWindows1252(const QByteArray& bytes);
