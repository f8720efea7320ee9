// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/book_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

// Stays closed (fd -1) until bookFileOpen succeeds, and bookFileClose returns it to that state.
BookFile engineBook;

// Little-endian whatever the host: byte i takes bits 8i to 8i+7, so 0x12345678 is written as 78 56
// 34 12.
void putU32(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = std::uint8_t(value >> (8 * i));
}

std::uint32_t getU32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

static void putU16(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = std::uint8_t(value);
    bytes[1] = std::uint8_t(value >> 8);
}

static std::uint16_t getU16(const std::uint8_t* bytes) { return std::uint16_t(bytes[0] | bytes[1] << 8); }

// Fixed 16-byte layout: keyHigh at 0, frequency 4, learnFreq 6, winLoss 8, bookScore 10, learned
// 12, skipCount 14 (the byte SkipCountOffset names) and bookFlags 15. Signed fields go out as
// two's complement, so -1 becomes FF FF.
void encodeBookEntry(const BookEntry& e, std::uint8_t bytes[BookEntryBytes]) {
    putU32(bytes, e.keyHigh);
    putU16(bytes + 4, e.frequency);
    putU16(bytes + 6, e.learnFreq);
    putU16(bytes + 8, std::uint16_t(e.winLoss));
    putU16(bytes + 10, std::uint16_t(e.bookScore));
    putU16(bytes + 12, std::uint16_t(e.learned));
    bytes[14] = e.skipCount;
    bytes[15] = e.bookFlags;
}

// The int16_t casts restore the sign, so the bytes FF FF read back as -1 in winLoss, bookScore or
// learned.
BookEntry decodeBookEntry(const std::uint8_t bytes[BookEntryBytes]) {
    BookEntry e;
    e.keyHigh = getU32(bytes);
    e.frequency = getU16(bytes + 4);
    e.learnFreq = getU16(bytes + 6);
    e.winLoss = std::int16_t(getU16(bytes + 8));
    e.bookScore = std::int16_t(getU16(bytes + 10));
    e.learned = std::int16_t(getU16(bytes + 12));
    e.skipCount = bytes[14];
    e.bookFlags = bytes[15];
    return e;
}

// ------------------------------------------------------------ raw access

bool bookFileRead(const BookFile& book, std::uint64_t offset, void* bytes, std::size_t length) {
    // Testing offset first and then length against size - offset cannot overflow. With size 100,
    // offset 96 and length 8, the test 8 > 4 refuses the read. Bytes beyond the size recorded at
    // opening are never read, even if the file has grown since.
    if (book.fd < 0 || offset > book.size || length > book.size - offset) return false;
    auto* p = static_cast<std::uint8_t*>(bytes);
    // pread may return fewer bytes than asked, so the loop goes on from where the last call
    // stopped.
    while (length > 0) {
        const ssize_t n = pread(book.fd, p, length, off_t(offset));
        if (n <= 0) return false;  // an error, or the file shrank since it was opened
        p += n;
        offset += std::uint64_t(n);
        length -= std::size_t(n);
    }
    return true;
}

bool bookFileWrite(BookFile& book, std::uint64_t offset, const void* bytes, std::size_t length) {
    // The same bound as reads, so a write never extends the file, and a book opened for reading
    // only refuses every write.
    if (book.fd < 0 || !book.writable || offset > book.size || length > book.size - offset) return false;
    auto* p = static_cast<const std::uint8_t*>(bytes);
    while (length > 0) {
        const ssize_t n = pwrite(book.fd, p, length, off_t(offset));
        if (n <= 0) return false;
        p += n;
        offset += std::uint64_t(n);
        length -= std::size_t(n);
    }
    return true;
}

// F_SETLKW waits until the region is free, and the call is retried after EINTR so that a signal
// does not lose the lock. Unlocking goes through the same call with F_UNLCK.
bool bookFileLock(BookFile& book, std::uint32_t offset, int length, bool lock) {
    if (!book.writable) return false;
    struct flock region = {};
    region.l_type = lock ? F_WRLCK : F_UNLCK;
    region.l_whence = SEEK_SET;
    region.l_start = off_t(offset);
    region.l_len = length;
    for (;;) {
        if (fcntl(book.fd, F_SETLKW, &region) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool bookFileLowerSkipCount(BookFile& book, std::uint32_t offset) {
    const std::uint64_t at = std::uint64_t(offset) + SkipCountOffset;
    // The offset is computed in 64 bits so that an entry near 4 GB cannot wrap. A byte past the
    // 32-bit range the lock takes is refused.
    if (at > 0xFFFFFFFFu || !bookFileLock(book, std::uint32_t(at), 1, true)) return false;
    std::uint8_t count = 0;
    bool written = false;
    // The count is read again under the lock rather than taken from the caller's copy. Two engines
    // lowering it at once therefore each take one off, and it never drops below 0.
    if (bookFileRead(book, at, &count, 1) && count > 0) {
        --count;
        written = bookFileWrite(book, at, &count, 1);
    }
    // The unlock runs whether or not the write happened, and its own result is ignored.
    bookFileLock(book, std::uint32_t(at), 1, false);
    return written;
}

// ---------------------------------------------------------------- opening

// Reads the 32768 slots of the index at `start`, adding `base` to each
// offset. A slot beyond the end of the file, or whose offset leaves the
// file, names no bucket.
static void readIndex(const BookFile& book, std::uint64_t start, std::uint64_t base, std::uint32_t* index) {
    const std::uint64_t available = book.size > start ? book.size - start : 0;
    // A file shorter than the index yields available/4 slots. With 10 bytes past start that is 2
    // slots, and every later slot becomes NoBucket.
    int readable = int(available < BookIndexBytes ? available / 4 : BookIndexSlots);
    // Decoded in place: slot i's bytes are read before index[i] is written.
    auto* bytes = reinterpret_cast<std::uint8_t*>(index);
    // A failed read leaves every slot empty.
    if (!bookFileRead(book, start, bytes, std::size_t(readable) * 4)) readable = 0;
    for (int i = 0; i < BookIndexSlots; ++i) {
        const std::uint32_t slot = i < readable ? getU32(bytes + 4 * i) : NoBucket;
        const std::uint64_t offset = base + slot;
        // The sum is 64-bit, so base + slot cannot wrap. An offset is kept only when its 4-byte
        // count lies inside the file and it stays below NoBucket, which marks an empty slot.
        index[i] = slot != NoBucket && offset + 4 <= book.size && offset < NoBucket ? std::uint32_t(offset) : NoBucket;
    }
}

// Both allocations stand or fall together, because bookSectionPresent tests only the index and
// probing then uses the buffer.
static bool allocateSection(BookSection& section) {
    section.index.reset(new (std::nothrow) std::uint32_t[BookIndexSlots]);
    section.buffer.reset(new (std::nothrow) std::uint8_t[BookBucketLimit * BookEntryBytes]);
    if (section.index && section.buffer) return true;
    section.index.reset();
    section.buffer.reset();
    return false;
}

// The end of section 0: its largest bucket offset, plus the count and the
// entries there. Zero when that bucket's count cannot be read.
static std::uint64_t sectionEnd(const BookFile& book, const std::uint32_t* index) {
    // The largest offset is taken as the section's last bucket. A bucket at 0x30000 with count 3
    // ends at 0x30000 + 4 + 48 = 0x30034.
    std::uint32_t last = 0;
    bool any = false;
    for (int i = 0; i < BookIndexSlots; ++i)
        if (index[i] != NoBucket && (!any || index[i] > last)) {
            last = index[i];
            any = true;
        }
    std::uint8_t bytes[4];
    if (!any || !bookFileRead(book, last, bytes, 4)) return 0;
    return std::uint64_t(last) + 4 + 16 * std::uint64_t(getU32(bytes));
}

bool bookFileOpen(BookFile& book, const char* path, BookAccess access, FileOpen* result) {
    // Any earlier book is closed first, so a failed open leaves none open.
    bookFileClose(book);
    FileOpen opened = FileOpen::Denied;
    int fd = access == BookAccess::ReadWrite ? openRegularFile(path, O_RDWR, &opened) : -1;
    // The file is writable only when the read-write open succeeded. ReadOnly access never tries
    // that open and leaves opened as Denied, so the read-only attempt below follows.
    const bool writable = fd >= 0;
    // A book the user may read but not write (another user's, a read-only
    // medium) is still played from.
    if (fd < 0 && opened == FileOpen::Denied) fd = openRegularFile(path, O_RDONLY, &opened);
    if (result) *result = opened;
    if (fd < 0) return false;
    struct stat info;
    // On failure the descriptor is closed and section 0 is reset, and the reason is reported as
    // Failed.
    if (fstat(fd, &info) != 0 || !allocateSection(book.sections[0])) {
        close(fd);
        book.sections[0] = BookSection{};
        if (result) *result = FileOpen::Failed;
        return false;
    }
    book.fd = fd;
    book.writable = writable;
    book.size = std::uint64_t(info.st_size);
    readIndex(book, 0, 0, book.sections[0].index.get());

    const std::uint64_t end = sectionEnd(book, book.sections[0].index.get());
    // A second section is read only when more than a whole index follows section 0's end, and its
    // relative offsets are rebased on that end.
    if (end > 0 && book.size > end + BookIndexBytes && allocateSection(book.sections[1]))
        readIndex(book, end, end, book.sections[1].index.get());
    return true;
}

// The check works on raw bytes rather than the decoded index, because readIndex has already turned
// bad offsets into NoBucket. A slot pointing into the index itself fails the check.
bool bookFileIndexIsSound(const BookFile& book) {
    if (book.size < BookIndexBytes) return false;
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[BookIndexBytes]);
    if (!bytes || !bookFileRead(book, 0, bytes.get(), BookIndexBytes)) return false;
    bool anyBucket = false;
    for (int i = 0; i < BookIndexSlots; ++i) {
        const std::uint32_t slot = getU32(bytes.get() + 4 * i);
        if (slot == NoBucket) continue;
        if (slot < BookIndexBytes || std::uint64_t(slot) + 4 > book.size) return false;
        anyBucket = true;
    }
    return anyBucket;
}

// Every field is reset, so bookSectionPresent is false for both sections afterwards.
void bookFileClose(BookFile& book) {
    if (book.fd >= 0) close(book.fd);
    book.fd = -1;
    book.size = 0;
    book.writable = false;
    book.sections[0] = BookSection{};
    book.sections[1] = BookSection{};
}

// ---------------------------------------------------------------- probing

bool bookFileProbe(BookFile& book, int section, U64 key, BookHit* hit) {
    if (!bookSectionPresent(book, section)) return false;
    BookSection& s = book.sections[section];
    const std::uint32_t bucket = s.index[bookSlot(key)];
    if (bucket == NoBucket) return false;
    std::uint8_t countBytes[4];
    if (!bookFileRead(book, bucket, countBytes, 4)) return false;
    const std::uint32_t count = getU32(countBytes);
    // The count is capped at BookBucketLimit so the section buffer holds the bucket, and entries
    // past the cap are never seen.
    const std::uint32_t n = count < std::uint32_t(BookBucketLimit) ? count : std::uint32_t(BookBucketLimit);
    // A bucket whose entries run past the end of the file (or past the
    // 32-bit offsets entries are written back at) is absent.
    if (std::uint64_t(bucket) + 4 + std::uint64_t(n) * BookEntryBytes > NoBucket) return false;
    if (!bookFileRead(book, std::uint64_t(bucket) + 4, s.buffer.get(), std::size_t(n) * BookEntryBytes)) return false;
    const std::uint32_t high = bookKeyHigh(key);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* bytes = s.buffer.get() + std::size_t(i) * BookEntryBytes;
        // The first entry with a matching keyHigh wins.
        if (getU32(bytes) != high) continue;
        hit->entry = decodeBookEntry(bytes);
        // This is the file offset where the entry was just read, which later writers such as
        // bookFileUpdateEntry and bookFileLowerSkipCount use. For a bucket at 0x20000 and i = 2 it
        // is 0x20000 + 4 + 32 = 0x20024.
        hit->offset = bucket + 4 + 16 * i;
        return true;
    }
    return false;
}
