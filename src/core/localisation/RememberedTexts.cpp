/*
 * Keeps decoded texts in an open-addressed table with linear probing, where each slot holds a
 * message's hash and a pointer to one heap block carrying the message's UTF-16 units followed by
 * the text's. Insert grows the table before it could pass half full, then takes either the
 * message's own slot or the first empty slot on its probe path. Find follows the same path. Blocks
 * are freed when Insert replaces them and by clear.
 */
#include "core/localisation/RememberedTexts.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// The message's units, then the text's; a text that is the message itself
// or null is not stored twice.
struct TRememberedTexts::Block {
    // Markers stored in TextSize in place of a length, so that no text units follow the message's.
    static constexpr qsizetype SameAsMessage = -1;
    static constexpr qsizetype Null = -2;

    qsizetype MessageSize;
    qsizetype TextSize; // or SameAsMessage, Null

    char16_t* Units() { return reinterpret_cast<char16_t*>(this + 1); }
    const char16_t* Units() const { return reinterpret_cast<const char16_t*>(this + 1); }

    // A null text becomes Null, and a text equal to a non-null message becomes SameAsMessage. For
    // example, message "Open" with text "Öffnen" needs 4 + 6 = 10 units after the header, while
    // "Open" with "Open" needs only 4.
    static Block* Make(const QString& msgId, const QString& text) {
        qsizetype textSize = text.size();
        if (text.isNull())
            textSize = Null;
        else if (text == msgId && !msgId.isNull())
            textSize = SameAsMessage;
        const size_t units = size_t(msgId.size() + std::max<qsizetype>(textSize, 0));
        void* memory = ::operator new(sizeof(Block) + units * sizeof(char16_t));
        // The block is built in raw memory, and Free releases it without a destructor call; this
        // relies on Block holding only two sizes.
        auto* b = new (memory) Block{msgId.size(), textSize};
        std::memcpy(b->Units(), msgId.utf16(), size_t(msgId.size()) * sizeof(char16_t));
        if (textSize > 0)
            std::memcpy(b->Units() + msgId.size(), text.utf16(),
                        size_t(textSize) * sizeof(char16_t));
        return b;
    }
    static void Free(Block* b) { ::operator delete(b); }

    bool Holds(const QString& msgId) const {
        return MessageSize == msgId.size() &&
               std::memcmp(Units(), msgId.utf16(), size_t(MessageSize) * sizeof(char16_t)) == 0;
    }
    QString Text(const QString& msgId) const {
        if (TextSize == SameAsMessage)
            return msgId;
        if (TextSize == Null)
            return QString();
        return QString(reinterpret_cast<const QChar*>(Units() + MessageSize), TextSize);
    }
};

TRememberedTexts::~TRememberedTexts() {
    clear();
}

void TRememberedTexts::clear() {
    for (Slot& s : FSlots)
        if (s.Entry)
            Block::Free(s.Entry);
    FSlots.clear();
    FSlots.shrink_to_fit();
    FCount = 0;
}

TRememberedTexts::Slot* TRememberedTexts::FindSlot(const QString& msgId, size_t hash) const {
    // The mask relies on the slot count being a power of two. The loop ends because at most half
    // the slots are full, so an empty slot always lies ahead.
    const size_t mask = FSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = FSlots[i];
        if (!s.Entry || (s.Hash == hash && s.Entry->Holds(msgId)))
            return const_cast<Slot*>(&s);
    }
}

bool TRememberedTexts::Find(const QString& msgId, QString& text) const {
    // A table that has never held an entry has no slots, so FindSlot must not run on it.
    if (FCount == 0)
        return false;
    const Slot* s = FindSlot(msgId, qHash(msgId));
    if (!s->Entry)
        return false;
    text = s->Entry->Text(msgId);
    return true;
}

void TRememberedTexts::Insert(const QString& msgId, const QString& text) {
    // The check runs before it is known whether MsgId is new. The first insert creates 64 slots;
    // the 33rd entry in 64 slots (33 * 2 > 64) doubles them to 128.
    if (size_t(FCount + 1) * 2 > FSlots.size())
        Grow();
    const size_t hash = qHash(msgId);
    Slot* s = FindSlot(msgId, hash);
    Block* b = Block::Make(msgId, text);
    // A replaced entry keeps the count, and only a new one raises it.
    if (s->Entry)
        Block::Free(s->Entry);
    else
        ++FCount;
    s->Hash = hash;
    s->Entry = b;
}

void TRememberedTexts::Grow() {
    std::vector<Slot> old =
        std::exchange(FSlots, std::vector<Slot>(std::max<size_t>(64, FSlots.size() * 2)));
    const size_t mask = FSlots.size() - 1;
    for (const Slot& s : old) {
        if (!s.Entry)
            continue;
        size_t i = s.Hash & mask;
        while (FSlots[i].Entry)
            i = (i + 1) & mask;
        FSlots[i] = s;
    }
}
