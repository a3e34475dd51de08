/*
 * Tests host::Folders against real files made in a TempFolder, with ScopedEnv setting or unsetting
 * HOME, TMPDIR and XDG_PICTURES_DIR for a scope. list reads one folder's entries into a vector it
 * clears first, pictures picks and makes the pictures folder, and privateTemporary finds or makes
 * a folder that only this user may enter. status reads a path's kind, mode and owner with lstat,
 * so links are not followed.
 */
#include "host/Folders.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using host::Folders;

namespace {

namespace fs = std::filesystem;

// Keeps only the names of folders, or only those of files, in the order list gave them.
std::vector<std::string> names(std::vector<Folders::Entry> const& entries, bool folders) {
    std::vector<std::string> out;
    for (Folders::Entry const& e : entries)
        if (e.isFolder == folders)
            out.push_back(e.name);
    return out;
}

TEST(FoldersList, OneLevelDeepSortedByBytesWithLinksAsWhatTheyPointTo) {
    TempFolder t;
    t.write("b.jig", "x");
    t.write("B.jig", "x");
    t.write("\xC3\xA9t\xC3\xA9.jig", "x"); // "été": bytes above ASCII sort last
    t.write("Animals/cat.jig", "x");       // one level deep: not listed
    t.write("Animals/Deep/dog.jig", "x");
    fs::create_directory(t.path() / "empty");
    fs::create_directory_symlink(t.path() / "Animals", t.path() / "linked folder");
    fs::create_symlink(t.path() / "b.jig", t.path() / "linked file");
    fs::create_symlink(t.path() / "nowhere", t.path() / "dangling");
    // Dangling, looping and self links point to nothing readable, and the expected lists show that
    // they are left out.
    fs::create_symlink(t.path() / "loop2", t.path() / "loop1");
    fs::create_symlink(t.path() / "loop1", t.path() / "loop2");
    fs::create_symlink(t.path() / "self", t.path() / "self");

    // Starts with a stale entry, which list must drop.
    std::vector<Folders::Entry> entries{{"stale", true}};
    ASSERT_TRUE(Folders::list(t.path().string(), entries));
    EXPECT_EQ(names(entries, true),
              (std::vector<std::string>{"Animals", "empty", "linked folder"}));
    // Byte order: 'B' (0x42) comes before 'b' (0x62), and the leading 0xC3 of "été" comes after
    // every ASCII byte.
    EXPECT_EQ(names(entries, false),
              (std::vector<std::string>{"B.jig", "b.jig", "linked file", "\xC3\xA9t\xC3\xA9.jig"}));
    // Strictly rising names across the whole vector also mean that folders and files share one
    // order and that no name repeats.
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT(entries[i - 1].name, entries[i].name);

    // A trailing "/" is the same folder; a linked folder lists what it points to.
    std::vector<Folders::Entry> inside;
    ASSERT_TRUE(Folders::list(t.path("linked folder") + "/", inside));
    EXPECT_EQ(names(inside, true), std::vector<std::string>{"Deep"});
    EXPECT_EQ(names(inside, false), std::vector<std::string>{"cat.jig"});
}

TEST(FoldersList, WhatIsNoReadableFolderAnswersFalseAndNothing) {
    TempFolder t;
    t.write("file", "x");
    fs::create_symlink(t.path() / "loop", t.path() / "loop");
    // A path with a NUL inside; like an empty path, it must fail.
    std::string const withNul = t.path().string() + std::string("\0/x", 3);
    for (std::string const& path :
         {t.path("missing"), t.path("file"), t.path("loop"), std::string(), withNul}) {
        std::vector<Folders::Entry> entries{{"stale", true}};
        // Every failure also leaves the vector empty.
        EXPECT_FALSE(Folders::list(path, entries)) << path;
        EXPECT_TRUE(entries.empty()) << path;
    }
}

TEST(FoldersPictures, TheXdgFolderElseTheHomesPicturesMadeWhenMissing) {
    TempFolder t;
    {
        // The trailing "/" is dropped from the answer, and the missing folders are made.
        ScopedEnv xdg("XDG_PICTURES_DIR", t.path("my pictures/2026/").c_str());
        EXPECT_EQ(Folders::pictures(), t.path("my pictures/2026"));
        EXPECT_TRUE(fs::is_directory(t.path("my pictures/2026")));
    }
    ScopedEnv home("HOME", t.path("home").c_str());
    fs::create_directory(t.path("home"));
    // Unset, empty and relative values are all passed over in favour of HOME/Pictures.
    for (char const* xdg : {static_cast<char const*>(nullptr), "", "relative/pictures"}) {
        ScopedEnv unset("XDG_PICTURES_DIR", xdg);
        EXPECT_EQ(Folders::pictures(), t.path("home/Pictures")) << (xdg ? xdg : "unset");
    }
    EXPECT_TRUE(fs::is_directory(t.path("home/Pictures")));

    // A file in the folder's place: no folder.
    t.write("taken", "x");
    ScopedEnv xdg("XDG_PICTURES_DIR", t.path("taken").c_str());
    EXPECT_EQ(Folders::pictures(), "");
}

// The folder's mode, owner and kind, not following a link.
struct Status {
    bool folder;
    bool link;
    unsigned mode;
    uid_t owner;
};

Status status(std::string const& path) {
    // lstat reports a link as a link; a failed call gives all false and zero.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return Status{false, false, 0, 0};
    // 07777 keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    return Status{S_ISDIR(st.st_mode), S_ISLNK(st.st_mode), unsigned(st.st_mode & 07777),
                  st.st_uid};
}

TEST(FoldersPrivateTemporary, AFolderOnlyThisUserEntersUnderTmpdir) {
    TempFolder t;
    ScopedEnv tmp("TMPDIR", t.path().c_str());
    std::string const expected = t.path("tessaloon-" + std::to_string(geteuid()));
    // With umask 0 nothing masks the mode, so 0700 must come from privateTemporary itself.
    mode_t const oldMask = umask(0);
    std::string const made = Folders::privateTemporary();
    umask(oldMask);
    ASSERT_EQ(made, expected);
    Status s = status(made);
    EXPECT_TRUE(s.folder);
    EXPECT_EQ(s.mode, 0700u);
    EXPECT_EQ(s.owner, geteuid());
    // Later calls and runs use it again.
    t.write("tessaloon-" + std::to_string(geteuid()) + "/kept", "x");
    EXPECT_EQ(Folders::privateTemporary(), expected);

    // Without a usable TMPDIR: /tmp (the folder goes again if this test made it).
    std::string const inTmp = "/tmp/tessaloon-" + std::to_string(geteuid());
    // symlink_status also counts a link at that name, so the rmdir below runs only when nothing of
    // any kind was there before.
    bool const existed = fs::exists(fs::symlink_status(inTmp));
    for (char const* value : {static_cast<char const*>(nullptr), "", "relative", "/no/such/dir"}) {
        ScopedEnv other("TMPDIR", value);
        std::string const path = Folders::privateTemporary();
        // rfind with position 0 tests a prefix: it gives 0 only when the path starts there.
        EXPECT_EQ(path.rfind("/tmp/tessaloon-", 0), 0u) << path;
        EXPECT_EQ(status(path).mode, 0700u);
    }
    if (!existed)
        rmdir(inTmp.c_str());
}

TEST(FoldersPrivateTemporary, ANameTakenByALinkOrAnOpenFolderIsNotUsed) {
    std::string const name = "tessaloon-" + std::to_string(geteuid());
    struct Case {
        char const* what;
        void (*take)(TempFolder const&, std::string const&);
    };
    // Each case puts something unfit at the plain name: a link, a folder open to group and others,
    // or a file.
    Case const cases[] = {
        {"link to a folder of the user's",
         [](TempFolder const& t, std::string const& n) {
             fs::create_directory(t.path("elsewhere"));
             fs::permissions(t.path("elsewhere"), fs::perms::owner_all);
             fs::create_directory_symlink(t.path("elsewhere"), t.path(n));
         }},
        {"folder that others may enter",
         [](TempFolder const& t, std::string const& n) {
             fs::create_directory(t.path(n));
             fs::permissions(t.path(n), fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
         }},
        {"file", [](TempFolder const& t, std::string const& n) { t.write(n, "x"); }},
    };
    for (Case const& c : cases) {
        TempFolder t;
        ScopedEnv tmp("TMPDIR", t.path().c_str());
        c.take(t, name);
        std::string const path = Folders::privateTemporary();
        ASSERT_FALSE(path.empty()) << c.what;
        EXPECT_NE(path, t.path(name)) << c.what;
        // The plain name is passed over for one that starts with it and a dash, and that is still
        // a real folder of mode 0700.
        EXPECT_EQ(path.rfind(t.path(name) + "-", 0), 0u) << c.what << ": " << path;
        Status const s = status(path);
        EXPECT_TRUE(s.folder && !s.link) << c.what;
        EXPECT_EQ(s.mode, 0700u) << c.what;
        EXPECT_EQ(Folders::privateTemporary(), path) << c.what; // the same for the run
    }
}

} // namespace
