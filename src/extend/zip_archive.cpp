/*
 * Wraps libzip so that its C handles free themselves and its error codes become exceptions. A
 * reader is walked by index from 0 up to the entry count, and an entry's data is streamed through
 * a small buffer. A writer only collects entries in its handle, and `Finish` must come last
 * because it does all the writing.
 */
#include "extend/zip_archive.h"

#include <zip.h>

#include <array>
#include <ctime>
#include <stdexcept>
#include <tuple>

using namespace Platform;

namespace GlobalUtils::Detail {
namespace {

constexpr zip_uint32_t compressionLevel = 6;

/// An archive without entries is just its closing record. libzip will not write one.
constexpr std::array<std::uint8_t, 22> emptyArchive{'P', 'K', 5, 6};

ZipHandle Open(const std::filesystem::path& path, int flags) {
    int code = 0;
    // Discarding drops pending changes without writing, so a writer destroyed before `Finish`
    // leaves the disk as it was.
    ZipHandle archive(zip_open(path.c_str(), flags, &code), &zip_discard);
    if (archive) return archive;

    // Without an archive to ask, the reason must come from the bare code. It is copied before
    // `zip_error_fini` frees the text.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("cannot open " + path.string() + ": " + reason);
}

[[noreturn]] void Fail(const ZipHandle& archive) {
    throw std::runtime_error(zip_strerror(archive.get()));
}

}  // namespace

ZipReader::ZipReader(const std::filesystem::path& archive) : m_archive(Open(archive, ZIP_RDONLY)) {}

std::uint64_t ZipReader::EntryCount() const {
    return zip_get_num_entries(m_archive.get(), 0);
}

std::string ZipReader::EntryName(std::uint64_t index) const {
    const char* const name = zip_get_name(m_archive.get(), index, ZIP_FL_ENC_GUESS);
    if (!name) Fail(m_archive);
    return name;
}

std::uint64_t ZipReader::CopyEntry(std::uint64_t index, File& out) const {
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(zip_fopen_index(m_archive.get(), index, 0),
                                                                   &zip_fclose);
    if (!entry) Fail(m_archive);
    // Left uninitialised, as only the first `count` bytes are ever used. Read in full chunks, an
    // entry of 5000 bytes gives 2048, 2048 and 904, and then 0 ends the loop.
    std::array<std::uint8_t, chunkSize> chunk;
    std::uint64_t written = 0;
    while (const zip_int64_t count = zip_fread(entry.get(), chunk.data(), chunk.size())) {
        // The bytes of earlier chunks are in `out` by now, so after a throw the caller holds a
        // partial file.
        if (count < 0) throw std::runtime_error(EntryName(index) + ": " + zip_file_strerror(entry.get()));
        out.Write({chunk.data(), static_cast<std::size_t>(count)});
        written += static_cast<std::uint64_t>(count);
    }
    return written;
}

ZipWriter::ZipWriter(std::filesystem::path archive)
    : m_path(std::move(archive)), m_archive(Open(m_path, ZIP_CREATE | ZIP_TRUNCATE)) {}

void ZipWriter::AddFile(const std::string& entryName, const std::filesystem::path& file) {
    // Start 0 and length 0 mean the whole file.
    zip_source_t* const source = zip_source_file(m_archive.get(), file.c_str(), 0, 0);
    if (!source) Fail(m_archive);
    const zip_int64_t index = zip_file_add(m_archive.get(), entryName.c_str(), source, ZIP_FL_ENC_GUESS);
    // The archive owns the source only once the add succeeds; until then it must be freed here. A
    // name that the archive already has fails too.
    if (index < 0) {
        zip_source_free(source);
        Fail(m_archive);
    }
    if (zip_set_file_compression(m_archive.get(), index, ZIP_CM_DEFLATE, compressionLevel) != 0 ||
        zip_file_set_mtime(m_archive.get(), index, std::time(nullptr), 0) != 0) {
        Fail(m_archive);
    }
}

void ZipWriter::Finish() {
    if (zip_get_num_entries(m_archive.get(), 0) == 0) return WriteFileAtomically(m_path, emptyArchive);
    // A failed close leaves the archive open, so the handle still has to discard it.
    if (zip_close(m_archive.get()) != 0) Fail(m_archive);
    std::ignore = m_archive.release();  // closing has freed it
}

}  // namespace GlobalUtils::Detail
