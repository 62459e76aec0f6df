// Outputs written safely: the bytes go to a temporary file beside the target, which is
// flushed, synced to disc, closed with its result checked and renamed over the target by
// commit(), which then syncs the directory so that the new name is on disc as well.  An
// output that is never committed (a failed run, an exception) is removed, and the
// previous good file stays in place.
//
// Outputs that belong together (a solver's wind file, index file and solution, which the
// next programs read as one run's) are put in place together through an OutputSet.
//
// A run that is killed leaves its temporaries behind.  Every new output first removes the
// stale temporaries of its own name in its directory (never one that an output of this
// process still holds), so the next run of a program clears what its killed runs left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eyewall {

class OutputFile {
  public:
    // Removes the stale temporaries of path (remove_stale_temporaries), then creates the
    // temporary beside it.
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
    // reported too, with the new file in place.  Further writes are errors.  While an
    // OutputSet holding path is open, the complete temporary is handed to the set instead
    // of being renamed (the set puts it in place with the others).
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
// (regular files named path + ".tmp" and six letters or digits, beside path), except those
// that an output or an OutputSet of this process still holds.  An OutputSet commit that was
// interrupted in that directory is completed first (its temporaries are a decided
// result, not stale ones).  What cannot be removed is left as it is.
void remove_stale_temporaries(const std::string& path);

// Outputs put in place together: while the set is open, the outputs of its names that this
// process commits are held back, complete and synced to disc, under their temporary names;
// commit() then puts them all in place, and a set that is destroyed uncommitted (a run that
// fails) removes them, so the earlier files of every name stay as they were.
//
// Renaming several files cannot be one step.  commit() therefore first writes the journal,
// a small file naming every temporary and its target, synced to disc; only then does it
// rename the temporaries in the order of the names, and it removes the journal last.  A run
// killed during the renames leaves the journal, and complete_output_sets() (which every new
// output of the directory and the readers of a set call first) finishes the renames: every
// temporary named there is whole, so the set becomes the new run's complete set.  Before
// the journal is in place nothing has been renamed and the earlier set is whole.
//
// Journal: a text file named <something>.commit, the line "eyewall output set: N outputs",
// then N pairs of lines, the temporary and its target, relative to the journal's folder.
class OutputSet {
  public:
    OutputSet(std::string journal, std::vector<std::string> names);
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Puts the held outputs in place as described above; names not written are left as they
    // are.  after_each (tests stop a commit there) is called after each rename with the
    // number of outputs in place.  Throws IoError; once the journal is written, a failed
    // rename leaves the journal for complete_output_sets() to finish.
    void commit(const std::function<void(std::size_t)>& after_each = {});

    // The outputs held so far.
    std::size_t held() const;

    // Refuses (InputError naming it) a name of the set that exists as a directory: no file
    // can be renamed over one, and a commit that met it would stop with part of the set in
    // place and its journal left for every later output of the folder to trip over.  Also
    // a name of the set that is its journal, which the commit would remove with the
    // journal.  A program calls it before it writes anything, so that such a run is
    // refused whole (the programs refuse a name the user gives that is one of the run's
    // files before that, naming where it comes from: foundation/run_files.hpp).
    void check_targets() const;

  private:
    friend class OutputFile;
    struct Entry {
        std::string target;  // as the program names it
        std::string key;     // absolute and normal, for matching
        std::string temp;    // the held temporary, empty while none
    };
    // For OutputFile::commit, with the registry of outputs locked: takes over temp, the
    // complete temporary of path, when path is one of the set's names (an earlier one held
    // for path is removed).
    bool hold(const std::string& path, const std::string& temp);
    void release_all() noexcept;

    std::string journal_;
    std::vector<Entry> entries_;
    bool done_ = false;
};

// The suffix of a journal's name.
inline constexpr std::string_view kOutputSetJournalSuffix = ".commit";

// Completes the interrupted commit that journal records (nothing when there is none, or
// when the file is not a journal).  IoError when a rename fails; FormatError for a journal
// whose lines do not follow its form.
void complete_output_set(const std::string& journal);

// Completes every interrupted commit in dir.
void complete_output_sets(const std::string& dir);

// What a program calls with the path of a file it is about to read: completes the
// interrupted commits in that file's folder (complete_output_sets), so that a file of a
// journalled set (a solver's wind file, "indexnorm", "radar_legs.dat", "stm_centers.dat",
// ...) is read as the set the killed run decided, never as the earlier file that the set
// replaces.  FormatError or IoError naming the journal when a commit cannot be completed:
// the file is not read then.
void complete_output_sets_before_reading(const std::string& path);

// Refuses (InputError naming line 22 of job_file) a wind-file name from a job file that
// cannot be written as a regular file: empty, an existing entry that is not a regular file,
// or a name in a folder that does not exist.  IoError when the entry cannot be examined.
void check_output_name(const std::string& name, const std::string& job_file);

}  // namespace eyewall
