#include "foundation/output_file.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::ScratchDir;
using test_support::write_text;

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A new output removes what killed runs left of its own name, and nothing else: not the
// temporaries of other names, not a name that only looks like one, not a temporary that an
// output of this process still holds.
TEST(StaleTemporaries, ANewOutputRemovesOnlyItsOwnNamesStaleTemporaries) {
    ScratchDir dir;
    fs::create_directory("sub");
    for (const char* name : {"out.tmpAb12Cd", "out.tmp000000", "sub/out.tmpXyZ789", "other.tmpAb12Cd",
                             "out.tmpAb12C", "out.tmpAb12Cd7", "out.tmpAb-2Cd", "out.bak"})
        write_text(name, "left behind\n");
    fs::create_directory("out.tmpDirect");
    const std::vector<std::string> before = names_in(dir.path());
    OutputFile held("out");  // this process's own temporary, still open
    write_file_atomically("out", "new\n");
    EXPECT_EQ(read_text("out"), "new\n");
    std::vector<std::string> removed;
    for (const std::string& n : before)
        if (!fs::exists(n)) removed.push_back(n);
    EXPECT_EQ(removed, (std::vector<std::string>{"out.tmp000000", "out.tmpAb12Cd"}));
    EXPECT_EQ(names_in(dir.path()).size(), before.size());  // less two, and "out" and held's
    held.write("held\n");
    held.commit();
    EXPECT_EQ(read_text("out"), "held\n");
    EXPECT_TRUE(fs::exists("sub/out.tmpXyZ789"));  // another folder's
    write_file_atomically("sub/out", "x");
    EXPECT_FALSE(fs::exists("sub/out.tmpXyZ789"));
}

// The files of the earlier run, and a run that writes a new set of them.
void write_earlier_set() {
    for (const char* name : {"first", "second", "third"}) write_file_atomically(name, "earlier\n");
}

void write_new_outputs() {
    write_file_atomically("second", "new\n");
    write_file_atomically("unrelated", "");
    write_file_atomically("first", "draft\n");
    write_file_atomically("first", "new\n");  // replaces the draft held before
    write_file_atomically("third", "new\n");
}

std::vector<std::string> set_contents() {
    return {read_text("first"), read_text("second"), read_text("third")};
}

const std::vector<std::string> kEarlier(3, "earlier\n");
const std::vector<std::string> kNew(3, "new\n");

TEST(OutputSet, HoldsItsOutputsUntilCommitAndDropsThemWhenNotCommitted) {
    ScratchDir dir;
    write_earlier_set();
    {
        OutputSet set("run.commit", {"first", "second", "third"});
        write_new_outputs();
        EXPECT_EQ(set.held(), 3u);
        EXPECT_EQ(set_contents(), kEarlier);
        EXPECT_EQ(read_text("unrelated"), "");  // not one of the set's names: in place at once
    }  // a run that fails
    EXPECT_EQ(set_contents(), kEarlier);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"first", "second", "third", "unrelated"}));

    OutputSet set("run.commit", {"first", "second", "third"});
    write_new_outputs();
    set.commit();
    EXPECT_EQ(set_contents(), kNew);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"first", "second", "third", "unrelated"}));
    write_file_atomically("first", "later\n");  // a committed set holds nothing more
    EXPECT_EQ(read_text("first"), "later\n");
}

// A commit killed after 0, 1 or 2 of its 3 renames leaves the journal, and the next output
// in the directory, or a reader's complete_output_sets(), completes it: the set is the new
// run's whole, never a mix.  Killed before the journal, the earlier set stays whole.
TEST(OutputSet, ACommitKilledDuringItsRenamesIsCompletedFromItsJournal) {
    for (int stop = -1; stop <= 2; ++stop) {
        for (const bool by_reader : {false, true}) {
            ScratchDir dir;
            write_earlier_set();
            const pid_t pid = ::fork();
            if (pid == 0) {
                OutputSet set("run.commit", {"first", "second", "third"});
                write_new_outputs();
                if (stop < 0) ::_exit(0);  // killed before the commit
                set.commit([&](std::size_t placed) {
                    if (static_cast<int>(placed) == stop + 1) ::_exit(0);
                });
                ::_exit(1);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            if (stop < 0) {
                EXPECT_FALSE(fs::exists("run.commit"));
                EXPECT_EQ(set_contents(), kEarlier);
            } else {
                EXPECT_TRUE(fs::exists("run.commit")) << stop;
            }
            if (by_reader) {
                complete_output_sets(".");
            } else {
                write_file_atomically("another", "x");
            }
            EXPECT_FALSE(fs::exists("run.commit"));
            EXPECT_EQ(set_contents(), stop < 0 ? kEarlier : kNew) << "stopped after " << stop;
            // The temporaries of the killed run go with the next output of each name.
            for (const char* name : {"first", "second", "third"})
                write_file_atomically(name, stop < 0 ? "earlier\n" : "new\n");
            for (const std::string& n : names_in(dir.path()))
                EXPECT_EQ(n.find(".tmp"), std::string::npos) << n << ", stopped after " << stop;
        }
    }
}

// A directory where an output of the set goes is refused before anything is written (a
// commit could not rename over it); an existing file, a link or a missing name is no
// obstacle.
TEST(OutputSet, ADirectoryInPlaceOfAnOutputIsRefusedBeforeTheRun) {
    ScratchDir dir;
    write_text("first", "earlier\n");
    fs::create_symlink("first", "second");
    {
        OutputSet set("run.commit", {"first", "second", "third"});
        EXPECT_NO_THROW(set.check_targets());
    }
    fs::create_directory("third");
    OutputSet set("run.commit", {"first", "second", "third"});
    try {
        set.check_targets();
        ADD_FAILURE() << "a directory in place of an output was accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "third: is a directory, not a file the run can replace; nothing was written");
    }
}

// The journal among the set's names, by any spelling, is refused as well: the commit
// would remove that output with the journal.
TEST(OutputSet, TheJournalAmongItsNamesIsRefusedBeforeTheRun) {
    ScratchDir dir;
    fs::create_directory("flight");
    OutputSet set("flight/run.commit", {"first", "flight/../flight/run.commit"});
    try {
        set.check_targets();
        ADD_FAILURE() << "the journal among the names was accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "flight/../flight/run.commit: is the journal through which the run puts its "
                  "files in place, not a file of the run; nothing was written");
    }
}

// A reader completes the interrupted commits in the folder of the file it is about to
// read, and only there; a journal it cannot complete is an error naming the journal, and
// the file is not to be read.
TEST(OutputSet, AReaderCompletesTheSetsOfTheFolderOfTheFileItReads) {
    ScratchDir dir;
    fs::create_directory("flight");
    write_text("flight/a", "old a\n");
    write_text("flight/a.tmpQwErTy", "new a\n");
    write_text("flight/run.commit", "eyewall output set: 1 outputs\na.tmpQwErTy\na\n");
    write_text("b", "old b\n");
    write_text("b.tmpQwErTy", "new b\n");
    write_text("here.commit", "eyewall output set: 1 outputs\nb.tmpQwErTy\nb\n");
    complete_output_sets_before_reading("flight/a");
    EXPECT_EQ(read_text("flight/a"), "new a\n");
    EXPECT_EQ(names_in("flight"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(read_text("b"), "old b\n");  // another folder's set, for its own readers
    complete_output_sets_before_reading("b");
    EXPECT_EQ(read_text("b"), "new b\n");

    const struct {
        const char* journal;
        bool format;  // a malformed journal, or else one whose rename fails
    } cases[] = {{"eyewall output set: 2 outputs\nc.tmpQwErTy\nc\n", true},
                 {"eyewall output set: 1 outputs\nd.tmpQwErTy\nd\n", false}};
    for (const auto& c : cases) {
        ScratchDir again;
        write_text("c", "old c\n");
        write_text("d.tmpQwErTy", "new d\n");
        fs::create_directory("d");  // no file can be renamed over it
        write_text("run.commit", c.journal);
        try {
            complete_output_sets_before_reading("c");
            ADD_FAILURE() << c.journal << ": completed";
        } catch (const SuiteError& e) {
            EXPECT_EQ(dynamic_cast<const FormatError*>(&e) != nullptr, c.format) << e.what();
            EXPECT_NE(std::string(e.what()).find("run.commit"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(fs::exists("run.commit"));
        EXPECT_EQ(read_text("c"), "old c\n");
    }
}

// A journal names its files relative to its own folder: a flight directory moved or read
// from elsewhere completes as well; a file of the suffix that is no journal is left alone.
TEST(OutputSet, JournalsAreReadRelativeToTheirFolder) {
    ScratchDir dir;
    fs::create_directory("flight");
    write_text("flight/a.tmpQwErTy", "new a\n");
    write_text("flight/a", "old a\n");
    write_text("flight/b", "new b\n");  // already renamed before the kill
    write_text("flight/run.commit", "eyewall output set: 2 outputs\na.tmpQwErTy\na\nb.tmpAsDfGh\nb\n");
    write_text("flight/notes.commit", "a user's notes\n");
    fs::rename("flight", "moved");
    complete_output_sets("moved");
    EXPECT_EQ(read_text("moved/a"), "new a\n");
    EXPECT_EQ(read_text("moved/b"), "new b\n");
    EXPECT_EQ(names_in("moved"), (std::vector<std::string>{"a", "b", "notes.commit"}));

    write_text("moved/bad.commit", "eyewall output set: 2 outputs\na.tmpQwErTy\na\n");
    EXPECT_THROW(complete_output_sets("moved"), FormatError);
}

// A journal moves only a temporary of its target's own name beside it (the wind file of a
// job line may lie in another folder): one naming any other file, or a temporary in
// another folder than its target, is refused and nothing is renamed.
TEST(OutputSet, AJournalMovesNoFileButATemporaryOfItsTarget) {
    const char* const journals[] = {
        "eyewall output set: 1 outputs\nkeep\nsolution\n",
        "eyewall output set: 1 outputs\nsolution.tmpQwErTy\n../solution\n",
        "eyewall output set: 1 outputs\nother.tmpQwErTy\nsolution\n",
    };
    for (const char* text : journals) {
        ScratchDir dir;
        fs::create_directory("flight");
        write_text("keep", "outside\n");
        write_text("keep.tmpQwErTy", "outside temporary\n");
        write_text("flight/keep", "a user's file\n");
        write_text("flight/solution.tmpQwErTy", "new\n");
        write_text("flight/other.tmpQwErTy", "other\n");
        write_text("flight/run.commit", text);
        EXPECT_THROW(complete_output_sets("flight"), FormatError) << text;
        EXPECT_EQ(read_text("keep"), "outside\n") << text;
        EXPECT_EQ(read_text("flight/keep"), "a user's file\n") << text;
        EXPECT_FALSE(fs::exists("flight/solution")) << text;
        EXPECT_FALSE(fs::exists("solution")) << text;
    }
}

}  // namespace
}  // namespace eyewall
