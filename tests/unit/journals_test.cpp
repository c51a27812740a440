// The files kept beside rkg.s: what a planted name does to their readers and
// writers, and how the holder of the lock settles a cut-short repair or undo.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/journals.h"
#include "app/ranking_edit.h"
#include "app/repair_journal.h"
#include "app/run_lock.h"
#include "platform/file_replace.h"
#include "platform/side_file.h"
#include "test_support.h"

namespace {

// kOther is kRanking without the Zoe~150 entry, so the two have different fingerprints and a test
// can tell which of them ended up in which file.
const std::string kRanking = "NUMCATESTR=1&REST0=Facil$Zoe~150$Luis~120&NUMCATDESR=0&ZZ=dfg";
const std::string kOther = "NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg";

std::string read_all(const std::string& path) {
    std::vector<unsigned char> bytes;
    SideFile found = read_side_file(path.c_str(), 1 << 20, bytes);
    return found == SideFile::Regular ? std::string(bytes.begin(), bytes.end()) : "<none>";
}

// A link, a fifo or a directory counts as there too, since Missing alone gives false. A false
// therefore means that the name is free.
bool there(const char* path) {
    return look_at_side_file(path) != SideFile::Missing;
}

std::string fingerprint(const std::string& bytes) {
    return fingerprint_of(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()).text;
}

// The state each test starts from: rkg.s holds kRanking and no side file exists. A test then
// plants just the files that a cut-short repair or undo would have left.
struct Game {
    SideFiles files;
    Game() {
        std::string ranking = write_test_file("rkg.s", kRanking);
        EXPECT_TRUE(side_files_of(ranking.c_str(), files));
        // Files left by a test run that was killed would be settled as real journals, so they go
        // before the test plants its own.
        for (const char* path : {files.pending, files.entering, files.entered, files.backup,
                                 files.undoing, files.edited})
            std::remove(path);
    }
    // Runs also when an ASSERT leaves the test early. Most of these names are missing by then, and
    // a failed remove is harmless.
    ~Game() {
        for (const char* path : {files.ranking, files.pending, files.entering, files.entered,
                                 files.backup, files.undoing, files.edited})
            std::remove(path);
    }
};

// Binary mode keeps the bytes as given, so fingerprints match on Windows too. An ASSERT here
// leaves only this helper, not the test that called it.
void put(const char* path, const std::string& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(SettleJournals, ARepairThatSavedLosesItsJournalAndNothingElse) {
    Game game;
    put(game.files.entering, "records");
    // The entered file holds the fingerprint of the ranking the repair meant to save. It matches
    // what rkg.s holds now, so the save took place and the records are no longer needed.
    put(game.files.entered, fingerprint(kRanking));
    SettleResult result;
    ASSERT_TRUE(settle_journals(system_calls(), game.files, result));
    EXPECT_TRUE(result.repair_entered);
    EXPECT_FALSE(there(game.files.entering));
    EXPECT_FALSE(there(game.files.entered));
    EXPECT_EQ(read_all(game.files.ranking), kRanking);
}

TEST(SettleJournals, ARepairThatNeverSavedKeepsItsResultsForTheNext) {
    Game game;
    put(game.files.entering, "records");
    // Here the fingerprint is of kOther while rkg.s still holds kRanking, so the save never
    // happened. Only the fingerprint is dropped; the records stay for another repair.
    put(game.files.entered, fingerprint(kOther));
    SettleResult result;
    ASSERT_TRUE(settle_journals(system_calls(), game.files, result));
    EXPECT_TRUE(result.repair_undone);
    EXPECT_EQ(read_all(game.files.entering), "records");
    EXPECT_FALSE(there(game.files.entered));
}

TEST(SettleJournals, AnUndoThatPutRankingBackGivesTheOldOneToTheBackup) {
    Game game;
    // The undoing file keeps the ranking from before the undo. It differs from rkg.s, which
    // already equals the backup, so the undo got past its swap and all that is left is to move
    // kOther into the backup and note the fingerprint of kRanking as the last edit.
    put(game.files.undoing, kOther);
    put(game.files.backup, kRanking);
    SettleResult result;
    ASSERT_TRUE(settle_journals(system_calls(), game.files, result));
    EXPECT_TRUE(result.undo_finished);
    EXPECT_EQ(read_all(game.files.backup), kOther);
    EXPECT_EQ(read_all(game.files.ranking), kRanking);
    EXPECT_FALSE(there(game.files.undoing));
    EXPECT_EQ(read_all(game.files.edited), fingerprint(kRanking));
}

TEST(SettleJournals, AnUndoThatChangedNothingLeavesBothRankings) {
    Game game;
    // The undoing file equals rkg.s, so the undo stopped before it replaced anything. Dropping
    // that copy is enough, and the backup must stay kOther.
    put(game.files.undoing, kRanking);
    put(game.files.backup, kOther);
    SettleResult result;
    ASSERT_TRUE(settle_journals(system_calls(), game.files, result));
    EXPECT_TRUE(result.undo_undone);
    EXPECT_EQ(read_all(game.files.backup), kOther);
    EXPECT_FALSE(there(game.files.undoing));
}

#ifndef _WIN32
// Fails as unlink does, with -1 and errno set. EIO leaves the file in place, unlike ENOENT, which
// would mean that it is already gone.
int failing_unlink(const char*) {
    errno = EIO;
    return -1;
}

TEST(SettleJournals, AJournalThatCannotBeRemovedStopsTheHolder) {
    Game game;
    put(game.files.entering, "records");
    put(game.files.entered, fingerprint(kRanking));
    SystemCalls calls = system_calls();
    calls.unlink = failing_unlink;
    SettleResult result;
    EXPECT_FALSE(settle_journals(calls, game.files, result));
    EXPECT_EQ(result.failure, SettleFailure::NotRemoved);
    // The suffix names the file whose removal failed first, which shows that the records go before
    // the fingerprint. In the other order, a failure between the two would leave records without a
    // fingerprint, just what a repair that never saved leaves behind.
    EXPECT_STREQ(result.suffix, kEnteringSuffix);
    // Both stay, so that the next holder still sees a finished repair.
    EXPECT_TRUE(there(game.files.entering));
    EXPECT_TRUE(there(game.files.entered));
}

// A victim's file that a planted name points to, and must never be touched.
struct Victim {
    std::string path = write_test_file("victim", "secret\n");
    ~Victim() { std::remove(path.c_str()); }
};

TEST(SideFiles, APlantedNameIsNeverFollowedOrWaitedOn) {
    Game game;
    Victim victim;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A relative link target is resolved from the link's own folder, not from the current one, so
    // the symlink needs the absolute path to reach the victim wherever rkg.s lies.
    std::string absolute = std::string(cwd) + "/" + victim.path;
    struct Plant {
        const char* what;
        SideFile expected;
    };
    // Opening a fifo to read normally blocks until a writer comes, so a reader that opened it
    // plainly would hang this test rather than fail it.
    const Plant plants[] = {{"link", SideFile::Link},
                            {"fifo", SideFile::NotRegular},
                            {"directory", SideFile::NotRegular},
                            {"hard link", SideFile::HardLinked}};
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.what);
        // All four plants take this one name in turn, so each round has to free it before the
        // next. Otherwise the next call that makes a plant would fail with EEXIST.
        const char* name = game.files.entered;
        std::string what = plant.what;
        int made = 0;
        if (what == "link") made = symlink(absolute.c_str(), name);
        if (what == "fifo") made = mkfifo(name, 0600);
        if (what == "directory") made = mkdir(name, 0700);
        if (what == "hard link") made = link(victim.path.c_str(), name);
        ASSERT_EQ(made, 0);
        std::vector<unsigned char> bytes;
        EXPECT_EQ(read_side_file(name, 1 << 20, bytes), plant.expected);
        EXPECT_TRUE(bytes.empty());
        SettleResult result;
        // No entering file exists here: the planted entered name is enough to stop the settling.
        EXPECT_FALSE(settle_journals(system_calls(), game.files, result));
        EXPECT_EQ(result.failure, SettleFailure::NotAFile);
        // Replaced by name: the victim's file keeps its bytes; a folder stays.
        const std::string data = "new";
        bool replaced = replace_side_file(name, reinterpret_cast<const unsigned char*>(data.data()),
                                          data.size());
        // A new file can take the place of a link, a fifo or a hard link, but not of a directory,
        // so that is the one plant where the replacement must fail.
        EXPECT_EQ(replaced, what != "directory");
        if (replaced) {
            EXPECT_EQ(read_all(name), "new");
        }
        EXPECT_EQ(read_all(victim.path), "secret\n");
        if (what == "directory") {
            // remove_side_file must refuse a folder, so the test clears it with rmdir itself.
            EXPECT_FALSE(remove_side_file(name));
            rmdir(name);
        } else {
            EXPECT_TRUE(remove_side_file(name));
        }
        EXPECT_FALSE(there(name));
    }
}
#endif

TEST(SinceEdit, TellsWhetherRunsChangedTheRankingSinceTheLastEdit) {
    Game game;
    const auto* data = reinterpret_cast<const unsigned char*>(kRanking.data());
    // Game removed the edited file, so there is no earlier fingerprint to compare with.
    EXPECT_EQ(ranking_since_edit(system_calls(), game.files, data, kRanking.size()),
              SinceEdit::Unknown);
    ASSERT_TRUE(note_saved_ranking(system_calls(), game.files, data, kRanking.size()));
    EXPECT_EQ(ranking_since_edit(system_calls(), game.files, data, kRanking.size()),
              SinceEdit::Unchanged);
    const auto* other = reinterpret_cast<const unsigned char*>(kOther.data());
    // rkg.s still holds kRanking here. The answer comes from the bytes passed in, compared with
    // the noted fingerprint.
    EXPECT_EQ(ranking_since_edit(system_calls(), game.files, other, kOther.size()),
              SinceEdit::Changed);
}

// A repair replaces rkg.s.bak, a good one too, with the rkg.s it mends, so
// that undo puts that file back byte for byte.
TEST(RepairThenUndo, PutsBackTheRefusedFileAsItWas) {
    // The text counts two lists but breaks off inside the second.
    const std::string refused = "NUMCATESTR=2&REST0=Facil$Luis~120&REST1=Nivel 1$Ev";
    for (bool good_backup : {false, true}) {
        Game game;
        put(game.files.ranking, refused);
        if (good_backup) put(game.files.backup, kOther);
        std::vector<unsigned char> old_bytes(refused.begin(), refused.end());
        FileLock lock;
        OpenFailure failure = OpenFailure::None;
        ASSERT_TRUE(take_run_lock(lock, game.files.ranking, steady_wait_clock(), failure,
                                  kLockWaitMilliseconds, "test"));
        RepairSave save = save_repair(game.files, lock, old_bytes,
                                      reinterpret_cast<const unsigned char*>(kRanking.data()),
                                      kRanking.size(), false, false);
        // save_repair works under the lock its caller holds. swap_with_backup is given only a
        // path, so the lock is let go before it.
        file_lock_close(lock);
        ASSERT_EQ(save.failed, RepairStep::Done);
        EXPECT_EQ(read_all(game.files.backup), refused) << good_backup;
        SwapResult swap = swap_with_backup(game.files.ranking, false, false);
        EXPECT_EQ(swap.outcome, EditOutcome::Saved) << good_backup;
        EXPECT_EQ(read_all(game.files.ranking), refused) << good_backup;
        // The undo swaps the two files, so the repaired ranking is kept as the backup.
        EXPECT_EQ(read_all(game.files.backup), kRanking) << good_backup;
        // Game does not remove the lock file, so it goes here.
        std::remove((std::string(game.files.ranking) + ".lock").c_str());
    }
}

}  // namespace
