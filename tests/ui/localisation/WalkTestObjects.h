/*
 * Test components exposing Qt properties: TTextHolder stores a Caption and two object references,
 * and logs each Caption write in Writes. TRefusingHolder always reads Caption as "Alpha" and
 * throws on any Caption write, while its Note stores normally.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <stdexcept>

// A component with a text, two object references and a record of every
// text written to it.
class TTextHolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QObject* First READ First WRITE SetFirst)
    Q_PROPERTY(QObject* Second READ Second WRITE SetSecond)
public:
    explicit TTextHolder(QObject* parent = nullptr) : QObject(parent) {}
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& c) {
        FCaption = c;
        // Appended on every call, so Writes keeps each write in order, repeats and empty texts
        // included.
        Writes << c;
    }
    QObject* First() const { return FFirst; }
    void SetFirst(QObject* o) { FFirst = o; }
    QObject* Second() const { return FSecond; }
    void SetSecond(QObject* o) { FSecond = o; }
    QStringList Writes;

private:
    QString FCaption;
    // Null until set; SetFirst and SetSecond only store the pointer and take no ownership.
    QObject* FFirst = nullptr;
    QObject* FSecond = nullptr;
};

// A component whose Caption refuses every write.
class TRefusingHolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Note READ Note WRITE SetNote)
public:
    explicit TRefusingHolder(QObject* parent = nullptr) : QObject(parent) {}
    QString Caption() const { return QStringLiteral("Alpha"); }
    // The exception leaves Caption unchanged.
    void SetCaption(const QString&) { throw std::runtime_error("refused"); }
    QString Note() const { return FNote; }
    void SetNote(const QString& n) { FNote = n; }

private:
    QString FNote;
};
