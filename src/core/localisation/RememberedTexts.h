#pragma once

#include <QString>

#include <cstddef>
#include <vector>

// The texts a domain has decoded, by message. Each message and its text sit
// together in one block behind an open-addressed table of hashes, so that a
// lookup touches the table and that block only: with a hash of strings, the
// node, the key and the shared text were three more places, and each a cache
// miss when many messages are in use (bench_localisation's gettext figure).
class TRememberedTexts {
public:
    TRememberedTexts() = default;
    ~TRememberedTexts();
    TRememberedTexts(const TRememberedTexts&) = delete;
    TRememberedTexts& operator=(const TRememberedTexts&) = delete;

    qsizetype size() const { return FCount; }
    bool isEmpty() const { return FCount == 0; }
    void clear();

    // True, with Text set, when MsgId is remembered.
    bool Find(const QString& msgId, QString& text) const;
    // Remembers Text for MsgId, replacing what it gave before.
    void Insert(const QString& msgId, const QString& text);

private:
    struct Block;
    struct Slot {
        size_t Hash = 0;
        Block* Entry = nullptr;
    };

    Slot* FindSlot(const QString& msgId, size_t hash) const;
    void Grow();

    std::vector<Slot> FSlots; // a power of two in size, at most half full
    qsizetype FCount = 0;
};
