// Outputs written safely: the bytes go to a temporary file beside the target, which is
// flushed, synced to disc, closed with its result checked and renamed over the target by
// commit(), which then syncs the directory so that the new name is on disc as well.  An
// output that is never committed (a failed run, an exception) is removed, and the
// previous good file stays in place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace eyewall {

class OutputFile {
  public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) = delete;

    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view text);
    // Flush, sync, close and rename onto the target, then sync the directory.  Throws
    // IoError on any failure: before the rename the temporary file is removed and the
    // target stays as it was; a directory that cannot be synced after the rename is
    // reported too, with the new file in place.  Further writes are errors.
    void commit();
    // The same without syncing the file or its directory: the name changes from the old
    // whole file to the new whole file at one moment, but after a power loss either may be
    // found, or the new one empty.  For files rewritten again and again during a run.
    void commit_unsynced();
    // Drops the output: the temporary is removed and the target is left as it was.
    void discard() noexcept;

    const std::string& path() const { return path_; }
    bool committed() const { return committed_; }
    std::int64_t bytes_written() const { return written_; }

  private:
    void complete(bool sync);

    std::string path_;
    std::string temp_;
    std::unique_ptr<char[]> buffer_;  // the stream's buffer, for writes of its whole size
    std::FILE* file_ = nullptr;
    bool committed_ = false;
    std::int64_t written_ = 0;
};

// Writes a whole text or byte content through OutputFile in one go.
void write_file_atomically(const std::string& path, std::string_view content);

// Replaces a file whole by content through a temporary renamed over it (commit_unsynced):
// a reader finds the old or the new content at every moment, never a part.  For a progress
// file that an operator reads during the run and that is rewritten at every step of it.
void replace_file(const std::string& path, std::string_view content);

// Removes the temporaries that an OutputFile of path left behind when its run was killed
// (regular files named path + ".tmp" and six more characters, beside path).  What cannot
// be removed is left as it is.
void remove_stale_temporaries(const std::string& path);

// Refuses (InputError naming line 22 of job_file) a wind-file name from a job file that
// cannot be written as a regular file: empty, an existing entry that is not a regular file,
// or a name in a folder that does not exist.  IoError when the entry cannot be examined.
void check_output_name(const std::string& name, const std::string& job_file);

}  // namespace eyewall
