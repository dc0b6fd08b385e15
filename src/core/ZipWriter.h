#pragma once

// A small writer of zip archives (deflate over zlib, one central directory, no encryption, no zip64): enough for
// packing a few log files in-process. Entries are kept in memory and the archive is written whole by Save, through
// a temporary file renamed over the target, so a failed save never leaves half an archive.

#include <cstdint>
#include <string>
#include <vector>

class CZipWriter {
public:
    // Adds an entry named name ("log/2026-3-2.txt": '/' separators, UTF-8) holding the bytes. False when the bytes
    // do not compress or the archive would pass the format's 4 GiB limits.
    bool AddEntry(const std::string& name, const std::string& bytes, std::int64_t modifiedTime);
    // Writes the archive to the file. False (and the file untouched) on any failure.
    bool Save(const std::string& path) const;
    size_t EntryCount() const { return m_entries.size(); }

private:
    struct Entry {
        std::string name;
        std::string compressed;
        std::uint32_t crc = 0;
        std::uint32_t size = 0;
        std::uint16_t dosTime = 0, dosDate = 0;
    };
    std::vector<Entry> m_entries;
};
